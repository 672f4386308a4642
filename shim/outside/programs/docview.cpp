// The document viewer of the shell's "open": the document's path, size and first
// bytes as text.
#include <cstdio>

#include "kernel/process.h"
#include "user/window.h"
#include "viewer.h"

// Reads the file named by the first argument, replaces unprintable bytes with dots and hands a
// two-line heading plus the start of the text to runViewer, whose result becomes the exit code.
int main()
{
    std::vector<std::string> args = win32::splitCommandLine(GetCommandLineA());
    std::string file = args.size() > 1 ? args[1] : "";
    std::string text;
    bool read = !file.empty() && readText(file, text);
    std::printf("docview: file \"%s\", %s %zu bytes\n", file.c_str(), read ? "read" : "unreadable", text.size());
    std::fflush(stdout);
    std::vector<std::string> lines{"Document: " + file, read ? std::to_string(text.size()) + " bytes" : "Cannot open"};
    for (auto& l : splitLines(text.substr(0, 2048))) {
        std::string shown;
        for (char c : l)
            shown += (static_cast<unsigned char>(c) >= 32 && c != 127) ? c : '.';
        lines.push_back(shown);
        // Checked after the push, so the list stops at 25 entries: two heading lines and 23 of
        // text.
        if (lines.size() > 24)
            break;
    }
    return runViewer("MvlDocView", file + " - Document", WS_OVERLAPPEDWINDOW, lines, 60, 60, 400, 300);
}
