// Private-profile (".ini") files. A file name without a folder lies in the
// Windows directory; sections and keys match without regard to case.
#pragma once
#include "base/types.h"

// The value (or, for a null section, the section names; for a null key, the
// section's key names, each ended by a zero, the list by another) copied into
// buffer; the count copied without the last zero. A truncated value gives
// size - 1, a truncated list size - 2.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName);
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);
// A null value removes the key, a null key the section. The file is replaced
// whole (a temporary file and a rename), so a reader never sees half of it.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

#define GetPrivateProfileString GetPrivateProfileStringA
#define GetPrivateProfileInt GetPrivateProfileIntA
#define WritePrivateProfileString WritePrivateProfileStringA
