// The state trigger page: the pattern of channels 1 to 3 sampled on the edge
// of the clock channel. On a two-channel instrument channel 2 is the clock.
#include "type_page.h"
#include "ulvastra.h"

namespace {

class CStateTriggerDlg : public CTypePage {
public:
    static constexpr UINT kCh1 = 302, kCh2 = 306, kCh3 = 307, kCh4 = 308, kTh1 = 408, kTh2 = 409, kTh3 = 410,
                          kTh4 = 411, kPattern = 321, kType = 303, kTitle = 400;

    CStateTriggerDlg(CQuilmetDlg& frame, const RECT& place) : CTypePage(frame, 231, place) {}

    std::vector<UINT> ParameterWidgets() const override
    {
        return {kType, kCh1, kCh2, kCh3, kCh4, kTh1, kTh2, kTh3, kTh4, kPattern};
    }
    void SetHostName(const CString& host) override
    {
        ApplyHostName(host);
        if (host == m_checkHost) return;
        m_checkHost = host;
        ChannelCheck();
    }

protected:
    std::vector<UINT> ValueDisplays() const override { return {kTh1, kTh2, kTh3, kTh4}; }

    void InitPanel() override
    {
        Bold(kTitle);
        ChannelCheck();
    }

    void ChannelCheck()
    {
        CUIFeatures features;
        features.InitializeFromISDB(m_checkHost);
        m_channels = features.GetNumChannels() == 4 ? 4 : 2;
        if (m_channels == 4) return;
        for (UINT id : {kCh3, kCh4, kTh3, kTh4, kType}) Show(id, false);
        PutWidgetLong(kCh2, "CaptionStyle", 2);
        PutWidgetString(kCh2, "Caption", "Ch2 (clk)");
        PutWidgetString(kCh2, "SetParamID", "trigMgr_stateInputCh4");
    }

private:
    CString m_checkHost;
    int m_channels = 2;
};

}  // namespace

CTriggerPageDlg* MakeStatePage(CQuilmetDlg& frame, const RECT& place) { return new CStateTriggerDlg(frame, place); }
