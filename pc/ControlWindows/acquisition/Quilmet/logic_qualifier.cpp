// The logic channels' relabelling by the pulse source.
#include "logic_qualifier.h"

// Points the qualifier's widgets at the channel pair that does not contain the source: Ch 1 or Ch
// 2 selects Ch3 and Ch4, and the other way round.
bool RelabelLogicChannels(CTypePage& page, const LogicQualifier& q, const CString& source)
{
    long first;
    const char *a, *b;
    if (source == "Ch 1" || source == "Ch 2") {
        first = 2;
        a = "Ch3";
        b = "Ch4";
    } else if (source == "Ch 3" || source == "Ch 4") {
        first = 0;
        a = "Ch1";
        b = "Ch2";
    } else {
        return false;
    }
    ::SetDlgItemTextA(page.m_hWnd, static_cast<int>(q.firstLabel), a);
    ::SetDlgItemTextA(page.m_hWnd, static_cast<int>(q.secondLabel), b);
    // Element indexes count from 0, and each threshold has the other as its buddy. For source Ch 1
    // the first gets 2 with buddy 3, the second 3 with buddy 2.
    auto thresholds = [&] {
        page.PutWidgetLong(q.firstThreshold, "SetParamIndex", first);
        page.PutWidgetLong(q.firstThreshold, "SetBuddyParamIndex", first + 1);
        page.PutWidgetLong(q.secondThreshold, "SetParamIndex", first + 1);
        page.PutWidgetLong(q.secondThreshold, "SetBuddyParamIndex", first);
    };
    auto inputs = [&] {
        page.PutWidgetLong(q.firstInput, "SetParamIndex", first);
        page.PutWidgetLong(q.secondInput, "SetParamIndex", first + 1);
    };
    // The flag changes only the order; both groups are moved either way.
    if (q.inputsFirst) {
        inputs();
        thresholds();
    } else {
        thresholds();
        inputs();
    }
    return true;
}
