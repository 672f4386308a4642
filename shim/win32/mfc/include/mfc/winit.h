// Programs with their own WinMain (entry win32winmain): the framework's process
// state without the application's message loop and without a window.
#pragma once

#include "mfc/wnd.h"

// Defined by the program; the entry calls it with the command line after the
// program name, as written.
int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd);

// Sets the framework's instance and resource handle (the program's module when
// hInstance is null) and, when the program has an application object, its
// instance, command line and show state. FALSE only when no module is found.
BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
