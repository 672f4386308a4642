// A registry of one test's own: its folder under the test's temporary folder.
#pragma once

#include "registry/registry.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("MVL_REGISTRY_DIR", registryDir().c_str(), 1);
        unsetenv("MVL_REGISTRY_READONLY");
    }
    void TearDown() override { unsetenv("MVL_REGISTRY_READONLY"); }

    std::string registryDir() const { return tmp_.path() + "/registry"; }
    std::string machineFile() const { return registryDir() + "/HKEY_LOCAL_MACHINE.txt"; }
    std::string userFile() const { return registryDir() + "/HKEY_CURRENT_USER.txt"; }

    // The registry calls answer LONG, the codes are DWORD.
    static DWORD rc(LONG code) { return static_cast<DWORD>(code); }

    static HKEY create(HKEY parent, const char* sub, REGSAM sam = KEY_ALL_ACCESS, DWORD* disposition = nullptr) {
        HKEY key = nullptr;
        EXPECT_EQ(rc(RegCreateKeyExA(parent, sub, 0, nullptr, REG_OPTION_NON_VOLATILE, sam, nullptr, &key, disposition)),
                  ERROR_SUCCESS)
            << sub;
        return key;
    }
    static DWORD setString(HKEY key, const char* name, const std::string& bytes) {
        return rc(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(bytes.data()),
                                 static_cast<DWORD>(bytes.size())));
    }
    static DWORD setDword(HKEY key, const char* name, DWORD value) {
        return rc(RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value));
    }
    // The number of values, by enumeration.
    static DWORD valueCount(HKEY key) {
        DWORD n = 0;
        for (;; ++n) {
            char name[256];
            DWORD size = sizeof name;
            if (rc(RegEnumValueA(key, n, name, &size, nullptr, nullptr, nullptr, nullptr)) != ERROR_SUCCESS) return n;
        }
    }
    // The value's bytes with its type, or the error.
    struct Read {
        DWORD rc;
        DWORD type;
        std::string bytes;
    };
    static Read query(HKEY key, const char* name) {
        Read r{0, 0, std::string(256, '\xee')};
        DWORD size = static_cast<DWORD>(r.bytes.size());
        r.rc = rc(RegQueryValueExA(key, name, nullptr, &r.type, reinterpret_cast<BYTE*>(r.bytes.data()), &size));
        r.bytes.resize(r.rc == ERROR_SUCCESS ? size : 0);
        return r;
    }

private:
    TempFolder tmp_;
};
