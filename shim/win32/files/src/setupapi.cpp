// Device interface sets: the instances a peer publishes in the runtime folder
// (device_folder.h), taken as a snapshot when the set is made.
#include "files/setupapi.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/last_error.h"
#include "base/settings.h"
#include "device_folder.h"

namespace mvlfiles {
namespace {

// A set's address doubles as its HDEVINFO. After SetupDiGetClassDevsA has filled it nothing here
// changes it, so an enumeration index keeps naming the same path until the set is destroyed.
struct DeviceInfoSet {
    GUID guid;
    std::vector<std::string> paths;
};

// The sets handed out and not yet destroyed. The lock guards membership in live, not the contents
// of a set.
struct SetTable {
    std::mutex lock;
    std::set<DeviceInfoSet*> live;
};

SetTable& sets()
{
    // Allocated once and never deleted, so the table still exists for calls made while static
    // objects are being destroyed at exit.
    static auto* t = new SetTable;
    return *t;
}

// The set of a handle, or null with ERROR_INVALID_HANDLE. Sets are not shared
// between threads while in use, as the calls' callers hold them.
DeviceInfoSet* setOf(HDEVINFO handle)
{
    SetTable& t = sets();
    std::lock_guard<std::mutex> hold(t.lock);
    // The handle is only compared as a pointer until it is found in the table, so a null or
    // made-up handle ends in ERROR_INVALID_HANDLE without being dereferenced.
    auto it = t.live.find(static_cast<DeviceInfoSet*>(handle));
    if (it == t.live.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return *it;
}

std::string guidText(const GUID& g)
{
    // The text has 32 hex digits, 4 dashes and 2 braces, 38 characters, and with the terminator it
    // fits the 40 bytes.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                  g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

}  // namespace
}  // namespace mvlfiles

using namespace mvlfiles;

HDEVINFO SetupDiGetClassDevsA(const GUID* classGuid, LPCSTR /*enumerator*/, HWND /*parent*/, DWORD flags)
{
    if (classGuid == nullptr || (flags & DIGCF_DEVICEINTERFACE) == 0 || (flags & DIGCF_ALLCLASSES) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // A class without instances still gives a valid set. The caller finds it empty when
    // enumerating index 0 fails with ERROR_NO_MORE_ITEMS.
    auto set = std::make_unique<DeviceInfoSet>();
    set->guid = *classGuid;
    std::string text = guidText(*classGuid);
    // Only present instances exist here: a published folder without its peer is
    // an instance that went away.
    for (const std::string& instance : presentInstances(win32::runtimeDir(), text))
        set->paths.push_back(interfacePath(text, instance));
    SetTable& t = sets();
    std::lock_guard<std::mutex> hold(t.lock);
    DeviceInfoSet* raw = set.release();
    t.live.insert(raw);
    return raw;
}

BOOL SetupDiEnumDeviceInterfaces(HDEVINFO handle, PSP_DEVINFO_DATA /*device*/, const GUID* interfaceGuid,
                                 DWORD index, PSP_DEVICE_INTERFACE_DATA data)
{
    DeviceInfoSet* set = setOf(handle);
    if (set == nullptr)
        return FALSE;
    if (interfaceGuid == nullptr || data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (data->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA)) {
        SetLastError(ERROR_INVALID_USER_BUFFER);
        return FALSE;
    }
    // A different class GUID ends the enumeration just as an index past the end does. With two
    // paths, indexes 0 and 1 succeed and 2 gives ERROR_NO_MORE_ITEMS, on which a caller's loop
    // stops.
    if (std::memcmp(interfaceGuid, &set->guid, sizeof(GUID)) != 0 || index >= set->paths.size()) {
        SetLastError(ERROR_NO_MORE_ITEMS);
        return FALSE;
    }
    data->InterfaceClassGuid = set->guid;
    data->Flags = SPINT_ACTIVE;
    data->Reserved = index + 1;   // which instance of the set, from 1
    return TRUE;
}

BOOL SetupDiGetDeviceInterfaceDetailA(HDEVINFO handle, PSP_DEVICE_INTERFACE_DATA data,
                                      PSP_DEVICE_INTERFACE_DETAIL_DATA_A detail, DWORD detailSize,
                                      PDWORD required, PSP_DEVINFO_DATA /*device*/)
{
    DeviceInfoSet* set = setOf(handle);
    if (set == nullptr)
        return FALSE;
    // Reserved is the link back to the enumeration: index 0 was stored as 1 and reads paths[0]
    // below. Counting from 1 leaves 0 to mean a record that no enumeration filled.
    if (data == nullptr || data->Reserved == 0 || data->Reserved > set->paths.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string& path = set->paths[data->Reserved - 1];
    DWORD needed = static_cast<DWORD>(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath) + path.size() + 1);
    if (required)
        *required = needed;
    // Callers usually ask twice: first with a null detail and size 0 to learn the size, where
    // ERROR_INSUFFICIENT_BUFFER is the expected answer, then with a buffer of that size. That is
    // why required is set before this check.
    if (detail == nullptr || detailSize < needed) {
        SetLastError(detail == nullptr && detailSize != 0 ? ERROR_INVALID_USER_BUFFER : ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // cbSize tells the size of the structure's fixed part, not of the buffer. 5 is a 4-byte cbSize
    // plus one character without tail padding; sizeof may include padding, so both are accepted.
    if (detail->cbSize != 5 && detail->cbSize != sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A)) {
        SetLastError(ERROR_INVALID_USER_BUFFER);
        return FALSE;
    }
    std::memcpy(detail->DevicePath, path.c_str(), path.size() + 1);
    return TRUE;
}

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO handle)
{
    SetTable& t = sets();
    std::lock_guard<std::mutex> hold(t.lock);
    auto it = t.live.find(static_cast<DeviceInfoSet*>(handle));
    if (it == t.live.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    delete *it;
    t.live.erase(it);
    return TRUE;
}
