// CMenu objects (permanent ones by handle, temporary ones until idle time) and
// CCmdUI acting on a menu item by position or on another window.
#include <map>
#include <memory>
#include <mutex>

#include "controls/controls.h"
#include "controls/dialog.h"
#include "mfc/menu.h"
#include "mfc/resource.h"

IMPLEMENT_DYNAMIC(CMenu, CObject)

namespace {

std::mutex menuMutex;
std::map<HMENU, CMenu*> permanent;
// The menus are not the temporary objects' to destroy, at idle time or when the
// thread ends.
struct TempMenus {
    std::map<HMENU, std::unique_ptr<CMenu>> objects;
    void clear()
    {
        for (auto& [h, m] : objects)
            m->m_hMenu = nullptr;
        objects.clear();
    }
    ~TempMenus() { clear(); }
};
thread_local TempMenus temporary;

void enter(CMenu* m)
{
    std::lock_guard lock(menuMutex);
    permanent[m->m_hMenu] = m;
}

void leave(CMenu* m)
{
    std::lock_guard lock(menuMutex);
    auto it = permanent.find(m->m_hMenu);
    if (it != permanent.end() && it->second == m)
        permanent.erase(it);
}

}  // namespace

void win32::mfc::deleteTempMenus()
{
    temporary.clear();
}

CMenu::~CMenu()
{
    if (m_hMenu != nullptr)
        DestroyMenu();
}

CMenu* CMenu::FromHandle(HMENU hMenu)
{
    if (hMenu == nullptr)
        return nullptr;
    {
        std::lock_guard lock(menuMutex);
        auto it = permanent.find(hMenu);
        if (it != permanent.end())
            return it->second;
    }
    auto& slot = temporary.objects[hMenu];
    if (!slot) {
        slot = std::make_unique<CMenu>();
        slot->m_hMenu = hMenu;
    }
    return slot.get();
}

BOOL CMenu::Attach(HMENU hMenu)
{
    if (hMenu == nullptr || m_hMenu != nullptr)
        return FALSE;
    m_hMenu = hMenu;
    enter(this);
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU h = m_hMenu;
    if (h != nullptr)
        leave(this);
    m_hMenu = nullptr;
    return h;
}

BOOL CMenu::LoadMenu(UINT nIDResource)
{
    return LoadMenu(MAKEINTRESOURCEA(nIDResource));
}

BOOL CMenu::LoadMenu(LPCSTR lpszResourceName)
{
    HINSTANCE module = AfxFindResourceHandle(lpszResourceName, RT_MENU);
    return Attach(::LoadMenuA(module != nullptr ? module : AfxGetResourceHandle(), lpszResourceName));
}

BOOL CMenu::CreateMenu()
{
    return Attach(::CreateMenu());
}

BOOL CMenu::CreatePopupMenu()
{
    return Attach(::CreatePopupMenu());
}

BOOL CMenu::DestroyMenu()
{
    HMENU h = Detach();
    return h != nullptr && ::DestroyMenu(h);
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
    int n = ::GetMenuStringA(m_hMenu, nIDItem, nullptr, 0, nFlags);
    if (n <= 0) {
        rString.Empty();
        return 0;
    }
    std::string buf(static_cast<size_t>(n) + 1, '\0');
    n = ::GetMenuStringA(m_hMenu, nIDItem, buf.data(), n + 1, nFlags);
    rString = CString(buf.data(), n);
    return n;
}

CMenu* CMenu::GetSubMenu(int nPos) const
{
    return FromHandle(::GetSubMenu(m_hMenu, nPos));
}

void CCmdUI::Enable(BOOL bOn)
{
    if (m_pMenu != nullptr) {
        m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    } else if (m_pOther != nullptr) {
        // The focus leaves a control being disabled for the next one.
        if (!bOn && ::GetFocus() == m_pOther->m_hWnd && m_pOther->GetParent() != nullptr)
            ::SetFocus(m_pOther->GetParent()->m_hWnd);
        m_pOther->EnableWindow(bOn);
    }
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck)
{
    if (m_pMenu != nullptr) {
        if (m_pSubMenu == nullptr)
            m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
    } else if (m_pOther != nullptr && (m_pOther->SendMessage(WM_GETDLGCODE) & DLGC_BUTTON)) {
        m_pOther->SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck));
    }
}

void CCmdUI::SetRadio(BOOL bOn)
{
    if (m_pMenu == nullptr) {
        SetCheck(bOn ? 1 : 0);
        return;
    }
    if (m_pSubMenu != nullptr)
        return;
    if (bOn)
        m_pMenu->CheckMenuRadioItem(m_nIndex, m_nIndex, m_nIndex, MF_BYPOSITION);
    else
        m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | MF_UNCHECKED);
}

void CCmdUI::SetText(LPCSTR lpszText)
{
    if (m_pMenu != nullptr) {
        if (m_pSubMenu != nullptr)
            return;
        UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION);
        m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)),
                            m_nID, lpszText);
    } else if (m_pOther != nullptr) {
        m_pOther->SetWindowText(lpszText);
    }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF || pTarget == nullptr)
        return FALSE;
    m_bEnableChanged = FALSE;
    BOOL handled = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    if (bDisableIfNoHndler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info;
        Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
    }
    return handled;
}
