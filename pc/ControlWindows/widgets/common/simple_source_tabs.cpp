/*
 * Keeps the selected source and the behaviour of a tab card, and the pixel regions its painting
 * and hit test share. A setter stores the new value, invalidates the control where the picture
 * depends on it, and then fires the event or marks the control modified. The regions exist only
 * between a BuildRegions and the next DropRegions: a size change drops them, and until they are
 * built again TabAt finds no tab.
 */
#include "simple_source_tabs.h"

#include <cstdint>

using namespace sources;

namespace {
const char* const kBehaviors[] = {"LastSelected", "Momentary"};
}

CSimpleSourceTabs::CSimpleSourceTabs(int tabs, DWORD version, DISPID behaviorId)
    : m_tabs(tabs), m_version(version), m_behaviorId(behaviorId), m_buttons(InstrumentButtonCount())
{
}

void CSimpleSourceTabs::SetName(LPCSTR v)
{
    m_name = v;
    SetModifiedFlag();
}

void CSimpleSourceTabs::SetChanSelection(LONG v)
{
    // Only behaviour 0 takes a selection from the host; with any other the put is dropped without
    // a repaint or an event.
    if (m_behavior != 0) return;
    m_last = m_selected;
    m_selected = v;
    InvalidateControl();
    // The event carries a short: the low 16 bits, whatever the host put.
    FireEvent(1, VTS_I2, static_cast<short>(static_cast<uint16_t>(v & 0xFFFF)));
}

void CSimpleSourceTabs::SetBehavior(LONG v)
{
    m_behavior = v;
    m_selected = v != 0 ? kNone : m_last;
    InvalidateControl();
    SetModifiedFlag();
}

void CSimpleSourceTabs::ReportTab(LONG tab)
{
    m_reported = tab;
    FireEvent(2, VTS_I4, tab);
}

void CSimpleSourceTabs::DoPropExchange(CPropExchange* pPX)
{
    // The stream is sequential, so the version goes first and the order of the calls is its
    // layout. Version 1.0 holds neither Name nor Behavior, 1.1 adds Behavior, and a later one also
    // has Name.
    ExchangeVersion(pPX, m_version);
    COleControl::DoPropExchange(pPX);
    PX_Long(pPX, "TabSelection", m_tab, 0);
    PX_Long(pPX, "Selection", m_selected, 13);
    if (pPX->GetVersion() > 0x00010001) PX_String(pPX, "Name", m_name, "Source");
    if (pPX->GetVersion() >= 0x00010001) PX_Long(pPX, "Behavior", m_behavior, 0);
    else if (pPX->IsLoading()) m_behavior = 0;
    if (pPX->IsLoading()) InvalidateControl();
}

BOOL CSimpleSourceTabs::OnGetPredefinedStrings(DISPID dispid, std::vector<CString>* strings,
                                               std::vector<DWORD>* cookies)
{
    if (dispid != m_behaviorId) return COleControl::OnGetPredefinedStrings(dispid, strings, cookies);
    for (DWORD i = 0; i < 2; ++i) {
        strings->push_back(kBehaviors[i]);
        cookies->push_back(i);
    }
    return TRUE;
}

BOOL CSimpleSourceTabs::OnGetPredefinedValue(DISPID dispid, DWORD cookie, VARIANT* out)
{
    // The cookies handed out with the names are the property values themselves, so cookie 1
    // ("Momentary") becomes VT_I4 1.
    if (dispid != m_behaviorId || cookie > 1) return COleControl::OnGetPredefinedValue(dispid, cookie, out);
    VariantInit(out);
    out->vt = VT_I4;
    out->lVal = static_cast<LONG>(cookie);
    return TRUE;
}

// Overwrites the handles without deleting them, so it has to run on dropped regions. With 3 tabs
// the edges take slots 0 to 2, the shadow 3, the faces 4 to 6 and the band 7, which fills the
// array of 8.
void CSimpleSourceTabs::BuildRegions(long x0, double u, const Outline& card, double step)
{
    for (int j = 0; j < m_tabs; ++j) {
        m_regions[Edge(j)] = MakeRegion(TabOutline(j), x0, 0, u, 0);
        m_regions[Face(j)] = MakeRegion(TabOutline(j), x0, 0, u, step);
    }
    m_regions[Shadow()] = MakeRegion(card, x0, 0, u, 2 * step);
    m_regions[Band()] = MakeRegion(BandOutline(step), x0, 0, u, 0);
}

void CSimpleSourceTabs::DropRegions()
{
    for (HRGN& r : m_regions) {
        if (r) ::DeleteObject(r);
        r = nullptr;
    }
}

void CSimpleSourceTabs::Fill(CDC& dc, int region, COLORREF c)
{
    CBrush brush(c);
    ::FillRgn(dc.m_hDC, m_regions[region], brush);
}

int CSimpleSourceTabs::TabAt(CPoint p) const
{
    if (!HaveRegions()) return -1;   // not painted yet
    int first = -1, faces = 0;
    for (int j = 0; j < m_tabs; ++j) {
        if (::PtInRegion(m_regions[Face(j)], p.x, p.y) == 0) continue;
        ++faces;
        if (first < 0) first = j;
    }
    // Each tab's outline includes the page, so a point on the page counts in all the faces and a
    // point on a tab in just one.
    return faces == m_tabs ? -1 : first;
}

void CSimpleSourceTabs::OnSize(UINT, int, int)
{
    // The regions are in pixels of the old size.
    DropRegions();
    InvalidateControl();
}

void CSimpleSourceTabs::OnLButtonUp(UINT, CPoint)
{
    if (m_behavior != 1 || !m_clickPending) return;
    m_clickPending = false;
    m_selected = kNone;
    InvalidateControl();
}

IMPLEMENT_DYNAMIC(CSimpleSourceTabs, COleControl)

BEGIN_MESSAGE_MAP(CSimpleSourceTabs, COleControl)
    ON_WM_SIZE()
    ON_WM_LBUTTONUP()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()
