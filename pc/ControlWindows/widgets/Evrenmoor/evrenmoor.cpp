// The live channel source selector: a raised plate titled "Channel" with one
// button per input channel, bound to an enumeration list whose values are
// sources. A click writes its channel and presses its button at once; a change
// notification only refreshes which channels are offered, the value itself is
// read again at the connect step and at WindowStatusNotify.
#include <algorithm>

#include "bound_widget.h"
#include "com/comdef.h"
#include "entry_points.h"
#include "evrenmoor.h"
#include "kernel/resource.h"
#include "param_base.h"
#include "source_selector.h"
#include "ui_style.h"
#include "widget_module.h"
#include "widget_paint.h"

namespace {

using namespace sources;

// Shows a bound enumeration parameter as a plate of channel buttons and writes the clicked one
// back. The parameter holds source IDs, while m_selected, CurrentChannel and the ChangeValue event
// use positions in kSources; SourceOf converts one way and kSources[i].id the other. The connect
// step runs ReadState, which fills the value, text, list and mask kept here, and
// WindowStatusNotify reads them all again. List and mask decide through Selectable both how a
// button is painted and whether a click on it counts.
const WidgetRegistration kRegistration{"Evrenmoor", &LIBID_EVRENMOORLib, 1, 1};
constexpr DWORD kVersion = 0x00010001;   // Name from 1.1
// Has to differ from the cookies the base class hands out, because OnGetPredefinedValue answers
// this one itself.
constexpr DWORD kNullCookie = 0xFFFFFFF0u;
// What CurrentChannel reads until a known source has been taken from the parameter or a button has
// been clicked.
constexpr LONG kNoSource = 12;

// Colours read once when the module loads.
const COLORREF kBackground = GetCvxBackgroundColor();
const COLORREF kEdge = GetCvxTabHilightColor();
const COLORREF kFace = GetCvxTabUnselectedColor();

// The address of a static variable lies inside the module that contains it, so this finds the
// control's own module and not that of the host program.
HINSTANCE thisModule()
{
    static const int anchor = 0;
    return win32::moduleOfAddress(&anchor);
}

class CEvrenmoorCtrl : public CBoundWidget {
    DECLARE_DYNCREATE(CEvrenmoorCtrl)
public:
    // The button count is asked for once and kept for the control's life. Painting and hit testing
    // both use that number, so they agree on the layout.
    CEvrenmoorCtrl() : CBoundWidget("Source", {28}, kVersion), m_buttons(InstrumentButtonCount())
    {
        InitializeIIDs(&IID__DEvrenmoor, &DIID__DEvrenmoorEvents);
        SetInitialSize(100, 100);
        SetMiscStatus(kRegistration.miscStatus);
        SetNameSince(0x00010001);
    }
    // Disconnects here because the overrides and members of this class are gone by the time the
    // base destructor runs, and a notification would then no longer reach them.
    ~CEvrenmoorCtrl() override { DisconnectParams(); }

    static CWidgetControlFactory factory;

protected:
    // ---- properties ------------------------------------------------------------------
    void PutSetParamID(LPCSTR v)
    {
        SetSetParamID(v);
        InvalidateControl();
    }
    void PutOnWebPage(BOOL v)
    {
        SetOnWebPage(v);
        InvalidateControl();
    }
    // Gives the position in kSources, not the source ID that the parameter holds.
    LONG GetCurrentChannel() { return m_selected; }
    // The property has a put entry in the dispatch map, but a put only raises the error.
    void SetCurrentChannel(LONG) { ThrowSetNotPermitted(); }
    void WindowStatusNotify(LONG)
    {
        CParamBase* p = SetParamObject();
        if (!p) return;
        const long index = m_setParamIndex;
        // A read that throws skips the reads after it, but the repaint and the events below still
        // happen, with whatever was held before.
        try {
            ReadValue(p, index);
            ReadMask(p, index);
            ReadText(p, index);
            ReadList(p, index);
        } catch (...) {
        }
        InvalidateControl();
        // The event passes the string by address, so a handler may replace it. Whatever text
        // points to afterwards is freed here.
        BSTR text = win32::bstrFromAnsi(static_cast<LPCSTR>(m_valueText));
        FireEvent(2, VTS_PBSTR, &text);
        SysFreeString(text);
        TakeValue();
    }

    // ---- binding -----------------------------------------------------------------------
    bool BoardReady() override { return WaitForEmbeddedConnection(m_hostName, 5) != 0; }
    void OnBoardNotReady() override { InvalidateControl(); }
    void OnIndexChanged() override
    {
        ConnectParams(false);
        InvalidateControl();
    }
    // Swallows failures of the connection so they do not reach callers such as DoPropExchange,
    // where they would break off loading, and repaints in either case.
    void ConnectParams(bool hostAssigned) override
    {
        try {
            CBoundWidget::ConnectParams(hostAssigned);
        } catch (...) {
        }
        InvalidateControl();
    }
    // The connect step reads the mask and the value (taking a known one), then the
    // text and the list; it tells the host no text.
    void ReadState() override
    {
        CParamBase* p = SetParamObject();
        if (!p) return;
        const long index = m_setParamIndex;
        ReadMask(p, index);
        ReadValue(p, index);
        // Taken before the text and list are read, so a failure in those leaves the selection
        // already updated.
        TakeValue();
        ReadText(p, index);
        ReadList(p, index);
    }
    void OnParamChanged(long, long, long, CComPtr<IChgNotifyData>, CParamBase*) override
    {
        CParamBase* p = SetParamObject();
        if (!p) return;
        try {
            // Looks at none of the arguments and reads the mask of the current set parameter.
            // m_selected stays, so a button can remain pressed after its channel is no longer
            // offered.
            ReadMask(p, m_setParamIndex);
        } catch (...) {
        }
        InvalidateControl();
    }
    void ReadValue(CParamBase* p, long index)
    {
        long v = 0;
        // Zero means success. After a failed read m_value keeps its old number, but m_haveValue is
        // false and TakeValue does nothing.
        m_haveValue = p->GetValue(v, index) == 0;
        if (m_haveValue) m_value = v;
    }
    void ReadText(CParamBase* p, long index)
    {
        CString text;
        // A failed read keeps the previous text, which the next ChangeString then carries.
        if (p->GetValue(text, index, 25) == 0) m_valueText = text;
    }
    void ReadMask(CParamBase* p, long index)
    {
        // Filled locally and copied only after the call returns, so an exception leaves m_mask as
        // it was. A call that returns without writing stores zeros.
        long mask[6] = {0, 0, 0, 0, 0, 0};
        p->GetListGrayMask(index, mask);
        std::copy(std::begin(mask), std::end(mask), m_mask);
    }
    void ReadList(CParamBase* p, long index)
    {
        // Read into a local array first, so m_list is emptied only once the call has returned. An
        // empty result empties m_list.
        CArray<long, long> list;
        p->GetList(list, index);
        m_list.RemoveAll();
        for (int i = 0; i < list.GetSize(); ++i) m_list.Add(list[i]);
    }
    void TakeValue()
    {
        if (!m_haveValue) return;
        const int q = SourceOf(m_value);
        // A value that matches no known source leaves the last button pressed and fires nothing.
        if (q < 0) return;
        m_selected = q;
        // Fires on each successful take, even when the channel is the same as before.
        FireEvent(1, VTS_I4, static_cast<LONG>(q));
    }

    // ---- persistence ---------------------------------------------------------------------
    void DoPropExchange(CPropExchange* pPX) override
    {
        ExchangeVersion(pPX, kVersion);
        // Calls COleControl directly and not CBoundWidget, so the binding properties are exchanged
        // one by one below.
        COleControl::DoPropExchange(pPX);
        PX_String(pPX, "HostName", m_hostName, "");
        PX_Long(pPX, "CaptionStyle", m_captionStyle, 0);
        PX_Long(pPX, "HostConnection", m_hostConnection, 1);
        PX_String(pPX, "SetParamID", m_setParamID, "");
        PX_Long(pPX, "SetParamIndex", m_setParamIndex, 0);
        PX_Bool(pPX, "OnWebPage", m_onWebPage, TRUE);
        if (pPX->GetVersion() > 0x00010000) PX_String(pPX, "Name", m_name, "Source");
        // Must stay last, since connecting needs the host name, parameter ID and index loaded
        // above. Only a stored HostConnection of 0 connects here; the default of 1 does not.
        if (pPX->IsLoading() && m_hostConnection == 0) ConnectParams(false);
    }

    // ---- design time -----------------------------------------------------------------------
    BOOL OnGetPredefinedStrings(DISPID dispid, std::vector<CString>* strings, std::vector<DWORD>* cookies) override
    {
        // ID 3 is SetParamID in the dispatch map. The entry is added in design mode only, and the
        // base class is still called so it can add its own.
        if (!AmbientUserMode() && dispid == 3) {
            strings->push_back("(null)");
            cookies->push_back(kNullCookie);
        }
        return CBoundWidget::OnGetPredefinedStrings(dispid, strings, cookies);
    }
    BOOL OnGetPredefinedValue(DISPID dispid, DWORD cookie, VARIANT* out) override
    {
        if (dispid == 3 && cookie == kNullCookie) {
            VariantInit(out);
            out->vt = VT_BSTR;
            // The string is newly allocated, and by the usual VARIANT rules the caller frees it.
            out->bstrVal = win32::bstrFromAnsi("(null)");
            return TRUE;
        }
        return CBoundWidget::OnGetPredefinedValue(dispid, cookie, out);
    }

    // ---- paint -------------------------------------------------------------------------------
    void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect&) override
    {
        WidgetPaint(pdc, rcBounds, [&](CDC& dc, const CRect& r) {
            // The callback reports the buttons that are not available, hence the negation. It uses
            // the same Selectable test as OnLButtonDown, so a button painted as unavailable also
            // ignores clicks.
            m_plate.Paint(dc, r, thisModule(), {kBackground, kEdge, kFace}, m_buttons, m_selected,
                          [&](int i) { return !Selectable(i, m_list, m_mask); });
        });
    }

    // ---- input ----------------------------------------------------------------------------------
    void OnSize(UINT, int, int)
    {
        m_plate.Drop();
        InvalidateControl();
    }
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnLButtonDown(UINT, CPoint p)
    {
        // Without a connected parameter a click does nothing at all: no button is pressed and no
        // event fires.
        CParamBase* param = SetParamObject();
        if (!param) return;
        const int i = m_plate.ButtonAt(p, m_buttons);
        if (i < 0 || !Selectable(i, m_list, m_mask)) return;
        // Pressed at once; what the instrument took shows at the next WindowStatusNotify.
        try {
            // Writes the source ID, while the lines below keep and report the position: a click on
            // button 2 writes kSources[2].id and fires ChangeValue with 2. They run even if the
            // write throws.
            param->SyncSetValue(kSources[i].id, m_setParamIndex);
        } catch (...) {
        }
        m_selected = i;
        FireEvent(1, VTS_I4, static_cast<LONG>(i));
        InvalidateControl();
    }

    // Valid only while m_haveValue is true.
    long m_value = 0;
    bool m_haveValue = false;
    CArray<long, long> m_list;
    long m_mask[6] = {0, 0, 0, 0, 0, 0};
    LONG m_selected = kNoSource;
    int m_buttons;
    ChannelPlate m_plate;

    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
};

BEGIN_MESSAGE_MAP(CEvrenmoorCtrl, CBoundWidget)
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CEvrenmoorCtrl, CBoundWidget)
    DISP_PROPERTY_EX_ID(CEvrenmoorCtrl, "Name", 1, GetName, SetName, VT_BSTR)
    DISP_PROPERTY_EX_ID(CEvrenmoorCtrl, "HostConnection", 2, GetHostConnection, SetHostConnection, VT_I4)
    DISP_PROPERTY_EX_ID(CEvrenmoorCtrl, "SetParamID", 3, GetSetParamID, PutSetParamID, VT_BSTR)
    DISP_PROPERTY_EX_ID(CEvrenmoorCtrl, "SetParamIndex", 4, GetSetParamIndex, SetSetParamIndex, VT_I4)
    DISP_PROPERTY_EX_ID(CEvrenmoorCtrl, "HostName", 5, GetHostName, SetHostName, VT_BSTR)
    DISP_PROPERTY_EX_ID(CEvrenmoorCtrl, "OnWebPage", 6, GetOnWebPage, PutOnWebPage, VT_BOOL)
    DISP_PROPERTY_EX_ID(CEvrenmoorCtrl, "CurrentChannel", 7, GetCurrentChannel, SetCurrentChannel, VT_I4)
    DISP_FUNCTION_ID(CEvrenmoorCtrl, "WindowStatusNotify", 8, WindowStatusNotify, VT_EMPTY, VTS_I4)
END_DISPATCH_MAP()

BEGIN_EVENT_MAP(CEvrenmoorCtrl, CBoundWidget)
    EVENT_CUSTOM_ID("ChangeValue", 1, FireChangeValue, VTS_I4)
    EVENT_CUSTOM_ID("ChangeString", 2, FireChangeString, VTS_PBSTR)
END_EVENT_MAP()

IMPLEMENT_DYNCREATE(CEvrenmoorCtrl, CBoundWidget)

const GUID kPageClass = {0x3614088A, 0x515C, 0x11D3, {0xBD, 0xFB, 0x00, 0x02, 0xE2, 0x00, 0x00, 0x01}};

// Built when the module loads, after kRegistration, which stands higher in this file.
CWidgetControlFactory CEvrenmoorCtrl::factory(CLSID_Evrenmoor, RUNTIME_CLASS(CEvrenmoorCtrl), kRegistration);
CWidgetPageFactory pageFactory(kPageClass, kRegistration);

CWidgetModule theModule(true);

}  // namespace

// Kept out of the unnamed namespace so that what it defines can have external linkage.
MVL_WIDGET_REGISTRATION_EXPORTS(kRegistration)
