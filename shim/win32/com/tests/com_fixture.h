// A registry of the test's own (a fresh folder) and helpers for BSTR results.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "com/oleauto.h"
#include "registry/registry.h"

class TempRegistry : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("MVL_TEST_TMP");
        std::filesystem::path root = base ? base : "/tmp";
        std::filesystem::create_directories(root);
        std::string pattern = (root / "com_XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
        setenv("MVL_REGISTRY_DIR", (folder_ + "/registry").c_str(), 1);
        unsetenv("MVL_REGISTRY_READONLY");
    }
    void TearDown() override
    {
        unsetenv("MVL_REGISTRY_READONLY");
        std::filesystem::remove_all(folder_);
    }

    // The default or named text value of a key under HKEY_CLASSES_ROOT; "<none>" when absent.
    static std::string classesText(const std::string& key, const char* value = "")
    {
        HKEY k;
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != 0) return "<none>";
        char buf[1024];
        DWORD size = sizeof buf - 1;
        DWORD type;
        LONG rc = RegQueryValueExA(k, value, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
        RegCloseKey(k);
        if (rc != 0) return "<none>";
        buf[size] = 0;
        return buf;
    }
    static bool classesKeyExists(const std::string& key)
    {
        HKEY k;
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != 0) return false;
        RegCloseKey(k);
        return true;
    }

    std::string folder_;
};

// Takes a BSTR result and frees it.
inline std::string take(BSTR s)
{
    std::string out = win32::ansiFromBstr(s);
    SysFreeString(s);
    return out;
}
