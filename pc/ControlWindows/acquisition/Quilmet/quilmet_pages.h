// The trigger control window: the frame dialog with its tabs, the header
// readout and the two page slots, and the pages that fill them.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "mfc/gdi.h"
#include "mfc/resource.h"
#include "panel_frame.h"
#include "param_binding.h"

class CQuilmetDlg;

// The module's own resources for what it makes inside a widget's event (the
// resource handle is then the widget's): pages and pictures.
class ModuleResources {
public:
    ModuleResources() : m_saved(AfxGetResourceHandle()) { AfxSetResourceHandle(AfxGetControlModuleInstance()); }
    ~ModuleResources() { AfxSetResourceHandle(m_saved); }
    ModuleResources(const ModuleResources&) = delete;
    ModuleResources& operator=(const ModuleResources&) = delete;

private:
    HINSTANCE m_saved;
};

// Every page of the window, left or right: created at a rectangle of the
// frame, told the host name and OnWebPage after its own initialisation.
class CTriggerPageDlg : public CPanelDlg {
public:
    // place: left, top, width value, height value, as the creator computed them.
    CTriggerPageDlg(CQuilmetDlg& frame, UINT templateId, const RECT& place);
    ~CTriggerPageDlg() override;

    virtual void SetHostName(const CString& host) { ApplyHostName(host); }
    virtual void SetOnWebPage(BOOL flag) { ApplyOnWebPage(flag); }
    virtual void DiscardActivation(short discard);
    // The page's pre-translation of a Tab key-down; true when it took it.
    virtual bool PreTranslatePage(MSG* pMsg);

protected:
    // The value displays that DiscardActivation reaches, in order.
    virtual std::vector<UINT> ValueDisplays() const { return {}; }
    // A left-hand page's last control (Tab from it goes to the right page), else 0.
    virtual UINT LastControl() const { return 0; }

    void OnOK() override;
    void OnCancel() override {}
    void OnCloseButton();
    void OnDestroy();

    void Show(UINT id, bool shown);
    void Bold(UINT id);
    // The picture static's bitmap replaced by picture (0: none), its size kept.
    void ReplacePicture(UINT staticId, UINT picture);
    RECT ItemRect(UINT id) const;

    CQuilmetDlg& m_frame;
    CFont m_bold;
    CBitmap m_bitmap;

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

// The frame dialog: tabs, header and the two slots.
class CQuilmetDlg : public CPanelDlg, public CParamUpdateTarget {
public:
    CQuilmetDlg(CPanelCtrl& ctrl, const RECT& client);
    ~CQuilmetDlg() override;

    void ApplyHostName(const CString& host) override { m_host = host; }
    void ApplyOnWebPage(BOOL onWebPage) override { m_onWebPage = onWebPage; }
    bool TakeTab(MSG* pMsg) override;
    void ParamChanged(long fields, long id, long index, CComPtr<IChgNotifyData> data, CParamBase* param) override;

    CPanelCtrl& Control() { return m_ctrl; }
    const CString& HostName() const { return m_host; }
    BOOL OnWebPageFlag() const { return m_onWebPage; }
    long HelpId() const { return m_help; }
    void SetHelpId(long help) { m_help = help; }
    CTriggerPageDlg* RightPage() const { return m_right; }
    CTriggerPageDlg* LeftPage() const { return m_left; }

    using PageMaker = std::function<CTriggerPageDlg*(const RECT& place)>;
    // The right-hand page replaced: the old one removed (knobs released), the
    // new one made at anchor 210, created, told host name and OnWebPage.
    // before runs after the removal and before the creation.
    CTriggerPageDlg* InstallRightPage(const PageMaker& make, const std::function<void()>& before = {});
    // Removes the right-hand page; true when one with a window was removed.
    bool RemoveRightPage();
    void SelectTab(long tab);
    void SuppressActivation(short suppress);
    // The serial pattern editor, a child of this dialog while its page has
    // one (null otherwise); the window's hiding notice hides it.
    void SetPatternEditor(CWnd* editor) { m_patternEditor = editor; }
    void WindowStatus(long shown);

protected:
    void InitPanel() override;
    void OnTabChange(LONG tab);
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    void OnPaint();
    void OnDestroy();

private:
    void UpdateHeader();
    RECT FrameRect(UINT id) const;

    CPanelCtrl& m_ctrl;
    CString m_host;
    BOOL m_onWebPage = TRUE;
    long m_help = 0;
    long m_tab = -1;
    CTriggerPageDlg* m_left = nullptr;
    CTriggerPageDlg* m_right = nullptr;
    CWnd* m_patternEditor = nullptr;
    std::unique_ptr<CParamBinding> m_type, m_delayMode, m_bTrigger;
    long m_typeValue = -1, m_delayValue = -1, m_bValue = -1;
    bool m_libraryUser = false;
    HBRUSH m_headerBrush = nullptr;
    CFont m_narrow;
    // Window objects of their own, so that their colour requests name them.
    CWnd m_separators[3];

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

// The pages each tab's left page and the type page make.
CTriggerPageDlg* MakeTypeSelectionPage(CQuilmetDlg& frame, const RECT& place);
CTriggerPageDlg* MakeABSequencePage(CQuilmetDlg& frame, const RECT& place);
CTriggerPageDlg* MakeBEventPage(CQuilmetDlg& frame, const RECT& place);
CTriggerPageDlg* MakeModePage(CQuilmetDlg& frame, const RECT& place);
// The edge page, of the A event or (bEvent) of the B event.
CTriggerPageDlg* MakeEdgePage(CQuilmetDlg& frame, const RECT& place, bool bEvent);
// The other per-type pages of the A event.
CTriggerPageDlg* MakeGlitchPage(CQuilmetDlg& frame, const RECT& place);
CTriggerPageDlg* MakeWidthPage(CQuilmetDlg& frame, const RECT& place);
CTriggerPageDlg* MakeTimeoutPage(CQuilmetDlg& frame, const RECT& place);
CTriggerPageDlg* MakeRuntPage(CQuilmetDlg& frame, const RECT& place);
CTriggerPageDlg* MakeTransitionPage(CQuilmetDlg& frame, const RECT& place);
CTriggerPageDlg* MakeWindowPage(CQuilmetDlg& frame, const RECT& place);
CTriggerPageDlg* MakePatternPage(CQuilmetDlg& frame, const RECT& place);
CTriggerPageDlg* MakeStatePage(CQuilmetDlg& frame, const RECT& place);
CTriggerPageDlg* MakeSetupHoldPage(CQuilmetDlg& frame, const RECT& place);
CTriggerPageDlg* MakeVideoPage(CQuilmetDlg& frame, const RECT& place);
CTriggerPageDlg* MakeCommPage(CQuilmetDlg& frame, const RECT& place);
CTriggerPageDlg* MakeSerialPage(CQuilmetDlg& frame, const RECT& place);
