// The calling thread's last error code.
#pragma once

#include "base/types.h"

DWORD GetLastError();
void SetLastError(DWORD dwErrCode);
