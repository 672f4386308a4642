// The timeout trigger page: source, the state that times out, level and
// timer, with a picture of the condition and the timer's figure, drawn in
// the highlight colour over the set of segments the state selects.
#include "activex/afxocc.h"
#include "kernel/time.h"
#include "ostrivel.h"
#include "type_page.h"
#include "ui_style.h"

namespace {

class CTimeoutTriggerDlg : public CTypePage {
public:
    static constexpr UINT kSource = 347, kWhen = 348, kLevel = 280, kTimer = 281, kTitle = 407, kPicture = 350,
                          kFirstSegment = 380;
    // The first read of the list is tried again while it fails, as long as a
    // binding waits for its parameter; after that the page shows no picture.
    static constexpr DWORD kReadGiveUpMs = 30000, kReadPauseMs = 100;

    CTimeoutTriggerDlg(CQuilmetDlg& frame, const RECT& place) : CTypePage(frame, 227, place) {}

    std::vector<UINT> ParameterWidgets() const override { return {kLevel, kSource, kWhen, kTimer}; }

protected:
    std::vector<UINT> ValueDisplays() const override { return {kLevel, kTimer}; }

    void InitPanel() override
    {
        const DWORD start = ::GetTickCount();
        bool read = ReadWhen(m_polarity);
        while (!read && ::GetTickCount() - start < kReadGiveUpMs) {
            ::Sleep(kReadPauseMs);
            read = ReadWhen(m_polarity);
        }
        if (!read) m_polarity = -1;
        UpdatePicture();
        Bold(kTitle);
    }

    // The list's Value; false when the call fails or the list has no value
    // (its parameter could not be read).
    bool ReadWhen(long& out)
    {
        COleControlSite* site = win32::activex::siteOfItem(m_hWnd, kWhen);
        if (!site || !site->m_pDispatch) return false;
        const DISPID member = site->GetDispID("Value");
        if (member == DISPID_UNKNOWN) return false;
        VARIANT r;
        VariantInit(&r);
        DISPPARAMS dp{nullptr, nullptr, 0, 0};
        EXCEPINFO info{};
        const HRESULT hr = site->m_pDispatch->Invoke(member, IID_NULL, 0, DISPATCH_PROPERTYGET, &dp, &r, &info, nullptr);
        SysFreeString(info.bstrDescription);
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrHelpFile);
        bool ok = SUCCEEDED(hr) && r.vt != VT_EMPTY && r.vt != VT_NULL;
        if (ok) {
            out = LongOf(r);
            ok = out != -1 || r.vt == VT_I4;
        }
        VariantClear(&r);
        return ok;
    }

    void UpdatePicture()
    {
        UINT picture = 0;
        if (m_polarity == ENUM_TRIGeither) picture = 297;
        else if (m_polarity == ENUM_TRIGstaysHigh) picture = 298;
        else if (m_polarity == ENUM_TRIGstaysLow) picture = 295;
        ReplacePicture(kPicture, picture);
        for (UINT id = kFirstSegment; id < kFirstSegment + 10; ++id) InvalidateSpan({id});
    }

    void OnWhenChange(VARIANT value)
    {
        m_polarity = LongOf(value);
        UpdatePicture();
    }

    void OnPaint()
    {
        CPaintDC dc(this);
        {
            CPen ground(PS_SOLID, 1, static_cast<COLORREF>(GetCvxBackgroundColor()));
            CPen* old = dc.SelectObject(&ground);
            for (UINT id = kFirstSegment; id < kFirstSegment + 10; ++id) Segment(dc, id);
            dc.SelectObject(old);
        }
        CPen pen(PS_SOLID, 1, kLeaderColor);
        CPen* old = dc.SelectObject(&pen);
        static const UINT kEither[] = {380, 381, 382, 383, 384, 385}, kOne[] = {386, 381, 388, 389, 387, 385};
        for (UINT id : m_polarity == ENUM_TRIGeither ? kEither : kOne) Segment(dc, id);
        dc.SelectObject(old);
    }

private:
    long m_polarity = -1;

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

BEGIN_MESSAGE_MAP(CTimeoutTriggerDlg, CTypePage)
ON_WM_PAINT()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CTimeoutTriggerDlg, CTypePage)
ON_EVENT(CTimeoutTriggerDlg, CTimeoutTriggerDlg::kWhen, 1, OnWhenChange, VTS_VARIANT)
END_EVENTSINK_MAP()

}  // namespace

CTriggerPageDlg* MakeTimeoutPage(CQuilmetDlg& frame, const RECT& place) { return new CTimeoutTriggerDlg(frame, place); }
