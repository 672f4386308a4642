// The control-window button strip along the top of the frame: a dialog bar
// whose buttons' ButtonPush events go to the frame's strip command.
#pragma once

#include "activex/afxocc.h"
#include "mfc/controlbar.h"

class CButtonStrip : public CDialogBar {
public:
    // A push of button id (1000 to 1010) with its 16-bit state.
    void OnButtonPush(UINT id, short state);
    // The strip's colour, a black line along its bottom row and raised frames at
    // the two separators.
    void DoPaint(CDC* dc) override;

protected:
    // Places the strip at its scaled size and scales its buttons with it.
    LRESULT OnInitDialog(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};
