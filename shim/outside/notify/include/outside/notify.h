// The notification library: numbered and free-text messages, questions and the
// notification on screen. Every call is recorded and may be answered by the script.
#pragma once

#include "mfc/gdi.h"
#include "mfc/string.h"
#include "mfc/wnd.h"

short Confirmer(CWnd* parent, short messageNumber);
short Confirmer(CWnd* parent, CString text);
void Informer(CWnd* parent, short messageNumber);
void Informer(CWnd* parent, CString text);
// buttons 2: Yes/No; anything else one OK button. The answer is the button's id.
short NotifyMessage(CWnd* parent, short category, short messageNumber, LONG buttons);
short NotifyMessageInfo(CWnd* parent, short category, short messageNumber, LONG buttons, CString sourceFile,
                        int line);
// text1 and text2 (either may be null) take the places of "%1" and "%2" in the
// message, or follow it on lines of their own.
short NotifyMessageEx(CWnd* parent, short category, short messageNumber, LONG buttons, LPCSTR text1 = nullptr,
                      LPCSTR text2 = nullptr);
short NotifyMessageInfoEx(CWnd* parent, short category, short messageNumber, LONG buttons, LPCSTR text1,
                          LPCSTR text2, LPCSTR sourceFile, int line);
// Returns at once; the box closes itself after 4 s.
void TimedDisplayNotification(CWnd* owner, UINT messageNumber);
void TimedDisplayNotification(CWnd* owner, CString text);
void FatalErrorNotification(CWnd* parent, CString text);
// A question naming the parameter (name and element index) it is about.
short ConfirmerNotification(CWnd* parent, CString text, CString name, LONG index);
BOOL IsNotificationVisible();
// The number of the notification on screen, -1 when none (or a text).
short GetVisibleNotificationID();
// Ends the notifications on screen; their calls return code.
void CloseNotificationWith(short code);
void CloseInformer();
// The notification border: two light and two dark lines inside rect.
void PaintBorder(CDC* dc, CRect rect);
// Centres window over its owner (the screen when it has none).
void CentreWindows(CWnd* window);
// Centres the notifications on screen again (after the screen's share changed).
void CentreWindows();
