// The program entry of a program with its own WinMain and no application object:
// WinMain gets the module, the command line after the program name (quoted or
// not) and the blanks behind it, as written, and the start-up show state.
#include "mfc/winit.h"

#include "kernel/module.h"
#include "kernel/process.h"

int main()
{
    LPSTR p = GetCommandLineA();
    if (*p == '"') {
        ++p;
        while (*p && *p != '"')
            ++p;
        if (*p == '"')
            ++p;
    } else {
        while (*p && *p != ' ' && *p != '\t')
            ++p;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    STARTUPINFOA si{};
    GetStartupInfoA(&si);
    int show = (si.dwFlags & STARTF_USESHOWWINDOW) ? si.wShowWindow : SW_SHOWNORMAL;
    return WinMain(GetModuleHandleA(nullptr), nullptr, p, show);
}
