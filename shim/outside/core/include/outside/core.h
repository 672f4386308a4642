// What the outside libraries share: the record of every call, the script that
// answers calls instead of showing them, the numbered message texts and the boxes
// (real windows on the dialog manager, modal on the calling thread's own loop).
//
// Record: every call appends one line "<pid> <Call>(<args>) -> <result>[ scripted]"
// to outside.log in the runtime folder; windows are written as their handle in hex
// ("0" for none), texts in double quotes.
// Script: lines "<Call> <result> [<text>]" from the file MVL_OUTSIDE_SCRIPT (read
// once, at the first call) or from the test socket's "outside script <line>"; the
// next line for a call answers it, first come first used. The test socket also
// answers "outside calls" (this process's record lines, then "end") and
// "outside clear".
#pragma once

#include <string>
#include <vector>

#include "base/types.h"
#include "user/window.h"

class CWnd;
class CString;

namespace outside {

// A scripted answer: its result and the rest of the line (may be empty).
struct Answer {
    long result = 0;
    std::string text;
};
// Takes the next script line for call; false when there is none.
bool scripted(const std::string& call, Answer& answer);
void addScriptLine(const std::string& line);

// One record line; result is written as given.
void record(const std::string& call, const std::vector<std::string>& args, const std::string& result, bool wasScripted);
std::vector<std::string> recordedCalls();
std::string recordPath();

// Argument forms of the record.
std::string arg(HWND h);
std::string arg(const CWnd* w);
std::string arg(const char* text);
std::string arg(const std::string& text);
std::string arg(long n);

HWND hwndOf(const CWnd* w);

// The text of a message number ("Message <n>" for one the table lacks).
std::string messageText(long number);

// The module that holds the shared templates.
HINSTANCE coreModule();

// The boxes: each kind is one template of the core's resources.
enum class Buttons { Ok, YesNo };
struct BoxRequest {
    HWND owner = nullptr;
    std::string caption;
    std::string text;
    Buttons buttons = Buttons::Ok;
    long id = -1;          // the notification's number (-1: a text)
    bool notification = false;  // counts for GetVisibleNotificationID
    bool informer = false;      // ends with CloseInformer
    bool error = false;         // the error look
    UINT autoCloseMs = 0;       // ends itself after this long (answer IDOK)
};
// Modal on the calling thread; the button's id, or the code it was closed with.
INT_PTR showBox(const BoxRequest& r);
// Modeless on a thread of its own: returns at once.
void showBoxDetached(const BoxRequest& r);

// The notification on screen: its number (-1 when none or a text), whether any is.
long visibleNotificationId();
bool notificationVisible();
// Ends the visible notifications with code; ends the informers.
void closeNotifications(INT_PTR code);
void closeInformers();
// The boxes on screen, each centred on the screen.
void centreBoxes();

// Posted to a dialog of ours: it ends with wParam as its result.
constexpr UINT kCloseWith = WM_APP + 0x71;

// Dialogs that an End...Dlg call closes: each library keeps its open ones here by
// its own group name.
void addOpenDialog(const char* group, HWND dlg);
void removeOpenDialog(const char* group, HWND dlg);
void endOpenDialogs(const char* group, INT_PTR code);

// The keyboard (template 200) and key pad (300) dialogs: edits text under
// caption with the caret or selection from..to (-1: the end); IDOK with the edited
// text, else text unchanged. group names the dialog for endOpenDialogs.
INT_PTR editDialog(int templateId, HWND owner, const std::string& caption, std::string& text, int from, int to,
                   const char* group);

}  // namespace outside
