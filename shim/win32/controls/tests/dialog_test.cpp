// Dialogs from compiled templates driven through injected input: the modal loop
// and its answers, dialog units, the keyboard interface, control colours,
// pictures, edit operations and message boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../../user/tests/watchdog.h"
#include "base/geometry.h"
#include "controls/commctrl.h"
#include "controls/controls.h"
#include "gdi/surface.h"
#include "kernel/thread.h"
#include "user/display_sink.h"
#include "user/input.h"
#include "user/paint.h"

namespace {

// Waits until every queue of the process is idle (the dialog's thread took what was injected).
void settle()
{
    // The limit ends the wait without reporting anything, so a queue that stays busy shows up in
    // the caller's own expectations instead of hanging the run.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Idle twice in a row: a message handled may post another.
    int quiet = 0;
    // One busy sample starts the count again: idle, busy, idle, idle counts 1, 0, 1, 2 and ends
    // the loop. The samples are taken at least 5 ms apart.
    while (quiet < 2 && std::chrono::steady_clock::now() < until) {
        quiet = win32::allQueuesIdle() ? quiet + 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The last input of a modal run: the dialog's thread leaves its loop after it, so
// there is no idle queue to wait for.
void press(UINT vk)
{
    win32::injectKey(vk, true);
    win32::injectKey(vk, false);
}

// For keys after which the window stays open: the next key is injected only once this one has been
// handled, so every step starts from settled focus and text.
void key(UINT vk)
{
    press(vk);
    settle();
}

// Shift is released only after key() has settled, so the receiver still finds it down while it
// handles the key.
void shiftKey(UINT vk)
{
    win32::injectKey(VK_SHIFT, true);
    key(vk);
    win32::injectKey(VK_SHIFT, false);
    settle();
}

// Closes a modal run: no wait after it (see press).
void clickAt(HWND h)
{
    // The window rectangle is in screen coordinates, which are also what the injected pointer
    // takes, so no mapping to a client area is needed.
    RECT r;
    GetWindowRect(h, &r);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    win32::injectMouseMove(p);
    win32::injectMouseButton(0, true, p);
    win32::injectMouseButton(0, false, p);
}

// Waits for a condition another thread makes true.
bool waitFor(const std::function<bool()>& ready)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ready()) {
        // The condition is tested before the deadline, so a condition already true returns at
        // once. False means that 30 seconds passed without it.
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Serves as both input and output of testProc: WM_INITDIALOG fills the controls from it, and only
// IDOK writes their contents back. The caller owns it and must keep it alive as long as the
// dialog, which holds a bare pointer to it.
struct Answers {
    std::string text = "old";
    // Index within the radio group, 0 to 2. The control id is 102 plus this value, so 2 is button
    // 104.
    int radio = 2;
    bool check = false;
    std::string combo = "C";
    // Atomic because the dialog's thread stores it while the driver thread polls it.
    std::atomic<HWND> dialog{nullptr};
    std::vector<UINT> comboNotes;  // the combo box's notifications, in order
    std::vector<int> help;         // the control ids of the help requests that reached the dialog
    bool ownFocus = false;         // WM_INITDIALOG puts the focus on the edit itself and answers FALSE
};

// The Answers pointer arrives as the creation parameter and then travels in the window's user
// data. Until WM_INITDIALOG has stored it there, the value read at the top is null.
INT_PTR CALLBACK testProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    auto* a = reinterpret_cast<Answers*>(GetWindowLongPtrA(h, GWLP_USERDATA));
    switch (msg) {
    case WM_INITDIALOG:
        // Stored before the controls are filled, so that notifications they send back into this
        // procedure meanwhile find the pointer in place.
        SetWindowLongPtrA(h, GWLP_USERDATA, lp);
        a = reinterpret_cast<Answers*>(lp);
        SetDlgItemTextA(h, 101, a->text.c_str());
        // Checks one button of 102 to 104 and clears the other two; with radio 2 the checked one
        // is 104.
        CheckRadioButton(h, 102, 104, 102 + a->radio);
        for (const char* s : {"C", "A", "B"}) SendDlgItemMessageA(h, 106, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        // The strings were added as C, A, B but the list keeps them sorted, so the row is looked
        // up by its text: "C" is row 2, not row 0. The start index -1 searches from the top.
        SendDlgItemMessageA(h, 106, CB_SETCURSEL,
                            SendDlgItemMessageA(h, 106, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                reinterpret_cast<LPARAM>(a->combo.c_str())),
                            0);
        // Published after the controls are filled, because the driver takes this handle as its
        // sign that the dialog exists.
        a->dialog = h;
        // FALSE tells the dialog manager to leave the focus where the procedure put it. With TRUE
        // the manager sets the first focus itself, which also selects the edit's text.
        if (a->ownFocus) {
            SetFocus(GetDlgItem(h, 101));
            return FALSE;
        }
        return TRUE;
    case WM_HELP:
        a->help.push_back(reinterpret_cast<HELPINFO*>(lp)->iCtrlId);
        return TRUE;
    case WM_COMMAND:
        // For a control's notification the low word of wp is its id and the high word the code, so
        // the order of arrival is kept here.
        if (LOWORD(wp) == 106) a->comboNotes.push_back(HIWORD(wp));
        // Enter reaches the procedure as a command too, so typing it and clicking the button run
        // the same code. Everything is read from the controls before EndDialog is called.
        if (LOWORD(wp) == IDOK) {
            char buf[64];
            GetDlgItemTextA(h, 101, buf, sizeof buf);
            a->text = buf;
            // If no button of the group is checked, radio keeps the value it had.
            for (int k = 0; k < 3; ++k)
                if (IsDlgButtonChecked(h, 102 + k)) a->radio = k;
            a->check = IsDlgButtonChecked(h, 105) == BST_CHECKED;
            GetDlgItemTextA(h, 106, buf, sizeof buf);
            a->combo = buf;
            EndDialog(h, IDOK);
            return TRUE;
        }
        // Copies nothing back, which is why a cancelled run leaves the Answers as the test set
        // them.
        if (LOWORD(wp) == IDCANCEL) {
            EndDialog(h, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

class DialogTest : public ::testing::Test {
protected:
    // Runs the modal dialog on this thread while drive() types on another.
    INT_PTR runModal(int id, Answers& a, const std::function<void(HWND)>& drive, HWND owner = nullptr)
    {
        // The thread has to start before DialogBoxParamA, which blocks until the dialog ends. For
        // the same reason drive() must finish with input that closes the dialog. Capturing by
        // reference works because the thread is joined before this function returns.
        std::thread driver([&] {
            // The handle alone is not enough: WM_INITDIALOG runs before the dialog is shown, and
            // input injected that early could miss it.
            ASSERT_TRUE(waitFor([&] { return a.dialog.load() && IsWindowVisible(a.dialog.load()); }));
            settle();
            drive(a.dialog.load());
        });
        INT_PTR r = DialogBoxParamA(nullptr, MAKEINTRESOURCEA(id), owner, testProc, reinterpret_cast<LPARAM>(&a));
        driver.join();
        return r;
    }
};

// Both rows type exactly the same keys and differ only in the closing one. Enter must bring back
// "12", button 1 and "B", while Escape must leave the starting values "old", 2 and "C".
TEST_F(DialogTest, TypedAnswersReturnWithEnterAndStayWithEscape)
{
    struct Case {
        UINT closing;
        INT_PTR result;
        std::string text;
        int radio;
        std::string combo;
    } cases[] = {
        {VK_RETURN, IDOK, "12", 1, "B"},
        {VK_ESCAPE, IDCANCEL, "old", 2, "C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closing);
        Answers a;
        INT_PTR r = runModal(300, a, [&](HWND) {
            // The first focus selected the whole text. End drops the selection and puts the caret
            // behind "old", so the three Backspaces remove one letter each.
            key(VK_END);
            for (int k = 0; k < 3; ++k) key(VK_BACK);
            key('1');
            key('2');
            key(VK_TAB);   // into the radio group: its checked button
            key(VK_UP);    // "Three" -> "Two", checked as it takes the focus
            key(VK_TAB);   // check box
            key(VK_TAB);   // combo box
            // A letter typed into the combo box chooses the row that begins with it.
            key('B');
            press(c.closing);
        });
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(a.text, c.text);
        EXPECT_EQ(a.radio, c.radio);
        EXPECT_EQ(a.combo, c.combo);
        EXPECT_FALSE(a.check);
    }
}

TEST_F(DialogTest, TypingIntoTheFirstEditReplacesItsText)
{
    // The dialog's own first focus selects the edit's text; a procedure that sets
    // the focus itself keeps the edit as it made it, the caret at its start.
    struct Case {
        // With false the selection covers 0 to 3, so the first typed digit replaces "old" and the
        // result is "12". With true both ends are 0 and the digits go in front, giving "12old".
        bool ownFocus;
        DWORD selEnd;
        std::string text;
    } cases[] = {
        {false, 3, "12"},
        {true, 0, "12old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ownFocus);
        Answers a;
        a.ownFocus = c.ownFocus;
        HWND edit = nullptr;
        // Started at 1, a value neither case expects, so that a message nobody answered cannot
        // pass for a selection at 0.
        DWORD selStart = 1, selEnd = 1;
        INT_PTR r = runModal(300, a, [&](HWND dlg) {
            edit = GetDlgItem(dlg, 101);
            // Sent from the driver thread but handled on the dialog's thread; the call returns
            // only after that, so both values are filled when it comes back.
            SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
            key('1');
            key('2');
            press(VK_RETURN);
        });
        EXPECT_EQ(selStart, 0u);
        EXPECT_EQ(selEnd, c.selEnd);
        EXPECT_EQ(r, IDOK);
        EXPECT_EQ(a.text, c.text);
    }
    // A modeless dialog's first focus the same way.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ownFocus);
        Answers a;
        a.ownFocus = c.ownFocus;
        // Initialisation and the first focus take place inside this call, so the state can be
        // checked right after it without running a message loop.
        HWND dlg = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(300), nullptr, testProc, reinterpret_cast<LPARAM>(&a));
        ASSERT_NE(dlg, nullptr);
        DWORD selStart = 1, selEnd = 1;
        SendDlgItemMessageA(dlg, 101, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
        // GetFocus answers for the calling thread, which is the one that owns this dialog.
        EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 101));
        EXPECT_EQ(selStart, 0u);
        EXPECT_EQ(selEnd, c.selEnd);
        DestroyWindow(dlg);
    }
}

TEST_F(DialogTest, F1InAControlAsksTheDialogForHelp)
{
    Answers a;
    INT_PTR r = runModal(300, a, [&](HWND) {
        key(VK_F1);  // the edit box has the focus and passes the request up
        press(VK_ESCAPE);
    });
    EXPECT_EQ(r, IDCANCEL);
    // Exactly one entry: the request must arrive once and carry the edit's id, not the dialog's.
    EXPECT_EQ(a.help, (std::vector<int>{101}));
}

// The counterpart of clickAt for a window that stays open: it waits until the click has been
// handled.
void clickAtPoint(POINT p)
{
    win32::injectMouseMove(p);
    win32::injectMouseButton(0, true, p);
    win32::injectMouseButton(0, false, p);
    settle();
}

// Each case opens the list with a click on the box, clicks a second time on a row or beside the
// list, and closes the dialog with Enter so that the chosen text is read back.
TEST_F(DialogTest, ComboListOpensOnAClickAndAClickOnARowChoosesIt)
{
    struct Case {
        const char* name;
        int row;  // the sorted row clicked, or -1: a click on the dialog beside the list
        std::string combo;
        // Choosing a row must report the change and its acceptance before the closing; a click
        // beside the list must report the closing alone and keep "C".
        std::vector<UINT> notes;
    } cases[] = {
        {"row", 1, "B", {CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}},
        {"outside", -1, "C", {CBN_SETFOCUS, CBN_DROPDOWN, CBN_CLOSEUP}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answers a;
        HWND list = nullptr;
        // Both start at the opposite of what is expected, so a driver that stopped early cannot
        // satisfy the checks.
        bool openedDropped = false, closedDropped = true;
        RECT listRect{}, boxRect{};
        INT_PTR r = runModal(300, a, [&](HWND dlg) {
            HWND box = GetDlgItem(dlg, 106);
            clickAt(box);
            settle();
            // The open list is a top-level window rather than a child of the dialog, so it is
            // found by its class.
            list = FindWindowA("ComboLBox", nullptr);
            if (!list) return;
            openedDropped = SendMessageA(box, CB_GETDROPPEDSTATE, 0, 0) != 0;
            GetWindowRect(list, &listRect);
            GetWindowRect(box, &boxRect);
            // The 2 is the list's border, one pixel at the top and one at the bottom; the rest is
            // shared by the three rows. With rows of 16 pixels, the middle of row 1 is 1 + 16 + 8
            // = 25 pixels below the list's top.
            int rowHeight = (listRect.bottom - listRect.top - 2) / 3;
            POINT p = c.row >= 0 ? POINT{(listRect.left + listRect.right) / 2, listRect.top + 1 + rowHeight * c.row + rowHeight / 2}
                                 : POINT{listRect.right + 10, listRect.top + 5};
            clickAtPoint(p);
            closedDropped = SendMessageA(box, CB_GETDROPPEDSTATE, 0, 0) != 0;
            press(VK_RETURN);
        });
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(openedDropped);
        EXPECT_FALSE(closedDropped);
        EXPECT_FALSE(IsWindow(list));  // the pop-up goes with the closing
        EXPECT_EQ(listRect.top, boxRect.bottom);  // right below the box, as wide
        EXPECT_EQ(listRect.right - listRect.left, boxRect.right - boxRect.left);
        EXPECT_EQ(r, IDOK);
        EXPECT_EQ(a.combo, c.combo);
        std::vector<UINT> notes = a.comboNotes;
        // The loss of focus is left out of the comparison, so the expected lists need to hold only
        // the focus gained, the opening, the choice and the closing.
        notes.erase(std::remove(notes.begin(), notes.end(), static_cast<UINT>(CBN_KILLFOCUS)), notes.end());
        EXPECT_EQ(notes, c.notes);
    }
}

TEST_F(DialogTest, TemplateSizeFollowsTheFontsBaseUnits)
{
    // The base units as dialogs define them, measured here on the same face.
    HFONT font = CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Mvl");
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, font);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    // The letters' width from the face's own advances, as dialogs take it.
    SIZE s{win32::designTextWidth(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52), 0};
    // The DC goes first, because a font still selected into a DC cannot be deleted.
    DeleteDC(dc);
    DeleteObject(font);
    // The text holds 52 letters, so cx / 26 is twice their mean width, and adding 1 before halving
    // rounds it. A width of 338 gives 13, then 14 / 2 = 7 for a mean of 6.5.
    int bx = (s.cx / 26 + 1) / 2, by = tm.tmHeight;
    // Guards against a measurement that failed: with units near zero the size checks below would
    // prove nothing.
    ASSERT_GT(bx, 3);
    ASSERT_GT(by, 8);

    HWND h = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(301), nullptr, nullptr, 0);
    ASSERT_NE(h, nullptr);
    RECT client;
    GetClientRect(h, &client);
    // A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the
    // base height, both rounded to the nearest pixel. With bx 7 the width is 2249 / 4 = 562; with
    // by 13 the height is 1603 / 8 = 200.
    EXPECT_EQ(client.right, (321 * bx + 2) / 4);
    EXPECT_EQ(client.bottom, (123 * by + 4) / 8);
    // Each control sits where MapDialogRect puts its template rectangle.
    struct Placed {
        int id;
        // Left, top, right and bottom in dialog units, not a position and a size: control 110 is
        // 60 units wide and 12 high.
        RECT du;
    } placed[] = {{110, {7, 7, 67, 19}}, {111, {7, 25, 47, 33}}, {112, {250, 100, 300, 114}}};
    for (const Placed& p : placed) {
        // MapDialogRect converts in place, so it works on a copy.
        RECT want = p.du;
        ASSERT_TRUE(MapDialogRect(h, &want));
        RECT got;
        GetWindowRect(GetDlgItem(h, p.id), &got);
        // Treats the rectangle as its two corner points and brings them from screen to client
        // coordinates, the space MapDialogRect answers in.
        MapWindowPoints(nullptr, h, reinterpret_cast<POINT*>(&got), 2);
        EXPECT_EQ(got.left, want.left) << p.id;
        EXPECT_EQ(got.top, want.top) << p.id;
        EXPECT_EQ(got.right, want.right) << p.id;
        EXPECT_EQ(got.bottom, want.bottom) << p.id;
    }
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, 113)));  // "hidden" in the template
    DestroyWindow(h);
    // A template that cannot be loaded gives null from the modeless call but -1 from the modal
    // one, where 0 would look like a dialog's own result.
    EXPECT_EQ(CreateDialogParamA(nullptr, MAKEINTRESOURCEA(399), nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(399), nullptr, nullptr, 0), -1);
}

// A dialog with a page (child dialog) inside: the keyboard interface as a
// program's loop drives it with IsDialogMessage.
class KeyboardTest : public DialogTest {
protected:
    // The page is created with the outer dialog as its parent, so that one must exist first.
    // Setting the focus on 110 gives every test the same starting point.
    void SetUp() override
    {
        outer_ = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(301), nullptr, proc, 0);
        ASSERT_NE(outer_, nullptr);
        inner_ = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(302), outer_, nullptr, 0);
        ASSERT_NE(inner_, nullptr);
        ShowWindow(inner_, SW_SHOW);
        ShowWindow(outer_, SW_SHOW);
        SetFocus(GetDlgItem(outer_, 110));
        // The counter is static and survives from one test to the next. lastCommand is not reset,
        // so it means something only once clicks has counted.
        clicks = 0;
    }
    // Destroying the outer dialog takes the page inside it along.
    void TearDown() override { DestroyWindow(outer_); }
    // Injected on another thread while this one runs the loop until done.
    void drive(const std::function<void()>& steps)
    {
        std::atomic<bool> done{false};
        std::thread driver([&] {
            settle();
            steps();
            done = true;
            // GetMessageA sleeps while the queue is empty, so the loop would not notice the flag
            // by itself. The flag is set before the post, so the message that wakes the loop also
            // finds it true.
            PostMessageA(outer_, WM_NULL, 0, 0);
        });
        MSG m;
        HWND last = GetFocus();
        while (!done && GetMessageA(&m, nullptr, 0, 0) > 0) {
            // True means the message has been dealt with completely, dispatch included; passing it
            // on again would deliver it twice.
            if (!IsDialogMessageA(outer_, &m)) {
                TranslateMessage(&m);
                DispatchMessageA(&m);
            }
            // Compared once per message, so a focus that moves twice within one message is logged
            // only where it ends up. The control focused at the start is not logged.
            if (GetFocus() != last) {
                last = GetFocus();
                focusOrder.push_back(GetDlgCtrlID(last));
            }
        }
        driver.join();
    }
    // Static because the system calls it without an object, which is also why its counters are
    // static. They are atomic like the other values shared between threads here.
    static INT_PTR CALLBACK proc(HWND, UINT msg, WPARAM wp, LPARAM)
    {
        if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
            lastCommand = LOWORD(wp);
            ++clicks;
            return TRUE;
        }
        return FALSE;
    }
    // Grows over all drive() calls of one test; each test gets a new fixture and so an empty list.
    std::vector<int> focusOrder;  // each control that took the focus, on the loop's thread
    HWND outer_ = nullptr;
    HWND inner_ = nullptr;
    static inline std::atomic<int> clicks{0};
    static inline std::atomic<int> lastCommand{0};
};

TEST_F(KeyboardTest, TabGoesThroughThePageAndBack)
{
    drive([&] {
        // From 110 the four steps reach 112, 120, 121 and 110 again, and the Shift+Tab after them
        // adds a fifth entry, 121.
        for (int k = 0; k < 4; ++k) key(VK_TAB);
        shiftKey(VK_TAB);
    });
    // The button, into the page (its edit and check box), back to the first edit,
    // and Shift+Tab back into the page; the hidden static and the label are skipped.
    std::vector<int> want{112, 120, 121, 110, 121};
    EXPECT_EQ(focusOrder, want);
}

TEST_F(KeyboardTest, EnterPressesTheDefaultButtonOnceAndArrowsStayInTheGroup)
{
    // Makes 112 the button that Enter presses while the focus stays on the edit, so the click
    // cannot come from the focused control.
    SendMessageA(outer_, DM_SETDEFID, 112, 0);
    drive([&] { key(VK_RETURN); });
    EXPECT_EQ(clicks.load(), 1);
    EXPECT_EQ(lastCommand.load(), 112);

    // The page's check box starts a group of its own: arrows keep the focus on it.
    SetFocus(GetDlgItem(inner_, 121));
    drive([&] {
        key(VK_DOWN);
        key(VK_RIGHT);
    });
    EXPECT_EQ(GetFocus(), GetDlgItem(inner_, 121));
}

// The edit child of a widget wants every key: Tab and Enter stay in it.
WNDPROC plainEdit = nullptr;
LRESULT CALLBACK wantsAllKeys(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    // IsDialogMessage asks this before it uses a key for itself. The answer hands every key to the
    // control, so neither Tab nor Enter is taken for navigation.
    if (msg == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
    return CallWindowProcA(plainEdit, h, msg, wp, lp);
}

TEST_F(KeyboardTest, AnEditWantingAllKeysKeepsTabAndEnter)
{
    HWND edit = GetDlgItem(outer_, 110);
    plainEdit = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(wantsAllKeys)));
    SetFocus(edit);
    drive([&] {
        key(VK_TAB);
        key(VK_RETURN);
    });
    EXPECT_EQ(GetFocus(), edit);
    // Enter must not have turned into a press of a default button either.
    EXPECT_EQ(clicks.load(), 0);
}

TEST_F(DialogTest, RadioArrowsWrapInsideTheirGroup)
{
    Answers a;
    a.radio = 0;
    std::vector<int> checked;
    INT_PTR r = runModal(300, a, [&](HWND h) {
        // Tab enters a radio group at its checked button, which radio = 0 made the first one.
        key(VK_TAB);  // "One"
        for (UINT vk : {VK_DOWN, VK_DOWN, VK_DOWN, VK_UP}) {
            key(vk);
            // Adds one entry per key as long as exactly one button is checked. Two checked at
            // once, or none, would change the list's length and fail the comparison.
            for (int k = 0; k < 3; ++k)
                if (SendMessageA(GetDlgItem(h, 102 + k), BM_GETCHECK, 0, 0) == BST_CHECKED) checked.push_back(k);
        }
        press(VK_ESCAPE);
    });
    EXPECT_EQ(r, IDCANCEL);
    // Down from "Three" goes round to "One", never out to the check box.
    EXPECT_EQ(checked, (std::vector<int>{1, 2, 0, 2}));
}

// Painting: pixels of a window's capture.
int countPixels(win32::gdi::Surface& s, const RECT& r, std::uint32_t pixel)
{
    // The rectangle is clipped to the surface, so parts outside it count as no match. Pixels hold
    // red in the high byte, unlike a COLORREF: RGB(39, 78, 117) is looked for as 0x274E75.
    int n = 0;
    for (int y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, s.height); ++y)
        for (int x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, s.width); ++x)
            n += s.row(y)[x] == pixel;
    return n;
}

// A control's rectangle in its top-level window's capture.
RECT inCapture(HWND top, HWND ctl)
{
    // Both rectangles are in screen coordinates. The capture begins at the window's outer corner,
    // frame included, so client coordinates would be off by the frame.
    RECT r, w;
    GetWindowRect(ctl, &r);
    GetWindowRect(top, &w);
    OffsetRect(&r, -w.left, -w.top);
    return r;
}

// Owned by the test, which must create it before the dialog and delete it after the dialog is
// gone; the procedures only hand it out.
HBRUSH blue = nullptr;
INT_PTR CALLBACK colourProc(HWND, UINT msg, WPARAM wp, LPARAM)
{
    // The colour messages are an exception among dialog procedures: the brush itself is the return
    // value. The transparent mode keeps the text from filling its own background over that brush.
    if (msg == WM_CTLCOLORSTATIC) {
        SetTextColor(reinterpret_cast<HDC>(wp), RGB(255, 255, 255));
        SetBkMode(reinterpret_cast<HDC>(wp), TRANSPARENT);
        return reinterpret_cast<INT_PTR>(blue);
    }
    return FALSE;
}

// Empties this thread's queue without waiting. WM_PAINT comes up once nothing else is queued, so
// the loop also carries out pending painting, and a capture taken afterwards shows the finished
// windows.
void paintNow()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

TEST(ControlPaint, StaticTakesTheParentsColoursAndSwapsPictures)
{
    blue = CreateSolidBrush(RGB(39, 78, 117));
    HWND h = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(303), nullptr, colourProc, 0);
    ASSERT_NE(h, nullptr);
    ShowWindow(h, SW_SHOW);
    paintNow();
    auto cap = win32::captureWindow(h);
    ASSERT_TRUE(cap);
    RECT st = inCapture(h, GetDlgItem(h, 130));
    int area = (st.right - st.left) * (st.bottom - st.top);
    // The brush colour in the capture's byte order: 39, 78 and 117 are 0x27, 0x4E and 0x75.
    int ground = countPixels(*cap, st, 0x274E75);
    int text = countPixels(*cap, st, 0xFFFFFF);
    EXPECT_GT(text, 10);
    EXPECT_EQ(ground + text, area);  // nothing but the brush and the text colour

    // A picture swapped into a bitmap static is drawn at its own size (placed clear
    // of the template's controls, whose pixels follow the font).
    RECT label, edit;
    GetWindowRect(GetDlgItem(h, 130), &label);
    GetWindowRect(GetDlgItem(h, 131), &edit);
    MapWindowPoints(nullptr, h, reinterpret_cast<POINT*>(&label), 2);
    MapWindowPoints(nullptr, h, reinterpret_cast<POINT*>(&edit), 2);
    HWND pic = CreateWindowExA(0, WC_STATICA, "", WS_CHILD | WS_VISIBLE | SS_BITMAP, label.right + 4, 5, 60, 16, h,
                               nullptr, nullptr, nullptr);
    std::vector<std::uint32_t> red(8 * 6, 0xFF0000);
    HBITMAP bm = CreateBitmap(8, 6, 1, 32, red.data());
    // The answer is the picture held before, and a static just created has none.
    EXPECT_EQ(SendMessageA(pic, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bm)), 0);
    paintNow();
    cap = win32::captureWindow(h);
    RECT pr = inCapture(h, pic);
    // The two counts belong together: 8 x 6 = 48 red pixels in the whole control and the same 48
    // in its top left corner, so the picture is neither stretched nor moved nor repeated.
    EXPECT_EQ(countPixels(*cap, pr, 0xFF0000), 48);
    EXPECT_EQ(countPixels(*cap, RECT{pr.left, pr.top, pr.left + 8, pr.top + 6}, 0xFF0000), 48);
    // The static refers to the caller's bitmap and hands back the same handle, so the bitmap is
    // deleted only after the window.
    EXPECT_EQ(SendMessageA(pic, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(bm));

    // An icon static names its icon by its text; the mask lets the parent's ground through.
    HWND icon = CreateWindowExA(0, WC_STATICA, "#1", WS_CHILD | WS_VISIBLE | SS_ICON, 200, edit.top - 12, 40, 12, h,
                                nullptr, nullptr, nullptr);
    paintNow();
    cap = win32::captureWindow(h);
    RECT ir = inCapture(h, icon);
    EXPECT_EQ(countPixels(*cap, ir, 0xFF0000), 63);  // the first 8 x 8 cell but its corner
    EXPECT_EQ(cap->row(ir.top)[ir.left], 0x274E75u);
    DestroyWindow(h);
    DeleteObject(bm);
    DeleteObject(blue);
}

// Outlives a single test, so the test empties it before creating its dialog.
std::vector<int> clicked;  // the ids of the buttons that reported BN_CLICKED
INT_PTR CALLBACK groupProc(HWND, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_CTLCOLORDLG || msg == WM_CTLCOLORSTATIC) {
        // The text background gets the brush's colour, so a title drawn with an opaque background
        // does not stand out from the ground.
        SetBkColor(reinterpret_cast<HDC>(wp), RGB(39, 78, 117));
        return reinterpret_cast<INT_PTR>(blue);
    }
    // lp is the window of the control that reports; commands that come without one are not
    // counted.
    if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED && lp) clicked.push_back(LOWORD(wp));
    return FALSE;
}

TEST(ControlPaint, AGroupBoxListedFirstShowsTheParentAndTheControlsItFramesAndPassesTheirClicks)
{
    blue = CreateSolidBrush(RGB(39, 78, 117));
    clicked.clear();
    HWND h = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(305), nullptr, groupProc, 0);
    ASSERT_NE(h, nullptr);
    ShowWindow(h, SW_SHOW);
    paintNow();
    HWND group = GetDlgItem(h, 150), button = GetDlgItem(h, 151);
    // GW_CHILD names the child at the top of the z-order. The group box therefore lies over the
    // button it frames, and the checks below show that it hides neither the button nor the ground.
    ASSERT_EQ(GetWindow(h, GW_CHILD), group) << "the group box is on top";
    auto cap = win32::captureWindow(h);
    ASSERT_TRUE(cap);
    RECT g = inCapture(h, group), b = inCapture(h, button);
    // Inside the frame, right of the button: the dialog's ground.
    RECT ground{b.right + 4, b.top, g.right - 4, g.bottom - 4};
    EXPECT_EQ(countPixels(*cap, ground, 0x274E75), (ground.right - ground.left) * (ground.bottom - ground.top));
    // The button draws itself whole: its light top edge and its face.
    EXPECT_EQ(countPixels(*cap, RECT{b.left, b.top, b.right - 1, b.top + 1}, 0xFFFFFF), b.right - b.left - 1);
    EXPECT_GT(countPixels(*cap, RECT{b.left + 2, b.top + 2, b.right - 2, b.bottom - 2}, 0xC0C0C0), 100);
    // The frame is still drawn, and its title sits on the dialog's ground too.
    EXPECT_EQ(countPixels(*cap, RECT{g.left, (g.top + g.bottom) / 2, g.left + 1, (g.top + g.bottom) / 2 + 1}, 0x808080), 1);
    // Two by two pixels at the height of the top line, where the title interrupts it: all four
    // must be ground.
    EXPECT_EQ(countPixels(*cap, RECT{g.left + 8, g.top, g.left + 10, g.top + 2}, 0x274E75), 4);

    // A window asked there: the button, and inside the frame where nothing lies, the dialog.
    RECT bs, gs;
    GetWindowRect(button, &bs);
    GetWindowRect(group, &gs);
    POINT onButton{(bs.left + bs.right) / 2, (bs.top + bs.bottom) / 2};
    POINT inFrame{bs.right + 20, (bs.top + bs.bottom) / 2};
    // WindowFromPoint lets a group box be looked through, so it finds the button below it, or the
    // dialog where nothing else lies.
    EXPECT_EQ(WindowFromPoint(onButton), button);
    EXPECT_EQ(WindowFromPoint(inFrame), h);
    POINT local = inFrame;
    ScreenToClient(h, &local);
    // ChildWindowFromPoint goes by position and z-order alone and so names the group box. Only the
    // variant told to skip transparent children falls through to the dialog.
    EXPECT_EQ(ChildWindowFromPoint(h, local), group);
    EXPECT_EQ(ChildWindowFromPointEx(h, local, CWP_SKIPTRANSPARENT), h);

    // A click on the button is the button's; one inside the frame is nobody's.
    for (POINT p : {onButton, inFrame}) {
        win32::injectMouseMove(p);
        win32::injectMouseButton(0, true, p);
        win32::injectMouseButton(0, false, p);
        paintNow();
    }
    EXPECT_EQ(clicked, std::vector<int>{151});
    DestroyWindow(h);
    DeleteObject(blue);
}

TEST(ControlPaint, TabStopsAlignColumns)
{
    HWND h = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(303), nullptr, nullptr, 0);
    ASSERT_NE(h, nullptr);
    HWND edit = GetDlgItem(h, 131);
    // In dialog units, not pixels; a single stop is repeated at the same distance.
    int stops[] = {60};
    SendMessageA(edit, EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(stops));
    // The two first words differ clearly in width, so the second words line up only if the tab
    // stop decides where they start.
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Tests\tResult\r\nA\tB"));
    ShowWindow(h, SW_SHOW);
    paintNow();
    auto cap = win32::captureWindow(h);
    RECT r = inCapture(h, edit);
    int bx = 0, by = 0;
    ASSERT_TRUE(win32::dialogBaseUnits(h, bx, by));
    // 60 units are 60 * bx / 4 pixels, and the 2 is the gap between the edit's edge and its text.
    // With bx 7 the column starts 107 pixels from the edit's left edge.
    int column = r.left + 2 + 60 * bx / 4;
    // The leftmost text pixel right of the tab stop's neighbourhood, line by line.
    auto firstInk = [&](int top, int bottom) {
        // Goes column by column, so the first hit is the leftmost one in the band. It starts two
        // pixels early to notice text that begins slightly before the stop; -1 means no ink at
        // all.
        for (int x = column - 2; x < r.right; ++x)
            for (int y = top; y < bottom; ++y)
                if (cap->row(y)[x] == 0x000000) return x;
        return -1;
    };
    // Each line is taken to be as high as the vertical base unit, the second band starting where
    // the first ends.
    int line1 = firstInk(r.top + 2, r.top + 2 + by);
    int line2 = firstInk(r.top + 2 + by, r.top + 2 + 2 * by);
    // Excludes the -1 of an empty line, which two blank lines would share and so seem aligned.
    ASSERT_GE(line1, column - 2);
    EXPECT_NEAR(line1, line2, 1);
    EXPECT_NEAR(line1, column, 2);
    DestroyWindow(h);
}

TEST(EditControl, SelectionReplaceLimitAndReadOnly)
{
    HWND h = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(303), nullptr, nullptr, 0);
    ASSERT_NE(h, nullptr);
    HWND edit = GetDlgItem(h, 132);
    SetDlgItemTextA(h, 132, "abcdef");
    // Positions lie between characters and the end is exclusive: 2 to 4 covers "cd".
    SendMessageA(edit, EM_SETSEL, 2, 4);
    DWORD a = 0, b = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a, 2u);
    EXPECT_EQ(b, 4u);
    // Three characters take the place of two, and the caret ends at 2 + 3 = 5.
    SendMessageA(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("XYZ"));
    char buf[32];
    GetDlgItemTextA(h, 132, buf, sizeof buf);
    EXPECT_STREQ(buf, "abXYZef");
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a, 5u);  // the caret after the insertion, nothing selected
    EXPECT_EQ(b, 5u);
    SendMessageA(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("-"));
    GetDlgItemTextA(h, 132, buf, sizeof buf);
    EXPECT_STREQ(buf, "abXYZ-ef");

    // The text is 8 characters long now, so the limit of 10 leaves room for two of the five
    // inserted next.
    SendMessageA(edit, EM_LIMITTEXT, 10, 0);
    SendMessageA(edit, EM_SETSEL, 8, 8);
    SendMessageA(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("12345"));
    GetDlgItemTextA(h, 132, buf, sizeof buf);
    EXPECT_STREQ(buf, "abXYZ-ef12");  // cut at the limit

    SendMessageA(edit, EM_SETREADONLY, TRUE, 0);
    // Sent straight to the edit, past the queue, so the refusal must come from the edit itself.
    SendMessageA(edit, WM_CHAR, 'q', 1);
    GetDlgItemTextA(h, 132, buf, sizeof buf);
    EXPECT_STREQ(buf, "abXYZ-ef12");
    // 0 and -1 select everything, which a read-only edit still allows; the end must equal the
    // text's length of 10.
    SendMessageA(edit, EM_SETSEL, 0, -1);
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(b, 10u);

    // An upper-case box makes typed letters capitals; other characters stay.
    SendMessageA(edit, EM_SETREADONLY, FALSE, 0);
    // Set on an edit that already exists, so the style has to be looked at when a character
    // arrives, not just at creation.
    SetWindowLongA(edit, GWL_STYLE, GetWindowLongA(edit, GWL_STYLE) | ES_UPPERCASE);
    SetDlgItemTextA(h, 132, "");
    for (char c : std::string("q?z1")) SendMessageA(edit, WM_CHAR, static_cast<WPARAM>(c), 1);
    GetDlgItemTextA(h, 132, buf, sizeof buf);
    EXPECT_STREQ(buf, "Q?Z1");
    SetWindowLongA(edit, GWL_STYLE, GetWindowLongA(edit, GWL_STYLE) & ~ES_UPPERCASE);

    // A failed conversion gives 0, which is also a valid number, so the flag has to be checked as
    // well. Signed "-7" comes back as 4294967289 in the unsigned result. Refused are a sign where
    // none is allowed, trailing letters, an empty text, and 4294967296, one more than 32 bits
    // hold.
    struct IntCase {
        const char* text;
        BOOL sign;
        UINT value;
        BOOL ok;
    } ints[] = {{"42", FALSE, 42, TRUE}, {"-7", TRUE, static_cast<UINT>(-7), TRUE}, {"-7", FALSE, 0, FALSE},
                {"4x", FALSE, 0, FALSE}, {"", FALSE, 0, FALSE}, {"4294967296", FALSE, 0, FALSE}};
    for (const IntCase& c : ints) {
        SetDlgItemTextA(h, 132, c.text);
        // Neither TRUE nor FALSE, so a call that leaves the flag alone fails the comparison.
        BOOL ok = -1;
        EXPECT_EQ(GetDlgItemInt(h, 132, &ok, c.sign), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    DestroyWindow(h);
}

// Written by countingProc, which gets no pointer to the test. The test sets them to zero just
// before painting, so questions asked during creation do not count.
int editColourQuestions = 0;
int richColourQuestions = 0;
HWND richEdit = nullptr;
INT_PTR CALLBACK countingProc(HWND, UINT msg, WPARAM, LPARAM lp)
{
    // The colour messages have consecutive numbers, so the range covers all of them; lp is the
    // control that asks. FALSE leaves the default colours in force.
    if (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) {
        if (reinterpret_cast<HWND>(lp) == richEdit) ++richColourQuestions;
        if (msg == WM_CTLCOLOREDIT) ++editColourQuestions;
    }
    return FALSE;
}

TEST(EditControl, PlainRichEditHasItsOwnGroundAndRangeSelection)
{
    HWND h = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(303), nullptr, countingProc, 0);
    ASSERT_NE(h, nullptr);
    HWND rich = CreateWindowExA(0, RICHEDIT_CLASSA, "abc", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 200, 5, 70, 16, h,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(rich, nullptr);
    richEdit = rich;
    SendMessageA(rich, WM_SETFONT, SendMessageA(h, WM_GETFONT, 0, 0), FALSE);
    // A zero wParam makes the control use the colour in lParam instead of a system colour.
    SendMessageA(rich, EM_SETBKGNDCOLOR, 0, RGB(39, 78, 117));
    // Covers "bc", so replacing the selection with "Z" leaves "aZ".
    CHARRANGE set{1, 3};
    SendMessageA(rich, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&set));
    CHARRANGE got{};
    SendMessageA(rich, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&got));
    EXPECT_EQ(got.cpMin, 1);
    EXPECT_EQ(got.cpMax, 3);
    SendMessageA(rich, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("Z"));
    char text[8];
    GetWindowTextA(rich, text, sizeof text);
    EXPECT_STREQ(text, "aZ");
    ShowWindow(h, SW_SHOW);
    editColourQuestions = 0;
    richColourQuestions = 0;
    paintNow();
    auto cap = win32::captureWindow(h);
    RECT r = inCapture(h, rich);
    int ground = countPixels(*cap, r, 0x274E75);
    int ink = countPixels(*cap, r, 0x000000);
    EXPECT_GT(ink, 5);
    // Ground and black text must fill the whole rectangle, which leaves no room for a border or a
    // second background colour.
    EXPECT_EQ(ground + ink, (r.right - r.left) * (r.bottom - r.top));
    EXPECT_GE(editColourQuestions, 1);  // the plain edit 132 asks; the rich edit does not
    EXPECT_EQ(richColourQuestions, 0);
    DestroyWindow(h);
}

TEST(EditControl, LineScrollStaysWithinTheText)
{
    HWND h = CreateWindowExA(0, RICHEDIT_CLASSA, "a\nb\nc\nd", WS_VISIBLE | ES_MULTILINE, 0, 0, 60, 40, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(SendMessageA(h, EM_GETLINECOUNT, 0, 0), 4);
    struct Step {
        LPARAM lines;
        LRESULT first;
    } steps[] = {{2, 2}, {-1, 1}, {100, 3}, {1, 3}, {-100, 0}, {0, 0}};
    for (const Step& st : steps) {
        EXPECT_EQ(SendMessageA(h, EM_LINESCROLL, 0, st.lines), TRUE);
        EXPECT_EQ(SendMessageA(h, EM_GETFIRSTVISIBLELINE, 0, 0), st.first) << "after " << st.lines;
    }
    DestroyWindow(h);
    HWND single = CreateWindowExA(0, WC_EDITA, "x", WS_VISIBLE, 0, 0, 60, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(SendMessageA(single, EM_LINESCROLL, 0, 1), FALSE);
    EXPECT_EQ(SendMessageA(single, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    DestroyWindow(single);
}

// A busy box: modal over its owner, closed from its timer handler while posted
// messages keep reaching the owner and injected clicks do not.
struct Busy {
    // Written by the driver as its last act, and read by the timer handler to decide whether the
    // box may close.
    std::atomic<int> framesSeen{0};  // distinct frame colours the driver saw
    std::atomic<int> ownerPosts{0};
    std::atomic<int> ownerClicks{0};
    std::atomic<int> ticks{0};
    std::atomic<HWND> box{nullptr};
    HBRUSH ground = nullptr;
};
// Points to an object on the test's stack. It is set before the windows are created and cleared
// once they are destroyed, since both procedures read it.
Busy* busy = nullptr;

LRESULT CALLBACK ownerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_APP) ++busy->ownerPosts;
    if (msg == WM_LBUTTONDOWN) ++busy->ownerClicks;
    return DefWindowProcA(h, msg, wp, lp);
}

INT_PTR CALLBACK busyProc(HWND h, UINT msg, WPARAM wp, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        // Repeats until it is killed, so each tick is another chance to close the box when the
        // conditions were not yet met at the one before.
        SetTimer(h, 1, 750, nullptr);
        busy->box = h;
        return TRUE;
    case WM_TIMER:
        ++busy->ticks;
        // Both must hold: the owner took its three posts, and the driver has finished looking at
        // the animation. The result 77 is neither IDOK nor IDCANCEL, so it can only come from
        // here.
        if (busy->ownerPosts >= 3 && busy->framesSeen >= 2) {
            KillTimer(h, 1);
            EndDialog(h, 77);
        }
        return TRUE;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
        SetTextColor(reinterpret_cast<HDC>(wp), RGB(255, 255, 255));
        SetBkColor(reinterpret_cast<HDC>(wp), RGB(39, 78, 117));
        return reinterpret_cast<INT_PTR>(busy->ground);
    default: return FALSE;
    }
}

TEST(BusyBox, StaysModalWhileMessagesArriveAndClosesFromItsTimer)
{
    Busy b;
    busy = &b;
    b.ground = CreateSolidBrush(RGB(39, 78, 117));
    WNDCLASSA c{};
    c.lpfnWndProc = ownerProc;
    c.lpszClassName = "BusyOwner";
    RegisterClassA(&c);
    HWND owner = CreateWindowExA(0, "BusyOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400, nullptr,
                                 nullptr, nullptr, nullptr);
    std::atomic<bool> ownerDisabled{false};
    std::thread driver([&] {
        ASSERT_TRUE(waitFor([&] { return b.box.load() && IsWindowVisible(b.box.load()); }));
        settle();
        // Read while the box is open, since the owner is enabled again by the time the modal call
        // returns.
        ownerDisabled = !IsWindowEnabled(owner);
        RECT r;
        GetWindowRect(owner, &r);
        POINT p{r.left + 10, r.bottom - 10};  // the owner, outside the box
        // Each click is queued (or dropped) before the post behind it; the box closes
        // only once the owner took all three posts.
        for (int k = 0; k < 3; ++k) {
            win32::injectMouseButton(0, true, p);
            win32::injectMouseButton(0, false, p);
            PostMessageA(owner, WM_APP, 0, 0);
        }
        // The animation plays meanwhile: its centre shows two frames' colours in turn.
        HWND anim = GetDlgItem(b.box.load(), 202);
        std::vector<std::uint32_t> seen;
        // Captures the box again and again until two different colours have been seen at the
        // centre. A missing capture is just tried again, and the ground colour is not counted as a
        // frame.
        EXPECT_TRUE(waitFor([&] {
            RECT ar = inCapture(b.box.load(), anim);
            auto cap = win32::captureWindow(b.box.load());
            if (!cap) return false;
            std::uint32_t c = cap->row((ar.top + ar.bottom) / 2)[(ar.left + ar.right) / 2];
            if (c != 0x274E75 && std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
            return seen.size() >= 2;
        }));
        for (std::uint32_t c : seen) EXPECT_TRUE(c == 0xFF0000 || c == 0x00FF00 || c == 0x0000FF || c == 0xFFFFFF) << c;
        // Each frame's transparent corner shows the box's ground.
        RECT ar = inCapture(b.box.load(), anim);
        auto cap = win32::captureWindow(b.box.load());
        ASSERT_TRUE(cap);
        // The frames are 8 x 8 and centred in the control, so the corner lies half the spare space
        // in from each side: in a control 32 wide and 20 high, at 12 and 6.
        EXPECT_EQ(cap->row(ar.top + (ar.bottom - ar.top - 8) / 2)[ar.left + (ar.right - ar.left - 8) / 2], 0x274E75u);
        // Has to stay last: from here on the timer may close the box, and the captures above need
        // it open.
        b.framesSeen = static_cast<int>(seen.size());
    });
    INT_PTR r = DialogBoxParamA(nullptr, MAKEINTRESOURCEA(201), owner, busyProc, 0);
    driver.join();
    EXPECT_EQ(r, 77);
    EXPECT_TRUE(ownerDisabled.load());
    EXPECT_EQ(b.ownerPosts.load(), 3);
    EXPECT_EQ(b.ownerClicks.load(), 0);
    EXPECT_GE(b.ticks.load(), 1);
    EXPECT_TRUE(IsWindowEnabled(owner));
    // The modal call must have destroyed the box before it returned, not merely hidden it.
    EXPECT_FALSE(IsWindow(b.box.load()));
    DestroyWindow(owner);
    DeleteObject(b.ground);
    busy = nullptr;
}

TEST(MessageBoxTest, YesNoAnswersFromClicksAndIgnoresEscape)
{
    WNDCLASSA c{};
    c.lpfnWndProc = DefWindowProcA;
    c.lpszClassName = "BoxOwner";
    RegisterClassA(&c);
    HWND owner = CreateWindowExA(0, "BoxOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400, nullptr,
                                 nullptr, nullptr, nullptr);
    struct Case {
        const char* button;
        int answer;
    } cases[] = {{"&Yes", IDYES}, {"&No", IDNO}};
    for (const Case& k : cases) {
        // Both start false, so a driver that gives up early fails the checks after the join.
        std::atomic<bool> ownerDisabled{false};
        std::atomic<bool> stayedAfterEscape{false};
        std::thread driver([&] {
            HWND box = nullptr;
            ASSERT_TRUE(waitFor([&] {
                // MessageBoxA gives out no handle while it runs, so the driver finds the box by
                // its title.
                box = FindWindowA(nullptr, "MvlScope - Error");
                return box && IsWindowVisible(box);
            }));
            settle();
            ownerDisabled = !IsWindowEnabled(owner);
            // A box with only Yes and No has no Cancel for Escape to stand for, so it must stay
            // open; that is why the waiting key() is used here and not press().
            key(VK_ESCAPE);
            stayedAfterEscape = IsWindow(box) && IsWindowVisible(box);
            HWND target = nullptr;
            // The buttons are picked by their text, and the comparison includes the & that marks
            // the access key.
            for (HWND ch = GetWindow(box, GW_CHILD); ch; ch = GetWindow(ch, GW_HWNDNEXT)) {
                char text[16] = {};
                GetWindowTextA(ch, text, sizeof text);
                if (std::string(text) == k.button) target = ch;
            }
            ASSERT_NE(target, nullptr);
            clickAt(target);
        });
        int answer = MessageBoxA(owner, "Save the changes?", "MvlScope - Error", MB_YESNO | MB_ICONQUESTION);
        driver.join();
        EXPECT_EQ(answer, k.answer);
        EXPECT_TRUE(ownerDisabled.load());
        EXPECT_TRUE(stayedAfterEscape.load());
        EXPECT_TRUE(IsWindowEnabled(owner));
    }
    DestroyWindow(owner);
}

// A key that comes the instant a box shows (a test's, or a user's typed ahead) is the
// box's: its control has the focus before the box is seen.
WNDPROC boxDialogProc = nullptr;
LRESULT CALLBACK keyAtShow(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    // This arrives before the box becomes visible and before its own procedure sees the message,
    // the earliest moment at which a key could be meant for it.
    if (msg == WM_SHOWWINDOW && wp) {
        win32::injectKey(VK_RETURN, true);
        win32::injectKey(VK_RETURN, false);
        SetTimer(h, 1, 3000, nullptr);  // a lost key leaves the box to this
    }
    // Turns a lost key into IDCANCEL, so the test fails on the wrong answer instead of waiting
    // forever.
    if (msg == WM_TIMER && wp == 1) PostMessageA(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return CallWindowProcA(boxDialogProc, h, msg, wp, lp);
}
LRESULT CALLBACK subclassBox(int code, WPARAM wp, LPARAM lp)
{
    auto* create = reinterpret_cast<CBT_CREATEWNDA*>(lp);
    // The code is checked first because lp points to creation data only for this one, and the name
    // may be null. The title singles out the box itself, since its buttons and text pass through
    // the hook too.
    if (code == HCBT_CREATEWND && create->lpcs->lpszName && std::string(create->lpcs->lpszName) == "Shown box")
        boxDialogProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(reinterpret_cast<HWND>(wp), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(keyAtShow)));
    return CallNextHookEx(nullptr, code, wp, lp);
}

TEST(MessageBoxTest, EnterPressedAsTheBoxShowsIsItsDefaultButton)
{
    // MessageBoxA creates its window itself, so a hook limited to this thread is the way to reach
    // it before it shows. The key comes from inside the box's procedure, so no driver thread is
    // needed.
    HHOOK hook = SetWindowsHookExA(WH_CBT, subclassBox, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    EXPECT_EQ(MessageBoxA(nullptr, "Umbrevast already running.", "Shown box", MB_OKCANCEL), IDOK);
    UnhookWindowsHookEx(hook);
}

// Lists: what the parent of the list, tab control and scroll bar is told.
struct ListLog {
    std::vector<UINT> drawn;  // itemID of each WM_DRAWITEM
    std::vector<UINT> drawnSelected;
    int measured = 0;
    std::vector<UINT> notes;  // WM_NOTIFY codes
    std::vector<int> scrolls;  // WM_VSCROLL codes
    std::vector<int> scrollPos;
};
// Set by the fixture for one test at a time; listProc writes through it without checking for null.
ListLog* listLog = nullptr;

INT_PTR CALLBACK listProc(HWND, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_MEASUREITEM:
        ++listLog->measured;
        // The row arithmetic in the list test is built on this height of 10 pixels.
        reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->itemHeight = 10;
        return TRUE;
    case WM_DRAWITEM: {
        auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        listLog->drawn.push_back(di->itemID);
        if (di->itemState & ODS_SELECTED) listLog->drawnSelected.push_back(di->itemID);
        EXPECT_EQ(di->rcItem.bottom - di->rcItem.top, 10);
        // The rows are inserted with 100 plus their index as their value, so a mix-up between
        // index and value shows here.
        EXPECT_EQ(di->itemData, 100u + di->itemID);
        return TRUE;
    }
    // In a dialog procedure TRUE only says that the message was handled; the answer itself is a
    // separate value, not set here. TCN_SELCHANGING is therefore not refused, and the tab may
    // change.
    case WM_NOTIFY: listLog->notes.push_back(reinterpret_cast<NMHDR*>(lp)->code); return TRUE;
    case WM_VSCROLL:
        listLog->scrolls.push_back(LOWORD(wp));
        // The position is a signed 16-bit value in the high word, so it is cast through short to
        // keep its sign.
        listLog->scrollPos.push_back(static_cast<short>(HIWORD(wp)));
        return TRUE;
    default: return FALSE;
    }
}

class ListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // In place before the dialog is created, because the controls can already send messages to
        // listProc during creation.
        listLog = &log;
        dlg = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(304), nullptr, listProc, 0);
        ASSERT_NE(dlg, nullptr);
    }
    void TearDown() override
    {
        // The dialog goes first, while the log it reports to can still be reached.
        DestroyWindow(dlg);
        listLog = nullptr;
    }
    ListLog log;
    HWND dlg = nullptr;
};

TEST_F(ListsTest, OwnerDrawnReportDrawsEachVisibleRowOnce)
{
    HWND list = GetDlgItem(dlg, 140);
    LVCOLUMNA col{LVCF_WIDTH, 0, 100, nullptr, 0, 0};
    SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&col));
    for (int k = 0; k < 20; ++k) {
        std::string text = "row " + std::to_string(k);
        // The 100 + k is what WM_DRAWITEM later checks as the row's data.
        LVITEMA item{LVIF_TEXT | LVIF_PARAM, k, 0, 0, 0, text.data(), 0, 0, 100 + k};
        EXPECT_EQ(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)), k);
    }
    ShowWindow(dlg, SW_SHOW);
    paintNow();
    RECT r;
    GetClientRect(list, &r);
    // Rounded up, because a row cut off at the bottom is drawn too, whereas LVM_GETCOUNTPERPAGE
    // counts whole rows only. A height of 64 draws 7 rows and has 6 per page.
    UINT visible = static_cast<UINT>((r.bottom + 9) / 10);
    ASSERT_LT(visible, 20u);
    std::vector<UINT> want;
    for (UINT k = 0; k < visible; ++k) want.push_back(k);
    EXPECT_EQ(log.drawn, want);
    EXPECT_EQ(log.measured, 1);
    EXPECT_EQ(SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0), r.bottom / 10);

    // A click selects a row (told to the parent); scrolled down, the rows drawn start at the top one.
    log.drawn.clear();
    log.notes.clear();
    // At y 25 with rows 10 pixels high, the click lands on row 2.
    SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 25));
    EXPECT_EQ(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
    EXPECT_EQ(log.notes, (std::vector<UINT>{LVN_ITEMCHANGED, NM_CLICK}));
    SendMessageA(list, LVM_ENSUREVISIBLE, 19, 0);
    // Marks the whole list for painting, so the log holds all visible rows and not just those the
    // scrolling uncovered.
    InvalidateRect(list, nullptr, TRUE);
    paintNow();
    int top = static_cast<int>(SendMessageA(list, LVM_GETTOPINDEX, 0, 0));
    // The last row must stand whole at the bottom: with 6 full rows per page the top one is 20 - 6
    // = 14.
    EXPECT_EQ(top, 20 - r.bottom / 10);
    ASSERT_FALSE(log.drawn.empty());
    EXPECT_EQ(log.drawn.front(), static_cast<UINT>(top));
    EXPECT_EQ(log.drawn.back(), 19u);
    char text[16];
    LVITEMA get{LVIF_TEXT, 0, 0, 0, 0, text, sizeof text, 0, 0};
    // The row is passed in wParam, and the answer is the number of characters copied, 5 for "row
    // 7".
    EXPECT_EQ(SendMessageA(list, LVM_GETITEMTEXTA, 7, reinterpret_cast<LPARAM>(&get)), 5);
    EXPECT_STREQ(text, "row 7");
}

TEST_F(ListsTest, TabControlTellsItsParentOfTheChosenTab)
{
    HWND tab = GetDlgItem(dlg, 141);
    for (const char* name : {"Channel", "Math", "Ref"}) {
        TCITEMA item{TCIF_TEXT, 0, 0, const_cast<LPSTR>(name), 0, 0, 0};
        // An index beyond the end appends, so the tabs keep the order of the names. The first one
        // inserted becomes the current tab.
        SendMessageA(tab, TCM_INSERTITEMA, 99, reinterpret_cast<LPARAM>(&item));
    }
    EXPECT_EQ(SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), 0);
    RECT second;
    ASSERT_TRUE(SendMessageA(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second)));
    SendMessageA(tab, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(second.left + 3, second.top + 3));
    EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(log.notes, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
    SendMessageA(tab, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), 2);
    SendMessageA(tab, WM_KEYDOWN, VK_RIGHT, 0);  // no tab beyond the last
    EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), 2);
    // Two notifications for the click and two for the first arrow key; the second arrow key adds
    // none.
    EXPECT_EQ(log.notes.size(), 4u);
    // The program's own choice is no user's: nothing told.
    EXPECT_EQ(SendMessageA(tab, TCM_SETCURSEL, 0, 0), 2);
    EXPECT_EQ(log.notes.size(), 4u);
}

TEST_F(ListsTest, ScrollBarKeepsItsPositionInRangeAndTellsWhatWasAsked)
{
    HWND bar = GetDlgItem(dlg, 142);
    // The highest position is the maximum less the page plus one, 100 - 10 + 1 = 91, so the 95
    // asked for is cut down to it.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 95, 0};
    EXPECT_EQ(SetScrollInfo(bar, SB_CTL, &si, TRUE), 91);  // the last page starts at 91
    SCROLLINFO got{sizeof got, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(bar, SB_CTL, &got));
    EXPECT_EQ(got.nPos, 91);
    EXPECT_EQ(got.nPage, 10u);
    EXPECT_EQ(got.nMax, 100);
    // The answer is the position before the call; the new one, -5, is raised to the minimum, 0.
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, -5, TRUE), 91);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);
    EXPECT_EQ(SetScrollInfo(bar, SB_HORZ, &si, TRUE), 0);  // no window scroll bars here

    RECT r;
    GetClientRect(bar, &r);
    SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right / 2, r.bottom - 2));  // the lower arrow
    SendMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(r.right / 2, r.bottom - 2));
    // The thumb is at the top because the position is 0, so the middle of the bar is track below
    // it and asks for a page down.
    SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right / 2, r.bottom / 2));  // the track below the thumb
    SendMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(r.right / 2, r.bottom / 2));
    EXPECT_EQ(log.scrolls, (std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL, SB_PAGEDOWN, SB_ENDSCROLL}));
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 0);  // the parent moves it, not the bar

    // Dragging the thumb to the bottom: tracking positions, then the last one.
    log.scrolls.clear();
    log.scrollPos.clear();
    // The arrows are as high as the bar is wide, so at position 0 the thumb begins right at this
    // height, and 2 pixels further down grabs it.
    int arrow = r.right;
    SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right / 2, arrow + 2));
    SendMessageA(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(r.right / 2, r.bottom));
    SendMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(r.right / 2, r.bottom));
    EXPECT_EQ(log.scrolls, (std::vector<int>{SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL}));
    ASSERT_EQ(log.scrollPos.size(), 3u);
    // The pointer was dragged past the end of the track, so both reports carry the highest
    // position, 91.
    EXPECT_EQ(log.scrollPos[0], 91);
    EXPECT_EQ(log.scrollPos[1], 91);
}

TEST(ToolTip, ShowsWhenThePointerRestsOnTheToolAndGoesOnAClick)
{
    WNDCLASSA c{};
    c.lpfnWndProc = DefWindowProcA;
    c.lpszClassName = "TipOwner";
    RegisterClassA(&c);
    // A pop-up without a frame at the screen's corner, so its client coordinates equal screen
    // coordinates, and the point 40, 30 lies on the button.
    HWND owner = CreateWindowExA(0, "TipOwner", "tips", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                 nullptr, nullptr);
    HWND tool = CreateWindowExA(0, WC_BUTTONA, "Apply", WS_CHILD | WS_VISIBLE, 20, 20, 80, 24, owner, nullptr,
                                nullptr, nullptr);
    HWND tip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, "", WS_POPUP, 0, 0, 0, 0, owner, nullptr, nullptr,
                               nullptr);
    ASSERT_NE(tip, nullptr);
    // The tool is named by its window handle instead of a rectangle, and the tip watches that
    // window's mouse messages itself, so nothing has to be relayed to it.
    TOOLINFOA ti{sizeof ti, TTF_IDISHWND | TTF_SUBCLASS, owner, reinterpret_cast<UINT_PTR>(tool), {}, nullptr,
                 const_cast<LPSTR>("Apply the settings"), 0};
    ASSERT_TRUE(SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
    EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    // In milliseconds; keeps the wait for the tip short.
    SendMessageA(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 20);
    // Runs this thread's messages until the tip shows or hides as wanted.
    auto pumpUntil = [&](bool visible) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (static_cast<bool>(IsWindowVisible(tip)) != visible) {
            if (std::chrono::steady_clock::now() > until) return false;
            MSG m;
            while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
            // Sleeps for 10 ms at most, or until a message comes, so the tip's timer is served and
            // the deadline is still looked at regularly.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
        return true;
    };
    win32::injectMouseMove(POINT{40, 30});
    ASSERT_TRUE(pumpUntil(true));
    char text[32];
    GetWindowTextA(tip, text, sizeof text);
    EXPECT_STREQ(text, "Apply the settings");
    RECT r;
    GetWindowRect(tip, &r);
    EXPECT_GT(r.top, 30);  // below the pointer
    win32::injectMouseButton(0, true, POINT{40, 30});
    ASSERT_TRUE(pumpUntil(false));
    // Ends the press that hid the tip, so the injected button does not stay down after the test.
    win32::injectMouseButton(0, false, POINT{40, 30});
    DestroyWindow(tip);
    DestroyWindow(owner);
}

}  // namespace
