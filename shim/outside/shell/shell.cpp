// The shell's calls: programs, documents, the help viewer, the folder browser.
#include "outside/shellapi.h"

#include <atomic>
#include <cctype>
#include <cstring>

#include "base/errors.h"
#include "base/last_error.h"
#include "base/settings.h"
#include "controls/controls.h"
#include "controls/dialog.h"
#include "files/directory.h"
#include "kernel/handle.h"
#include "kernel/process.h"
#include "outside/core.h"
#include "user/input.h"
#include "user/geometry.h"

using namespace outside;

namespace {

// Turns the programs' shell calls into process starts and folder choices, and records them.
// WinExec, ShellExecuteA and WinHelpA each build a command line and hand it to one helper that
// wraps CreateProcessA, then translate its Windows error into their own result code. The folder
// browser takes its choice from a script or from a dialog whose state lives in a struct on the
// caller's stack, and packs the chosen path into an item list. SHGetPathFromIDListA unpacks that
// list, and the allocator from SHGetMalloc frees it, since both sides use the CoTaskMem heap.
constexpr IID IID_IMalloc = {0x00000002, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

std::string lower(std::string s)
{
    // The cast matters: tolower is undefined for negative values, which plain char gives for bytes
    // above 127.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool endsWithNoCase(const std::string& s, const std::string& tail)
{
    // The size test must come first, or the subtraction would wrap around when s is shorter than
    // tail.
    return s.size() >= tail.size() && lower(s.substr(s.size() - tail.size())) == lower(tail);
}

// Starts one command line; 0 or the Windows error.
DWORD start(LPCSTR application, std::string line, int show)
{
    // The line is taken by value because CreateProcessA wants a command line buffer it may write
    // to. With a null application the program name is read from the line itself.
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = static_cast<WORD>(show);
    PROCESS_INFORMATION pi{};
    // A failure that left no error code becomes ERROR_GEN_FAILURE, so 0 keeps meaning "started".
    if (!CreateProcessA(application, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return GetLastError() != 0 ? GetLastError() : ERROR_GEN_FAILURE;
    // Nobody waits for the program. Closing both handles lets go of them without ending it.
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return 0;
}

std::string quoted(const std::string& s)
{
    // An empty string becomes a pair of quotes so that it still counts as one argument.
    return s.find_first_of(" \t") == std::string::npos && !s.empty() ? s : "\"" + s + "\"";
}

// The program MVL_FILE_ASSOC names for a document's extension ("" for none). A
// program is a plain name: letters, digits, '_' and '-'.
std::string associated(const std::string& file)
{
    std::string table = win32::setting("MVL_FILE_ASSOC", ".pdf=docview;.txt=docview");
    // Searching for the separators too keeps a dot in a folder name from counting: "C:\a.b\readme"
    // stops at the last backslash and has no extension, while "C:\docs\Guide.PDF" gives ".pdf".
    size_t dot = file.find_last_of(".\\/");
    if (dot == std::string::npos || file[dot] != '.')
        return "";
    std::string ext = lower(file.substr(dot));
    size_t pos = 0;
    while (pos <= table.size()) {
        size_t end = table.find(';', pos);
        std::string entry = table.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        // After the last entry pos becomes size + 1, which ends the loop. An entry without '=' is
        // skipped.
        pos = end == std::string::npos ? table.size() + 1 : end + 1;
        size_t eq = entry.find('=');
        if (eq == std::string::npos || lower(entry.substr(0, eq)) != ext)
            continue;
        std::string program = entry.substr(eq + 1);
        bool plain = !program.empty();
        for (char c : program)
            plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-');
        // The first entry for the extension decides. If its program is not a plain name the answer
        // is "", even when a later entry would match.
        return plain ? program : "";
    }
    return "";
}

// Hands the IMalloc calls on to the CoTaskMem functions, so a block from CoTaskMemAlloc, such as
// an item list, can be freed through this object and the other way round.
struct ShellMalloc final : IMalloc {
    HRESULT QueryInterface(REFIID riid, void** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IMalloc)) {
            *out = static_cast<IMalloc*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // One allocator for the process: counting changes nothing.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    void* Alloc(SIZE_T cb) override { return CoTaskMemAlloc(cb); }
    void* Realloc(void* pv, SIZE_T cb) override { return CoTaskMemRealloc(pv, cb); }
    void Free(void* pv) override { CoTaskMemFree(pv); }
    // Block sizes aren't tracked here. The result is the largest SIZE_T, not a usable length.
    // DidAlloc's -1 likewise means "cannot tell".
    SIZE_T GetSize(void*) override { return static_cast<SIZE_T>(-1); }
    int DidAlloc(void*) override { return -1; }
    void HeapMinimize() override {}
};
ShellMalloc shellMalloc;

LPITEMIDLIST makeIdList(const std::string& path)
{
    // The item's size counts its own WORD, the text and the text's zero. "C:\data" has 7
    // characters, so item is 10 and 12 bytes are allocated: the size in bytes 0 and 1, the text
    // from 2 to 8, its zero at 9 and the closing WORD at 10 and 11.
    size_t item = 2 + path.size() + 1;
    auto* p = static_cast<BYTE*>(CoTaskMemAlloc(item + 2));
    if (p == nullptr)
        return nullptr;
    // Low byte first. The browser accepts paths shorter than MAX_PATH, so the size fits the WORD.
    p[0] = static_cast<BYTE>(item & 0xFF);
    p[1] = static_cast<BYTE>(item >> 8);
    std::memcpy(p + 2, path.c_str(), path.size() + 1);
    p[item] = 0;
    p[item + 1] = 0;
    return reinterpret_cast<LPITEMIDLIST>(p);
}

bool isFolder(const std::string& path)
{
    DWORD a = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit included, so a missing path has
    // to be ruled out first.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// The folder browser: a current folder, its subfolders in the list (and ".."),
// and with BIF_EDITBOX the path to type.
constexpr int kTemplate = 500;
constexpr int kTitle = 501;
constexpr int kFolders = 502;
constexpr int kPath = 503;

// Lives on SHBrowseForFolderA's stack while the dialog runs. current is the folder being shown;
// chosen stays empty until OK accepts a folder, and empty means no choice.
struct Browse {
    std::string title;
    bool editBox;
    std::string current;
    std::string chosen;
};

std::string parentOf(const std::string& folder)
{
    // A drive root is its own parent. "C:\data" has its last backslash at 2 and gives "C:\" with
    // the backslash kept; "C:\data\logs" has it at 7 and gives "C:\data".
    size_t at = folder.find_last_of('\\');
    if (at == std::string::npos || folder.size() <= 3)
        return folder;
    return at <= 2 ? folder.substr(0, 3) : folder.substr(0, at);
}

std::string childOf(const std::string& folder, const std::string& name)
{
    // A root already ends in a backslash, so none is added. folder must not be empty, because
    // back() needs a character.
    return folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

void fill(HWND dlg, Browse& b)
{
    HWND list = GetDlgItem(dlg, kFolders);
    SendMessageA(list, CB_RESETCONTENT, 0, 0);
    // A path of three characters or fewer is a drive root, which has nothing above it to offer.
    if (b.current.size() > 3)
        SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(".."));
    WIN32_FIND_DATAA fd;
    HANDLE f = FindFirstFileA(childOf(b.current, "*").c_str(), &fd);
    if (f != INVALID_HANDLE_VALUE) {
        do {
            if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && std::strcmp(fd.cFileName, ".") != 0
                && std::strcmp(fd.cFileName, "..") != 0)
                SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(fd.cFileName));
        } while (FindNextFileA(f, &fd));
        FindClose(f);
    }
    // Moving to another folder also replaces what was typed in the path box.
    SetDlgItemTextA(dlg, kPath, b.current.c_str());
}

INT_PTR CALLBACK browseProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // Null until WM_INITDIALOG stores the pointer, so just the WM_COMMAND branches that follow it
    // may use b.
    auto* b = reinterpret_cast<Browse*>(GetWindowLongPtrA(h, GWLP_USERDATA));
    switch (m) {
    case WM_INITDIALOG:
        b = reinterpret_cast<Browse*>(l);
        // Stored before fill changes the controls, so that messages they send back find the state.
        SetWindowLongPtrA(h, GWLP_USERDATA, l);
        SetDlgItemTextA(h, kTitle, b->title.c_str());
        if (!b->editBox)
            EnableWindow(GetDlgItem(h, kPath), FALSE);
        fill(h, *b);
        SetFocus(GetDlgItem(h, b->editBox ? kPath : kFolders));
        addOpenDialog("browse", h);
        // FALSE tells the dialog manager to leave the focus where SetFocus put it.
        return FALSE;
    case WM_COMMAND: {
        int id = LOWORD(w);
        if (id == kFolders && HIWORD(w) == CBN_SELCHANGE) {
            HWND list = GetDlgItem(h, kFolders);
            LRESULT sel = SendMessageA(list, CB_GETCURSEL, 0, 0);
            char name[MAX_PATH] = "";
            // The length excludes the zero, so staying below MAX_PATH lets the name fit the
            // buffer.
            if (sel >= 0 && SendMessageA(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0) < MAX_PATH) {
                SendMessageA(list, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(name));
                std::string next = std::strcmp(name, "..") == 0 ? parentOf(b->current) : childOf(b->current, name);
                // A folder that has vanished or whose path is too long leaves the current one in
                // place.
                if (next.size() < MAX_PATH && isFolder(next)) {
                    b->current = next;
                    fill(h, *b);
                }
            }
            return TRUE;
        }
        if (id == IDOK) {
            // Larger than MAX_PATH on purpose of the test below: a typed path of 300 characters
            // arrives whole and is refused, not cut to a different path.
            char path[1024] = "";
            GetDlgItemTextA(h, kPath, path, sizeof path);
            std::string choice = b->editBox && path[0] ? path : b->current;
            if (choice.size() < MAX_PATH && isFolder(choice)) {
                b->chosen = choice;
                EndDialog(h, IDOK);
            } else {
                // A refused choice keeps the dialog open for another try.
                MessageBeep(MB_ICONEXCLAMATION);
            }
            return TRUE;
        }
        if (id == IDCANCEL) {
            EndDialog(h, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    // Ends the dialog with the code in w. chosen is left empty, so the browser's caller gets null
    // whatever the code.
    case kCloseWith: EndDialog(h, static_cast<INT_PTR>(w)); return TRUE;
    case WM_DESTROY: removeOpenDialog("browse", h); return FALSE;
    default: return FALSE;
    }
}

}  // namespace

UINT WinExec(LPCSTR lpCmdLine, UINT uCmdShow)
{
    std::string line = lpCmdLine ? lpCmdLine : "";
    DWORD err = line.empty() ? ERROR_FILE_NOT_FOUND : start(nullptr, line, static_cast<int>(uCmdShow));
    // 33 is above the 31 that marks success. Failures keep the small codes callers test for, and
    // an error without a code of its own becomes 0.
    UINT r = err == 0 ? 33 : err == ERROR_FILE_NOT_FOUND ? 2 : err == ERROR_PATH_NOT_FOUND ? 3
             : err == ERROR_BAD_EXE_FORMAT ? 11 : 0;
    record("WinExec", {arg(lpCmdLine), arg(long(uCmdShow))}, std::to_string(r), false);
    return r;
}

HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                        INT nShowCmd)
{
    std::string verb = lpOperation ? lower(lpOperation) : "open";
    std::string file = lpFile ? lpFile : "";
    INT_PTR r = 42;
    // A working directory isn't supported: naming one is answered like an unknown verb, and
    // nothing is started.
    if (verb != "open" || file.empty() || (lpDirectory != nullptr && *lpDirectory != 0)) {
        r = SE_ERR_NOASSOC;
    } else if (endsWithNoCase(file, ".exe")) {
        std::string line = quoted(file) + (lpParameters && *lpParameters ? std::string(" ") + lpParameters : "");
        r = start(nullptr, line, nShowCmd) == 0 ? 42 : SE_ERR_FNF;
    } else {
        std::string program = associated(file);
        // The document is checked before its association, so a missing file gives 2 even when its
        // extension has no program either.
        DWORD a = GetFileAttributesA(file.c_str());
        if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY))
            r = SE_ERR_FNF;
        else if (program.empty())
            r = SE_ERR_NOASSOC;
        else
            r = start(nullptr, program + ".exe " + quoted(file), nShowCmd) == 0 ? 42 : SE_ERR_FNF;
    }
    record("ShellExecute", {arg(hwnd), arg(lpOperation), arg(lpFile), arg(lpParameters), arg(lpDirectory),
                            arg(long(nShowCmd))},
           std::to_string(r), false);
    return reinterpret_cast<HINSTANCE>(r);
}

BOOL WinHelpA(HWND hWndMain, LPCSTR lpszHelp, UINT uCommand, ULONG_PTR dwData)
{
    std::string file = lpszHelp ? lpszHelp : "";
    std::string line;
    if (uCommand == HELP_CONTEXT)
        line = " -wOverview -n" + std::to_string(static_cast<unsigned long>(dwData)) + " " + file;
    else if (uCommand == HELP_FINDER)
        line = " " + file;
    // The program goes in as the application name, so the line holds just the arguments after a
    // leading blank: topic 12 of scope.hlp gives " -wOverview -n12 scope.hlp". Other commands,
    // HELP_QUIT among them, leave the line empty and start nothing.
    BOOL ok = !line.empty() && start("WINHLP32.EXE", line, SW_SHOWNORMAL) == 0;
    record("WinHelp", {arg(hWndMain), arg(lpszHelp), arg(long(uCommand)), arg(long(dwData))}, ok ? "1" : "0", false);
    return ok;
}

LPITEMIDLIST SHBrowseForFolderA(LPBROWSEINFOA lpbi)
{
    if (lpbi == nullptr)
        return nullptr;
    char flags[16];
    std::snprintf(flags, sizeof flags, "0x%X", lpbi->ulFlags);
    std::vector<std::string> args{arg(lpbi->hwndOwner), arg(lpbi->lpszTitle), flags};
    Browse b{lpbi->lpszTitle ? lpbi->lpszTitle : "", (lpbi->ulFlags & BIF_EDITBOX) != 0, "C:\\", ""};
    Answer a;
    bool wasScripted = scripted("SHBrowseForFolder", a);
    if (wasScripted) {
        // A scripted answer must name an existing folder as well; otherwise it counts as Cancel.
        if (a.result == 1 && a.text.size() < MAX_PATH && isFolder(a.text))
            b.chosen = a.text;
    } else if (lpbi->pidlRoot == nullptr) {
        DialogBoxParamA(coreModule(), MAKEINTRESOURCEA(kTemplate), lpbi->hwndOwner, &browseProc,
                        reinterpret_cast<LPARAM>(&b));
    }
    LPITEMIDLIST list = b.chosen.empty() ? nullptr : makeIdList(b.chosen);
    if (list != nullptr && lpbi->pszDisplayName != nullptr) {
        size_t at = b.chosen.find_last_of('\\');
        // A drive root has nothing after its last backslash, so "C:\" is its own display name,
        // while "C:\data" gives "data".
        std::string name = at == std::string::npos || at + 1 == b.chosen.size() ? b.chosen : b.chosen.substr(at + 1);
        std::snprintf(lpbi->pszDisplayName, MAX_PATH, "%s", name.c_str());
    }
    record("SHBrowseForFolder", args, list ? "1 " + arg(b.chosen) : "0", wasScripted);
    return list;
}

BOOL SHGetPathFromIDListA(LPCITEMIDLIST pidl, LPSTR pszPath)
{
    if (pidl == nullptr || pszPath == nullptr)
        return FALSE;
    auto* p = reinterpret_cast<const BYTE*>(pidl);
    size_t item = p[0] | (p[1] << 8);
    // Below 3 there is no room for the size and a zero, which also catches a list holding just the
    // closing WORD. item - 2 counts the text with its zero, so it may equal MAX_PATH, and the last
    // byte must be that zero.
    if (item < 3 || item - 2 > MAX_PATH || p[item - 1] != 0) {
        pszPath[0] = 0;
        return FALSE;
    }
    std::memcpy(pszPath, p + 2, item - 2);
    return TRUE;
}

HRESULT SHGetMalloc(LPMALLOC* ppMalloc)
{
    if (ppMalloc == nullptr)
        return E_POINTER;
    *ppMalloc = &shellMalloc;
    // The object is static and ignores reference counts, so the pointer stays valid even after
    // Release.
    return S_OK;
}
