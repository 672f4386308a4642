// The test program's process: a registry of its own (a copy of the build's, the
// fake instrument server registered in it), fresh runtime folders and COM.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "com/objbase.h"
#include "fake_server.h"
#include "mfc/wnd.h"

// Runs what is queued for this thread (the fake server's deliveries among it).
inline void pumpMessages()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

class FakeServerEnvironment : public ::testing::Environment {
public:
    explicit FakeServerEnvironment(const char* name) : name_(name) {}
    void SetUp() override
    {
        const char* base = std::getenv("MVL_TEST_TMP");
        std::filesystem::path root = base ? base : "/tmp";
        std::filesystem::create_directories(root);
        std::string pattern = (root / (name_ + "_XXXXXX")).string();
        folder_ = mkdtemp(pattern.data());
        const std::string registry = folder_ + "/registry";
        std::filesystem::create_directories(registry);
        for (const auto& f : std::filesystem::directory_iterator(BUILD_REGISTRY))
            if (f.path().extension() == ".txt") std::filesystem::copy(f.path(), registry);
        setenv("MVL_REGISTRY_DIR", registry.c_str(), 1);
        setenv("MVL_WIN32_RUNTIME", (folder_ + "/rt").c_str(), 1);
        unsetenv("MVL_COM_TCP");
        unsetenv("MVL_FAKE_SERVER");
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        ASSERT_EQ(fakeisdb::registerServer(), S_OK);
    }
    void TearDown() override
    {
        CoUninitialize();
        std::filesystem::remove_all(folder_);
    }

private:
    std::string name_;
    std::string folder_;
};
