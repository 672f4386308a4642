// The two hosts of a control window: the dialog bar of a strip slot and the bare
// lower-right window of the view, with the panel calls both make by dispatch name.
#pragma once

#include "MkBars.h"
#include "activex/afxocc.h"
#include "mfc/controlbar.h"
#include "mfc/gdi.h"
#include "mfc/string.h"

// Window ids of the hosted panels: 9000 + slot in a bar, 9005 for the lower-right one.
constexpr UINT kFirstBarControlId = 9000;
constexpr UINT kLowerRightControlId = 9005;
constexpr UINT kBarTemplateId = 101;
constexpr UINT kBarId = 101;

// Calls on a hosted panel by name. Each looks the name up first (one name, LCID
// 0x800) and skips a name the panel lacks: a getter then gives 0 or "".
namespace panelcall {
DISPID IdOf(CWnd& control, const char* name);
LONG GetLong(CWnd& control, const char* name);
CString GetString(CWnd& control, const char* name);
// As a method call (the lower-right panel's help id).
LONG CallLong(CWnd& control, const char* name);
// swallow: an exception the panel raises ends there.
void PutLong(CWnd& control, const char* name, LONG value, bool swallow);
void PutString(CWnd& control, const char* name, const char* value, bool swallow);
void PutBool(CWnd& control, const char* name, bool value, bool swallow);
void CallWithLong(CWnd& control, const char* name, LONG value);
void CallWithShort(CWnd& control, const char* name, short value);
}  // namespace panelcall

class CMyDialogBar : public CMkDialogBar {
public:
    CMyDialogBar();
    ~CMyDialogBar() override;

    // The bar from its template, then the hosted control of progId with controlId; TRUE when both exist.
    BOOL Create(CWnd* parentFrame, UINT templateId, UINT barStyle, UINT barId, const char* progId, UINT controlId);
    virtual BOOL CreateHostedControl(const char* progId);

    void SetPersistentLong(int n, LONG value);
    LONG GetPersistentLong(int n);
    void SetPersistentString(int n, const char* text);
    CString GetPersistentString(int n);
    LONG GetGeneralHelpID();
    void WindowStatusNotify(LONG status);
    void SuppressDisplayCtrlsActivation(short flag);
    void SetTitle();
    // The hosted control's window, or null.
    CWnd* Control() { return hostedControl.m_hWnd ? &hostedControl : nullptr; }

    CWnd hostedControl;
    UINT controlId = 0;
    CString title;
    CBrush background;

protected:
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    void OnDestroy();
    // The panel's events (the firing control's id first).
    void OnCloseControl(UINT id);
    void OnCloseAndLink(UINT id, LPCSTR progId, LONG linkKind);
    void OnUnassignMPKs(UINT id, LONG which);
    void OnAddToMRUList(UINT id, LPCSTR path);
    void OnDeleteFromMRUList(UINT id, LPCSTR path);
    void OnEnableOrlissen(UINT id, short flag);
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

class CLowerCW : public CWnd {
    DECLARE_DYNAMIC(CLowerCW)
public:
    BOOL Create(const char* progId, DWORD style, const RECT& rect, CWnd* parent, UINT id);
};

// The lower-right panel's calls: the same as a bar's, with the help id asked as a
// method and the puts ending any exception the panel raises.
namespace lowerright {
void SetPersistentLong(CWnd& control, int n, LONG value);
LONG GetPersistentLong(CWnd& control, int n);
void SetPersistentString(CWnd& control, int n, const char* text);
CString GetPersistentString(CWnd& control, int n);
LONG GetGeneralHelpID(CWnd& control);
void WindowStatusNotify(CWnd& control, LONG status);
void SuppressDisplayCtrlsActivation(CWnd& control, short flag);
void SetHostname(CWnd& control, const char* name);
void SetOnWebPage(CWnd& control, bool on);
}  // namespace lowerright

// Menu commands the autoset-undo state enables ("&Undo Last Autoset").
void EnableAutosetUndoCommands(bool enable);
