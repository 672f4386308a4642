// The video trigger page: source, format (broadcast, high definition or a
// custom scan), what it triggers on (a line, all lines or a field), polarity,
// holdoff by time or by fields, the graticule and the two autoset buttons.
// What it shows follows the texts its drop-downs show.
#include "type_page.h"

namespace {

// Keeps the video page's widgets in step with three drop-downs: format, what to trigger on, and
// holdoff. InitPanel runs one rule for each from the texts already shown, and the events run the
// same rules again on a change. The rules overlap, since the format and trigger rules both show or
// hide the line number, and the format and holdoff rules both choose the parameter the holdoff
// widget writes. The rule that runs last therefore decides.
class CVideoTriggerDlg : public CTypePage {
public:
    static constexpr UINT kSource = 321, kFormat = 322, kScanType = 323, kScanRate = 324, kTriggerOn = 325,
                          kFieldNo = 457, kLineNo = 308, kHoldoff = 326, kTrigHoldoff = 309, kPolarity = 327,
                          kGraticule = 328, kLines = 428, kFields = 429, kAutosetGroup = 450, kPolarityLabel = 444,
                          kGraticuleLabel = 445, kTitle = 446, kPicture = 447, kClose = 433;

    CVideoTriggerDlg(CQuilmetDlg& frame, const RECT& place) : CTypePage(frame, 316, place, kClose) {}

    std::vector<UINT> ParameterWidgets() const override
    {
        return {kSource, kPolarity, kScanType, kScanRate, kTriggerOn, kLineNo, kHoldoff,
                kTrigHoldoff, kFormat, kGraticule, kLines, kFields, kFieldNo};
    }

protected:
    std::vector<UINT> ValueDisplays() const override { return {kLineNo, kTrigHoldoff}; }

    void InitPanel() override
    {
        // The order matters: FormatRule shows the line number for any text but "All Lines", so
        // with "Field" it is TriggerOnRule, coming second, that hides it again.
        FormatRule(WidgetString(kFormat, "StringValue"));
        TriggerOnRule(WidgetString(kTriggerOn, "StringValue"));
        HoldoffRule();
        for (UINT id : {kPolarityLabel, kGraticuleLabel, kTitle}) Bold(id);
    }

    // Takes the format as an argument because the change event brings the new text with it; the
    // other drop-downs are read from their widgets.
    void FormatRule(const CString& format)
    {
        Show(kLineNo, WidgetString(kTriggerOn, "StringValue") != "All Lines");
        const bool custom = format == "Custom";
        for (UINT id : {kLines, kFields, kAutosetGroup}) Show(id, !custom);
        Show(kScanRate, custom);
        Show(kScanType, custom);
        Show(kHoldoff, !custom);
        if (!custom) {
            // "By Fields" has a meaning here only outside Custom. With any other holdoff text the
            // parameter already set is left alone.
            if (WidgetString(kHoldoff, "StringValue") == "By Fields")
                PutWidgetString(kTrigHoldoff, "SetParamID", "trigMgr_UIvideoHoldoffFields");
        } else {
            // Custom hides the holdoff drop-down, so the widget is put back on the time parameter
            // whatever that drop-down still says.
            PutWidgetString(kTrigHoldoff, "SetParamID", "trigMgr_holdoffRequestedTime");
            PutWidgetLong(kTrigHoldoff, "SetParamIndex", -1);
        }
        // The line number shown is the NTSC one while it still writes the
        // format-independent line parameter.
        PutWidgetLong(kLineNo, "GetParamIndex", -1);
        PutWidgetLong(kTrigHoldoff, "GetBuddyParamIndex", -1);
        const bool ntsc = format == "525i/NTSC";
        // One choice feeds both the line number's own reading and the reading of the holdoff's
        // buddy, so the two agree after each format change.
        const char* shown = ntsc ? "trigMgr_triggerVidNTSCOnLine" : "";
        PutWidgetString(kLineNo, "GetParamID", shown);
        PutWidgetString(kTrigHoldoff, "GetBuddyParamID", shown);
        PutWidgetBool(kLineNo, "AssignMPKOnly", ntsc ? TRUE : FALSE);
    }

    // Any text other than "Field" and "All Lines" is taken as a single line, which makes that the
    // fallback for an unexpected text.
    void TriggerOnRule(const CString& text)
    {
        if (text == "Field") {
            Show(kLineNo, false);
            Show(kFieldNo, true);
            ReplacePicture(kPicture, 321);
            CallWidget(kLineNo, "UnassignMPK");
        } else if (text == "All Lines") {
            Show(kLineNo, false);
            Show(kFieldNo, false);
            ReplacePicture(kPicture, 323);
            CallWidget(kLineNo, "UnassignMPK");
        } else {
            Show(kLineNo, true);
            Show(kFieldNo, false);
            ReplacePicture(kPicture, 323);
            CallWidget(kLineNo, "AssignMPK");
        }
        // Runs after each branch, so the holdoff is assigned after the line number has been
        // assigned or released.
        CallWidget(kTrigHoldoff, "AssignMPK");
    }

    void HoldoffRule()
    {
        // Both conditions are needed: the hidden drop-down can still read "By Fields" while the
        // format is Custom, and then the time parameter must be used.
        const bool fields = WidgetString(kHoldoff, "StringValue") == "By Fields" &&
                            WidgetString(kFormat, "StringValue") != "Custom";
        PutWidgetString(kTrigHoldoff, "SetParamID", fields ? "trigMgr_UIvideoHoldoffFields" : "trigMgr_holdoffRequestedTime");
        PutWidgetLong(kTrigHoldoff, "SetParamIndex", -1);
        CallWidget(kTrigHoldoff, "AssignMPK");
    }

    void OnFormat(LPCSTR text) { FormatRule(CString(text)); }
    void OnTriggerOn(LPCSTR text) { TriggerOnRule(CString(text)); }
    // The rule reads the drop-downs, not the text the event carries.
    void OnHoldoff(LPCSTR) { HoldoffRule(); }
    // This page's Close button is 433 rather than the default 324, so its click is routed here and
    // passed on.
    void OnOwnClose() { OnCloseButton(); }

    DECLARE_EVENTSINK_MAP()
};

BEGIN_EVENTSINK_MAP(CVideoTriggerDlg, CTypePage)
ON_EVENT(CVideoTriggerDlg, CVideoTriggerDlg::kFormat, 2, OnFormat, VTS_BSTR)
ON_EVENT(CVideoTriggerDlg, CVideoTriggerDlg::kTriggerOn, 2, OnTriggerOn, VTS_BSTR)
ON_EVENT(CVideoTriggerDlg, CVideoTriggerDlg::kHoldoff, 2, OnHoldoff, VTS_BSTR)
ON_EVENT(CVideoTriggerDlg, CVideoTriggerDlg::kClose, DISPID_CLICK, OnOwnClose, VTS_NONE)
END_EVENTSINK_MAP()

}  // namespace

CTriggerPageDlg* MakeVideoPage(CQuilmetDlg& frame, const RECT& place) { return new CVideoTriggerDlg(frame, place); }
