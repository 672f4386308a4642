// Finds a window by class from another process: "findframe CLASS [ID]" writes
// "found" or "none" and, given an id, posts WM_COMMAND with it to the window.
#include <cstdio>
#include <cstdlib>

#include "user/message.h"
#include "user/window.h"

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    HWND h = FindWindowA(argv[1], nullptr);
    std::printf("%s\n", h != nullptr ? "found" : "none");
    if (h != nullptr && argc > 2)
        PostMessageA(h, WM_COMMAND, static_cast<WPARAM>(std::atoi(argv[2])), 0);
    return h != nullptr ? 0 : 1;
}
