#include "ButtonStrip.h"

#include "FrameCommands.h"
#include "MainFrame.h"

BEGIN_EVENTSINK_MAP(CButtonStrip, CDialogBar)
ON_EVENT_RANGE(CButtonStrip, 1000, 1010, 1, OnButtonPush, VTS_I2)
END_EVENTSINK_MAP()

void CButtonStrip::OnButtonPush(UINT id, short state)
{
    if (auto* frame = dynamic_cast<CMainFrame*>(GetParent()))
        OnBarCommand(*frame, static_cast<int>(id), state);
}
