// What the simple (unbound) source tab cards share: the host's name, the
// selected source and its two behaviours, the tab report, the stream, the
// behaviour's design-time names and the card's regions (the tabs' edges and
// faces, the shadow, the band) with their hit test.
#pragma once

#include "activex/afxctl.h"
#include "source_selector.h"

class CSimpleSourceTabs : public COleControl {
    DECLARE_DYNAMIC(CSimpleSourceTabs)
public:
    static constexpr LONG kNone = 12;   // no source selected

protected:
    // `tabs`: 2 or 3; `behaviorId`: the dispatch id of "Behavior".
    CSimpleSourceTabs(int tabs, DWORD version, DISPID behaviorId);
    ~CSimpleSourceTabs() override { DropRegions(); }

    CString GetName() { return m_name; }
    void SetName(LPCSTR v);
    LONG GetChanSelection() { return m_selected; }
    void SetChanSelection(LONG v);
    LONG GetBehavior() { return m_behavior; }
    void SetBehavior(LONG v);
    void ReportTab(LONG tab);

    void DoPropExchange(CPropExchange* pPX) override;
    BOOL OnGetPredefinedStrings(DISPID dispid, std::vector<CString>* strings, std::vector<DWORD>* cookies) override;
    BOOL OnGetPredefinedValue(DISPID dispid, DWORD cookie, VARIANT* out) override;

    // Regions, made at the first paint after a size change; `card` is all the
    // tabs with the page, `step` the card's shadow step.
    int Edge(int j) const { return j; }
    int Shadow() const { return m_tabs; }
    int Face(int j) const { return m_tabs + 1 + j; }
    int Band() const { return 2 * m_tabs + 1; }
    bool HaveRegions() const { return m_regions[0] != nullptr; }
    void BuildRegions(long x0, double u, const sources::Outline& card, double step);
    void DropRegions();
    void Fill(CDC& dc, int region, COLORREF c);
    // The tab whose face is under p; -1 for none and for the page, which every face covers.
    int TabAt(CPoint p) const;

    void OnSize(UINT, int, int);
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnLButtonUp(UINT, CPoint);

    const int m_tabs;
    const DWORD m_version;
    const DISPID m_behaviorId;
    CString m_name = "Source";
    LONG m_tab = 0;
    LONG m_selected = kNone;
    LONG m_last = kNone;
    LONG m_behavior = 0;
    LONG m_reported = 0;
    bool m_clickPending = false;
    const int m_buttons;
    CRect m_rects[4];
    HRGN m_regions[8] = {};

    DECLARE_MESSAGE_MAP()
};
