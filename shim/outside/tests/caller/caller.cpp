// A program that makes the outside libraries' calls as the PC programs do, on
// test-socket commands:
//   do ID CALL ARGS        on the main window's thread (posted to it)
//   thread ID CALL ARGS    on a worker thread of its own
//   after MS ID CALL ARGS  from a one-shot timer of the main thread
// Each call's result is written to standard output as "ID result ...". ARGS are
// separated by '|'. The main window "OutsideCaller" holds an edit box (the
// keyboard's parent).
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "com/objbase.h"
#include "controls/controls.h"
#include "display/display.h"
#include "kernel/handle.h"
#include "kernel/module.h"
#include "kernel/process.h"
#include "kernel/thread.h"
#include "outside/keyboard.h"
#include "outside/notify.h"
#include "outside/quorrimel.h"
#include "outside/save.h"
#include "outside/shellapi.h"
#include "outside/tornavel.h"
#include "resources/image.h"
#include "user/geometry.h"
#include "user/paint.h"
#include "user/window.h"

namespace {

// Runs outside-library calls on request and prints their results. A command line reaches onLine,
// which answers at once and passes the work on: to the main window as a posted kRun message, to a
// new thread, or to a timer the main thread sets. Each way ends in runAndReport, which has call
// pick the library function by name and prints its text behind the ID. Strings cross threads as
// heap copies that the receiver frees, and delayed commands wait in a map under a mutex.
constexpr UINT kRun = WM_APP + 1;
// These four are written by main before the command handler is installed and just read afterwards,
// so worker threads use them without a lock.
HWND gMain = nullptr;
HWND gEdit = nullptr;
CWnd* gMainWnd = nullptr;
CWnd* gEditWnd = nullptr;

// Guards timers and nextTimer, which onLine fills and the main thread's WM_TIMER empties. An entry
// holds "ID CALL ARGS" under its timer id.
std::mutex timersMutex;
std::map<UINT_PTR, std::string> timers;
UINT_PTR nextTimer = 100;

std::vector<std::string> split(const std::string& s)
{
    // Empty fields are kept so that positions stay fixed: "edit||3" gives "edit", "" and "3". An
    // empty string gives one empty field, not none.
    std::vector<std::string> out;
    size_t pos = 0;
    while (true) {
        size_t bar = s.find('|', pos);
        out.push_back(s.substr(pos, bar == std::string::npos ? std::string::npos : bar - pos));
        if (bar == std::string::npos)
            return out;
        pos = bar + 1;
    }
}

std::string hex(const void* p)
{
    char buf[32];
    // Written without "0x". StripMinMax and ShowOther read such a handle back in base 16.
    std::snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(p)));
    return buf;
}

CWnd* parentOf(const std::string& which)
{
    // Any other word, or a missing argument, means the main window.
    return which == "edit" ? gEditWnd : which == "none" ? nullptr : gMainWnd;
}

// Carries the result list through EnumWindows, whose callback gets just one LPARAM.
struct HelpWindows {
    std::vector<HWND> found;
};

BOOL CALLBACK collectHelp(HWND h, LPARAM l)
{
    char cls[64] = "";
    GetClassNameA(h, cls, sizeof cls);
    // Hidden help windows are left out. A class name longer than the buffer arrives cut and can't
    // match.
    if (std::string(cls) == "MS_WINTOPIC_SECONDARY" && IsWindowVisible(h))
        reinterpret_cast<HelpWindows*>(l)->found.push_back(h);
    // TRUE keeps the enumeration going, so several help windows can be collected.
    return TRUE;
}

// One call: "CALL ARGS" → its result text.
std::string call(const std::string& line)
{
    // Without a blank, find returns npos: the whole line is the name, and the arguments are one
    // empty field.
    size_t blank = line.find(' ');
    std::string name = line.substr(0, blank);
    std::vector<std::string> a = split(blank == std::string::npos ? "" : line.substr(blank + 1));
    // Missing arguments read as 0 or as empty text, so a short command still makes its call. Base
    // 0 accepts "0x10" as 16, but also reads a leading zero as octal: "010" is 8.
    auto num = [&](size_t i) { return i < a.size() ? std::strtol(a[i].c_str(), nullptr, 0) : 0L; };
    auto text = [&](size_t i) { return i < a.size() ? a[i] : std::string(); };
    if (name == "Confirmer")
        return std::to_string(Confirmer(parentOf(text(0)), static_cast<short>(num(1))));
    // Same function name as above; the CString argument selects the overload that takes text in
    // place of a number.
    if (name == "ConfirmerText")
        return std::to_string(Confirmer(parentOf(text(0)), CString(text(1).c_str())));
    if (name == "Informer") {
        Informer(parentOf(text(0)), static_cast<short>(num(1)));
        // There is no result to show. "done" tells the reader that the call has come back.
        return "done";
    }
    if (name == "NotifyMessageEx")
        return std::to_string(NotifyMessageEx(parentOf(text(0)), static_cast<short>(num(1)),
                                              static_cast<short>(num(2)), num(3), nullptr, text(4).c_str()));
    if (name == "Timed") {
        TimedDisplayNotification(parentOf(text(0)), static_cast<UINT>(num(1)));
        return "returned";
    }
    if (name == "ConfirmerNotification")
        return std::to_string(ConfirmerNotification(parentOf(text(0)), text(1).c_str(), text(2).c_str(), num(3)));
    if (name == "Visible")
        return std::to_string(GetVisibleNotificationID()) + " " + std::to_string(IsNotificationVisible());
    if (name == "CloseWith") {
        CloseNotificationWith(static_cast<short>(num(0)));
        return "done";
    }
    if (name == "ShowKeyBoard") {
        // A named CString is needed because the call gets it as a variable; its content afterwards
        // is part of the answer. The last two arguments are packed as low and high word, so 100|50
        // becomes 0x00320064.
        CString t(text(2).c_str());
        UINT r = ShowKeyBoard(parentOf(text(0)), text(1).c_str(), t,
                              MAKELONG(static_cast<WORD>(num(3)), static_cast<WORD>(num(4))));
        return std::to_string(r) + " \"" + std::string(LPCSTR(t)) + "\"";
    }
    if (name == "ShowQuorrimel") {
        CString t(text(2).c_str());
        UINT r = ShowQuorrimel(parentOf(text(0)), text(1).c_str(), t, 0xFFFFFFFF, Configs{});
        return std::to_string(r) + " \"" + std::string(LPCSTR(t)) + "\"";
    }
    if (name == "EndKeyBoardDlg") {
        EndKeyBoardDlg();
        return "done";
    }
    if (name == "EndQuorrimelDlg") {
        EndQuorrimelDlg();
        return "done";
    }
    if (name == "EndSaveDlg") {
        EndSaveDlg();
        return "done";
    }
    using PathCall = int (*)(CWnd*, CString&);
    // These share one signature, so a table of function pointers replaces a branch for each. A new
    // call of that form needs just an entry here. As a local static it is built once, even when
    // two threads arrive together.
    static const std::map<std::string, PathCall> pathCalls = {
        {"SaveInstOCW", &SaveInstOCW}, {"RecallInstOCW", &RecallInstOCW}, {"DeleteInstOCW", &DeleteInstOCW},
        {"SaveWaveformOCW", &SaveWaveformOCW}, {"RecallWaveformOCW", &RecallWaveformOCW},
        {"SaveMaskOCW", &SaveMaskOCW}, {"RecallMaskOCW", &RecallMaskOCW}};
    if (auto it = pathCalls.find(name); it != pathCalls.end()) {
        // Starts empty and is printed after the call, so the answer shows what the call left in
        // it.
        CString path;
        int r = it->second(parentOf(text(0)), path);
        return std::to_string(r) + " \"" + std::string(LPCSTR(path)) + "\"";
    }
    if (name == "SaveAllWaveformsOCW") {
        SaveAllWaveformsOCW(parentOf(text(0)), static_cast<int>(num(1)));
        return "done";
    }
    if (name == "ExportOCW") {
        CString path;
        // The starting -1 shows up in the answer if the call leaves the type alone.
        int type = -1;
        int r = ExportOCW(parentOf(text(0)), path, type);
        return std::to_string(r) + " \"" + std::string(LPCSTR(path)) + "\" " + std::to_string(type);
    }
    if (name == "Tornavel")
        return std::to_string(Tornavel(nullptr, text(0).c_str(), text(1).c_str(), static_cast<UINT>(num(2))));
    if (name == "WinExec")
        return std::to_string(WinExec(text(0).c_str(), static_cast<UINT>(num(1))));
    if (name == "ShellExecute")
        return std::to_string(reinterpret_cast<INT_PTR>(
            ShellExecuteA(gMain, text(0).c_str(), text(1).c_str(), nullptr, nullptr, static_cast<INT>(num(2)))));
    if (name == "WinHelp")
        return std::to_string(WinHelpA(gMain, text(0).c_str(), static_cast<UINT>(num(1)), static_cast<ULONG_PTR>(num(2))));
    if (name == "HelpStart") {
        // As the help library starts the viewer: application name and command line.
        std::string cmd = text(0);
        STARTUPINFOA si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        // Goes to CreateProcessA directly, not through WinHelpA, so the command line is passed on
        // just as given. cmd is a local copy because the buffer must be writable.
        BOOL ok = CreateProcessA("WINHLP32.EXE", cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
        if (ok) {
            CloseHandle(pi.hProcess);
            CloseHandle(pi.hThread);
        }
        return std::to_string(ok);
    }
    if (name == "HelpWindows") {
        HelpWindows w;
        EnumWindows(&collectHelp, reinterpret_cast<LPARAM>(&w));
        // The answer begins with the number of windows, then gives four fields for each: handle,
        // process id, style in hex and module file name.
        std::string out = std::to_string(w.found.size());
        for (HWND h : w.found) {
            char file[4096] = "";
            GetWindowModuleFileNameA(h, file, sizeof file);
            DWORD pid = 0;
            GetWindowThreadProcessId(h, &pid);
            char style[16];
            std::snprintf(style, sizeof style, "%08X", static_cast<unsigned>(GetWindowLongA(h, GWL_STYLE)));
            out += " " + hex(h) + " " + std::to_string(pid) + " " + style + " " + file;
        }
        return out;
    }
    if (name == "StripMinMax") {
        // What the help library does to each help window.
        HWND h = reinterpret_cast<HWND>(std::strtoull(text(0).c_str(), nullptr, 16));
        LONG style = GetWindowLongA(h, GWL_STYLE);
        SetWindowLongA(h, GWL_STYLE, style & ~(WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
        // SWP_FRAMECHANGED makes the window apply the new style to its frame. The other flags keep
        // place, size and stacking order, so the zeros and the null are ignored.
        BOOL ok = SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
        char buf[16];
        // The style is read again, so the answer shows what the window really has now and not what
        // was asked for.
        std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(GetWindowLongA(h, GWL_STYLE)));
        return std::to_string(ok) + " " + buf;
    }
    if (name == "ShowOther") {
        HWND h = reinterpret_cast<HWND>(std::strtoull(text(0).c_str(), nullptr, 16));
        ShowWindow(h, static_cast<int>(num(1)));
        // ShowWindow returns whether the window was visible before, so the new state is asked for
        // separately.
        return std::to_string(IsIconic(h)) + " " + std::to_string(IsWindowVisible(h));
    }
    if (name == "FindWindowText") {
        // The argument is a window class, not a title; the title is part of the answer.
        HWND h = FindWindowA(text(0).c_str(), nullptr);
        char t[256] = "";
        if (!h)
            return "none";
        GetWindowTextA(h, t, sizeof t);
        char style[16];
        std::snprintf(style, sizeof style, "%08X", static_cast<unsigned>(GetWindowLongA(h, GWL_STYLE)));
        return std::string("\"") + t + "\" " + std::to_string(IsWindowVisible(h)) + " " + style;
    }
    if (name == "Close") {
        HWND h = FindWindowA(text(0).c_str(), nullptr);
        // Posted, not sent: the answer doesn't wait for the window to close, and "posted" doesn't
        // mean that it has.
        return h && PostMessageA(h, WM_CLOSE, 0, 0) ? "posted" : "none";
    }
    if (name == "Browse") {
        BROWSEINFOA bi{};
        char display[MAX_PATH] = "";
        bi.hwndOwner = gMain;
        bi.pszDisplayName = display;
        // bi keeps just a pointer into this string, so it must live until the browser returns.
        std::string title = text(0);
        bi.lpszTitle = title.c_str();
        bi.ulFlags = static_cast<UINT>(num(1));
        LPITEMIDLIST list = SHBrowseForFolderA(&bi);
        if (list == nullptr)
            return "none";
        char path[MAX_PATH] = "";
        BOOL ok = SHGetPathFromIDListA(list, path);
        LPMALLOC m = nullptr;
        // The list belongs to the caller and goes back through the shell allocator, after the path
        // has been copied out.
        if (SHGetMalloc(&m) == S_OK) {
            m->Free(list);
            m->Release();
        }
        return std::to_string(ok) + " \"" + path + "\" \"" + display + "\"";
    }
    if (name == "Splash") {
        HMODULE lib = LoadLibraryA("SplashDLL");
        auto get = lib ? reinterpret_cast<int (*)()>(GetProcAddress(lib, "GetSplashBMP")) : nullptr;
        if (!get)
            return "no library";
        int id = get();
        HBITMAP b = LoadBitmapA(lib, MAKEINTRESOURCEA(id));
        // Zeroed, so a library without that picture answers with its id and "0x0".
        BITMAP bm{};
        if (b)
            GetObjectA(b, sizeof bm, &bm);
        return std::to_string(id) + " " + std::to_string(bm.bmWidth) + "x" + std::to_string(bm.bmHeight);
    }
    return "unknown call " + name;
}

void runAndReport(const std::string& idAndCall)
{
    // "a1 Foo" prints "a1 unknown call Foo". The ID lets a reader match results that come back in
    // a different order from the commands.
    size_t blank = idAndCall.find(' ');
    std::string id = idAndCall.substr(0, blank);
    std::string result = call(blank == std::string::npos ? "" : idAndCall.substr(blank + 1));
    // The line is written by one printf so that results from several threads don't mix within it.
    // The flush is needed because output to a pipe would otherwise sit in the buffer.
    std::printf("%s %s\n", id.c_str(), result.c_str());
    std::fflush(stdout);
}

DWORD WINAPI worker(LPVOID p)
{
    // Takes over the string that onLine allocated, so it is freed when the call ends.
    std::unique_ptr<std::string> line(static_cast<std::string*>(p));
    runAndReport(*line);
    return 0;
}

LRESULT CALLBACK mainProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    switch (m) {
    case kRun: {
        // The message owns the string in lParam. The call runs inside this handler, and a modal
        // dialog it opens dispatches messages itself, so later "do" commands are still handled
        // while that dialog is up.
        std::unique_ptr<std::string> line(reinterpret_cast<std::string*>(l));
        if (line->rfind("timer ", 0) == 0) {
            std::istringstream in(line->substr(6));
            UINT_PTR id = 0;
            UINT ms = 0;
            in >> id >> ms;
            // No timer procedure is given, so the timer arrives here as WM_TIMER with its id in
            // wParam.
            SetTimer(h, id, ms, nullptr);
            return 0;
        }
        runAndReport(*line);
        return 0;
    }
    case WM_TIMER: {
        std::string line;
        {
            // The lock covers just the map. It is released before the call runs, or a call that
            // waits in a dialog would hold up new "after" commands.
            std::lock_guard lock(timersMutex);
            auto it = timers.find(w);
            if (it == timers.end())
                break;
            line = it->second;
            timers.erase(it);
        }
        // Windows timers repeat until they are killed. Doing it before the call keeps one that
        // takes long from being started again.
        KillTimer(h, w);
        runAndReport(line);
        return 0;
    }
    default: break;
    }
    return DefWindowProcA(h, m, w, l);
}

bool onLine(const std::string& line, std::string& answer)
{
    if (line.rfind("do ", 0) == 0) {
        // "ok" means the command was queued; its result follows on standard output. The receiving
        // window procedure frees the string.
        PostMessageA(gMain, kRun, 0, reinterpret_cast<LPARAM>(new std::string(line.substr(3))));
        answer = "ok";
        return true;
    }
    if (line.rfind("thread ", 0) == 0) {
        HANDLE t = CreateThread(nullptr, 0, &worker, new std::string(line.substr(7)), 0, nullptr);
        if (t)
            CloseHandle(t);
        // Closing the handle doesn't stop the thread. The answer says whether it was created, not
        // how its call went.
        answer = t ? "ok" : "error no thread";
        return true;
    }
    if (line.rfind("after ", 0) == 0) {
        std::istringstream in(line.substr(6));
        UINT ms = 0;
        in >> ms;
        std::string rest;
        // "after 500 a1 Visible" leaves " a1 Visible" after the number; the next line drops the
        // leading blank so that the ID comes first.
        std::getline(in, rest);
        rest.erase(0, rest.find_first_not_of(' '));
        UINT_PTR id;
        {
            std::lock_guard lock(timersMutex);
            id = nextTimer++;
            // Stored before the message is posted, so the timer can't fire before its command is
            // there. The first one gets id 100 and posts "timer 100 500" for a delay of 500.
            timers[id] = rest;
        }
        // Set from the main thread: a timer belongs to its window's thread.
        PostMessageA(gMain, kRun, 0, reinterpret_cast<LPARAM>(new std::string("timer " + std::to_string(id) + " "
                                                                               + std::to_string(ms))));
        answer = "ok";
        return true;
    }
    // False reports that the line is none of these commands.
    return false;
}

}  // namespace

int main()
{
    // As the PC programs do: the save library reaches the instrument through COM.
    if (FAILED(CoInitialize(nullptr)))
        return 1;
    WNDCLASSA wc{};
    wc.lpfnWndProc = &mainProc;
    wc.lpszClassName = "OutsideCaller";
    // A system colour can stand in for a brush as its index plus one.
    wc.hbrBackground = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    RegisterClassA(&wc);
    gMain = CreateWindowExA(0, "OutsideCaller", "Outside caller", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                            nullptr, nullptr, nullptr);
    gEdit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 20, 20, 200, 24, gMain,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(10)), nullptr, nullptr);
    // The libraries take CWnd pointers, so each plain window gets an object that carries its
    // handle. Both live as long as the program.
    gMainWnd = new CWnd;
    gMainWnd->m_hWnd = gMain;
    gEditWnd = new CWnd;
    gEditWnd->m_hWnd = gEdit;
    // Installed after the windows and globals exist, since a command may use them at once. "ready"
    // is printed after that, so whoever waits for it can send commands straight away.
    win32::display::setTestCommandHandler(&onLine);
    std::printf("ready\n");
    std::fflush(stdout);
    MSG msg;
    // Ends on WM_QUIT, which gives 0, and on an error, which gives -1.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
