// The pattern trigger page: the four channels' input states and thresholds,
// the pattern function and when it triggers (true, false, or held for less or
// more than a time). A two-channel instrument shows channels 1 and 2 only.
#include "entry_points.h"
#include "ostrivel.h"
#include "type_page.h"
#include "ulvastra.h"

namespace {

class CPatternTriggerDlg : public CTypePage {
public:
    static constexpr UINT kCh1 = 302, kCh2 = 306, kCh3 = 307, kCh4 = 308, kTh1 = 309, kTh2 = 310, kTh3 = 311,
                          kTh4 = 312, kType = 412, kPattern = 304, kTime = 289;

    CPatternTriggerDlg(CQuilmetDlg& frame, const RECT& place) : CTypePage(frame, 229, place) {}

    std::vector<UINT> ParameterWidgets() const override
    {
        return {kTh1, kTh2, kTh3, kTh4, kPattern, kType, kTime, kCh1, kCh2, kCh3, kCh4};
    }
    void SetHostName(const CString& host) override
    {
        ApplyHostName(host);
        if (host == m_checkHost) return;
        m_checkHost = host;
        ChannelCheck();
    }

protected:
    std::vector<UINT> ValueDisplays() const override { return {kTh1, kTh2, kTh3, kTh4, kTime}; }

    void InitPanel() override
    {
        TimeRule(WidgetLong(kPattern, "EnumIndex", -1), false);
        m_checkHost = m_frame.HostName();
        ChannelCheck();
    }

    // Positions 1 and 2 of the list take a time limit, each its own.
    void TimeRule(long position, bool knobs)
    {
        if (position == 1 || position == 2) {
            PutWidgetString(kTime, "SetParamID", position == 1 ? "trigMgr_patternLessLimit" : "trigMgr_patternMoreLimit");
            Show(kTime, true);
            if (knobs) CallWidget(kTime, "AssignMPK");
            return;
        }
        Show(kTime, false);
        if (!knobs) return;
        long setId = 0, setIndex = -1, getId = 0, getIndex = -1;
        if (GetMPKTop(setId, setIndex, getId, getIndex, CString()) == 1 &&
            (setId == PARAM_trigMgr_patternLessLimit || setId == PARAM_trigMgr_patternMoreLimit))
            m_frame.Control().FireUnassignMPK(1);
    }

    void ChannelCheck()
    {
        CUIFeatures features;
        features.InitializeFromISDB(m_checkHost);
        m_channels = features.GetNumChannels() == 4 ? 4 : 2;
        if (m_channels == 2)
            for (UINT id : {kCh3, kCh4, kTh3, kTh4}) Show(id, false);
    }

    void OnPattern(LONG index) { TimeRule(index, true); }

private:
    CString m_checkHost;
    int m_channels = 2;

    DECLARE_EVENTSINK_MAP()
};

BEGIN_EVENTSINK_MAP(CPatternTriggerDlg, CTypePage)
ON_EVENT(CPatternTriggerDlg, CPatternTriggerDlg::kPattern, 1, OnPattern, VTS_I4)
END_EVENTSINK_MAP()

}  // namespace

CTriggerPageDlg* MakePatternPage(CQuilmetDlg& frame, const RECT& place) { return new CPatternTriggerDlg(frame, place); }
