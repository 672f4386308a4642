// A container in the test's process: a registry of its own holding a copy of the
// build's, the fixture controls created through it by ProgID or class id.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "activex/afxocc.h"
#include "controls/controls.h"
#include "controls/dialog.h"
#include "com/objbase.h"
#include "registry/registry.h"

class HostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("MVL_TEST_TMP");
        std::filesystem::path root = base ? base : "/tmp";
        std::filesystem::create_directories(root);
        std::string pattern = (root / "activex_XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
        std::string registry = folder_ + "/registry";
        std::filesystem::create_directories(registry);
        for (const auto& f : std::filesystem::directory_iterator(BUILD_REGISTRY))
            if (f.path().extension() == ".txt") std::filesystem::copy(f.path(), registry);
        setenv("MVL_REGISTRY_DIR", registry.c_str(), 1);
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        AfxEnableControlContainer();
        win32::activex::setAmbientUserMode(TRUE);
    }
    void TearDown() override
    {
        OleUninitialize();
        std::filesystem::remove_all(folder_);
    }

    static bool keyExists(const std::string& key)
    {
        HKEY k;
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != 0) return false;
        RegCloseKey(k);
        return true;
    }
    static std::string text(const std::string& key, const char* name = "")
    {
        HKEY k;
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != 0) return "<none>";
        char buf[1024];
        DWORD n = sizeof buf, type = 0;
        LONG r = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &n);
        RegCloseKey(k);
        if (r != 0) return "<none>";
        return std::string(buf, n && buf[n - 1] == 0 ? n - 1 : n);
    }
    // Runs what is queued for this thread.
    static void pump()
    {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
    // A click at the middle of a window, as the mouse gives it.
    static void click(HWND h)
    {
        RECT r;
        GetClientRect(h, &r);
        LPARAM at = MAKELPARAM((r.right) / 2, (r.bottom) / 2);
        PostMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageA(h, WM_LBUTTONUP, 0, at);
        pump();
    }
    // The control window of item id in the panel's child dialog.
    static HWND panelItem(HWND panel, int id)
    {
        HWND dlg = GetWindow(panel, GW_CHILD);
        return dlg ? GetDlgItem(dlg, id) : nullptr;
    }
    static COleControlSite* site(HWND h) { return win32::activex::siteOfWindow(h); }
    static CString getText(COleControlSite* s, const char* name)
    {
        CString v;
        DISPID id = s->GetDispID(name);
        if (id != DISPID_UNKNOWN) s->GetProperty(id, VT_BSTR, &v);
        return v;
    }
    static LONG getLong(COleControlSite* s, const char* name)
    {
        LONG v = 0;
        DISPID id = s->GetDispID(name);
        if (id != DISPID_UNKNOWN) s->GetProperty(id, VT_I4, &v);
        return v;
    }

    std::string folder_;
};

// A top-level window of the test that hosts controls and sinks their events.
class HostWnd : public CWnd {
public:
    HostWnd()
    {
        CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr);
    }
    ~HostWnd() override { DestroyWindow(); }

    struct Event {
        std::string what;
        UINT id;
        std::string text;
        LONG value;
    };
    std::vector<Event> events;

    void OnCloseControl(UINT id) { events.push_back({"CloseControl", id, "", 0}); }
    void OnCloseAndLink(UINT id, LPCSTR next, LONG action) { events.push_back({"CloseAndLink", id, next, action}); }
    void OnChangeStringValue(BSTR* text) { events.push_back({"ChangeStringValue", 50, win32::ansiFromBstr(*text), 0}); }
    void OnWidgetClick() { events.push_back({"Click", 50, "", 0}); }
    DECLARE_EVENTSINK_MAP()
};
