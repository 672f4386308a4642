// A docking frame with the program's view and its slot manager, over the fake
// instrument server, in a registry of the test's own: a copy of one the build
// made with the fake server and the test panel (under the control-window table's
// ProgIDs) registered. What the panels receive is in the panel's own call log.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ControlWindowSlots.h"
#include "FrameCommands.h"
#include "GraticuleAreaManager.h"
#include "MainFrame.h"
#include "MarbleckView.h"
#include "PanelOperations.h"
#include "com/objbase.h"
#include "fake_server.h"
#include "kernel/module.h"
#include "server_list.h"
#include "mvl_test_paths.h"

inline void pumpMessages()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

// Lays out as the main frame does: the slot manager first. It keeps the bar-close
// messages (wParam, lParam) and the wParam of each "MvlScopeHelpRestore".
class LayoutFrame : public CFrameWnd {
public:
    void RecalcLayout(BOOL notify = TRUE) override
    {
        if (ControlWindowSlots* slots = ControlWindowSlots::Current())
            slots->OnRecalcLayout();
        CFrameWnd::RecalcLayout(notify);
    }
    std::vector<std::pair<WPARAM, LPARAM>> barCloses;
    std::vector<WPARAM> helpRestores;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_USER + 5) {
            barCloses.emplace_back(wParam, lParam);
            return 0;
        }
        if (message == FrameMessages::Get().helpRestore)
            helpRestores.push_back(wParam);
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
};

class DockedView : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("MVL_TEST_TMP");
        std::filesystem::path root = base ? base : "/tmp";
        std::filesystem::create_directories(root);
        std::string pattern = (root / "docked_XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
        const std::string registry = folder_ + "/registry";
        std::filesystem::create_directories(registry);
        for (const auto& f : std::filesystem::directory_iterator(TEST_PANEL_REGISTRY))
            if (f.path().extension() == ".txt")
                std::filesystem::copy(f.path(), registry);
        setenv("MVL_REGISTRY_DIR", registry.c_str(), 1);
        // A runtime folder of its own: no other test's windows or programs are seen.
        setenv("MVL_WIN32_RUNTIME", (folder_ + "/runtime").c_str(), 1);
        std::filesystem::create_directories(folder_ + "/runtime");
        calls_ = folder_ + "/panel.log";
        setenv("MVL_TEST_PANEL_LOG", calls_.c_str(), 1);
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        // The view binds its graticule parameters: an instrument answers them at
        // once. The client library's session is the test's, as the program's is
        // its own: opened here, closed once the view is gone.
        fakeisdb::Table::instance().reset();
        ScopeServerInit();
        AfxEnableControlContainer();
        win32::activex::setAmbientUserMode(TRUE);
        BeforeTheView();

        frame_ = new LayoutFrame;
        ASSERT_TRUE(frame_->Create(nullptr, "frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 640, 480}));
        frame_->EnableDocking(CBRS_ALIGN_ANY);
        view_ = new CMarbleckView;
        ASSERT_TRUE(view_->Create(nullptr, "view", WS_CHILD | WS_VISIBLE, RECT{0, 0, 640, 480}, frame_,
                                  AFX_IDW_PANE_FIRST));
        slots_ = std::make_unique<ControlWindowSlots>();
        slots_->Attach(frame_, view_);
        frame_->RecalcLayout();
        CGraticuleAreaManager::ResetForTests();
        panelops::Log().clear();
    }
    void TearDown() override
    {
        if (slots_) {
            slots_->MarkForClose(-1);
            slots_->CloseMarkedSlots(1, false);
        }
        if (frame_ && frame_->m_hWnd)
            frame_->DestroyWindow();
        pumpMessages();
        slots_.reset();
        AfterTheView();
        ScopeServerClose();
        OleUninitialize();
        unsetenv("MVL_TEST_PANEL_LOG");
        std::filesystem::remove_all(folder_);
    }
    // What a test's fixture makes once the server is there and before the view, and releases after it.
    virtual void BeforeTheView() {}
    virtual void AfterTheView() {}

    std::string folder_, calls_;
    LayoutFrame* frame_ = nullptr;
    CMarbleckView* view_ = nullptr;
    std::unique_ptr<ControlWindowSlots> slots_;
};
