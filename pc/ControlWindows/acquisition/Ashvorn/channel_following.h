// How a vertical lower-right panel follows the selected channel: its hidden
// Galvestre enumeration on "wfmMgr_lastSelectedCHAN" gives the channel when the
// dialog opens, and the host's WindowStatusNotify(5) makes its Evrenmoor
// selector announce the channel again (its ChangeValue the panel sinks itself).
#pragma once

#include "panel_frame.h"

namespace channelfollow {

// The channel (0 to 3) the enumeration shows; channel 1 when it cannot tell.
inline long SelectedChannel(CPanelDlg& dlg, UINT enumeration)
{
    const long channel = dlg.WidgetLong(enumeration, "EnumIndex", 0);
    return channel >= 0 && channel <= 3 ? channel : 0;
}

// Only the host's 5 reaches the selector; any value would make it re-read.
inline void Announce(CPanelDlg& dlg, UINT selector, long show)
{
    if (show != 5 || !dlg.m_hWnd) return;
    COleControlSite* site = win32::activex::siteOfItem(dlg.m_hWnd, selector);
    if (!site || !site->m_pDispatch) return;
    const DISPID member = site->GetDispID("WindowStatusNotify");
    if (member == DISPID_UNKNOWN) return;
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_I4;
    arg.lVal = 5;
    DISPPARAMS dp{&arg, nullptr, 1, 0};
    EXCEPINFO info{};
    site->m_pDispatch->Invoke(member, IID_NULL, 0, DISPATCH_METHOD, &dp, nullptr, &info, nullptr);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrHelpFile);
}

}  // namespace channelfollow
