// The record, the script, the message table and the boxes of the outside libraries.
#include "outside/core.h"

#include <cerrno>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <unistd.h>

#include "base/settings.h"
#include "controls/controls.h"
#include "controls/dialog.h"
#include "display/display.h"
#include "kernel/handle.h"
#include "kernel/process.h"
#include "kernel/resource.h"
#include "kernel/thread.h"
#include "mfc/wnd.h"
#include "user/geometry.h"

namespace outside {

namespace {

// Answers each call from a queue of script lines or with a real dialog, and keeps a record of the
// calls. A caller first tries scripted(), runs a box only when that finds nothing, then calls
// record(). Every dialog runs boxProc, which enters its window in the boxes list when it opens and
// takes it out when it is destroyed. The closing functions look handles up there, or in
// openDialogs, and post kCloseWith, so each dialog ends on its own thread. One mutex guards all
// this shared state.
constexpr int kBoxTemplate = 100;
constexpr int kBoxText = 101;
constexpr UINT_PTR kAutoCloseTimer = 0x0D17;

// Guards the script queue, its read flag, the records, the boxes and the open dialogs. It is not
// recursive: code that holds it must not call a function here that locks it again, and it must be
// free while a dialog runs, since boxProc takes it too.
std::mutex mutex;
bool scriptFileRead = false;
// Kept in order of arrival; an answer may be taken from the middle when earlier lines are for
// other calls.
std::deque<std::string> scriptLines;
std::vector<std::string> records;

struct OpenBox {
    HWND hwnd;
    long id;
    bool notification;
    bool informer;
};
// In the order the boxes opened. The entries copy what other threads need, so none of them has to
// reach into a request that belongs to the box's own thread.
std::vector<OpenBox> boxes;
// A multimap, because one group may have several dialogs open at once.
std::multimap<std::string, HWND> openDialogs;

// The caller must hold the mutex. The lines of the file go through a filter that lines from the
// test socket skip: blank ones and those starting with "#" are dropped.
void readScriptFile()
{
    if (scriptFileRead)
        return;
    // Set before the file is opened, so an unset path or an unreadable file is not tried again at
    // every call.
    scriptFileRead = true;
    std::string path = win32::setting("MVL_OUTSIDE_SCRIPT", "");
    if (path.empty())
        return;
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "outside: cannot read the script %s\n", path.c_str());
        return;
    }
    std::string line;
    while (std::getline(in, line)) {
        // A file with CRLF line ends would otherwise leave the "\r" at the end of each answer's
        // text.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] != '#')
            scriptLines.push_back(line);
    }
}

// Lower-case digits without a "0x" prefix: the handle 0x1A2 becomes "1a2".
std::string hex(const void* p)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(p)));
    return buf;
}

// Returns false for a line that is not one of ours and leaves answer untouched then. Takes no lock
// up front, because most branches call functions that lock for themselves; only "outside clear"
// touches the lists directly.
bool onTestCommand(const std::string& line, std::string& answer)
{
    const std::string script = "outside script ";
    // True only when the line starts with the prefix; the rest is queued as it stands, so "outside
    // script Confirmer 6" queues "Confirmer 6".
    if (line.rfind(script, 0) == 0) {
        addScriptLine(line.substr(script.size()));
        answer = "ok";
        return true;
    }
    if (line == "outside calls") {
        std::ostringstream out;
        for (auto& r : recordedCalls())
            out << r << "\n";
        out << "end";
        answer = out.str();
        return true;
    }
    if (line == "outside clear") {
        std::lock_guard lock(mutex);
        records.clear();
        scriptLines.clear();
        answer = "ok";
        return true;
    }
    if (line == "outside visible") {
        answer = "ok " + std::to_string(visibleNotificationId());
        return true;
    }
    return false;
}

// The constructor of this static object registers the handler while the module is being
// initialised, with no call needed from outside. It stands below the queue and the records, so
// these are already constructed when the first command can arrive.
struct Registrar {
    Registrar() { win32::display::addTestCommandHandler(&onTestCommand); }
} registrar;

// The texts of our message numbers.
const std::map<long, const char*> kMessages = {
    {206, "There is not enough memory to add the application to the menu."},
    {208, "The application entry %2 cannot be used: its type or command is missing or unknown."},
    {209, "The command could not be completed."},
    {210, "The application could not be started: %2"},
    {212, "The front panel was not found. Knobs, keys and lights are not available."},
    {215, "The instrument is busy. Try again when the current operation has finished."},
    {216, "The settings could not be saved."},
    {217, "The instrument connection is incomplete. Continue anyway?"},
    {218, "Run autoset now?"},
    {219, "The requested operation is not available on this model."},
    {220, "Recall the factory default set-up?"},
    {221, "All measurement rows are in use. Clear a measurement first."},
    {222, "No math waveform is free. Turn a math waveform off first."},
    {223, "Shut the instrument down?"},
    {224, "The folder could not be entered in the registry: %2"},
    {226, "Delete the reference waveform?"},
    {228, "The file could not be read."},
    {229, "Erase all user set-ups, reference waveforms and user data from the instrument? This cannot be undone."},
    {230, "The copy could not be made."},
    {231, "Delete all reference waveforms?"},
    {234, "Another application is running. Close it first."},
    {235, "The application could not be found."},
    {236, "The power-up diagnostics failed. Open the diagnostics now?"},
    {238, "There are no reference waveforms defined."},
    {239, "The help file was not found."},
    {240, "Recall this set-up? The current settings will be replaced."},
    {241, "The web page could not be shown."},
    {247, "Waveforms shown in 8-division mode are left out of the banner."},
    {248, "The image could not be made."},
    {249, "The data could not be sent."},
    {250, "Choose a screen-text line first."},
    {251, "Copy the current mask to the user mask?"},
    {252, "No failure log was found."},
    {254, "The pattern is too long: it holds at most 32 binary or 8 hexadecimal digits. The extra digits were dropped."},
    {255, "The JPEG file could not be written."},
    {258, "No folder was chosen."},
    {260, "Apply the reference levels to all measurements?"},
    {261, "The user mask cannot be edited now."},
    {263, "The folder path is longer than 71 characters. Choose a shorter one."},
    {264, "The operation was cancelled."},
    // The save library's save of all reference waveforms: %1 the reference, %2 its file.
    {265, "%1 was not saved: the instrument cannot be reached."},
    {266, "%1 was not saved: the instrument did not take the save to %2."},
    {267, "%1 was not saved: the instrument did not finish the save to %2 in time."},
    {268, "%1 was not saved: the instrument wrote no file %2."},
    {269, "%1 was not saved: the folder of %2 does not exist."},
};

// Null until WM_INITDIALOG has stored the pointer, and messages can arrive before that. The
// request belongs to showBox or detachedBox, which keep it alive until the dialog has ended.
BoxRequest* requestOf(HWND h)
{
    return reinterpret_cast<BoxRequest*>(GetWindowLongPtrA(h, GWLP_USERDATA));
}

// One procedure serves all boxes. EndDialog's second argument becomes the result of
// DialogBoxParamA, so a button gives its own id, the timer IDOK and kCloseWith whatever code was
// posted.
INT_PTR CALLBACK boxProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    switch (m) {
    case WM_INITDIALOG: {
        auto* r = reinterpret_cast<BoxRequest*>(l);
        SetWindowLongPtrA(h, GWLP_USERDATA, l);
        SetWindowTextA(h, r->caption.c_str());
        SetDlgItemTextA(h, kBoxText, r->text.c_str());
        bool yesNo = r->buttons == Buttons::YesNo;
        // The template holds all three buttons; the ones this kind does not use are hidden.
        ShowWindow(GetDlgItem(h, IDYES), yesNo ? SW_SHOW : SW_HIDE);
        ShowWindow(GetDlgItem(h, IDNO), yesNo ? SW_SHOW : SW_HIDE);
        ShowWindow(GetDlgItem(h, IDOK), yesNo ? SW_HIDE : SW_SHOW);
        SetFocus(GetDlgItem(h, yesNo ? IDYES : IDOK));
        {
            // The lock covers just the list change. From here on other threads can find the box
            // and post to it.
            std::lock_guard lock(mutex);
            boxes.push_back({h, r->id, r->notification, r->informer});
        }
        if (r->autoCloseMs != 0)
            SetTimer(h, kAutoCloseTimer, r->autoCloseMs, nullptr);
        // FALSE tells the dialog manager to leave the focus on the button chosen above; TRUE would
        // let it pick the first control.
        return FALSE;
    }
    case WM_COMMAND: {
        UINT id = LOWORD(w);
        BoxRequest* r = requestOf(h);
        // Runs before the test below, so IDCANCEL itself is never a button's answer.
        if (id == IDCANCEL)  // Escape: "No" of a question, "OK" of a message
            id = r && r->buttons == Buttons::YesNo ? IDNO : IDOK;
        if (id == IDOK || id == IDYES || id == IDNO) {
            EndDialog(h, id);
            return TRUE;
        }
        return FALSE;
    }
    // The code went through WPARAM, which is as wide as INT_PTR, so a negative one such as -1
    // comes back unchanged.
    case kCloseWith: EndDialog(h, static_cast<INT_PTR>(w)); return TRUE;
    case WM_TIMER:
        if (w == kAutoCloseTimer) {
            KillTimer(h, kAutoCloseTimer);
            EndDialog(h, IDOK);
            return TRUE;
        }
        return FALSE;
    // Reached however the box ended, so the list keeps no handle of a destroyed window.
    case WM_DESTROY: {
        std::lock_guard lock(mutex);
        std::erase_if(boxes, [h](const OpenBox& b) { return b.hwnd == h; });
        return FALSE;
    }
    default: return FALSE;
    }
}

// Takes ownership of the request. The pointer frees it only after DialogBoxParamA has returned,
// when boxProc no longer uses it. The answer is dropped, as nobody waits for it.
DWORD WINAPI detachedBox(LPVOID p)
{
    std::unique_ptr<BoxRequest> r(static_cast<BoxRequest*>(p));
    DialogBoxParamA(coreModule(), MAKEINTRESOURCEA(kBoxTemplate), nullptr, &boxProc,
                    reinterpret_cast<LPARAM>(r.get()));
    return 0;
}

}  // namespace

// Searches from the front and removes the line it uses, so each line answers one call.
// "ShowKeyBoard 1 abc def" gives result 1 and text "abc def". A line with the call's name alone
// gives 0 and an empty text.
bool scripted(const std::string& call, Answer& answer)
{
    std::lock_guard lock(mutex);
    readScriptFile();
    for (auto it = scriptLines.begin(); it != scriptLines.end(); ++it) {
        const std::string& line = *it;
        // The name must be followed by a blank or the end of the line: "NotifyMessageEx 1" starts
        // with "NotifyMessage" but must not answer that call.
        if (line.compare(0, call.size(), call) != 0 || (line.size() > call.size() && line[call.size()] != ' '))
            continue;
        std::string rest = line.size() > call.size() ? line.substr(call.size() + 1) : "";
        auto blank = rest.find(' ');
        std::string number = rest.substr(0, blank);
        // Base 0 also accepts hexadecimal and octal: "0x10" is 16 and "010" is 8. Something that
        // is no number gives 0.
        answer.result = std::strtol(number.c_str(), nullptr, 0);
        answer.text = blank == std::string::npos ? "" : rest.substr(blank + 1);
        // Invalidates line, which refers into the queue; the parts needed were copied out above.
        scriptLines.erase(it);
        return true;
    }
    return false;
}

// Reads the file first, so its lines stay ahead of those added later, even when this is the first
// use of the script.
void addScriptLine(const std::string& line)
{
    std::lock_guard lock(mutex);
    readScriptFile();
    scriptLines.push_back(line);
}

std::string recordPath()
{
    return win32::runtimeDir() + "/outside.log";
}

// Writes the line twice: to the list that recordedCalls() returns, without the process id, and to
// the shared file with it. The lock is released before the file is touched, so slow output does
// not hold up the boxes.
void record(const std::string& call, const std::vector<std::string>& args, const std::string& result, bool wasScripted)
{
    std::string line = call + "(";
    for (size_t i = 0; i < args.size(); ++i)
        line += (i ? ", " : "") + args[i];
    line += ") -> " + result;
    if (wasScripted)
        line += " scripted";
    {
        std::lock_guard lock(mutex);
        records.push_back(line);
    }
    std::string fileLine = std::to_string(GetCurrentProcessId()) + " " + line + "\n";
    int fd = ::open(recordPath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    // When the file cannot be opened the call goes on, and its line is then in memory only.
    if (fd >= 0) {
        // One write: lines of processes never mix.
        ssize_t n = ::write(fd, fileLine.data(), fileLine.size());
        (void)n;
        ::close(fd);
    }
}

// Returns a copy, so the caller can walk it while other threads go on recording.
std::vector<std::string> recordedCalls()
{
    std::lock_guard lock(mutex);
    return records;
}

std::string arg(HWND h)
{
    return h ? hex(h) : "0";
}

HWND hwndOf(const CWnd* w)
{
    return w ? w->GetSafeHwnd() : nullptr;
}

std::string arg(const CWnd* w)
{
    return arg(hwndOf(w));
}

// A null pointer gives null without quotes, which tells it apart from the text "null". A newline
// becomes a backslash and an n, so that one call stays on one record line.
std::string arg(const char* text)
{
    if (text == nullptr)
        return "null";
    std::string out = "\"";
    for (const char* p = text; *p; ++p) {
        if (*p == '\n')
            out += "\\n";
        else if (*p == '"')
            out += std::string("\\") + *p;
        else
            out += *p;
    }
    return out + "\"";
}

std::string arg(const std::string& text)
{
    return arg(text.c_str());
}

std::string arg(long n)
{
    return std::to_string(n);
}

// The marks %1 and %2 are still in the text; filling them is up to the caller. A number such as
// 207, which has no entry, gives "Message 207".
std::string messageText(long number)
{
    auto it = kMessages.find(number);
    return it != kMessages.end() ? it->second : "Message " + std::to_string(number);
}

// The address of a variable that lives in this module leads to the module itself, whichever
// library makes the call.
HINSTANCE coreModule()
{
    static int anchor;
    return win32::moduleOfAddress(&anchor);
}

// Blocks until the box ends. The copy gives boxProc a request that is not const; it may live on
// the stack because DialogBoxParamA returns only after the dialog is gone.
INT_PTR showBox(const BoxRequest& r)
{
    BoxRequest copy = r;
    return DialogBoxParamA(coreModule(), MAKEINTRESOURCEA(kBoxTemplate), r.owner, &boxProc,
                           reinterpret_cast<LPARAM>(&copy));
}

void showBoxDetached(const BoxRequest& r)
{
    auto* copy = new BoxRequest(r);
    // The caller does not wait: the box has a thread and a loop of its own, and no
    // owner of another thread to disable.
    copy->owner = nullptr;
    // On success the copy belongs to the new thread, so this function must not touch it
    // afterwards. On failure it is deleted here and no box appears.
    HANDLE t = CreateThread(nullptr, 0, &detachedBox, copy, 0, nullptr);
    if (t == nullptr) {
        delete copy;
        return;
    }
    // Gives up only the handle; the thread runs on.
    CloseHandle(t);
}

// Looks for the oldest notification that has a number. With a free text (-1) opened first and
// message 217 over it, the answer is 217.
long visibleNotificationId()
{
    std::lock_guard lock(mutex);
    for (auto& b : boxes) {
        if (b.notification && b.id >= 0)
            return b.id;
    }
    return -1;
}

// Unlike visibleNotificationId(), this also counts free texts, so it can be true while that
// returns -1.
bool notificationVisible()
{
    std::lock_guard lock(mutex);
    for (auto& b : boxes) {
        if (b.notification)
            return true;
    }
    return false;
}

// Collects the handles under the lock and posts after releasing it. The calls that opened the
// boxes return code once their own loops have handled the message, which may be after this
// function returns.
void closeNotifications(INT_PTR code)
{
    std::vector<HWND> targets;
    {
        std::lock_guard lock(mutex);
        for (auto& b : boxes) {
            if (b.notification)
                targets.push_back(b.hwnd);
        }
    }
    // Posted: the box ends in its own thread's loop, whichever thread asks.
    for (HWND h : targets)
        PostMessageA(h, kCloseWith, static_cast<WPARAM>(code), 0);
}

// Picks by the informer flag alone, and the calls waiting on these boxes get IDOK, as if the
// button had been pressed.
void closeInformers()
{
    std::vector<HWND> targets;
    {
        std::lock_guard lock(mutex);
        for (auto& b : boxes) {
            if (b.informer)
                targets.push_back(b.hwnd);
        }
    }
    for (HWND h : targets)
        PostMessageA(h, kCloseWith, IDOK, 0);
}

void centreBoxes()
{
    std::vector<HWND> targets;
    {
        std::lock_guard lock(mutex);
        for (auto& b : boxes)
            targets.push_back(b.hwnd);
    }
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    for (HWND h : targets) {
        RECT r{};
        // The box may have closed since its handle was copied; the others are still centred.
        if (!GetWindowRect(h, &r))
            continue;
        // On a screen 800 wide, a box 300 wide gets its left edge at (800 - 300) / 2 = 250.
        // SWP_NOSIZE makes the two zeros for the size count for nothing.
        SetWindowPos(h, nullptr, (cx - (r.right - r.left)) / 2, (cy - (r.bottom - r.top)) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Adds an entry without looking for an equal one, so each call needs its own removeOpenDialog.
void addOpenDialog(const char* group, HWND dlg)
{
    std::lock_guard lock(mutex);
    openDialogs.emplace(group, dlg);
}

void removeOpenDialog(const char* group, HWND dlg)
{
    std::lock_guard lock(mutex);
    auto [a, b] = openDialogs.equal_range(group);
    for (auto it = a; it != b; ++it) {
        if (it->second == dlg) {
            // Erasing ends the validity of the iterator, so the loop must stop here. A dialog that
            // is not in the group changes nothing.
            openDialogs.erase(it);
            return;
        }
    }
}

// Posts to every dialog of the group and does nothing when there is none. The entries stay until
// each dialog removes itself on its way out.
void endOpenDialogs(const char* group, INT_PTR code)
{
    std::vector<HWND> targets;
    {
        std::lock_guard lock(mutex);
        auto [a, b] = openDialogs.equal_range(group);
        for (auto it = a; it != b; ++it)
            targets.push_back(it->second);
    }
    for (HWND h : targets)
        PostMessageA(h, kCloseWith, static_cast<WPARAM>(code), 0);
}

}  // namespace outside
