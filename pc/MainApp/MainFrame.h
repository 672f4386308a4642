// The program's only top-level window: a borderless pop-up over the whole screen.
#pragma once

#include "mfc/doc.h"

extern const char* const kMainFrameClass;

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame() = default;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
};
