// The simple live channel selector: the live channel selector's plate titled
// "Channel" with one button per input channel, bound to nothing. The host sets
// the channel and hears of the user's choice; what it means is the host's.
#include "com/comdef.h"
#include "kernel/resource.h"
#include "rothmere.h"
#include "source_selector.h"
#include "ui_style.h"
#include "widget_module.h"
#include "widget_paint.h"

namespace {

using namespace sources;

const WidgetRegistration kRegistration{"Rothmere", &LIBID_ROTHMERELib, 1, 2};
// Major version in the high word, minor in the low word: 1.2, as in the registration above.
constexpr DWORD kVersion = 0x00010002;   // Behavior from 1.1, Name from 1.2
// Means no channel. It is no button on a four-channel model (0 to 3), so the plate draws none
// pressed, and the host reads it back as the Channel property.
constexpr LONG kNone = 5;
// The position in the array is the value stored in Behavior.
const char* const kBehaviors[] = {"LastSelected", "Momentary"};

// Colours read once when the module loads.
const COLORREF kBackground = GetCvxBackgroundColor();
const COLORREF kEdge = GetCvxTabHilightColor();
const COLORREF kFace = GetCvxTabUnselectedColor();

HINSTANCE thisModule()
{
    // A static object lies inside this module's image, so its address leads to the widget's own
    // module, not to the program that loaded it.
    static const int anchor = 0;
    return win32::moduleOfAddress(&anchor);
}

class CRothmereCtrl : public COleControl {
    DECLARE_DYNCREATE(CRothmereCtrl)
public:
    CRothmereCtrl() : m_count(InstrumentButtonCount())
    {
        InitializeIIDs(&IID__DRothmere, &DIID__DRothmereEvents);
        SetInitialSize(100, 100);
        SetMiscStatus(kRegistration.miscStatus);
    }

    static CWidgetControlFactory factory;

protected:
    // ---- properties ------------------------------------------------------------------
    CString GetName() { return m_name; }
    void SetName(LPCSTR v)
    {
        m_name = v;
        SetModifiedFlag();
    }
    LONG GetChannel() { return m_channel; }
    // Ignored without an error unless Behavior is 0 and v names a button: with four channels 4 and
    // -1 do nothing. Putting the current channel again still fires the event, unlike a click on
    // it.
    void SetChannel(LONG v)
    {
        if (m_behavior != 0 || v < 0 || v >= m_count) return;
        m_channel = v;
        m_last = v;
        InvalidateControl();
        FireEvent(1, VTS_I4, v);
    }
    LONG GetBehavior() { return m_behavior; }
    // A non-zero value clears the channel but leaves m_last, and 0 brings that channel back: with
    // 2 selected, Behavior 1 makes Channel read 5 and Behavior 0 makes it 2 again. No event is
    // fired either way.
    void SetBehavior(LONG v)
    {
        m_behavior = v;
        m_channel = v != 0 ? kNone : m_last;
        InvalidateControl();
        SetModifiedFlag();
    }

    // ---- persistence ---------------------------------------------------------------------
    // The channel is not kept: a loaded control shows none until the host or the user picks one.
    void DoPropExchange(CPropExchange* pPX) override
    {
        // Has to come first, because the tests below ask for the version it reads. A stream older
        // than 1.2 leaves m_name at its initial default.
        ExchangeVersion(pPX, kVersion);
        COleControl::DoPropExchange(pPX);
        if (pPX->GetVersion() >= 0x00010002) PX_String(pPX, "Name", m_name, "QA SimpleLiveChan");
        if (pPX->GetVersion() >= 0x00010001) PX_Long(pPX, "Behavior", m_behavior, 0);
        else if (pPX->IsLoading()) m_behavior = 0;
    }

    // ---- design time -----------------------------------------------------------------------
    BOOL OnGetPredefinedStrings(DISPID dispid, std::vector<CString>* strings, std::vector<DWORD>* cookies) override
    {
        // 3 is the dispatch number of Behavior. The cookies equal the values, which lets
        // OnGetPredefinedValue return the cookie itself.
        if (dispid != 3) return COleControl::OnGetPredefinedStrings(dispid, strings, cookies);
        for (DWORD i = 0; i < 2; ++i) {
            strings->push_back(kBehaviors[i]);
            cookies->push_back(i);
        }
        return TRUE;
    }
    BOOL OnGetPredefinedValue(DISPID dispid, DWORD cookie, VARIANT* out) override
    {
        if (dispid != 3 || cookie > 1) return COleControl::OnGetPredefinedValue(dispid, cookie, out);
        VariantInit(out);
        out->vt = VT_I4;
        out->lVal = static_cast<LONG>(cookie);
        return TRUE;
    }

    // ---- paint -------------------------------------------------------------------------------
    void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect&) override
    {
        WidgetPaint(pdc, rcBounds, [&](CDC& dc, const CRect& r) {
            m_plate.Paint(dc, r, thisModule(), {kBackground, kEdge, kFace}, m_count, m_channel);
        });
    }

    // ---- input ----------------------------------------------------------------------------------
    void OnSize(UINT, int, int)
    {
        // The plate was laid out for the old size; dropping it makes the next paint build it anew.
        m_plate.Drop();
        InvalidateControl();
    }
    // Reports the background as erased, so Windows does not fill it before OnDraw and cause
    // flicker.
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    // Not limited by Behavior, so a click selects even where puts are ignored. A point outside the
    // buttons gives a negative index, and the button already selected does nothing.
    void OnLButtonDown(UINT, CPoint p)
    {
        const int i = m_plate.ButtonAt(p, m_count);
        if (i < 0 || i == m_channel) return;
        m_channel = i;
        m_last = i;
        InvalidateControl();
        FireEvent(1, VTS_I4, static_cast<LONG>(i));
        m_clickPending = true;
    }
    // Only Behavior 1 lets go of the channel, and only after a press that changed it. m_last is
    // kept for SetBehavior, and since the channel is kNone again, the next press on the same
    // button reports once more.
    void OnLButtonUp(UINT, CPoint)
    {
        if (m_behavior == 1 && m_clickPending) {
            m_channel = kNone;
            InvalidateControl();
        }
        m_clickPending = false;
    }

    CString m_name = "QA SimpleLiveChan";
    LONG m_channel = kNone;
    LONG m_last = kNone;
    LONG m_behavior = 0;
    int m_count;
    bool m_clickPending = false;
    ChannelPlate m_plate;

    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
};

BEGIN_MESSAGE_MAP(CRothmereCtrl, COleControl)
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CRothmereCtrl, COleControl)
    DISP_PROPERTY_EX_ID(CRothmereCtrl, "Name", 1, GetName, SetName, VT_BSTR)
    DISP_PROPERTY_EX_ID(CRothmereCtrl, "Channel", 2, GetChannel, SetChannel, VT_I4)
    DISP_PROPERTY_EX_ID(CRothmereCtrl, "Behavior", 3, GetBehavior, SetBehavior, VT_I4)
END_DISPATCH_MAP()

BEGIN_EVENT_MAP(CRothmereCtrl, COleControl)
    EVENT_CUSTOM_ID("ChannelChange", 1, FireChannelChange, VTS_I4)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CRothmereCtrl, COleControl)

const GUID kPageClass = {0x120684E7, 0x3F5A, 0x11D3, {0x82, 0x71, 0x00, 0x90, 0x27, 0x07, 0x06, 0xD7}};

CWidgetControlFactory CRothmereCtrl::factory(CLSID_Rothmere, RUNTIME_CLASS(CRothmereCtrl), kRegistration);
CWidgetPageFactory pageFactory(kPageClass, kRegistration);

// Bound to nothing: the module opens no connection of its own.
CWidgetModule theModule(false);

}  // namespace

MVL_WIDGET_REGISTRATION_EXPORTS(kRegistration)
