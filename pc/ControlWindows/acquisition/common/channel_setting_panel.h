// The dialog of a lower-right panel that edits one enumerated setting of the
// selected input channel with a button list (coupling, termination,
// bandwidth): the channel selector on top, the list, a small enumeration that
// only reads the selection, the Close button, and the rule that hides the list
// on channel 1 while the instrument shows channel 1's optical menu instead.
#pragma once

#include <memory>

#include "panel_frame.h"
#include "param_binding.h"
#include "selection_follower.h"

class CChannelSettingDlg : public CPanelDlg, public CParamUpdateTarget {
public:
    struct Items {
        UINT selector, list, selection, close;
        bool listShowsGet;     // the list shows a get parameter of its own
        bool closeTiedToWeb;   // the Close button hides while OnWebPage is true
    };
    CChannelSettingDlg(CPanelCtrl& ctrl, const Items& items, const RECT& client);

    std::vector<UINT> ParameterWidgets() const override { return {m_items.selector, m_items.list, m_items.selection}; }
    UINT CloseButtonTiedToWebPage() const override { return m_items.closeTiedToWeb ? m_items.close : 0; }
    void ParamChanged(long fields, long id, long index, CComPtr<IChgNotifyData> data, CParamBase* param) override;

    void Notify(long show) { m_follower.Notify(*this, show); }

protected:
    void InitPanel() override;
    void OnChannel(LONG index);
    void OnClose() { m_ctrl.FireCloseControl(); }
    void OnDestroy();

private:
    void ApplyChannel(long index);
    void OpticalRule();

    CPanelCtrl& m_ctrl;
    Items m_items;
    CSelectionFollower m_follower;
    std::unique_ptr<CParamBinding> m_optical;

    DECLARE_MESSAGE_MAP()
};

// The control of such a panel: WindowStatusNotify reaches the dialog.
class CChannelSettingCtrl : public CPanelCtrl {
public:
    using CPanelCtrl::CPanelCtrl;

protected:
    void WindowStatusNotify(LONG show)
    {
        if (DialogOpen()) static_cast<CChannelSettingDlg*>(m_dlg)->Notify(show);
    }
};
