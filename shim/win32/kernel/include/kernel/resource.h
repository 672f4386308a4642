// Resources: each module's table, compiled at build time by tools/rescomp from
// the module's readable .rsrc file and entered here when the module loads. A type
// or name is a number (MAKEINTRESOURCE, or "#N") or a text compared without
// regard to case.
#pragma once

#include "base/types.h"

using HRSRC = struct HRSRC__*;

#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEA
#define IS_INTRESOURCE(r) ((reinterpret_cast<ULONG_PTR>(r) >> 16) == 0)
#define RT_STRING MAKEINTRESOURCEA(6)

// hModule null: the program itself.
HRSRC FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType);
HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);
LPVOID LockResource(HGLOBAL hResData);
DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);
// The string of that id (code page 1252), cut to the buffer; 0 when there is none.
int LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);
int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax);
#define FindResource FindResourceA
#define LoadString LoadStringA

namespace win32 {

// What the generated resource code of a module holds: "#N" or a text for type
// and name; strings are type "#6", one entry per string id.
struct ResourceEntry {
    const char* type;
    const char* name;
    const unsigned char* data;
    DWORD size;
};
struct ResourceTable {
    const ResourceEntry* entries;
    DWORD count;
};

// Entered by the module that holds the table when it loads, removed when it unloads.
void registerModuleResources(const ResourceTable* table);
void unregisterModuleResources(const ResourceTable* table);

// The module holding an address: the handle LoadLibrary gave for it, or the
// program's own handle; null when the address is in no module this process loaded.
HMODULE moduleOfAddress(const void* address);

}  // namespace win32
