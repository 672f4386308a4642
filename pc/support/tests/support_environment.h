// The support tests' process: fresh registry and runtime folders, with COM.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "com/objbase.h"

namespace supporttest {

inline std::string folder;

// Fresh registry and runtime folders: no server is registered, so the model
// comes from the registry.
class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const char* base = std::getenv("MVL_TEST_TMP");
        std::filesystem::path root = base ? base : "/tmp";
        std::filesystem::create_directories(root);
        std::string pattern = (root / "support_XXXXXX").string();
        folder = mkdtemp(pattern.data());
        std::filesystem::create_directories(folder + "/registry");
        std::filesystem::create_directories(folder + "/rt");
        setenv("MVL_REGISTRY_DIR", (folder + "/registry").c_str(), 1);
        setenv("MVL_WIN32_RUNTIME", (folder + "/rt").c_str(), 1);
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    }
    void TearDown() override
    {
        CoUninitialize();
        std::filesystem::remove_all(folder);
    }
};

}  // namespace supporttest
