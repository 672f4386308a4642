// The action items of the menu add-ons: a command line, a command line of an
// outside application that shares the screen, a web page in the lower part of
// the view, and a menu add-on's toggle of its own menu items.
#pragma once

#include "ControlWrappers.h"
#include "WinActItems.h"
#include "kernel/process.h"

class CMenu;
class FileAppInfo;

class CommandActionItem : public ActionItem {
public:
    CommandActionItem(const CString& commandLine, int32_t command);
    // Starts the command line as a new process (no shell); 0 with message 210 when it cannot be started.
    int Execute(bool applyStart) override;
    CString commandLine;
};

class CommandExtActionItem : public WinActItem {
public:
    CommandExtActionItem(const CString& commandLine, int32_t command, const CString& helpFile, int32_t helpId);
    // Refused with 234 while an outside application runs; started in "C:\".
    int Execute(bool applyStart) override;
    CWnd* GetWindow() override { return nullptr; }
    void Position() override {}
    void Close() override {}
    void Hide() override {}
    void ApplyStartValues(bool) override {}
    CString commandLine;
    BOOL started = FALSE;
    CString helpFile;
    int32_t helpId = 0;
};

// The process the last outside application's command line started.
const PROCESS_INFORMATION& ExtAppProcess();

class HTMLWinActItem : public WinActItem {
public:
    void Init(const CString& address, int32_t command);
    int Open() override;
    int Execute(bool applyStart) override;
    void Position() override;
    void Close() override;
    void Hide() override { Close(); }
    CWnd* GetWindow() override { return &browser; }
    void ApplyStartValues(bool) override {}
    CCWHtml browser;
};

class ExtenAddOnActionItem : public ActionItem {
public:
    ExtenAddOnActionItem(FileAppInfo& entry, int32_t command, ActionItemList& list);
    // Checked: its items leave the menus. Unchecked: they join their top menus.
    int Execute(bool applyStart) override;
    FileAppInfo& entry;
    ActionItemList& list;
};

// The menu bar the add-ons change: the main frame's (a test may give its own).
CMenu* AddOnMenuBar();
void SetAddOnMenuBarForTests(CMenu* menu);
