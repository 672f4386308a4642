/*
 * When the stored flag is 1 and the view's parent is a CMainFrame, its menu bar is toggled once,
 * with the view's own bar passed only if that has a window.
 */
#include "ViewStartMode.h"

#include "FrameCommands.h"
#include "MainFrame.h"
#include "MarbleckView.h"
#include "mfc/doc.h"

void ApplyStoredBarMode(CView* view)
{
    auto* frame = view ? dynamic_cast<CMainFrame*>(view->GetParentFrame()) : nullptr;
    if (!frame || StoredMenuBarFlag() != 1)
        return;
    auto* own = dynamic_cast<CMarbleckView*>(view);
    ToggleMenuBar(*frame, own && own->MenuBar().m_hWnd ? &own->MenuBar() : nullptr);
}
