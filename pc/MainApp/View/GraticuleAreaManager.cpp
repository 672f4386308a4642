#include "GraticuleAreaManager.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "MemPaintDC.h"
#include "PanelOperations.h"
#include "RemoteSnapshot.h"
#include "ScreenScale.h"
#include "SharedDisplayData.h"
#include "entry_points.h"
#include "gdi/gdi.h"
#include "kernel/module.h"
#include "mfc/wnd.h"
#include "ostrivel.h"
#include "param_base.h"
#include "registry/registry.h"

namespace {

CGraticuleAreaManager* s_program = nullptr;
bool s_ownProgram = false;

CParamBase* Bind(const char* name)
{
    CParamBase* p = CreateParam(CString(name), CString(""), 3);
    if (p && !p->IsConnected()) {
        delete p;
        p = nullptr;
    }
    return p;
}

long ReadLong(CParamBase* p)
{
    long v = 0;
    if (p) p->GetValue(v, -1);
    return v;
}

}  // namespace

DWORD ReadReadoutBackgroundPreference()
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\MvlScope\\Internal", 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return 0;
    DWORD value = 0, type = 0, size = sizeof value;
    if (RegQueryValueExA(key, "UserPrefReadoutBackground", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD)
        value = 0;
    RegCloseKey(key);
    return value;
}

CGraticuleAreaManager::CGraticuleAreaManager(bool bind)
{
    if (bind) {
        m_zoomState = Bind("zoomMgr_state");
        m_split = Bind("zoomMgr_graticuleSplit");
    }
    for (CParamBase* p : {m_zoomState, m_split})
        if (p) p->AddUpdateTarget(this);
    m_zoomOn = ReadLong(m_zoomState) == ENUM_ON;
    // Without its object the split counts as 0: the column of any other split.
    m_splitValue = m_split ? ReadLong(m_split) : 0;
    UpdateLayout();
    // A binding manager (the view's) replaces the stand-in made before it.
    if (bind && s_program && s_ownProgram) delete s_program;
    if (!s_program) s_program = this;
}

CGraticuleAreaManager::~CGraticuleAreaManager()
{
    Detach();
    for (CParamBase** pp : {&m_zoomState, &m_split}) {
        if (!*pp) continue;
        (*pp)->RemoveUpdateTarget(this);
        (*pp)->Disconnect();
        delete *pp;
        *pp = nullptr;
    }
    if (m_library) FreeLibrary(m_library);
    if (s_program == this) {
        s_program = nullptr;
        s_ownProgram = false;
    }
}

CGraticuleAreaManager& CGraticuleAreaManager::Program()
{
    if (!s_program) {
        new CGraticuleAreaManager(false);
        s_ownProgram = true;
    }
    return *s_program;
}

void CGraticuleAreaManager::ResetForTests()
{
    if (s_program && s_ownProgram) delete s_program;
}

int CGraticuleAreaManager::Attach(CWnd* view, UINT paintMessage)
{
    if (m_attached) Detach();
    m_view = view;
    BuildSharedDisplayData();
    m_attached = true;
    if (!m_library) m_library = LoadLibraryA("Pandrel.dll");
    if (m_library && !m_readouts) {
        auto get = reinterpret_cast<GetReadoutManagerInterfaceFn>(GetProcAddress(m_library, "GetReadoutManagerInterface"));
        if (get) m_readouts = get();
        if (m_readouts) {
            m_readouts->Connect(&g_sharedData, view ? view->GetSafeHwnd() : nullptr, paintMessage);
            m_readouts->SetMode(static_cast<int>(ReadReadoutBackgroundPreference()));
        }
    }
    // Painting and presses use the area selector unchecked, so there is one also
    // when the library lacks its export.
    if (!m_areaSelector) m_areaSelector = new CAreaSelector(&g_sharedData, view);
    UpdateLayout();
    return m_library && !m_readouts ? 0 : 1;
}

void CGraticuleAreaManager::Detach()
{
    if (!m_attached) return;
    m_attached = false;
    if (m_readouts) {
        m_readouts->Disconnect();
        // The library made it with the run-time allocator; it has no destructor to run.
        ::operator delete(static_cast<void*>(m_readouts));
        m_readouts = nullptr;
    }
    ReleaseSharedDisplayData();
    delete m_areaSelector;
    m_areaSelector = nullptr;
    m_view = nullptr;
}

int CGraticuleAreaManager::ChooseLayout(bool zoomOn, bool fullHeight, long split)
{
    if (!zoomOn) return fullHeight ? 0 : 1;
    const int base = split == ENUM_GRAT2080 ? 4 : split == ENUM_GRAT100 ? 6 : 2;
    return fullHeight ? base : base + 1;
}

int CGraticuleAreaManager::Layout() const { return g_sharedData.DisplayLayout; }

void CGraticuleAreaManager::UpdateLayout() { SetLayout(ChooseLayout(m_zoomOn, m_fullHeight, m_splitValue)); }

void CGraticuleAreaManager::SetLayout(int layout)
{
    g_sharedData.DisplayLayout = layout;
    if (m_readouts) m_readouts->UpdateLayout();
    if (m_view && m_view->GetSafeHwnd()) m_view->Invalidate(TRUE);
}

bool CGraticuleAreaManager::SetFullHeight(int full)
{
    const bool changed = m_fullHeight != (full != 0);
    panelops::Record("SetFullHeight " + std::to_string(full) + (changed ? " changed" : ""));
    if (!changed) return false;
    m_fullHeight = full != 0;
    UpdateLayout();
    return true;
}

void CGraticuleAreaManager::SetZoomOn(bool on)
{
    if (m_zoomOn == on) return;
    m_zoomOn = on;
    UpdateLayout();
}

void CGraticuleAreaManager::SetSplit(long split)
{
    m_splitValue = split;
    UpdateLayout();
}

void CGraticuleAreaManager::SetLowerWindowShown(int shown)
{
    panelops::Record("SetLowerWindowShown " + std::to_string(shown));
    m_lowerShown = shown;
    if (m_readouts) m_readouts->SetLowerWindowShown(shown);
}

void CGraticuleAreaManager::SetKnobActivity(int32_t kind)
{
    if (m_readouts) m_readouts->SetKnobActivity(kind);
}

void CGraticuleAreaManager::ApplyReadoutBackground()
{
    if (m_readouts) m_readouts->SetMode(static_cast<int>(ReadReadoutBackgroundPreference()));
}

void CGraticuleAreaManager::DispatchObjectMessage(int kind, int32_t* block)
{
    if (m_readouts && (kind == 4 || (kind >= 6 && kind <= 11))) m_readouts->HandleObjectMessage(kind, block);
    std::free(block);
}

void CGraticuleAreaManager::ParamChanged(long, long paramId, long, CComPtr<IChgNotifyData>, CParamBase*)
{
    if (m_zoomState && paramId == m_zoomState->GetID())
        SetZoomOn(ReadLong(m_zoomState) == ENUM_ON);
    else if (m_split && paramId == m_split->GetID())
        SetSplit(ReadLong(m_split));
}

int CGraticuleAreaManager::GraticuleRight() { return ScaleX(23) + ScaleX(501) + 1; }

RECT CGraticuleAreaManager::BlackBand(const SharedData& data, int layout)
{
    if (layout < 0 || layout >= kLayouts) layout = 0;
    const LayoutRecord& r = data.layouts[layout];
    // Layouts 0 and 1 have no lower graticule.
    const int top = layout < 2 ? r.upper.bottom : r.lower.bottom;
    // Half-height layouts stop at the control window docked in the lower half.
    const int bottom = layout % 2 == 0 ? ScaleY(480) : ScaleY(480) - ScaleY(26) - ScaleY(236) + ScaleY(3);
    return RECT{0, top, GraticuleRight(), bottom};
}

void CGraticuleAreaManager::PaintGraticuleArea(CDC* dc)
{
    CRect clip;
    ::GetClipBox(dc->m_hDC, &clip);
    const CRect area(0, ScaleY(14), GraticuleRight(), ScaleY(480));
    CRect region;
    if (!region.IntersectRect(&clip, &area)) return;
    CMemPaintDC mem(dc, region);
    mem.FillSolidRect(&region, ::GetBkColor(dc->m_hDC));
    // The overlay shows the live display wherever the key colour is.
    const CRect whole(0, 0, ScaleX(640), ScaleY(480));
    mem.FillSolidRect(&whole, RGB(16, 16, 16));
    // For remote-control programs the overlay's picture is painted over the key.
    PaintRemoteSnapshot(m_snapshot, &mem);
    const CRect band = BlackBand(g_sharedData, Layout());
    if (!band.IsRectEmpty()) mem.FillSolidRect(&band, RGB(0, 0, 0));
    if (m_readouts) m_readouts->Draw(&mem);
    DrawOutline(&mem);
    if (m_areaSelector) m_areaSelector->Draw(&mem);
}

void CGraticuleAreaManager::DrawOutline(CDC* dc)
{
    if (m_dragState != 1 || m_outline.empty()) return;
    std::vector<CPoint> points = m_outline;
    // An object that moves only sideways is not drawn over the left-hand margin.
    if (m_direction == 1)
        for (CPoint& p : points)
            if (p.x < ScaleX(23)) p.x = ScaleX(23);
    CPen pen(PS_SOLID, 1, RGB(228, 228, 228));
    HGDIOBJ old = ::SelectObject(dc->m_hDC, pen.m_hObject);
    ::Polyline(dc->m_hDC, points.data(), static_cast<int>(points.size()));
    ::SelectObject(dc->m_hDC, old);
}

CPoint CGraticuleAreaManager::InstrumentPoint(int x, int y) const
{
    const int X = static_cast<int>(x / ScreenScaleX()) + 1;
    const int scaledY = static_cast<int>(y / ScreenScaleY());
    return CPoint(X, Layout() % 2 == 0 ? scaledY + 28 : scaledY * 2 + 14);
}

CRect CGraticuleAreaManager::BoundsInView(const CRect& bounds, int layout)
{
    const double sx = ScreenScaleX(), sy = ScreenScaleY();
    CRect r(static_cast<int>(bounds.left * sx), static_cast<int>(bounds.top * sy), static_cast<int>(bounds.right * sx),
            static_cast<int>(bounds.bottom * sy));
    if (layout % 2 != 0) {
        r.top = (r.top - 42) / 2 + 40;
        r.bottom = (r.bottom - 42) / 2 + 40;
    }
    return r;
}

std::vector<CPoint> CGraticuleAreaManager::OutlineInView(const CArray<CPoint, CPoint>& points, int layout)
{
    const double sx = ScreenScaleX(), sy = ScreenScaleY();
    const int count = static_cast<int>(points.GetSize());
    std::vector<CPoint> out(static_cast<size_t>(count));
    const bool odd = layout % 2 != 0;
    const int correction = !odd ? 0 : count == 4 ? 6 : count == 5 ? 4 : count == 6 ? 3 : 0;
    for (int i = 0; i < count; ++i) {
        const CPoint p = points[i];
        out[static_cast<size_t>(i)] = CPoint(static_cast<int>(p.x * sx) - static_cast<int>(sx),
                                             static_cast<int>(p.y * sy) - static_cast<int>(28 * sy) - correction);
    }
    if (odd && count > 0) {
        const int up = (out[0].y - 14) / 2;
        for (CPoint& p : out) p.y -= up;
    }
    return out;
}

CPoint CGraticuleAreaManager::GrabPoint(const std::vector<CPoint>& outline, CPoint press)
{
    if (outline.empty()) return press;
    int minX = outline[0].x, maxX = minX, minY = outline[0].y, maxY = minY;
    for (const CPoint& p : outline) {
        minX = std::min(minX, static_cast<int>(p.x));
        maxX = std::max(maxX, static_cast<int>(p.x));
        minY = std::min(minY, static_cast<int>(p.y));
        maxY = std::max(maxY, static_cast<int>(p.y));
    }
    if (minX == maxX) return CPoint(minX, press.y);
    if (minY == maxY) return CPoint(press.x, minY);
    return CPoint((minX + maxX) / 2, (minY + maxY) / 2);
}

int CGraticuleAreaManager::OnButtonDown(int x, int y)
{
    m_dragState = 0;
    const int layout = Layout();
    CArray<CPoint, CPoint> points;
    CRect bounds(0, 0, 0, 0);
    long rate = 0, direction = 2, setTop = 0, getTop = 0, setBottom = 0, getBottom = 0, knobIndex = -1;
    int assignKnobs = 0;
    const int picked = GetObjectEx(InstrumentPoint(x, y), points, bounds, rate, direction, assignKnobs, setTop, getTop,
                                   setBottom, getBottom, knobIndex);
    if (picked) {
        if (assignKnobs) {
            SetMPKTop(setTop, knobIndex, getTop, knobIndex, CString(""));
            SetMPKBottom(setBottom, knobIndex, getBottom, knobIndex, CString(""));
        }
        const CRect scaled = BoundsInView(bounds, layout);
        CRect window(0, 0, 0, 0);
        const bool shown = m_view && m_view->GetSafeHwnd();
        if (shown) m_view->GetWindowRect(&window);
        m_repaint = scaled;
        m_repaint.OffsetRect(0, -window.top);
        m_repaint.InflateRect(2, 2);
        // A drag whose release never came is replaced.
        m_outline = OutlineInView(points, layout);
        m_direction = direction;
        const CPoint grab = GrabPoint(m_outline, CPoint(x, y));
        ::SetCursorPos(grab.x, grab.y + ScaleY(26));
        m_last = grab;
        ::ClipCursor(&scaled);
        if (shown) m_view->InvalidateRect(&m_repaint, TRUE);
        m_dragState = 1;
        return picked;
    }
    if (m_readouts)
        if (const int hit = m_readouts->HitTest(x, y)) {
            m_dragState = 2;
            return hit;
        }
    if (m_areaSelector)
        if (const int taken = m_areaSelector->Press(x, y)) {
            m_dragState = 3;
            return taken;
        }
    return 0;
}

void CGraticuleAreaManager::OnMouseMove(int x, int y)
{
    switch (m_dragState) {
    case 1: {
        const int dx = m_direction == 0 ? 0 : x - m_last.x;
        const int dy = m_direction == 1 ? 0 : y - m_last.y;
        for (CPoint& p : m_outline) p.Offset(dx, dy);
        m_last.Offset(dx, dy);
        if (m_view && m_view->GetSafeHwnd()) m_view->Invalidate(TRUE);
        break;
    }
    case 2:
        if (m_readouts) m_readouts->MouseMove(x, y);
        break;
    case 3:
        if (m_areaSelector) m_areaSelector->Drag(x, y);
        break;
    default:
        break;
    }
}

void CGraticuleAreaManager::OnButtonUp(int x, int y)
{
    const int state = m_dragState;
    m_dragState = 0;
    switch (state) {
    case 1:
        SetObject(InstrumentPoint(x, y));
        m_outline.clear();
        ::ClipCursor(nullptr);
        ReleaseObject();
        if (m_view && m_view->GetSafeHwnd()) m_view->InvalidateRect(&m_repaint, TRUE);
        break;
    case 2:
        if (m_readouts) m_readouts->ButtonUp(x, y);
        break;
    case 3:
        if (m_areaSelector) m_areaSelector->Release(x, y);
        break;
    default:
        break;
    }
}

bool CGraticuleAreaManager::AreaCommand(UINT id)
{
    int kind = 0;
    long value = 0;
    if (!CAreaSelector::CommandKind(id, kind, value)) return false;
    if (m_areaSelector) m_areaSelector->Execute(kind, value);
    return true;
}

void CGraticuleAreaManager::DrawSideReadouts(CDC* dc)
{
    if (m_readouts && !m_lowerShown) m_readouts->DrawSideReadouts(dc);
}
