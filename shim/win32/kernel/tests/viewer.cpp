// A program started by the process tests: it writes its command line and its
// arguments to "viewer-<pid>.args" in the runtime folder, waits for the event
// "ViewerQuit" and ends with 40 + the number of its arguments.
#include <cstdio>
#include <fstream>
#include <string>

#include "base/settings.h"
#include "kernel/event.h"
#include "kernel/process.h"
#include "kernel/wait.h"

int main(int argc, char** argv)
{
    std::string path = win32::runtimeDir() + "/viewer-" + std::to_string(GetCurrentProcessId());
    {
        std::ofstream out(path + ".tmp", std::ios::binary);
        out << GetCommandLineA() << '\n';
        for (int i = 1; i < argc; ++i)
            out << argv[i] << '\0';
    }
    // Whole or not at all, for the test that reads it.
    std::rename((path + ".tmp").c_str(), (path + ".args").c_str());
    HANDLE quit = CreateEventA(nullptr, TRUE, FALSE, "ViewerQuit");
    WaitForSingleObject(quit, INFINITE);
    return 40 + argc - 1;
}
