#include "AddOnItems.h"

#include <new>
#include <string>

#include "ControlWindowSlots.h"
#include "ExternalAppManager.h"
#include "FileApps.h"
#include "MainFrame.h"
#include "MarbleckView.h"
#include "ScreenMode.h"
#include "ScreenScale.h"
#include "controls/dialog.h"
#include "files/directory.h"
#include "kernel/handle.h"
#include "outside/notify.h"

namespace {
CMenu* s_testMenuBar = nullptr;
PROCESS_INFORMATION s_extAppProcess{};

// The command line as it stands, through the platform's argument rules: no shell.
bool startProcess(const CString& commandLine, PROCESS_INFORMATION& info)
{
    STARTUPINFOA startup{};
    std::string line = commandLine.GetString();
    line.push_back('\0');
    info = PROCESS_INFORMATION{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return false;
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    return true;
}

CMarbleckView* addOnView()
{
    ControlWindowSlots* slots = ControlWindowSlots::Current();
    return slots ? slots->View() : nullptr;
}

// The child-window ids of the add-ons' own windows, clear of the program's fixed ones.
int32_t nextChildWindowId()
{
    static int32_t next = 9300;
    return next++;
}

void append(ActionItemList& list, ActionItem* item)
{
    if (item) list.Append(std::unique_ptr<ActionItem>(item));
}
}  // namespace

CMenu* AddOnMenuBar() { return s_testMenuBar ? s_testMenuBar : MainFrameMenu(); }
void SetAddOnMenuBarForTests(CMenu* menu) { s_testMenuBar = menu; }
const PROCESS_INFORMATION& ExtAppProcess() { return s_extAppProcess; }

CommandActionItem::CommandActionItem(const CString& line, int32_t command) : commandLine(line)
{
    commandId = command;
    kind = 0;
}

int CommandActionItem::Execute(bool)
{
    PROCESS_INFORMATION info;
    if (startProcess(commandLine, info)) return 1;
    NotifyMessageInfoEx(AddOnMessageParent(), 2, 210, 1, "", commandLine, "CommandActionItem", 85);
    return 0;
}

CommandExtActionItem::CommandExtActionItem(const CString& line, int32_t command, const CString& help, int32_t id)
    : commandLine(line), helpFile(help), helpId(id)
{
    commandId = command;
    kind = 1;
}

int CommandExtActionItem::Execute(bool)
{
    if (ExternalAppRunning()) {
        TimedDisplayNotification(AddOnMessageParent(), 234u);
        return 0;
    }
    SetCurrentDirectoryA("C:\\");
    if (startProcess(commandLine, s_extAppProcess)) {
        started = TRUE;
        return 1;
    }
    NotifyMessageInfoEx(AddOnMessageParent(), 2, 210, 1, "", commandLine, "CommandExtActionItem", 81);
    return 0;
}

void HTMLWinActItem::Init(const CString& address, int32_t command)
{
    progId = address;
    commandId = command;
    childId = nextChildWindowId();
    kind = 1;
}

int HTMLWinActItem::Open()
{
    if (shown) return 1;
    CMarbleckView* view = addOnView();
    if (!view || !view->m_hWnd) return 0;
    CRect client;
    view->GetClientRect(&client);
    const CRect place(client.left, client.bottom - ScaleY(236), client.right, client.bottom);
    if (!browser.Create("", WS_CHILD, place, view, static_cast<UINT>(childId))) {
        created = FALSE;
        return 0;
    }
    created = TRUE;
    browser.Navigate(progId);
    shown = TRUE;
    return 1;
}

int HTMLWinActItem::Execute(bool)
{
    CMarbleckView* view = addOnView();
    if (view)
        if (auto* frame = dynamic_cast<CMainFrame*>(view->GetParentFrame())) frame->RestoreFullSize();
    if (ExternalAppRunning() && view) view->ShowAppBar(1);
    if (!created) Open();
    if (!created) return 0;
    if (view) ChangeScreenMode(view, 0);
    browser.ShowWindow(SW_SHOW);
    shown = TRUE;
    return 1;
}

void HTMLWinActItem::Position()
{
    CMarbleckView* view = addOnView();
    if (!shown || !view || !browser.m_hWnd) return;
    CRect client;
    view->GetClientRect(&client);
    ::SetWindowPos(browser.m_hWnd, nullptr, client.left, client.bottom - ScaleY(236), client.Width() + 1, ScaleY(236),
                   SWP_NOREDRAW | SWP_NOZORDER);
}

void HTMLWinActItem::Close()
{
    if (browser.m_hWnd) browser.DestroyWindow();
    shown = FALSE;
    created = FALSE;
}

ExtenAddOnActionItem::ExtenAddOnActionItem(FileAppInfo& info, int32_t command, ActionItemList& actions)
    : entry(info), list(actions)
{
    commandId = command;
    kind = 0;
}

int ExtenAddOnActionItem::Execute(bool)
{
    CMenu* bar = AddOnMenuBar();
    if (!bar) return 0;
    const UINT own = static_cast<UINT>(commandId);
    if (bar->GetMenuState(own, MF_BYCOMMAND) & MF_CHECKED) {
        bar->CheckMenuItem(own, MF_BYCOMMAND | MF_UNCHECKED);
        for (int k = 0; k < entry.items.Count(); ++k)
            bar->DeleteMenu(static_cast<UINT>(entry.items.Item(k)->commandId), MF_BYCOMMAND);
        return 1;
    }
    for (int k = 0; k < entry.items.Count(); ++k) {
        const AppMenuInfo& item = *entry.items.Item(k);
        const int top = item.FindTopMenu(*bar);
        if (top < 0) {
            NotifyMessageInfo(AddOnMessageParent(), 2, 216, 1, "ExtenAddOnActionItem", 98);
            return 0;
        }
        bar->GetSubMenu(top)->AppendMenu(MF_STRING, static_cast<UINT_PTR>(item.commandId), item.name);
        // A second adding finds the item of the first: the list does not grow with each toggle.
        if (list.FindByCommand(item.commandId) >= 0) continue;
        switch (item.kind) {
        case AppMenuInfo::kCommandLine:
            append(list, new (std::nothrow) CommandActionItem(item.value, item.commandId));
            break;
        case AppMenuInfo::kCommandLineExt:
            append(list,
                   new (std::nothrow) CommandExtActionItem(item.value, item.commandId, item.helpFile, item.helpId));
            break;
        case AppMenuInfo::kHtmlPage:
            if (auto* html = new (std::nothrow) HTMLWinActItem) {
                html->Init(item.value, item.commandId);
                append(list, html);
            }
            break;
        case AppMenuInfo::kControlDialog:
            if (auto* window = new (std::nothrow) LwWinActItem) {
                window->Init(item.value, item.commandId, 0);
                append(list, window);
            }
            break;
        case AppMenuInfo::kGeneralOcx:
        case AppMenuInfo::kSendMessage:
            MessageBoxA(nullptr, "GENERALOCX NOT YET IMPLEMENTED", "DEBUG", MB_OK);
            break;
        default:
            break;
        }
    }
    bar->CheckMenuItem(own, MF_BYCOMMAND | MF_CHECKED);
    return 1;
}
