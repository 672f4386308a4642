// The I/O system's default path: a file name that names no device and does not
// start at a root ("profile.data", "sub/x") is taken relative to it.
#pragma once
#include "vxWorks.h"

// ERROR with errno S_iosLib_DEVICE_NOT_FOUND when the name starts with no device.
STATUS ioDefPathSet(const char* name);
// Copies the default path ("" while none is set) into a buffer of at least
// MAX_FILENAME_LENGTH bytes.
void ioDefPathGet(char* pathname);

#define MAX_FILENAME_LENGTH 256
