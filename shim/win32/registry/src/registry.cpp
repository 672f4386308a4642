// The registry calls on the hive files (hive_file.h).
//
// HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER are one file each under the registry
// folder; HKEY_CLASSES_ROOT is HKEY_LOCAL_MACHINE\SOFTWARE\Classes. An open key is
// its hive and its path, looked up afresh by every call, so a key that another
// handle or process deleted answers ERROR_KEY_DELETED. The calls return their
// error code and leave the thread's last error alone, as on Windows.
#include "registry/registry.h"

#include "base/errors.h"
#include "base/settings.h"
#include "hive_file.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace {

using hive::Key;
using hive::Path;
using hive::Status;

struct Hives {
    std::string folder;
    bool readOnly;
    std::shared_ptr<hive::File> machine, user;
};

struct OpenKey {
    std::shared_ptr<hive::File> file;
    Path path;
    REGSAM access;
};

std::mutex tableMutex;
Hives hives;
std::map<uintptr_t, OpenKey> openKeys;
uintptr_t nextKey = 0x1000;

const Path kClasses = {"SOFTWARE", "Classes"};

std::string registryFolder() {
    return win32::setting("MVL_REGISTRY_DIR", win32::setting("HOME", "/tmp") + "/.config/mvlscope/registry");
}

bool readOnlySetting() { return win32::setting("MVL_REGISTRY_READONLY", "0") == "1"; }

// The hives of the current settings: read at every call, so that the settings
// of a test take effect without a restart. Caller holds tableMutex.
const Hives& currentHives() {
    std::string folder = registryFolder();
    bool readOnly = readOnlySetting();
    if (!hives.machine || folder != hives.folder || readOnly != hives.readOnly) {
        hives.folder = folder;
        hives.readOnly = readOnly;
        hives.machine = std::make_shared<hive::File>(folder, "HKEY_LOCAL_MACHINE", readOnly,
                                                     std::vector<Path>{kClasses});
        hives.user = std::make_shared<hive::File>(folder, "HKEY_CURRENT_USER", readOnly,
                                                  std::vector<Path>{{"Software"}});
    }
    return hives;
}

bool resolve(HKEY hKey, OpenKey& out) {
    std::lock_guard<std::mutex> g(tableMutex);
    if (hKey == HKEY_LOCAL_MACHINE || hKey == HKEY_CURRENT_USER || hKey == HKEY_CLASSES_ROOT) {
        const Hives& h = currentHives();
        out.file = hKey == HKEY_CURRENT_USER ? h.user : h.machine;
        out.path = hKey == HKEY_CLASSES_ROOT ? kClasses : Path{};
        out.access = KEY_ALL_ACCESS;
        return true;
    }
    auto it = openKeys.find(reinterpret_cast<uintptr_t>(hKey));
    if (it == openKeys.end()) return false;
    out = it->second;
    return true;
}

HKEY addOpenKey(OpenKey key) {
    std::lock_guard<std::mutex> g(tableMutex);
    nextKey += 4;
    openKeys[nextKey] = std::move(key);
    return reinterpret_cast<HKEY>(nextKey);
}

// Splits "a\b\c" into names; one trailing '\' is allowed, an empty name is not.
bool splitPath(LPCSTR sub, Path& names) {
    names.clear();
    if (!sub || !*sub) return true;
    std::string_view s(sub);
    if (s.back() == '\\') s.remove_suffix(1);
    for (;;) {
        size_t sep = s.find('\\');
        std::string_view name = s.substr(0, sep);
        if (name.empty()) return false;
        names.emplace_back(name);
        if (sep == std::string_view::npos) return true;
        s.remove_prefix(sep + 1);
    }
}

DWORD errorOf(Status s) {
    switch (s) {
    case Status::ok: return ERROR_SUCCESS;
    case Status::broken: return ERROR_BADDB;
    case Status::readOnly: return ERROR_ACCESS_DENIED;
    case Status::writeFailed: return ERROR_ACCESS_DENIED;
    }
    return ERROR_BADDB;
}

constexpr REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER;

// The key of an open handle as the hive now has it; null when it is gone. A
// predefined key is always there: the hives keep their base keys.
const Key* keyOf(const Key& root, const OpenKey& k) { return hive::find(root, k.path); }

Key* makePath(Key& root, const Path& path) {
    Key* k = &root;
    for (const std::string& n : path) k = &k->makeSubkey(n);
    return k;
}

Path joined(const Path& a, const Path& b) {
    Path p = a;
    p.insert(p.end(), b.begin(), b.end());
    return p;
}

// Copies a name with its terminating zero into a buffer of *size characters;
// *size becomes the name's length.
DWORD copyName(const std::string& name, LPSTR buf, LPDWORD size) {
    if (!buf || !size) return ERROR_INVALID_PARAMETER;
    if (name.size() + 1 > *size) return ERROR_MORE_DATA;
    std::memcpy(buf, name.c_str(), name.size() + 1);
    *size = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// The data of a value into a caller's buffer: its size is always given back, the
// bytes only when they fit.
DWORD copyData(const hive::Value& v, LPDWORD type, LPBYTE data, LPDWORD size) {
    if (data && !size) return ERROR_INVALID_PARAMETER;
    if (type) *type = v.type;
    if (!size) return ERROR_SUCCESS;
    DWORD room = *size;
    *size = static_cast<DWORD>(v.data.size());
    if (!data) return ERROR_SUCCESS;
    if (room < v.data.size()) return ERROR_MORE_DATA;
    if (!v.data.empty()) std::memcpy(data, v.data.data(), v.data.size());
    return ERROR_SUCCESS;
}

}  // namespace

std::string win32::registryFolderPath()
{
    return registryFolder();
}

LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    OpenKey base;
    if (!resolve(hKey, base)) return ERROR_INVALID_HANDLE;
    Path sub;
    if (!splitPath(lpSubKey, sub)) return ERROR_BAD_PATHNAME;
    if ((samDesired & kWriteRights) && base.file->readOnly()) return ERROR_ACCESS_DENIED;
    DWORD rc = ERROR_SUCCESS;
    OpenKey opened{base.file, joined(base.path, sub), samDesired};
    Status s = base.file->read([&](const Key& root) {
        if (!keyOf(root, base))
            rc = ERROR_KEY_DELETED;
        else if (!hive::find(root, opened.path))
            rc = ERROR_FILE_NOT_FOUND;
    });
    if (s != Status::ok) return errorOf(s);
    if (rc != ERROR_SUCCESS) return rc;
    *phkResult = addOpenKey(std::move(opened));
    return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM samDesired, const SECURITY_ATTRIBUTES*,
                     PHKEY phkResult, LPDWORD lpdwDisposition) {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    OpenKey base;
    if (!resolve(hKey, base)) return ERROR_INVALID_HANDLE;
    Path sub;
    if (!splitPath(lpSubKey, sub)) return ERROR_BAD_PATHNAME;
    OpenKey opened{base.file, joined(base.path, sub), samDesired};
    DWORD rc = ERROR_SUCCESS;
    bool created = false;
    if (base.file->readOnly()) {
        // Only an existing key can be opened, and only for reading.
        if (samDesired & kWriteRights) return ERROR_ACCESS_DENIED;
        Status s = base.file->read([&](const Key& root) {
            if (!keyOf(root, base))
                rc = ERROR_KEY_DELETED;
            else if (!hive::find(root, opened.path))
                rc = ERROR_ACCESS_DENIED;
        });
        if (s != Status::ok) return errorOf(s);
    } else {
        Status s = base.file->change([&](Key& root) {
            if (!keyOf(root, base)) {
                rc = ERROR_KEY_DELETED;
                return false;
            }
            if (hive::find(root, opened.path)) return false;
            if (!(base.access & KEY_CREATE_SUB_KEY)) {
                rc = ERROR_ACCESS_DENIED;
                return false;
            }
            makePath(root, opened.path);
            created = true;
            return true;
        });
        if (s != Status::ok) return errorOf(s);
    }
    if (rc != ERROR_SUCCESS) return rc;
    if (lpdwDisposition) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *phkResult = addOpenKey(std::move(opened));
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    OpenKey k;
    if (!resolve(hKey, k)) return ERROR_INVALID_HANDLE;
    if (!(k.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    DWORD rc = ERROR_SUCCESS;
    Status s = k.file->read([&](const Key& root) {
        const Key* key = keyOf(root, k);
        const hive::Value* v = key ? key->value(lpValueName ? lpValueName : "") : nullptr;
        rc = !key ? ERROR_KEY_DELETED : !v ? ERROR_FILE_NOT_FOUND : copyData(*v, lpType, lpData, lpcbData);
    });
    return static_cast<LONG>(s == Status::ok ? rc : errorOf(s));
}

LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData) {
    OpenKey k;
    if (!resolve(hKey, k)) return ERROR_INVALID_HANDLE;
    if (!(k.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    if (!lpData && cbData) return ERROR_INVALID_PARAMETER;
    std::vector<uint8_t> data(lpData, lpData + (lpData ? cbData : 0));
    DWORD rc = ERROR_SUCCESS;
    Status s = k.file->change([&](Key& root) {
        Key* key = hive::find(root, k.path);
        if (!key) {
            rc = ERROR_KEY_DELETED;
            return false;
        }
        key->setValue(lpValueName ? lpValueName : "", dwType, std::move(data));
        return true;
    });
    return static_cast<LONG>(s == Status::ok ? rc : errorOf(s));
}

LONG RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
    OpenKey k;
    if (!resolve(hKey, k)) return ERROR_INVALID_HANDLE;
    if (!(k.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    DWORD rc = ERROR_SUCCESS;
    Status s = k.file->change([&](Key& root) {
        Key* key = hive::find(root, k.path);
        if (!key)
            rc = ERROR_KEY_DELETED;
        else if (!key->removeValue(lpValueName ? lpValueName : ""))
            rc = ERROR_FILE_NOT_FOUND;
        return rc == ERROR_SUCCESS;
    });
    return static_cast<LONG>(s == Status::ok ? rc : errorOf(s));
}

LONG RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
    OpenKey base;
    if (!resolve(hKey, base)) return ERROR_INVALID_HANDLE;
    if (!lpSubKey) return ERROR_INVALID_PARAMETER;
    Path sub;
    if (!splitPath(lpSubKey, sub)) return ERROR_BAD_PATHNAME;
    Path target = joined(base.path, sub);
    if (target.empty() || base.file->isBaseKey(target)) return ERROR_ACCESS_DENIED;
    DWORD rc = ERROR_SUCCESS;
    Status s = base.file->change([&](Key& root) {
        Path parentPath(target.begin(), target.end() - 1);
        Key* parent = hive::find(root, parentPath);
        Key* key = parent ? parent->subkey(target.back()) : nullptr;
        if (!keyOf(root, base))
            rc = ERROR_KEY_DELETED;
        else if (!key)
            rc = ERROR_FILE_NOT_FOUND;
        else if (!key->subkeys.empty())
            rc = ERROR_ACCESS_DENIED;  // as on Windows NT: subkeys first
        else
            parent->removeSubkey(target.back());
        return rc == ERROR_SUCCESS;
    });
    return static_cast<LONG>(s == Status::ok ? rc : errorOf(s));
}

LONG RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD, LPSTR lpClass,
                   LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
    OpenKey k;
    if (!resolve(hKey, k)) return ERROR_INVALID_HANDLE;
    if (!(k.access & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
    DWORD rc = ERROR_SUCCESS;
    Status s = k.file->read([&](const Key& root) {
        const Key* key = keyOf(root, k);
        if (!key) {
            rc = ERROR_KEY_DELETED;
            return;
        }
        if (dwIndex >= key->subkeys.size()) {
            rc = ERROR_NO_MORE_ITEMS;
            return;
        }
        rc = copyName(std::next(key->subkeys.begin(), dwIndex)->second->name, lpName, lpcchName);
    });
    if (s != Status::ok) return errorOf(s);
    if (rc == ERROR_SUCCESS) {
        // No key keeps a class or a time of its own here.
        if (lpClass && lpcchClass && *lpcchClass) *lpClass = '\0';
        if (lpcchClass) *lpcchClass = 0;
        if (lpftLastWriteTime) *lpftLastWriteTime = FILETIME{};
    }
    return rc;
}

LONG RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD, LPDWORD lpType,
                   LPBYTE lpData, LPDWORD lpcbData) {
    OpenKey k;
    if (!resolve(hKey, k)) return ERROR_INVALID_HANDLE;
    if (!(k.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    DWORD rc = ERROR_SUCCESS;
    Status s = k.file->read([&](const Key& root) {
        const Key* key = keyOf(root, k);
        if (!key) {
            rc = ERROR_KEY_DELETED;
            return;
        }
        if (dwIndex >= key->values.size()) {
            rc = ERROR_NO_MORE_ITEMS;
            return;
        }
        const hive::Value& v = key->values[dwIndex];
        rc = copyName(v.name, lpValueName, lpcchValueName);
        if (rc == ERROR_SUCCESS) rc = copyData(v, lpType, lpData, lpcbData);
    });
    return static_cast<LONG>(s == Status::ok ? rc : errorOf(s));
}

LONG RegCloseKey(HKEY hKey) {
    if (hKey == HKEY_LOCAL_MACHINE || hKey == HKEY_CURRENT_USER || hKey == HKEY_CLASSES_ROOT) return ERROR_SUCCESS;
    std::lock_guard<std::mutex> g(tableMutex);
    return openKeys.erase(reinterpret_cast<uintptr_t>(hKey)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
