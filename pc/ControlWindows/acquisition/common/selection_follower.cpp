#include "selection_follower.h"

bool CSelectionFollower::Follow(CPanelDlg& dlg, long index) const
{
    if (!dlg.WidgetsBound()) return false;
    for (const Target& t : m_targets)
        for (const char* member : t.members) dlg.PutWidgetLong(t.widget, member, index);
    return true;
}

void CSelectionFollower::Notify(CPanelDlg& dlg, long show) const
{
    constexpr long kShow = 5;
    if (show != kShow || !dlg.m_hWnd) return;
    COleControlSite* site = win32::activex::siteOfItem(dlg.m_hWnd, m_selector);
    if (!site || !site->m_pDispatch) return;
    const DISPID member = site->GetDispID("WindowStatusNotify");
    if (member == DISPID_UNKNOWN) return;
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_I4;
    arg.lVal = kShow;
    DISPPARAMS dp{&arg, nullptr, 1, 0};
    site->m_pDispatch->Invoke(member, IID_NULL, 0, DISPATCH_METHOD, &dp, nullptr, nullptr, nullptr);
}

long CSelectionFollower::SelectedChannel(CPanelDlg& dlg, UINT enumeration)
{
    const long channel = dlg.WidgetLong(enumeration, "EnumIndex", 0);
    return channel >= 0 && channel <= 3 ? channel : 0;
}
