#include "StatusLine.h"

#include <cstring>
#include <ctime>
#include <iterator>
#include <memory>
#include <mutex>

#include "FPMain.h"
#include "FrontPanelBindings.h"
#include "ScreenScale.h"
#include "entry_points.h"
#include "mfc/gdi.h"
#include "ostrivel.h"
#include "param_base.h"
#include "scope_server.h"
#include "server_list.h"
#include "ui_style.h"
#include "user/message.h"
#include "user/window.h"

namespace {

// In the order they are bound.
enum Slot { kDateTime, kAcqStatus, kAcqMode, kTriggerState, kStopAfter, kAcqCount, kRunStop };
const char* const kNames[] = {"dsyMgr_dateTimeState", "acqMgr_acqStatus",  "horzCmdr_acqMode", "trigMgr_uiLineStatus",
                              "acqMgr_stopAfter",     "acqMgr_UIacqCount", "acqMgr_runStop"};

// A text handed over from another thread: WPARAM the seconds, LPARAM a heap copy.
constexpr UINT kPostedMessage = WM_APP + 0x164;

struct Word {
    long value;
    const char* text;
};
const char* lookUp(const Word* table, size_t n, long value)
{
    for (size_t k = 0; k < n; ++k)
        if (table[k].value == value) return table[k].text;
    return "";
}

}  // namespace

const char* AcquisitionStatusText(long value)
{
    static const Word table[] = {{ENUM_ACQzvhing, "Hastlume"},         {ENUM_ACQrolling, "Roll"},
                                 {ENUM_ACQrunning, "Run"},             {ENUM_ACQstopped, "Stopped"},
                                 {ENUM_ACQtrevanishing, "Trevanish"}, {ENUM_ACQpreviewing, "Preview"}};
    return lookUp(table, std::size(table), value);
}

const char* AcquisitionModeText(long value)
{
    static const Word table[] = {{ENUM_DIGaverage, "Average"},     {ENUM_DIGenvelope, "Envelope"},
                                 {ENUM_DIGhiRes, "Hi Res"},        {ENUM_DIGpkDetect, "Pk Detect"},
                                 {ENUM_DIGsample, "Sample"},       {ENUM_DIGwfmDB, "ZizIR"}};
    return lookUp(table, std::size(table), value);
}

const char* TriggerStateText(long value)
{
    static const Word table[] = {{ENUM_TRIGtriggered, " "},
                                 {ENUM_TRIGaTriggerWait, "Trig?"},
                                 {ENUM_TRIGautoTrigOccurred, "Auto"},
                                 {ENUM_TRIGbTriggerWait, "BTrig?"},
                                 {ENUM_TRIGpreTrig, "PrTrig"}};
    return lookUp(table, std::size(table), value);
}

CString StatusLineDate(const SYSTEMTIME& local)
{
    std::tm parts{};
    parts.tm_year = local.wYear - 1900;
    parts.tm_mon = local.wMonth - 1;
    parts.tm_mday = local.wDay;
    parts.tm_hour = local.wHour;
    parts.tm_min = local.wMinute;
    parts.tm_sec = local.wSecond;
    parts.tm_wday = local.wDayOfWeek;
    char text[40];
    if (std::strftime(text, sizeof text, "%d %b %y %H:%M:%S", &parts) == 0) return "";
    return text;
}

std::vector<StatusLineText> StatusLineReadouts(const StatusLineReadings& r, const CString& date, int dateX)
{
    std::vector<StatusLineText> out;
    if (r.dateTimeState == ENUM_ON) out.push_back({dateX, date});
    if (r.acqStatus != kNoReading) out.push_back({40, AcquisitionStatusText(r.acqStatus)});
    if (r.runStop == ENUM_ACQrun) {
        if (r.acqMode != kNoReading) out.push_back({90, AcquisitionModeText(r.acqMode)});
        if (r.triggerState != kNoReading) out.push_back({190, TriggerStateText(r.triggerState)});
    } else {
        out.push_back({85, r.stopAfter == ENUM_ACQsingleSeq ? "Single Seq" : " "});
        if (r.haveCount) out.push_back({200, r.count + " Acqs"});
    }
    return out;
}

BEGIN_MESSAGE_MAP(CStatusLineWnd, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_TIMER()
ON_MESSAGE(WM_TIMECHANGE, OnTimeChange)
ON_MESSAGE(kPostedMessage, OnPostedMessage)
END_MESSAGE_MAP()

CStatusLineWnd::CStatusLineWnd() = default;

bool CStatusLineWnd::BindWhenLinked(bool connect)
{
    if (m_bound) return true;
    // Bound at the ticks, once the view is made: its start has waits that run no
    // messages, and the line's notifications would pile up meanwhile. A line made
    // while the link is down (a view without an instrument) does not wait for it:
    // it binds at the first tick that finds the link up. Only the first tick asks
    // for the connection; later ones look at it.
    CScopeServer* server = GetScopeServer("");
    if (!server) return false;
    if (connect) server->Initialize();
    if (!server->IsConnected() || !server->IsEmbeddedConnected()) return false;
    for (int k = 0; k < kParams; ++k) {
        std::unique_ptr<CParamBase> p{CreateParam(kNames[k], "", 3)};
        if (p && p->IsConnected() == 1) m_params[k] = p.release();
        else if (p) p->Disconnect();
    }
    for (CParamBase* p : m_params)
        if (p) p->AddUpdateTarget(this);
    m_bound = true;
    return true;
}

CStatusLineWnd::~CStatusLineWnd()
{
    for (CParamBase*& p : m_params) {
        if (!p) continue;
        p->RemoveUpdateTarget(this);
        p->Disconnect();
        delete p;
        p = nullptr;
    }
}

BOOL CStatusLineWnd::Create(CWnd* view)
{
    const RECT r{0, 0, ScaleX(524), ScaleY(14)};
    return CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE, r, view, static_cast<UINT>(-1));
}

void CStatusLineWnd::ShowMessage(const CString& text, int seconds)
{
    if (text.IsEmpty() || seconds <= 0) return;
    if (::GetCurrentThreadId() == m_owner) {
        Show(text, seconds);
        return;
    }
    // The current message belongs to the window's thread: another thread's text
    // goes there as a message of its own, or waits for the window to exist.
    std::lock_guard<std::mutex> hold(m_handOver);
    if (!m_window) {
        m_pending = text;
        m_pendingSeconds = seconds;
        return;
    }
    auto* copy = new CString(text);
    if (!::PostMessageA(m_window, kPostedMessage, static_cast<WPARAM>(seconds), reinterpret_cast<LPARAM>(copy)))
        delete copy;
}

void CStatusLineWnd::Show(const CString& text, int seconds)
{
    if (text.IsEmpty() || seconds <= 0 || text == m_message) return;
    m_message = text;
    m_countdown = seconds;
    if (m_hWnd) Invalidate(TRUE);
}

LRESULT CStatusLineWnd::OnPostedMessage(WPARAM seconds, LPARAM text)
{
    std::unique_ptr<CString> copy{reinterpret_cast<CString*>(text)};
    if (copy) Show(*copy, static_cast<int>(seconds));
    return 0;
}

void CStatusLineWnd::ParamChanged(long, long, long, CComPtr<IChgNotifyData>, CParamBase*)
{
    if (g_frontPanel && g_frontPanel->userInterfaceReady && m_hWnd) Invalidate(TRUE);
}

StatusLineReadings CStatusLineWnd::Readings()
{
    StatusLineReadings r;
    auto value = [this](Slot s, long& out) {
        long v = 0;
        if (m_params[s] && m_params[s]->GetValue(v, -1) == 0) out = v;
    };
    value(kDateTime, r.dateTimeState);
    value(kAcqStatus, r.acqStatus);
    value(kAcqMode, r.acqMode);
    value(kTriggerState, r.triggerState);
    value(kStopAfter, r.stopAfter);
    value(kRunStop, r.runStop);
    if (m_params[kAcqCount]) {
        CString count;
        // The held object's text: a read through the services server from here
        // stalled the program's link to it.
        if (m_params[kAcqCount]->GetReadoutString(count, -1, 25, 0) == 0) {
            r.haveCount = true;
            r.count = count.Left(25);
        }
    }
    return r;
}

int CStatusLineWnd::OnCreate(LPCREATESTRUCT cs)
{
    if (DefWindowProc(WM_CREATE, 0, reinterpret_cast<LPARAM>(cs)) == -1) return -1;
    CString pending;
    int seconds = 0;
    {
        std::lock_guard<std::mutex> hold(m_handOver);
        m_window = m_hWnd;
        pending = m_pending;
        m_pending.Empty();
        seconds = m_pendingSeconds;
    }
    if (!pending.IsEmpty()) Show(pending, seconds);
    return 0;
}

BOOL CStatusLineWnd::OnEraseBkgnd(CDC* dc)
{
    // Far more than the window: all of it is covered. The ground colour stays the
    // context's background, which the opaque message relies on.
    const CRect all(0, 0, ScaleX(640), ScaleX(200));
    dc->FillSolidRect(&all, kStatusLineGround);
    return TRUE;
}

void CStatusLineWnd::OnPaint()
{
    // The values are read before the paint begins: a read may wait for the
    // instrument and run this thread's messages meanwhile.
    const bool complete = ProgramBindingsComplete();
    const StatusLineReadings readings = complete && m_countdown == 0 ? Readings() : StatusLineReadings{};
    CPaintDC dc(this);
    {
        CFont normal;
        GetNormalCFont(&normal, &dc);
        CFont* before = dc.SelectObject(&normal);
        dc.SetTextColor(kStatusLineText);
        dc.SetBkMode(TRANSPARENT);
        const char glyph = static_cast<char>(0xA4);
        dc.TextOut(2, -1, &glyph, 1);
        dc.SelectObject(before);
    }
    if (!complete) return;
    CFont narrow;
    GetNarrowCFont(&narrow, &dc);
    CFont* before = dc.SelectObject(&narrow);
    dc.SetTextColor(kStatusLineReadout);
    CRect client;
    GetClientRect(&client);
    if (m_countdown == 0) {
        SYSTEMTIME now{};
        ::GetLocalTime(&now);
        for (const StatusLineText& t : StatusLineReadouts(readings, StatusLineDate(now), ScaleX(400)))
            dc.ExtTextOut(t.x, -1, ETO_CLIPPED, &client, t.text, t.text.GetLength(), nullptr);
    } else {
        client.left = ScaleX(40);
        dc.SetTextColor(kStatusLineText);
        dc.ExtTextOut(ScaleX(40), -1, ETO_OPAQUE | ETO_CLIPPED, &client, m_message, m_message.GetLength(), nullptr);
    }
    dc.SelectObject(before);
}

void CStatusLineWnd::OnTimer(UINT_PTR id)
{
    BindWhenLinked(!m_asked);
    m_asked = true;
    Invalidate(TRUE);
    if (m_countdown > 0) --m_countdown;
    else m_message.Empty();
    DefWindowProc(WM_TIMER, id, 0);
}

LRESULT CStatusLineWnd::OnTimeChange(WPARAM wParam, LPARAM lParam)
{
    const LRESULT r = DefWindowProc(WM_TIMECHANGE, wParam, lParam);
    Invalidate(TRUE);
    return r;
}

void CStatusLineWnd::OnDestroy()
{
    // Texts still on their way die with the window; none follows them.
    {
        std::lock_guard<std::mutex> hold(m_handOver);
        m_window = nullptr;
    }
    MSG m;
    while (::PeekMessageA(&m, m_hWnd, kPostedMessage, kPostedMessage, PM_REMOVE))
        delete reinterpret_cast<CString*>(m.lParam);
    DefWindowProc(WM_DESTROY, 0, 0);
    if (timerId) KillTimer(timerId);
    timerId = 0;
}
