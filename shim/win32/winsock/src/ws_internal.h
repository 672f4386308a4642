// Between the Win32-typed half of the socket calls and the half that uses the host's.
#pragma once

#include "user/message.h"

namespace win32::ws {

extern bool started;
extern int hostNameFailure;   // set by the test hook: gethostname's error, 0 for none
int asyncSelect(UINT_PTR s, HWND hWnd, UINT wMsg, LONG lEvent);
void closeAll();

}  // namespace win32::ws
