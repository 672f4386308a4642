// The text viewer: the file named by the rest of its command line, read through
// the drive map.
#include <cstdio>

#include "kernel/process.h"
#include "user/window.h"
#include "viewer.h"

int main()
{
    std::vector<std::string> args = win32::splitCommandLine(GetCommandLineA());
    std::string file;
    for (size_t i = 1; i < args.size(); ++i)
        file += (i > 1 ? " " : "") + args[i];
    std::string text;
    bool read = !file.empty() && readText(file, text);
    std::printf("notepad: %zu argument(s), file \"%s\", %s %zu bytes\n", args.size() - 1, file.c_str(),
                read ? "read" : "unreadable", text.size());
    std::fflush(stdout);
    std::vector<std::string> lines = read ? splitLines(text) : std::vector<std::string>{"Cannot open " + file};
    size_t at = file.find_last_of("\\/");
    std::string name = file.empty() ? "Untitled" : file.substr(at == std::string::npos ? 0 : at + 1);
    return runViewer("Notepad", name + " - Notepad", WS_OVERLAPPEDWINDOW, lines, 40, 40, 420, 300);
}
