// The help viewer: " -w<window> -n<topic> <file>" (options optional) shows a
// secondary window naming the file and the topic. It has no help engine.
#include <cstdio>

#include "files/directory.h"
#include "kernel/process.h"
#include "user/window.h"
#include "viewer.h"

int main()
{
    std::vector<std::string> args = win32::splitCommandLine(GetCommandLineA());
    std::string window = "main";
    std::string topic;
    std::string file;
    size_t i = 1;
    for (; i < args.size() && args[i].size() >= 2 && args[i][0] == '-'; ++i) {
        if (args[i][1] == 'w')
            window = args[i].substr(2);
        else if (args[i][1] == 'n')
            topic = args[i].substr(2);
    }
    for (size_t k = i; k < args.size(); ++k)
        file += (k > i ? " " : "") + args[k];
    bool found = GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES;
    std::printf("WINHLP32: window \"%s\" topic \"%s\" file \"%s\"\n", window.c_str(), topic.c_str(), file.c_str());
    std::fflush(stdout);
    std::vector<std::string> lines{"Help file: " + file, topic.empty() ? "Contents" : "Topic: " + topic};
    if (!found)
        lines.push_back("The help file was not found.");
    return runViewer("MS_WINTOPIC_SECONDARY", "Help - " + window, WS_OVERLAPPEDWINDOW, lines, 200, 60, 400, 260);
}
