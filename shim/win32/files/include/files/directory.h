// Folders, names and attributes through the drive map: MVL_DRIVES maps drive
// letters onto host folders (C: is the data root unless it names another), names
// match without regard to case, '\' and '/' are one separator, ".." never leaves
// a drive, and a name starting with one '/' is a host path as it is.
#pragma once
#include "files/file.h"

constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};
using LPWIN32_FIND_DATAA = WIN32_FIND_DATAA*;

DWORD GetFileAttributesA(LPCSTR name);
BOOL SetFileAttributesA(LPCSTR name, DWORD attributes);
BOOL CreateDirectoryA(LPCSTR name, void* security);
BOOL DeleteFileA(LPCSTR name);
// Renames a file or folder; fails with ERROR_ALREADY_EXISTS when the new name is taken.
BOOL MoveFileA(LPCSTR existing, LPCSTR newName);
// Patterns: '*' and '?' in the last component, without regard to case. Names
// too long for cFileName are skipped.
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data);
BOOL FindClose(HANDLE find);
// "<path>\<first three of prefix><hex>.TMP"; unique 0 picks a number and makes
// the file, any other number only forms the name. The number, or 0 on failure.
UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR tempFileName);
// Both give the length written without the zero, or the size needed with it
// when the buffer is too small.
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);
BOOL SetCurrentDirectoryA(LPCSTR name);
// "C:\WINDOWS\system32" and "C:\WINDOWS"; the folders are made on the host.
UINT GetSystemDirectoryA(LPSTR buffer, UINT size);
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);

#define GetFileAttributes GetFileAttributesA
#define SetFileAttributes SetFileAttributesA
#define CreateDirectory CreateDirectoryA
#define DeleteFile DeleteFileA
#define MoveFile MoveFileA
#define FindFirstFile FindFirstFileA
#define FindNextFile FindNextFileA
#define WIN32_FIND_DATA WIN32_FIND_DATAA
#define LPWIN32_FIND_DATA LPWIN32_FIND_DATAA
#define GetTempFileName GetTempFileNameA
#define GetCurrentDirectory GetCurrentDirectoryA
#define SetCurrentDirectory SetCurrentDirectoryA
#define GetSystemDirectory GetSystemDirectoryA
#define GetWindowsDirectory GetWindowsDirectoryA
