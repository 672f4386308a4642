#include "ViewStartMode.h"

#include "FrameCommands.h"
#include "MainFrame.h"
#include "mfc/doc.h"

void ApplyStoredBarMode(CView* view)
{
    auto* frame = view ? dynamic_cast<CMainFrame*>(view->GetParentFrame()) : nullptr;
    if (frame && StoredMenuBarFlag() == 1)
        ToggleMenuBar(*frame, nullptr);
}
