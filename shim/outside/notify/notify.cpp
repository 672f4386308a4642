// The notification library.
#include "outside/notify.h"

#include "controls/dialog.h"
#include "outside/core.h"
#include "user/geometry.h"

using namespace outside;

namespace {

// Turns each notification call into a BoxRequest, gets its answer from the script or from a box,
// and records it. The calls that wait for an answer go through ask(), the timed ones through
// timed(), which shows the box on another thread. The functions that query, close or centre
// notifications act on the core's list of open boxes, so they affect boxes that other threads are
// still waiting on. They record themselves before closing anything, while a waiting call records
// itself after its box has ended.
std::string withTexts(std::string text, LPCSTR t1, LPCSTR t2)
{
    // Fills the first mark, or adds the text after a blank when the message has no such mark.
    // Message 210 with "%2" given as a.exe ends in "started: a.exe"; message 228 with the same
    // text becomes "The file could not be read. a.exe". An empty text can fill a mark but is never
    // added.
    auto place = [&text](const char* mark, LPCSTR t) {
        if (t == nullptr)
            return;
        auto at = text.find(mark);
        if (at != std::string::npos)
            text.replace(at, 2, t);
        else if (*t != 0)
            text += std::string(" ") + t;
    };
    place("%1", t1);
    place("%2", t2);
    // Marks no text filled stay out of sight.
    for (const char* mark : {"%1", "%2"}) {
        auto at = text.find(mark);
        if (at != std::string::npos)
            text.erase(at, 2);
    }
    return text;
}

// One call: the script's answer, or the box.
short ask(const char* call, std::vector<std::string> args, BoxRequest r)
{
    Answer a;
    // Tried first, so a scripted call creates no window and does not wait.
    if (scripted(call, a)) {
        record(call, args, std::to_string(a.result), true);
        return static_cast<short>(a.result);
    }
    // Blocks until the box ends. Calls made in the meantime are therefore recorded ahead of this
    // one.
    INT_PTR result = showBox(r);
    record(call, args, std::to_string(result), false);
    return static_cast<short>(result);
}

// The common start of all requests here. id is the message number, or -1 for a free text, which
// keeps it out of GetVisibleNotificationID. Callers change single fields afterwards.
BoxRequest notification(CWnd* parent, long id, std::string text, Buttons b)
{
    BoxRequest r;
    r.owner = hwndOf(parent);
    r.caption = "MvlScope";
    r.text = std::move(text);
    r.buttons = b;
    r.id = id;
    r.notification = true;
    return r;
}

// Decides which ids can come back: IDYES or IDNO for 2, IDOK for any other value.
Buttons buttonsOf(LONG buttons)
{
    return buttons == 2 ? Buttons::YesNo : Buttons::Ok;
}

}  // namespace

// The answer is a button id, IDYES (6) or IDNO (7), so both count as true in a plain test.
// CloseNotificationWith can make it any other code.
short Confirmer(CWnd* parent, short messageNumber)
{
    return ask("Confirmer", {arg(parent), arg(long(messageNumber))},
               notification(parent, messageNumber, messageText(messageNumber), Buttons::YesNo));
}

short Confirmer(CWnd* parent, CString text)
{
    return ask("Confirmer", {arg(parent), arg(LPCSTR(text))}, notification(parent, -1, LPCSTR(text), Buttons::YesNo));
}

void Informer(CWnd* parent, short messageNumber)
{
    auto r = notification(parent, messageNumber, messageText(messageNumber), Buttons::Ok);
    // Lets CloseInformer end the box. It remains a notification as well, so CloseNotificationWith
    // ends it too.
    r.informer = true;
    ask("Informer", {arg(parent), arg(long(messageNumber))}, r);
}

void Informer(CWnd* parent, CString text)
{
    auto r = notification(parent, -1, LPCSTR(text), Buttons::Ok);
    r.informer = true;
    ask("Informer", {arg(parent), arg(LPCSTR(text))}, r);
}

short NotifyMessage(CWnd* parent, short category, short messageNumber, LONG buttons)
{
    return ask("NotifyMessage", {arg(parent), arg(long(category)), arg(long(messageNumber)), arg(long(buttons))},
               notification(parent, messageNumber, messageText(messageNumber), buttonsOf(buttons)));
}

// sourceFile and line go into the record only; the box shows the same as for NotifyMessage.
short NotifyMessageInfo(CWnd* parent, short category, short messageNumber, LONG buttons, CString sourceFile, int line)
{
    return ask("NotifyMessageInfo",
               {arg(parent), arg(long(category)), arg(long(messageNumber)), arg(long(buttons)), arg(LPCSTR(sourceFile)),
                arg(long(line))},
               notification(parent, messageNumber, messageText(messageNumber), buttonsOf(buttons)));
}

// The record gets the two texts as they were passed, a missing one as null; only the box shows
// them merged into the message.
short NotifyMessageEx(CWnd* parent, short category, short messageNumber, LONG buttons, LPCSTR text1, LPCSTR text2)
{
    return ask("NotifyMessageEx",
               {arg(parent), arg(long(category)), arg(long(messageNumber)), arg(long(buttons)), arg(text1), arg(text2)},
               notification(parent, messageNumber, withTexts(messageText(messageNumber), text1, text2),
                            buttonsOf(buttons)));
}

short NotifyMessageInfoEx(CWnd* parent, short category, short messageNumber, LONG buttons, LPCSTR text1, LPCSTR text2,
                          LPCSTR sourceFile, int line)
{
    return ask("NotifyMessageInfoEx",
               {arg(parent), arg(long(category)), arg(long(messageNumber)), arg(long(buttons)), arg(text1), arg(text2),
                arg(sourceFile), arg(long(line))},
               notification(parent, messageNumber, withTexts(messageText(messageNumber), text1, text2),
                            buttonsOf(buttons)));
}

namespace {

// Needs no answer, so a script line only keeps the box from appearing: its result is not used, and
// the record says "shown" either way.
void timed(const std::vector<std::string>& args, BoxRequest r)
{
    Answer a;
    if (scripted("TimedDisplayNotification", a)) {
        record("TimedDisplayNotification", args, "shown", true);
        return;
    }
    // Starts boxProc's timer, which ends the box with IDOK unless the button is pressed first.
    r.autoCloseMs = 4000;
    r.notification = false;  // it asks nothing and closes itself
    // Returns without waiting and drops the owner, so the owner's window stays usable while the
    // box is up.
    showBoxDetached(r);
    record("TimedDisplayNotification", args, "shown", false);
}

}  // namespace

void TimedDisplayNotification(CWnd* owner, UINT messageNumber)
{
    timed({arg(owner), arg(long(messageNumber))},
          notification(owner, static_cast<long>(messageNumber), messageText(static_cast<long>(messageNumber)),
                       Buttons::Ok));
}

void TimedDisplayNotification(CWnd* owner, CString text)
{
    timed({arg(owner), arg(LPCSTR(text))}, notification(owner, -1, LPCSTR(text), Buttons::Ok));
}

void FatalErrorNotification(CWnd* parent, CString text)
{
    auto r = notification(parent, -1, LPCSTR(text), Buttons::Ok);
    // Replaces the caption that notification() set; the box still counts as a visible
    // notification.
    r.caption = "MvlScope error";
    r.error = true;
    ask("FatalErrorNotification", {arg(parent), arg(LPCSTR(text))}, r);
}

short ConfirmerNotification(CWnd* parent, CString text, CString name, LONG index)
{
    std::string shown = LPCSTR(text);
    // Text "Out of range", name "Gain" and index 2 show "Out of range (Gain[2])"; a negative index
    // leaves "(Gain)". Without a name the index is not shown either, though the record has it.
    if (!name.IsEmpty())
        shown += " (" + std::string(LPCSTR(name)) + (index >= 0 ? "[" + std::to_string(index) + "]" : "") + ")";
    return ask("ConfirmerNotification", {arg(parent), arg(LPCSTR(text)), arg(LPCSTR(name)), arg(long(index))},
               notification(parent, -1, shown, Buttons::YesNo));
}

BOOL IsNotificationVisible()
{
    // Covers the boxes of this process only, and not the timed ones, which clear the notification
    // flag.
    BOOL r = notificationVisible() ? TRUE : FALSE;
    record("IsNotificationVisible", {}, std::to_string(r), false);
    return r;
}

short GetVisibleNotificationID()
{
    auto r = static_cast<short>(visibleNotificationId());
    record("GetVisibleNotificationID", {}, std::to_string(r), false);
    return r;
}

void CloseNotificationWith(short code)
{
    // Recorded before the boxes are told to end, so this line comes ahead of those of the calls it
    // releases.
    record("CloseNotificationWith", {arg(long(code))}, "done", false);
    closeNotifications(code);
}

void CloseInformer()
{
    record("CloseInformer", {}, "done", false);
    closeInformers();
}

void PaintBorder(CDC* dc, CRect rect)
{
    record("PaintBorder", {dc ? "dc" : "null", arg(long(rect.left)) + " " + arg(long(rect.top)) + " " +
                           arg(long(rect.right)) + " " + arg(long(rect.bottom))}, "done", false);
    // Tested after recording, so a call without a device context still leaves its line.
    if (dc == nullptr)
        return;
    // Draw3dRect takes the colour of the top and left edges first, then that of the bottom and
    // right. The second frame lies one pixel further in: for a rectangle of 100 by 50 it starts at
    // 1,1 and measures 98 by 48.
    dc->Draw3dRect(rect.left, rect.top, rect.Width(), rect.Height(), RGB(255, 255, 255), RGB(64, 64, 64));
    dc->Draw3dRect(rect.left + 1, rect.top + 1, rect.Width() - 2, rect.Height() - 2, RGB(192, 192, 192),
                   RGB(128, 128, 128));
}

void CentreWindows()
{
    record("CentreWindows", {}, "done", false);
    outside::centreBoxes();
}

// Moves one given window, while the overload without arguments moves the core's open boxes.
void CentreWindows(CWnd* window)
{
    HWND h = hwndOf(window);
    record("CentreWindows", {arg(h)}, "done", false);
    if (h == nullptr)
        return;
    RECT me{};
    GetWindowRect(h, &me);
    // The whole screen serves as the area unless the window has an owner, whose rectangle then
    // replaces it.
    RECT over{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (HWND owner = GetWindow(h, GW_OWNER))
        GetWindowRect(owner, &over);
    int w = me.right - me.left;
    int hgt = me.bottom - me.top;
    // The offset of the area has to be added: an owner from 100 to 500 and a window 200 wide give
    // a left edge of 100 + (400 - 200) / 2 = 200.
    SetWindowPos(h, nullptr, over.left + (over.right - over.left - w) / 2, over.top + (over.bottom - over.top - hgt) / 2,
                 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
