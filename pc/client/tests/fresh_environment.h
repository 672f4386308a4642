// Fresh, empty registry and runtime folders for a test program (no server class
// is registered) and COM on the main thread; a program registers it with
// ::testing::AddGlobalTestEnvironment.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "com/objbase.h"

class FreshEnvironment : public ::testing::Environment {
public:
    explicit FreshEnvironment(const char* name) : name_(name) {}
    void SetUp() override
    {
        const char* base = std::getenv("MVL_TEST_TMP");
        std::filesystem::path root = base ? base : "/tmp";
        std::filesystem::create_directories(root);
        std::string pattern = (root / (name_ + "_XXXXXX")).string();
        folder_ = mkdtemp(pattern.data());
        std::filesystem::create_directories(folder_ + "/registry");
        setenv("MVL_REGISTRY_DIR", (folder_ + "/registry").c_str(), 1);
        setenv("MVL_WIN32_RUNTIME", (folder_ + "/rt").c_str(), 1);
        unsetenv("MVL_COM_TCP");
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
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
