// File, folder and private-profile calls through the drive map, on a C: drive
// of the test's own.
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "base/errors.h"
#include "base/last_error.h"
#include "files/directory.h"
#include "files/file.h"
#include "files/profile.h"
#include "kernel/event.h"
#include "kernel/handle.h"
#include "kernel/wait.h"

namespace fs = std::filesystem;

namespace {

// Gives each test its own C: drive and runtime folder. The helpers look from two sides: readFile
// and writeFile go through the Win32 calls, hostText goes to the host file directly, so a test can
// tell what really reached the disk.
class Win32Files : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("MVL_TEST_TMP");
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The temporary path object lives until the end of the whole expression, so its c_str() is
        // still valid when fs::path copies it.
        base = fs::path(tmp ? tmp : fs::temp_directory_path().c_str()) /
               (std::string("files_test.") + info->name() + "." + std::to_string(getpid()));
        fs::remove_all(base);
        fs::create_directories(base / "c");
        fs::create_directories(base / "runtime");
        setenv("MVL_DRIVES", ("C=" + (base / "c").string()).c_str(), 1);
        setenv("MVL_WIN32_RUNTIME", (base / "runtime").c_str(), 1);
        // Has to come after MVL_DRIVES is set, since the name is resolved through the drive map.
        // It also leads away from a folder that an earlier test removed.
        ASSERT_TRUE(SetCurrentDirectory("C:\\"));
    }
    void TearDown() override { fs::remove_all(base); }

    // Opened in binary so that "\r\n" stays visible to the comparisons. A missing file gives an
    // empty string, the same as an empty file.
    std::string hostText(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // True only if the file opened and the write took all the bytes. The default disposition
    // replaces an existing file.
    bool writeFile(const char* name, const std::string& text, DWORD disposition = CREATE_ALWAYS)
    {
        HANDLE h = CreateFile(name, GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return false;
        DWORD n = 0;
        BOOL ok = WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
        CloseHandle(h);
        return ok && n == text.size();
    }
    // A failed open comes back as text with the error number, such as "(no file: 2)", so that a
    // failing comparison shows the cause.
    std::string readFile(const char* name)
    {
        HANDLE h = CreateFile(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return "(no file: " + std::to_string(GetLastError()) + ")";
        std::string text;
        // Small enough that longer files take several reads: ten bytes arrive as 7 and 3, and then
        // a successful read of 0 bytes ends the loop.
        char buf[7];
        DWORD n = 0;
        while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0)
            text.append(buf, n);
        CloseHandle(h);
        return text;
    }
    fs::path base;
};

TEST_F(Win32Files, NamesWithoutRegardToCaseAndSeparators)
{
    ASSERT_TRUE(CreateDirectory("C:\\MvlScope", nullptr));
    ASSERT_TRUE(CreateDirectory("c:/mvlscope/Waveforms", nullptr));
    ASSERT_TRUE(writeFile("C:\\MvlScope/waveforms\\X.WFM", "curve"));
    EXPECT_EQ("curve", readFile("c:/mvlscope/WAVEFORMS/x.wfm"));
    EXPECT_EQ("curve", hostText(base / "c/MvlScope/Waveforms/X.WFM")) << "one file, first spelling kept";

    ASSERT_TRUE(CreateDirectory("C:\\MvlScope\\images", nullptr));
    // The host's file system may allow both spellings side by side, so the call has to find the
    // existing folder without regard to case before it makes one.
    EXPECT_FALSE(CreateDirectory("C:\\MvlScope\\Images", nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
    EXPECT_EQ(FILE_ATTRIBUTE_DIRECTORY, GetFileAttributes("C:\\MVLSCOPE\\IMAGES"));

    // This folder lies beside the drive's root, so "C:/../etc/passwd" would reach exactly this
    // file if ".." were handed to the host. The file must survive the DeleteFile below.
    fs::create_directories(base / "etc");
    std::ofstream(base / "etc/passwd") << "secret";
    EXPECT_EQ(INVALID_HANDLE_VALUE, CreateFile("C:\\..\\..\\etc\\passwd", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributes("C:\\MvlScope\\..\\..\\etc\\passwd"));
    EXPECT_FALSE(DeleteFile("C:/../etc/passwd"));
    EXPECT_TRUE(fs::exists(base / "etc/passwd"));
}

TEST_F(Win32Files, CreateDispositions)
{
    struct Case {
        DWORD disposition;
        bool exists;
        bool opens;
        DWORD error;           // last error after the call
        const char* content;   // what the file holds after writing "new" (null: untouched)
    };
    // Writing "new" over "oldcontent" without truncation leaves "newcontent", which tells the
    // opening dispositions from the truncating ones. CREATE_ALWAYS and OPEN_ALWAYS on an existing
    // file succeed and still set ERROR_ALREADY_EXISTS, so the error alone does not mean failure.
    const Case cases[] = {
        {CREATE_NEW, false, true, 0, "new"},
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, nullptr},
        {CREATE_ALWAYS, false, true, 0, "new"},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "new"},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {OPEN_EXISTING, true, true, 0, "newcontent"},
        {OPEN_ALWAYS, false, true, 0, "new"},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "newcontent"},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {TRUNCATE_EXISTING, true, true, 0, "new"},
    };
    for (const Case& c : cases) {
        fs::remove(base / "c/f.txt");
        if (c.exists)
            std::ofstream(base / "c/f.txt") << "oldcontent";
        HANDLE h = CreateFile("C:\\f.txt", GENERIC_WRITE, 0, nullptr, c.disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        // Read before any other call can change it. Nothing resets the last error between cases,
        // so a row expecting 0 after a failing one also shows that CreateFile clears it on
        // success.
        EXPECT_EQ(c.error, GetLastError()) << "disposition " << c.disposition << " exists " << c.exists;
        EXPECT_EQ(c.opens, h != INVALID_HANDLE_VALUE) << "disposition " << c.disposition;
        if (h != INVALID_HANDLE_VALUE) {
            DWORD n = 0;
            EXPECT_TRUE(WriteFile(h, "new", 3, &n, nullptr));
            CloseHandle(h);
        }
        if (c.content) {
            EXPECT_EQ(c.content, hostText(base / "c/f.txt")) << "disposition " << c.disposition;
        }
    }
    // A missing folder is a different error from a missing file, which the table above reports as
    // ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(INVALID_HANDLE_VALUE, CreateFile("C:\\none\\f.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), GetLastError());
    EXPECT_EQ(INVALID_HANDLE_VALUE, CreateFile("C:\\", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError()) << "a folder needs backup semantics";
}

TEST_F(Win32Files, ReadWriteSeekAndSize)
{
    HANDLE h = CreateFile("C:\\data.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "0123456789", 10, &n, nullptr));
    EXPECT_EQ(10u, GetFileSize(h, nullptr));
    // After writing, the position is 10. The seek to 2 and the read of 3 bytes leave it at 5.
    EXPECT_EQ(2u, SetFilePointer(h, 2, nullptr, FILE_BEGIN));
    char buf[16] = {};
    ASSERT_TRUE(ReadFile(h, buf, 3, &n, nullptr));
    EXPECT_EQ("234", std::string(buf, n));
    // One back from the end of 10 bytes is 9, and two back from there is 7. Going back 8 more
    // would give -1, which is refused and must leave the position at 7, as the next read of "789"
    // shows.
    EXPECT_EQ(9u, SetFilePointer(h, -1, nullptr, FILE_END));
    EXPECT_EQ(7u, SetFilePointer(h, -2, nullptr, FILE_CURRENT));
    EXPECT_EQ(INVALID_SET_FILE_POINTER, SetFilePointer(h, -8, nullptr, FILE_CURRENT));
    EXPECT_EQ(static_cast<DWORD>(ERROR_NEGATIVE_SEEK), GetLastError());
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ("789", std::string(buf, n));
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr)) << "the end of a file is no failure";
    EXPECT_EQ(0u, n);

    // A read with an OVERLAPPED record reads at its offset and sets its event.
    OVERLAPPED ov{};
    ov.Offset = 5;
    // A manual-reset event that starts unset, so the wait with timeout 0 below succeeds only if
    // the read has set it.
    ov.hEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(ReadFile(h, buf, 2, &n, &ov));
    EXPECT_EQ("56", std::string(buf, n));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ov.hEvent, 0));
    EXPECT_TRUE(GetOverlappedResult(h, &ov, &n, FALSE));
    EXPECT_EQ(2u, n);
    CloseHandle(ov.hEvent);
    CloseHandle(h);

    // The access asked for at opening is checked at each call: this handle may write, so reading
    // through it is denied although the file itself is readable.
    h = CreateFile("c:\\DATA.BIN", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_FALSE(ReadFile(h, buf, 1, &n, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
    CloseHandle(h);
    // The closed handle is used again on purpose: its value must now be refused as no handle,
    // which is a different error from the one for missing access.
    EXPECT_FALSE(ReadFile(h, buf, 1, &n, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
}

// Plain globals serve as the routine's output, since it gets no argument for the test's own data.
// They need no lock because completions run on the thread that issued the read, inside its
// alertable wait.
int completions = 0;
DWORD completedBytes = 0;
// Counting the calls lets the test notice a completion delivered twice. A failed read is recorded
// as 0 bytes.
void CALLBACK countCompletion(DWORD error, DWORD bytes, LPOVERLAPPED)
{
    ++completions;
    completedBytes = error == 0 ? bytes : 0;
}

TEST_F(Win32Files, ReadFileExCompletesOnlyInAnAlertableWait)
{
    ASSERT_TRUE(writeFile("C:\\r.bin", "abcdef"));
    HANDLE h = CreateFile("C:\\r.bin", GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    // Nothing sets this event, so a wait on it can end only by its timeout or by a completion.
    HANDLE never = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    char buf[8] = {};
    OVERLAPPED ov{};
    ov.Offset = 2;
    completions = 0;
    // The call only queues the read here. buf and ov have to stay alive until the completion has
    // run, which happens in the alertable wait below.
    ASSERT_TRUE(ReadFileEx(h, buf, 3, &ov, countCompletion));

    // None of these four waits is alertable, so the finished read must stay pending through each
    // of them, however long they last.
    Sleep(20);
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(never, 20));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObjectEx(never, 20, FALSE));
    EXPECT_EQ(0u, SleepEx(20, FALSE));
    EXPECT_EQ(0, completions) << "no completion outside an alertable wait";
    EXPECT_EQ('\0', buf[0]) << "nor its bytes";

    // The wait has no timeout: a completion that got lost would make the test hang here instead of
    // failing.
    EXPECT_EQ(WAIT_IO_COMPLETION, WaitForSingleObjectEx(never, INFINITE, TRUE));
    EXPECT_EQ(1, completions);
    EXPECT_EQ(3u, completedBytes);
    // Three bytes from offset 2 of "abcdef". buf started as zeros, so the text is terminated.
    EXPECT_EQ("cde", std::string(buf));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObjectEx(never, 0, TRUE)) << "each completion runs once";
    EXPECT_EQ(1, completions);
    CloseHandle(never);
    CloseHandle(h);
}

TEST_F(Win32Files, FindWithPatternsAndTimes)
{
    ASSERT_TRUE(CreateDirectory("C:\\Logs", nullptr));
    ASSERT_TRUE(CreateDirectory("C:\\Logs\\sub", nullptr));
    // The times before and after bracket the writes. The checks below allow one second more on
    // each side, since file times and time() need not round alike.
    time_t before = time(nullptr);
    ASSERT_TRUE(writeFile("C:\\Logs\\201203_101500.txt", "one"));
    ASSERT_TRUE(writeFile("C:\\Logs\\201203_101501.TXT", "three"));
    ASSERT_TRUE(writeFile("C:\\Logs\\other.txt", "x"));
    time_t after = time(nullptr);

    WIN32_FIND_DATA data;
    // Each "?" stands for one character here, so the two names with six digits on either side of
    // the underscore match, the one ending in ".TXT" too, while other.txt does not.
    HANDLE find = FindFirstFile("c:\\logs\\??????_??????.txt", &data);
    ASSERT_NE(INVALID_HANDLE_VALUE, find);
    std::set<std::string> names;
    do {
        names.insert(data.cFileName);
        // The read-only bit is masked out, so the check asks only that a plain file reports the
        // archive attribute and nothing else.
        EXPECT_EQ(FILE_ATTRIBUTE_ARCHIVE, data.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
        // Only 201203_101500.txt contains "500"; it holds "one", 3 bytes, and the other match
        // holds "three", 5 bytes.
        EXPECT_EQ(std::string(data.cFileName).find("500") != std::string::npos ? 3u : 5u, data.nFileSizeLow);
        // FILETIME: 100 ns since 1601; the host's seconds since 1970 are 11644473600 s later.
        uint64_t write = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                         data.ftLastWriteTime.dwLowDateTime;
        uint64_t created = (static_cast<uint64_t>(data.ftCreationTime.dwHighDateTime) << 32) |
                           data.ftCreationTime.dwLowDateTime;
        // Dividing by 10000000 turns 100 ns units into whole seconds. A value of
        // 116444736010000000 gives 11644473601, which is second 1 of 1970.
        int64_t writeSeconds = static_cast<int64_t>(write / 10000000) - 11644473600LL;
        EXPECT_GE(writeSeconds, before - 1);
        EXPECT_LE(writeSeconds, after + 1);
        EXPECT_NE(0u, created);
        // Creation may not lie more than one second, 10000000 units, after the last write.
        EXPECT_LE(created, write + 10000000);
    } while (FindNextFile(find, &data));
    // Checked before FindClose, which could change the last error. This code tells the normal end
    // of a search from a failure.
    EXPECT_EQ(static_cast<DWORD>(ERROR_NO_MORE_FILES), GetLastError());
    EXPECT_TRUE(FindClose(find));
    // A set makes the order of the results irrelevant. The names come back in the spelling they
    // have on disk, not in that of the pattern.
    EXPECT_EQ((std::set<std::string>{"201203_101500.txt", "201203_101501.TXT"}), names);

    // "*.*" matches names without a dot as well, so the folder "sub" is found, along with "." and
    // "..".
    find = FindFirstFile("C:\\Logs\\*.*", &data);
    ASSERT_NE(INVALID_HANDLE_VALUE, find);
    names.clear();
    do
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            names.insert(data.cFileName);
    while (FindNextFile(find, &data));
    FindClose(find);
    EXPECT_EQ((std::set<std::string>{".", "..", "sub"}), names);

    // A folder without a match and a missing folder give different errors.
    EXPECT_EQ(INVALID_HANDLE_VALUE, FindFirstFile("C:\\Logs\\*.wfm", &data));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
    EXPECT_EQ(INVALID_HANDLE_VALUE, FindFirstFile("C:\\NoLogs\\*", &data));
    EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), GetLastError());
}

TEST_F(Win32Files, MoveDeleteAndAttributes)
{
    ASSERT_TRUE(writeFile("C:\\a.txt", "a"));
    ASSERT_TRUE(writeFile("C:\\b.txt", "b"));
    ASSERT_TRUE(CreateDirectory("C:\\Dir", nullptr));
    // B.TXT is the existing b.txt in another case. A host rename would silently replace a file
    // there, so MoveFile has to refuse it first.
    EXPECT_FALSE(MoveFile("C:\\a.txt", "C:\\B.TXT"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
    EXPECT_TRUE(MoveFile("C:\\A.TXT", "C:\\dir\\moved.txt"));
    EXPECT_EQ("a", hostText(base / "c/Dir/moved.txt"));
    EXPECT_FALSE(MoveFile("C:\\a.txt", "C:\\c.txt"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());

    // A plain file always shows the archive attribute here, even when only read-only was set.
    // FILE_ATTRIBUTE_NORMAL clears read-only, and the file then reads as archive again, not as
    // normal.
    EXPECT_TRUE(SetFileAttributes("C:\\b.txt", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE, GetFileAttributes("C:\\B.txt"));
    EXPECT_TRUE(SetFileAttributes("C:\\b.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(FILE_ATTRIBUTE_ARCHIVE, GetFileAttributes("C:\\B.txt"));

    EXPECT_TRUE(DeleteFile("c:\\B.TXT"));
    EXPECT_FALSE(fs::exists(base / "c/b.txt"));
    // Three failures are kept apart: the file is missing, its folder is missing, or the name is a
    // folder, which DeleteFile does not remove.
    EXPECT_FALSE(DeleteFile("C:\\b.txt"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
    EXPECT_FALSE(DeleteFile("C:\\nodir\\b.txt"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), GetLastError());
    EXPECT_FALSE(DeleteFile("C:\\Dir"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributes("C:\\b.txt"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
}

TEST_F(Win32Files, TempNamesAndFolders)
{
    ASSERT_TRUE(CreateDirectory("C:\\temp", nullptr));
    char first[MAX_PATH], second[MAX_PATH];
    // Only the first three letters of the prefix are used. With number 0 the call picks a number
    // itself, makes the file and returns the number.
    UINT a = GetTempFileName("c:\\temp", "MVLSCOPE", 0, first);
    UINT b = GetTempFileName("c:\\temp\\", "MVL", 0, second);
    ASSERT_NE(0u, a);
    ASSERT_NE(0u, b);
    EXPECT_NE(std::string(first), std::string(second));
    char expected[32];
    // The number appears in upper-case hex without leading zeros: 0x1F would give
    // c:\temp\MVL1F.TMP. The folder keeps the spelling it was given.
    std::snprintf(expected, sizeof expected, "c:\\temp\\MVL%X.TMP", a);
    EXPECT_EQ(expected, std::string(first));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributes(first)) << "unique 0 makes the file";
    char given[MAX_PATH];
    EXPECT_EQ(0x1A2Bu, GetTempFileName("C:\\temp", "MVL", 0x1A2B, given));
    EXPECT_EQ("C:\\temp\\MVL1A2B.TMP", std::string(given));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributes(given)) << "a given number only forms the name";
    EXPECT_EQ(0u, GetTempFileName("C:\\missing", "MVL", 0, given));

    char cwd[MAX_PATH];
    ASSERT_TRUE(SetCurrentDirectory("c:\\TEMP"));
    // On success the count leaves out the terminator: "C:\TEMP" is 7. When the buffer is too small
    // the count includes it, so 7 bytes are refused with 8.
    EXPECT_EQ(7u, GetCurrentDirectory(sizeof cwd, cwd));
    EXPECT_EQ("C:\\TEMP", std::string(cwd)) << "the drive letter in upper case";
    EXPECT_EQ(8u, GetCurrentDirectory(7, cwd)) << "too small: the size needed";
    ASSERT_TRUE(writeFile("rel.txt", "relative"));
    EXPECT_EQ("relative", hostText(base / "c/temp/rel.txt"));
    EXPECT_FALSE(SetCurrentDirectory("C:\\nowhere"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), GetLastError());

    char system[MAX_PATH];
    EXPECT_EQ(19u, GetSystemDirectory(system, sizeof system));
    EXPECT_EQ("C:\\WINDOWS\\system32", std::string(system));
    // The fixture makes no such folder, so the shim itself has to provide it on the drive.
    EXPECT_EQ(FILE_ATTRIBUTE_DIRECTORY, GetFileAttributes(system));
}

TEST_F(Win32Files, PrivateProfileStrings)
{
    // The display gamma file as the main program writes it.
    char system[MAX_PATH];
    ASSERT_NE(0u, GetSystemDirectory(system, sizeof system));
    std::string file = std::string(system) + "\\CHIPSDSP.DAT";
    ASSERT_TRUE(WritePrivateProfileString("GammaCorrection", "AdjustType", "32771", file.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("GammaCorrection", "Gamma", "80", file.c_str()));
    // The first write makes the file and the section, and the second adds its key below the first.
    // Lines end in "\r\n" on disk.
    EXPECT_EQ("[GammaCorrection]\r\nAdjustType=32771\r\nGamma=80\r\n",
              hostText(base / "c/WINDOWS/system32/CHIPSDSP.DAT"));

    char value[16];
    EXPECT_EQ(5u, GetPrivateProfileString("gammacorrection", "ADJUSTTYPE", "", value, sizeof value, file.c_str()));
    EXPECT_EQ("32771", std::string(value));
    EXPECT_EQ(80u, GetPrivateProfileInt("GammaCorrection", "Gamma", 7, file.c_str()));
    EXPECT_EQ(7u, GetPrivateProfileInt("GammaCorrection", "Missing", 7, file.c_str()));
    // A buffer of 3 holds two characters and the terminator, so the count is 2 and gives no sign
    // of the full length.
    EXPECT_EQ(2u, GetPrivateProfileString("GammaCorrection", "AdjustType", "", value, 3, file.c_str()));
    EXPECT_EQ("32", std::string(value)) << "cut to the buffer";
    // The default loses its trailing blanks too, so "def  " counts 3.
    EXPECT_EQ(3u, GetPrivateProfileString("GammaCorrection", "Missing", "def  ", value, sizeof value, file.c_str()));
    EXPECT_EQ("def", std::string(value));

    char list[32];
    // A null key lists the section's keys, each with its own terminator: 10 + 1 + 5 + 1 = 17. One
    // more null after them ends the list. The expected string needs its length spelled out because
    // it contains nulls.
    DWORD n = GetPrivateProfileString("GammaCorrection", nullptr, "", list, sizeof list, file.c_str());
    EXPECT_EQ(std::string("AdjustType\0Gamma\0", 17), std::string(list, n));
    EXPECT_EQ('\0', list[n]);

    // A name without a folder is in the Windows directory.
    ASSERT_TRUE(WritePrivateProfileString("Printer", "Series", "0", "FtpI644.ini"));
    EXPECT_EQ("[Printer]\r\nSeries=0\r\n", hostText(base / "c/WINDOWS/FtpI644.ini"));
    // A null key removes the section with its keys, which leaves this file empty.
    ASSERT_TRUE(WritePrivateProfileString("Printer", nullptr, nullptr, "FtpI644.ini"));
    EXPECT_EQ("", hostText(base / "c/WINDOWS/FtpI644.ini"));

    // A pipe under the drive is no profile file: nothing waits on it or replaces it.
    ASSERT_EQ(0, mkfifo((base / "c/pipe.ini").c_str(), 0600));
    EXPECT_EQ(3u, GetPrivateProfileString("s", "k", "def", value, sizeof value, "C:\\pipe.ini"));
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "v", "C:\\pipe.ini"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
    EXPECT_TRUE(fs::is_fifo(base / "c/pipe.ini"));
}

}  // namespace
