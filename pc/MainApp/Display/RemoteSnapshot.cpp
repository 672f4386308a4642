/*
 * Keeps a still copy of the overlay surface in a memory bitmap and paints it into the view. Begin
 * makes the bitmap and enters its object in s_active, which IsSnapshotModeOn and
 * RequestNewRemoteSnapshot read; End undoes both. A request sets the state to 0, and the next
 * PaintRemoteSnapshot then goes through the hardcopy handshake, Take and Draw in that order, while
 * later paintings only Draw. Take and Draw both get their place from graticuleArea, so a held
 * picture lands where it was copied to.
 */
#include "RemoteSnapshot.h"

#include <algorithm>

#include "FrontPanelBindings.h"
#include "ScreenScale.h"
#include "SharedDisplayData.h"
#include "UpdateTargets.h"
#include "VideoOverlay.h"
#include "ddraw/ddraw.h"
#include "kernel/time.h"
#include "kernel/wait.h"
#include "mfc/frame.h"
#include "ostrivel.h"
#include "param_base.h"
#include "registry/registry.h"

namespace {

// The snapshot whose mode is on: one for the program, on the user-interface thread.
CRemoteSnapshot* s_active = nullptr;

// Where the graticules are: the union of the current layout's two rectangles,
// and the row of the view the overlay's first line lands on.
struct Area {
    int width, height, top;
};
Area graticuleArea()
{
    // Held to 0..7 before it is used as an index: a stored 9 reads layout 7, a -1 layout 0.
    const int layout = std::clamp<int>(g_sharedData.DisplayLayout, 0, 7);
    const LayoutRecord& r = g_sharedData.layouts[layout];
    CRect u(r.upper.left, r.upper.top, r.upper.right, r.upper.bottom);
    const CRect lower(r.lower.left, r.lower.top, r.lower.right, r.lower.bottom);
    if (!lower.IsRectEmpty()) u.UnionRect(&u, &lower);
    // The width counts from column 0, not from the rectangles' left edge. At 640 x 480, where
    // ScaleY(26) is 26, top is 40 - 26 = 14.
    return Area{u.right, u.bottom - u.top, 40 - ScaleY(26)};
}

CParamBase* hardcopyToggle()
{
    CFrontPanelBindings* b = CFrontPanelBindings::Current();
    return b ? b->Get("hardcopyMgr_toggle") : nullptr;
}

}  // namespace

void WaitHardcopyReadyShort()
{
    CParamBase* toggle = hardcopyToggle();
    if (!toggle) return;
    auto ready = [toggle] {
        long v = 0;
        return toggle->SyncGetValue(v, -1) == 0 && v == ENUM_HARDCOPYready;
    };
    if (ready()) return;
    // Our own start, answered by the ready display: no hardcopy request to run.
    g_watchers.suppressHardcopy = true;
    toggle->SetValue(static_cast<long>(ENUM_START), -1);
    // The unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 it
    // gives 512 ms. Running out of time is not reported, and PaintRemoteSnapshot then copies the
    // picture as it is.
    const DWORD start = ::GetTickCount();
    while (!ready() && ::GetTickCount() - start < 1000)
        ::Sleep(20);
}

void SetHardcopyDone()
{
    if (CParamBase* toggle = hardcopyToggle()) toggle->SetValue(static_cast<long>(ENUM_DONE), -1);
}

void PaintRemoteSnapshot(CRemoteSnapshot* snapshot, CDC* target)
{
    if (!snapshot || !IsSnapshotModeOn()) return;
    if (snapshot->GetState() == 0) {
        // The instrument holds its picture still while it is copied.
        WaitHardcopyReadyShort();
        snapshot->Take(nullptr);
        SetHardcopyDone();
        snapshot->MarkHeld();
    }
    if (snapshot->GetState() != 1) snapshot->Draw(target);
}

CRemoteSnapshot::~CRemoteSnapshot()
{
    if (m_begun) End();
}

int CRemoteSnapshot::Begin()
{
    if (m_begun) return 1;
    if (!m_view || !m_view->m_hWnd) return 0;
    HDC window = ::GetDC(m_view->m_hWnd);
    if (!window) return 0;
    CDC target;
    // Only borrowed: the destructor of CDC would delete an attached context, so it is detached
    // again before ReleaseDC.
    target.Attach(window);
    // Both are made from the window's context. A new memory context holds a one-bit bitmap, and a
    // bitmap compatible with that would be monochrome.
    const bool made = m_memory.CreateCompatibleDC(&target) &&
                      m_bitmap.CreateCompatibleBitmap(&target, ScaleX(640), ScaleY(480) - ScaleY(26));
    target.Detach();
    ::ReleaseDC(m_view->m_hWnd, window);
    if (!made) {
        m_bitmap.DeleteObject();
        m_memory.DeleteDC();
        return 0;
    }
    // Kept because a bitmap cannot be deleted while it is selected: End puts this one back before
    // it deletes ours.
    m_replaced = ::SelectObject(m_memory.m_hDC, m_bitmap.m_hObject);
    m_begun = true;
    s_active = this;
    return 1;
}

void CRemoteSnapshot::End()
{
    if (!m_begun) return;
    if (m_replaced) ::SelectObject(m_memory.m_hDC, m_replaced);
    m_replaced = nullptr;
    m_bitmap.DeleteObject();
    m_memory.DeleteDC();
    m_begun = false;
    // A snapshot begun after this one has replaced it in s_active and keeps the mode on.
    if (s_active == this) s_active = nullptr;
}

void CRemoteSnapshot::Take(CDC* target)
{
    LPDIRECTDRAWSURFACE surface = VideoOverlaySurface();
    if (!surface || (!target && !m_begun)) return;
    HDC source = nullptr;
    if (FAILED(surface->GetDC(&source)) || !source) return;
    const Area a = graticuleArea();
    if (target)
        ::BitBlt(target->m_hDC, 0, a.top, a.width, a.height, source, 0, 0, SRCPAINT);
    else
        ::BitBlt(m_memory.m_hDC, 0, a.top, a.width, a.height, source, 0, 0, SRCCOPY);
    surface->ReleaseDC(source);
}

void CRemoteSnapshot::Draw(CDC* target)
{
    if (!m_begun || !target) return;
    const Area a = graticuleArea();
    ::BitBlt(target->m_hDC, 0, a.top, a.width, a.height, m_memory.m_hDC, 0, a.top, SRCCOPY);
}

bool IsSnapshotModeOn() { return s_active != nullptr; }

void RequestNewRemoteSnapshot()
{
    if (s_active) s_active->RequestNew();
}

int IsRemoteViewAvailable()
{
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\MvlScope\\Internal", 0, KEY_ALL_ACCESS, &key) !=
        ERROR_SUCCESS)
        return 0;
    DWORD value = 0, size = sizeof value, type = 0;
    // A value longer than four bytes makes the query fail, which counts as 0 like a missing one.
    const bool read = ::RegQueryValueExA(key, "VNCpcAnywhere", nullptr, &type, reinterpret_cast<BYTE*>(&value),
                                         &size) == ERROR_SUCCESS;
    ::RegCloseKey(key);
    return read && type == REG_DWORD && value == 1 ? 1 : 0;
}
