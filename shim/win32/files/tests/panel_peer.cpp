// Test peer playing the front-panel device: publishes interface instance "0" in
// the runtime folder, says "ready", and sends its next packet ("A0F01", then
// "K3E") each time the PC writes the byte 'n'. It runs until it is killed.
//   panel_peer <runtime folder>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "device_folder.h"

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    mvlfiles::PublishedDevice device;
    if (!mvlfiles::publishDevice(argv[1], "{A1AFAD26-62A0-11D2-95FE-006008B0E30A}", "0", device)) {
        std::perror("publish");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    const char* packets[] = {"A0F01", "K3E"};
    size_t next = 0;
    char c;
    while (read(device.fromPc, &c, 1) == 1) {
        if (c == 'n' && next < 2) {
            const char* p = packets[next++];
            if (write(device.toPc, p, std::strlen(p)) < 0)
                return 1;
        }
    }
    return 1;
}
