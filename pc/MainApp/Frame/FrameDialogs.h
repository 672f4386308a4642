// The main program's three small dialogs: the notice while the instrument's
// diagnostics run (with its Abort button), the notice of a long operation, which
// ends itself after 20 minutes, and the About box.
#pragma once

#include "mfc/dialog.h"
#include "mfc/gdi.h"
#include "mfc/string.h"


// The program's own version; the About box adds the firmware's when it differs.
constexpr const char* kProgramVersion = "2.5.5";

class CDiagInProgressDlg : public CDialog {
public:
    static constexpr UINT kTemplate = 203, kAbort = 206, kInProgress = 238, kLooping = 237;
    explicit CDiagInProgressDlg(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}
    ~CDiagInProgressDlg() override;
    // Enter and Escape do nothing: only the owner closes the notice.
    void OnOK() override {}
    void OnCancel() override {}
    // The abort request: one synchronous read of diag_abort; the button is disabled either way.
    void OnAbort();

protected:
    BOOL OnInitDialog() override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind);
    void OnPaint();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    HBRUSH m_brush = nullptr;
};

class CLongOperationDlg : public CDialog {
public:
    static constexpr UINT kTemplate = 165, kMessage = 1038;
    static constexpr UINT_PTR kTimer = 1;
    static constexpr UINT kTimeoutMs = 1200000;
    explicit CLongOperationDlg(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}
    ~CLongOperationDlg() override;
    void SetMessage(const CString& text) { m_message = text; }
    UINT_PTR timerId = 0;

protected:
    BOOL OnInitDialog() override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind);
    void OnPaint();
    void OnTimer(UINT_PTR id);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    CString m_message;
    HBRUSH m_brush = nullptr;
};

class CAboutDlg : public CDialog {
public:
    static constexpr UINT kTemplate = 100, kOk = 1021, kModel = 1022, kVersion = 1033, kSerial = 1034,
                          kInstrumentId = 1035, kPicture = 1040;
    explicit CAboutDlg(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}
    ~CAboutDlg() override;
    // "2.5.5", with " / " and the firmware's text when that differs (without regard to case).
    static CString VersionText(const CString& firmware);
    void OnOkButton() { EndDialog(IDOK); }
    CString firmwareVersion = "unknown scope version";

protected:
    BOOL OnInitDialog() override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT kind);
    void OnPaint();
    void OnDestroy();
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    HBRUSH m_brush = nullptr;
};
