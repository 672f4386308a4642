// The program's view: the display area inside the main frame.
#pragma once

#include "mfc/doc.h"

class CMarbleckView : public CView {
    DECLARE_DYNCREATE(CMarbleckView)
public:
    CMarbleckView();
    ~CMarbleckView() override;
    void OnInitialUpdate() override;
    void OnDraw(CDC* dc) override;

private:
    // Set after each front-panel print or export request; the front panel waits on it.
    HANDLE m_printWait = nullptr;
};
