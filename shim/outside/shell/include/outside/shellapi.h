// The Windows shell's calls the programs make: starting programs and documents
// (on CreateProcess: "X.exe" is program X of MVL_PROGRAM_PATH, the arguments split
// by the Windows rules, never through a shell), the help viewer and the folder
// browser. Every call is recorded; the folder browser may be scripted.
#pragma once

#include "com/unknown.h"
#include "user/window.h"

// Above 31 when the program was started; else 2 (no such program), 11 (no
// program file) or 0 (anything else).
UINT WinExec(LPCSTR lpCmdLine, UINT uCmdShow);

#define SE_ERR_FNF 2
#define SE_ERR_NOASSOC 31
// "open" (or no verb) of "X.exe" runs program X with lpParameters; of a document,
// the program its extension names in MVL_FILE_ASSOC (".pdf=docview;.txt=docview"
// by default) with the document's path. Above 32 on success, else 2 (no such
// document or program), 31 (no program for the extension or another verb).
HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                        INT nShowCmd);
#define ShellExecute ShellExecuteA

#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
#define HELP_FINDER 0x000B
// Starts the help viewer "WINHLP32.EXE": HELP_CONTEXT at topic dwData
// (" -wOverview -n<topic> <file>"), HELP_FINDER at its contents (" <file>").
// FALSE for other commands.
BOOL WinHelpA(HWND hWndMain, LPCSTR lpszHelp, UINT uCommand, ULONG_PTR dwData);
#define WinHelp WinHelpA

// Item lists: one item holding the path (a WORD size, the text with its zero, then
// a zero WORD), from the shell allocator.
struct SHITEMID {
    WORD cb;
    BYTE abID[1];
};
struct ITEMIDLIST {
    SHITEMID mkid;
};
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
using PIDLIST_ABSOLUTE = LPITEMIDLIST;

using BFFCALLBACK = int (*)(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData);
struct BROWSEINFOA {
    HWND hwndOwner;
    LPCITEMIDLIST pidlRoot;   // must be null: the browser starts at the drives
    LPSTR pszDisplayName;     // MAX_PATH characters: the folder's own name
    LPCSTR lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;         // not called
    LPARAM lParam;
    int iImage;
};
using LPBROWSEINFOA = BROWSEINFOA*;
#define BROWSEINFO BROWSEINFOA
#define BIF_RETURNONLYFSDIRS 0x0001
#define BIF_EDITBOX 0x0010
// Null on Cancel (or a choice that is no folder); free the list with the shell
// allocator.
LPITEMIDLIST SHBrowseForFolderA(LPBROWSEINFOA lpbi);
#define SHBrowseForFolder SHBrowseForFolderA
// The list's path into pszPath (MAX_PATH characters); FALSE when it holds none.
BOOL SHGetPathFromIDListA(LPCITEMIDLIST pidl, LPSTR pszPath);
#define SHGetPathFromIDList SHGetPathFromIDListA

struct IMalloc : IUnknown {
    virtual void* Alloc(SIZE_T cb) = 0;
    virtual void* Realloc(void* pv, SIZE_T cb) = 0;
    virtual void Free(void* pv) = 0;
    virtual SIZE_T GetSize(void* pv) = 0;
    virtual int DidAlloc(void* pv) = 0;
    virtual void HeapMinimize() = 0;
};
using LPMALLOC = IMalloc*;
// The shell allocator (CoTaskMemAlloc's heap); one reference for the caller.
HRESULT SHGetMalloc(LPMALLOC* ppMalloc);
