// A registry of the test's own holding a copy of the hive regsvr wrote.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "com/objbase.h"
#include "registry/registry.h"

// Gives each test a registry directory of its own inside a fresh temporary folder. SetUp fills it
// with the built hive's .txt files unless copyBuildHive returns false, and sets MVL_REGISTRY_DIR
// before COM is initialized. TearDown closes COM first and only then deletes the folder.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("MVL_TEST_TMP");
        std::filesystem::path root = base ? base : "/tmp";
        std::filesystem::create_directories(root);
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string.
        std::string pattern = (root / "atl_XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
        registry_ = folder_ + "/registry";
        std::filesystem::create_directories(registry_);
        if (copyBuildHive())
            for (const auto& f : std::filesystem::directory_iterator(BUILD_REGISTRY))
                if (f.path().extension() == ".txt") std::filesystem::copy(f.path(), registry_);
        setenv("MVL_REGISTRY_DIR", registry_.c_str(), 1);
        unsetenv("MVL_REGISTRY_READONLY");
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    }
    void TearDown() override
    {
        CoUninitialize();
        std::filesystem::remove_all(folder_);
    }
    virtual bool copyBuildHive() const { return true; }

    static bool keyExists(const std::string& key)
    {
        HKEY k;
        // A key that fails to open for whatever reason counts as absent.
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != 0) return false;
        RegCloseKey(k);
        return true;
    }

    std::string folder_;
    std::string registry_;
};
