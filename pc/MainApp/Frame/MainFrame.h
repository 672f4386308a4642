// The program's only top-level window: a borderless pop-up over the instrument's
// screen with the button strip along the top, the menu kept off the window, dock
// bars and the view inside. It is also the program's message hub: front-panel
// knobs and keys, requests of other threads and of other processes arrive here
// as registered messages and run on the user-interface thread.
#pragma once

#include <atomic>

#include "mfc/controlbar.h"
#include "mfc/frame.h"
#include "mfc/gdi.h"
#include "mfc/menu.h"

#include "ButtonStrip.h"
#include "FrameDialogs.h"
#include "FrontPanelDispatch.h"

extern const char* const kMainFrameClass;
// The momentary readout's timer.
constexpr UINT_PTR kReadoutTimerId = 1;
// The error display's timed notice has closed itself (it shows for 4 s).
constexpr UINT_PTR kErrorNoticeTimerId = 2;
constexpr UINT kTimedNoticeMs = 4000;

// The registered messages the frame serves (their numbers, once per process).
struct FrameMessages {
    UINT knob, openAutosetLRCW, key, paintGraticuleObjects, differentThread, helpRestore, shuttingDown,
        setBarButtonState, performAutoset, readoutBKModeChanged, barButtonPress;
    static const FrameMessages& Get();
};

// The request codes of "MvlScopeDifferentThread".
enum FrameRequest : UINT {
    kRequestClockChanged = 1,
    kRequestHardcopy = 3,
    kRequestReleaseKnobs = 4,
    kRequestForeground = 6,
    kRequestStatusText = 7,
    kRequestTimedNotice = 8,
    kRequestFatalNotice = 9,
    kRequestNothing = 10,
    kRequestDestroy = 11,
    kRequestShowLongOperation = 12,
    kRequestCloseLongOperation = 13,
    kRequestShowDiagnostics = 14,
    kRequestCloseDiagnostics = 15,
    kRequestExport = 16,
};

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    BOOL DestroyWindow() override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    CDocument* GetActiveDocument() override;
    void RecalcLayout(BOOL bNotify = TRUE) override;

    // Knob and key dispatch (knob: 1 to 8, count signed; key: the device's code).
    void OnKnob(int knob, int count);
    void OnKey(int key);
    // The autoset and default set-up commands (keys 60 and 61, the menu).
    void OnAutoset();
    void OnDefaultSetup();
    // Back to 640 x 480 times the screen scale when the resize flag is set.
    void RestoreFullSize();

    CButtonStrip buttonBar;
    CMenu menu;
    CBitmap menuBitmap;
    long triggerLevelDivisor = 1;
    int channelCount = 4;
    long helpRestoreAvailable = 0;
    UINT_PTR readoutTimer = 0;
    long busyWithSetup = 0;
    // A type-2 error notice is on screen (set by the error display, cleared here once it has gone).
    std::atomic<long> errorShown{0};
    bool resizeFlag = false;
    // The multipurpose knobs' fine-mode flags.
    DispatchState dispatch;

    // The long-operation and diagnostics-in-progress dialogs (FrameCommands).
    CLongOperationDlg* longOperation = nullptr;
    CDiagInProgressDlg* diagnostics = nullptr;

protected:
    int OnCreate(LPCREATESTRUCT lpcs);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnUpdateRestoreHelp(CCmdUI* ui);
    void OnTimer(UINT_PTR id);
    LRESULT OnTimeChange(WPARAM, LPARAM);
    LRESULT OnBarClose(WPARAM, LPARAM);
    LRESULT OnSelectPrinter(WPARAM, LPARAM);
    LRESULT OnPowerBroadcast(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    // A "MvlScopeDifferentThread" request; text: the frame's own heap text (codes 7 to 15) or null.
    void OnRequest(UINT code, CString* text);
    void Hardcopy();
    void ExportToFile();
    void SetButtonCaptions();
};

// The frame's menu (detached from the window), or null before the frame exists.
CMenu* MainFrameMenu();
