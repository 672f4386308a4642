// The status line: the one window across the top of the graticule that shows the
// acquisition state in words (and the date when the user turned it on), and the
// one way to show a short text to the user, which takes over the line for a few
// seconds.
#pragma once

#include <mutex>
#include <vector>

#include "kernel/thread.h"
#include "kernel/time.h"
#include "listeners.h"
#include "mfc/string.h"
#include "mfc/wnd.h"

class CParamBase;

// What the readouts are drawn from: the values of the line's parameters (kNoReading
// where a parameter is not held: that readout is left out).
inline constexpr long kNoReading = -0x7FFFFFFF;
struct StatusLineReadings {
    long dateTimeState = kNoReading;
    long acqStatus = kNoReading;
    long acqMode = kNoReading;
    long triggerState = kNoReading;
    long stopAfter = kNoReading;
    long runStop = kNoReading;
    bool haveCount = false;
    CString count;   // the text of the acquisition count
};
struct StatusLineText {
    int x = 0;
    CString text;
    bool operator==(const StatusLineText&) const = default;
};
// The readouts in drawing order; the date (already formatted) goes at dateX.
std::vector<StatusLineText> StatusLineReadouts(const StatusLineReadings& r, const CString& date, int dateX);
// The words of the three tables; a value not listed gives "".
const char* AcquisitionStatusText(long value);
const char* AcquisitionModeText(long value);
const char* TriggerStateText(long value);
// A local time as the line shows it: "%d %b %y %H:%M:%S".
CString StatusLineDate(const SYSTEMTIME& local);

class CStatusLineWnd : public CWnd, public CParamUpdateTarget {
public:
    // The seven parameters are bound at the first tick of the timer that finds the
    // instrument's link up (a slot stays empty for one that cannot be made or is
    // not connected).
    CStatusLineWnd();
    ~CStatusLineWnd() override;
    CStatusLineWnd(const CStatusLineWnd&) = delete;
    CStatusLineWnd& operator=(const CStatusLineWnd&) = delete;

    // Shows text for `seconds` ticks of the timer. Nothing for an empty text, no
    // time, or the text already shown (its time is not renewed). From another
    // thread than the one that made the line the text is posted to the window's
    // thread (kept for the window when it does not exist yet).
    void ShowMessage(const CString& text, int seconds);
    // The current message and its ticks left (the window's thread only).
    CString Message() const { return m_message; }
    int Countdown() const { return m_countdown; }

    // The window in the view: (0, 0), 524 x 14 on the design grid, no id.
    BOOL Create(CWnd* view);
    // Set by the view after it starts the one-second timer; killed with the window.
    UINT_PTR timerId = 0;

    void ParamChanged(long changedFields, long paramId, long index, CComPtr<IChgNotifyData> data,
                      CParamBase* param) override;
    // What the readouts show now.
    StatusLineReadings Readings();

protected:
    int OnCreate(LPCREATESTRUCT cs);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint();
    void OnTimer(UINT_PTR id);
    LRESULT OnTimeChange(WPARAM wParam, LPARAM lParam);
    void OnDestroy();
    LRESULT OnPostedMessage(WPARAM seconds, LPARAM text);
    DECLARE_MESSAGE_MAP()

private:
    void Show(const CString& text, int seconds);
    // Binds the parameters once the instrument's link is up (connect: ask for the
    // connection first); true once bound.
    bool BindWhenLinked(bool connect);

    static constexpr int kParams = 7;
    CParamBase* m_params[kParams] = {};
    bool m_bound = false;
    bool m_asked = false;   // the connection was asked for once
    // The hand-over from other threads: the window to post to (null while there
    // is none) and a text that came before it.
    DWORD m_owner = ::GetCurrentThreadId();
    std::mutex m_handOver;
    HWND m_window = nullptr;
    CString m_pending;
    int m_pendingSeconds = 0;
    CString m_message;
    int m_countdown = 0;
    // The readings the last paint took, and whether a paint is reading them now.
    StatusLineReadings m_readings;
    bool m_reading = false;
};

// The status line's ground and text colours.
constexpr COLORREF kStatusLineGround = RGB(39, 78, 117);
constexpr COLORREF kStatusLineText = RGB(255, 255, 255);
constexpr COLORREF kStatusLineReadout = RGB(192, 192, 192);
