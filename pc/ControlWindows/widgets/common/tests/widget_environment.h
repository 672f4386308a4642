// The user-interface tests' process: a registry of its own (a copy of the one the build
// made with the fake instrument server registered), fresh runtime folders, OLE and the
// container on the main thread. A program registers it with
// ::testing::AddGlobalTestEnvironment.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "activex/afxocc.h"
#include "com/objbase.h"
#include "fake_server.h"
#include "registry/registry.h"
#include "mvl_test_paths.h"

// Runs what is queued for this thread (the fake server's deliveries among it).
inline void pumpMessages()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

class WidgetEnvironment : public ::testing::Environment {
public:
    explicit WidgetEnvironment(const char* name) : name_(name) {}
    void SetUp() override
    {
        const char* base = std::getenv("MVL_TEST_TMP");
        std::filesystem::path root = base ? base : "/tmp";
        std::filesystem::create_directories(root);
        std::string pattern = (root / (name_ + "_XXXXXX")).string();
        folder_ = mkdtemp(pattern.data());
        const std::string registry = folder_ + "/registry";
        std::filesystem::create_directories(registry);
        for (const auto& f : std::filesystem::directory_iterator(FAKE_SERVER_REGISTRY))
            if (f.path().extension() == ".txt") std::filesystem::copy(f.path(), registry);
        setenv("MVL_REGISTRY_DIR", registry.c_str(), 1);
        setenv("MVL_WIN32_RUNTIME", (folder_ + "/rt").c_str(), 1);
        unsetenv("MVL_COM_TCP");
        unsetenv("MVL_FAKE_SERVER");
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        AfxEnableControlContainer();
        win32::activex::setAmbientUserMode(TRUE);
    }
    void TearDown() override
    {
        // The widget modules unload as a program's do when it ends: their exits
        // close the library's connections while the library is whole.
        pumpMessages();
        CoFreeUnusedLibraries();
        OleUninitialize();
        std::filesystem::remove_all(folder_);
    }
    const std::string& folder() const { return folder_; }

private:
    std::string name_;
    std::string folder_;
};

// A key of the registry's classes root, or "<none>".
inline std::string classesText(const std::string& key, const char* name = "")
{
    HKEY k;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != 0) return "<none>";
    char buf[2048];
    DWORD n = sizeof buf, type = 0;
    LONG r = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &n);
    RegCloseKey(k);
    if (r != 0) return "<none>";
    return std::string(buf, n && buf[n - 1] == 0 ? n - 1 : n);
}

inline bool classesKeyExists(const std::string& key)
{
    HKEY k;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != 0) return false;
    RegCloseKey(k);
    return true;
}
