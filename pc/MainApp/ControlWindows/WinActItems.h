// The window items of the action list: a table row tied to its host, the dialog
// bar of a strip slot (LwWinActItem) or the view's lower-right window (LwRtWinActItem).
#pragma once

#include "ActionItems.h"
#include "mfc/wnd.h"

class WinActItem : public ActionItem {
public:
    void Init(const char* progIdText, int32_t command, int32_t button);
    const char* ProgId() const override { return progId.GetString(); }
    int32_t ButtonId() const override { return buttonId; }

    // The item's own window, used only while shown (never for the table's items).
    virtual void Position() {}
    virtual void Close();
    virtual void Hide();
    virtual CWnd* GetWindow() { return &hostWindow; }
    // Writes the start values that are not -1; notify: then WindowStatusNotify(5).
    virtual void ApplyStartValues(bool notify) = 0;
    // The control of the ProgID is registered (a panel still to come is not).
    bool ControlRegistered() const;

    BOOL shown = FALSE;
    BOOL created = FALSE;
    CString progId;
    int32_t buttonId = 0;
    int32_t childId = 0;
    CString persistentString[4];
    int32_t persistentLong[4] = {-1, -1, -1, -1};
    int16_t slot = 0;
    CWnd hostWindow;
};

class LwWinActItem : public WinActItem {
public:
    LwWinActItem() { kind = 1; }
    bool Available() const override { return ControlRegistered(); }
    int Open() override;
    void Position() override;
    int Execute(bool applyStart) override;
    void ApplyStartValues(bool notify) override;
};

class LwRtWinActItem : public WinActItem {
public:
    LwRtWinActItem() { kind = 2; }
    bool Available() const override { return ControlRegistered(); }
    int Open() override;
    void Position() override;
    int Execute(bool applyStart) override;
    void ApplyStartValues(bool notify) override;
};
