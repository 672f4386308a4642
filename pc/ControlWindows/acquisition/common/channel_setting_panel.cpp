/*
 * Points the setting list at the selected channel and decides whether that list is visible.
 * Opening the panel and a selector event both go through ApplyChannel, which moves the follower
 * first and then runs OpticalRule; a change of the optical flag runs OpticalRule alone.
 */
#include "channel_setting_panel.h"

#include "ostrivel.h"

namespace {

std::vector<CSelectionFollower::Target> listIndices(const CChannelSettingDlg::Items& items)
{
    // Both indexes move together, or the list would show one channel and set another.
    if (items.listShowsGet) return {{items.list, {"SetParamIndex", "GetParamIndex"}}};
    return {{items.list, {"SetParamIndex"}}};
}

}  // namespace

BEGIN_MESSAGE_MAP(CChannelSettingDlg, CPanelDlg)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CChannelSettingDlg::CChannelSettingDlg(CPanelCtrl& ctrl, const Items& items, const RECT& client)
    : CPanelDlg(201, client), m_ctrl(ctrl), m_items(items), m_follower(items.selector, listIndices(items))
{
}

void CChannelSettingDlg::InitPanel()
{
    // OpticalRule returns at once inside this call, as m_optical is still null; the call at the
    // end makes the first real decision.
    ApplyChannel(CSelectionFollower::SelectedChannel(*this, m_items.selection));
    // The optical flag always comes from the instrument the program runs on.
    m_optical = std::make_unique<CParamBinding>("signalPathMgr_showOpticalMenuForCh1", CString());
    m_optical->SetUpdateTarget(this);
    OpticalRule();
}

void CChannelSettingDlg::OnChannel(LONG index)
{
    if (!WidgetsBound()) return;
    ApplyChannel(index);
}

void CChannelSettingDlg::ApplyChannel(long index)
{
    m_follower.Follow(*this, index);
    OpticalRule();
}

void CChannelSettingDlg::OpticalRule()
{
    if (!m_optical) return;
    // Selector 0 with the flag true hides the list; selector 1, or an unreadable one (-1), shows
    // it.
    bool shown = true;
    // A flag that never connected is not read: the list stays.
    if (WidgetLong(m_items.selector, "CurrentChannel", -1) == 0 && m_optical->m_param)
        shown = m_optical->GetLongValue(-1) != ENUM_DBMStrue;
    if (HWND w = ::GetDlgItem(m_hWnd, static_cast<int>(m_items.list))) ::ShowWindow(w, shown ? SW_SHOW : SW_HIDE);
}

void CChannelSettingDlg::ParamChanged(long, long id, long, CComPtr<IChgNotifyData> data, CParamBase*)
{
    data.Release();
    if (id == PARAM_signalPathMgr_showOpticalMenuForCh1) OpticalRule();
}

void CChannelSettingDlg::OnDestroy()
{
    // The binding has this dialog as its update target, so it goes before the base teardown.
    m_optical.reset();
    CPanelDlg::OnDestroy();
}
