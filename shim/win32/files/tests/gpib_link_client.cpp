// A PC on the virtual GPIB channel's link devices, as the command control talks
// to it: opens "\\.\DBIO005" and "\\.\DBIO006" (waiting up to a minute for the
// board's channel), sends the command as a data frame with END, asks for the
// response with a type-9 frame and prints "answer <text>" from the response
// frames up to the one with END; exits 1 with "FAIL: ..." on a failure.
//   gpib_link_client <command>
#include <arpa/inet.h>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/errors.h"
#include "base/last_error.h"
#include "files/device.h"
#include "files/file.h"
#include "kernel/handle.h"
#include "kernel/wait.h"

namespace {

int fail(const char* what)
{
    std::printf("FAIL: %s (error %u)\n", what, static_cast<unsigned>(GetLastError()));
    return 1;
}

HANDLE openLink(const char* name)
{
    for (int k = 0; k < 1200; ++k) {
        HANDLE h = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_FLAG_NO_BUFFERING | FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_NOT_FOUND)
            return h;
        Sleep(50);   // the board's channel opens its devices after its start
    }
    return INVALID_HANDLE_VALUE;
}

bool writeFrame(HANDLE h, uint32_t type, uint32_t flags, const std::string& data)
{
    uint32_t head[4] = {htonl(type), htonl(flags), 0, htonl(static_cast<uint32_t>(data.size()))};
    DWORD n = 0;
    if (!WriteFile(h, head, sizeof head, &n, nullptr) || n != sizeof head)
        return false;
    return data.empty() || (WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &n, nullptr) && n == data.size());
}

bool readExact(HANDLE h, void* buffer, size_t size)
{
    char* p = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < size) {
        DWORD got = 0;
        if (!ReadFile(h, p + done, static_cast<DWORD>(size - done), &got, nullptr))
            return false;
        done += got;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    HANDLE commands = openLink("\\\\.\\DBIO005");
    if (commands == INVALID_HANDLE_VALUE)
        return fail("open \\\\.\\DBIO005");
    HANDLE status = openLink("\\\\.\\DBIO006");
    if (status == INVALID_HANDLE_VALUE)
        return fail("open \\\\.\\DBIO006");
    DWORD timeout = 30000000, returned = 0;
    DeviceIoControl(commands, IOCTL_MVL_SET_READ_TIMEOUT, &timeout, sizeof timeout, nullptr, 0, &returned, nullptr);
    if (!writeFrame(commands, 1, 2, std::string(argv[1]) + "\n") || !writeFrame(commands, 9, 3, ""))
        return fail("send");
    std::string answer;
    for (;;) {
        uint32_t head[4];
        if (!readExact(commands, head, sizeof head))
            return fail("response header");
        std::string data(ntohl(head[3]), '\0');
        if (!data.empty() && !readExact(commands, data.data(), data.size()))
            return fail("response data");
        answer += data;
        if (ntohl(head[1]) & 2)
            break;
    }
    while (!answer.empty() && answer.back() == '\n')
        answer.pop_back();
    std::printf("answer %s\n", answer.c_str());
    CloseHandle(status);
    CloseHandle(commands);
    return 0;
}
