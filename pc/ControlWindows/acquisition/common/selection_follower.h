// Following the selected channel or waveform: a vertical panel addresses its
// channel-indexed widgets to the element its selector (Evrenmoor for a
// channel, Nerrowind for any waveform) announces, and hands the host's
// WindowStatusNotify(5) to that selector so that it announces again.
#pragma once

#include <vector>

#include "panel_frame.h"

class CSelectionFollower {
public:
    // One widget and the index members the panel sets on it, in that order
    // ("SetParamIndex", "GetParamIndex", "SetBuddyParamIndex" ...).
    struct Target {
        UINT widget;
        std::vector<const char*> members;
    };

    CSelectionFollower(UINT selector, std::vector<Target> targets)
        : m_selector(selector), m_targets(std::move(targets))
    {
    }

    // Every target's members set to index, widget by widget. An announcement
    // made while the widgets connect (before they are bound) changes nothing:
    // false then.
    bool Follow(CPanelDlg& dlg, long index) const;
    // The host's WindowStatusNotify: only 5 reaches the selector.
    void Notify(CPanelDlg& dlg, long show) const;
    // The channel (0 to 3) a hidden enumeration of the last selected channel
    // shows when the dialog opens; channel 1 when it cannot tell.
    static long SelectedChannel(CPanelDlg& dlg, UINT enumeration);

    UINT Selector() const { return m_selector; }

private:
    UINT m_selector;
    std::vector<Target> m_targets;
};
