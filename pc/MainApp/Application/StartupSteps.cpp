/*
 * Prepares the registry and disk for the main program through separate functions that keep no
 * state in memory between calls. Each one that edits the registry opens its own key under
 * HKEY_LOCAL_MACHINE and closes it before returning. ApplyDisplayGamma relies on LookUpGammaType
 * to pick the instruments and on a registry flag to run once. DeleteTabPersistence finds its
 * subkey and hands it to the recursive DeleteKeyTree.
 */
#include "StartupSteps.h"

#include <cctype>
#include <cstring>
#include <string>

#include "base/errors.h"
#include "base/last_error.h"
#include "files/directory.h"
#include "files/profile.h"
#include "kernel/handle.h"
#include "kernel/toolhelp.h"
#include "outside/notify.h"

namespace {

const char* const kScopeKey = "Software\\Morvantel\\MvlScope";

struct DirPath {
    const char* value;
    const char* fallback;
};
// InitDirectoryPaths works through these in order and stops at the first default it cannot write,
// so later entries then stay as they were.
const DirPath kDirPaths[] = {
    {"ImagePath", "C:\\MvlScope\\images"},     {"WaveformDataPath", "C:\\MvlScope\\data"},
    {"MeasurementPath", "C:\\MvlScope\\data"}, {"SetupPath", "C:\\MvlScope\\setups"},
    {"RefPath", "C:\\MvlScope\\waveforms"},    {"UserMaskPath", "C:\\MvlScope\\Masks"},
};

// Instruments whose displays need the driver's gamma correction; "ALL" takes
// every unit of the model, otherwise serial numbers above the threshold.
struct GammaRow {
    const char* model;
    const char* threshold;
    // ApplyDisplayGamma takes any value but -1 as a match.
    int adjust;
};
const GammaRow kGammaRows[] = {
    {"Qrs5105", "ALL", 72},     {"Qrs5110", "ALL", 72},     {"Bvq5105", "ALL", 72},     {"Bvq5110", "ALL", 72},
    {"Qrs5052", "B020000", 72}, {"Qrs5054", "B020000", 72}, {"Qrs5104", "B010000", 72}, {"Bvq5104", "B010000", 72},
    {"Qrs5032", "B030000", 72}, {"Qrs5034", "B030000", 72},
};

// The loop ends at the shorter text's terminator, so the last comparison is true only if both end
// there: "abc" and "abcd" differ. The unsigned char casts keep negative characters out of tolower,
// where they are undefined.
bool sameNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

bool pathPresent(const char* path)
{
    if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES)
        return true;
    // A refused path does exist, so it counts as present and the user's setting is kept.
    return GetLastError() == ERROR_ACCESS_DENIED;
}

}  // namespace

int CountScopeInstances()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    // A failed snapshot gives 0, the same as no match. Otherwise a caller that itself runs under
    // the name is part of the count.
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    int count = 0;
    PROCESSENTRY32 entry{};
    // Process32First fails unless the structure's size is filled in beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        const char* name = std::strrchr(entry.szExeFile, '\\');
        name = name ? name + 1 : entry.szExeFile;
        if (sameNoCase(name, "MvlScope.exe"))
            ++count;
    }
    CloseHandle(snapshot);
    return count;
}

bool InitDirectoryPaths()
{
    HKEY key = nullptr;
    const std::string path = std::string(kScopeKey) + "\\DirPaths";
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        return false;
    bool ok = true;
    for (const DirPath& d : kDirPaths) {
        // A value too long for the buffer counts as missing.
        char text[MAX_PATH + 1] = {};
        // One byte less than the zero-filled buffer, so the text stays terminated even if the
        // stored value has no terminator. The size is reset on each pass because the query
        // overwrites it.
        DWORD size = MAX_PATH, type = 0;
        const LONG r = RegQueryValueExA(key, d.value, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
        if (r == ERROR_SUCCESS && type == REG_SZ && pathPresent(text))
            continue;
        if (RegSetValueExA(key, d.value, 0, REG_SZ, reinterpret_cast<const BYTE*>(d.fallback),
                           static_cast<DWORD>(std::strlen(d.fallback) + 1))
            != ERROR_SUCCESS) {
            NotifyMessageEx(nullptr, 2, 224, 1, nullptr, d.fallback);
            ok = false;
            break;
        }
    }
    RegCloseKey(key);
    return ok;
}

void MakeDataDirectories()
{
    for (const char* d : {"C:\\MvlScope\\Data", "C:\\MvlScope\\Images", "C:\\MvlScope\\Masks",
                          "C:\\MvlScope\\Setups", "C:\\MvlScope\\Waveforms"}) {
        // CreateDirectoryA makes only the last level of a path, so the parent comes first. A
        // directory that already exists just makes the call fail, and the results are ignored.
        CreateDirectoryA("C:\\MvlScope", nullptr);
        CreateDirectoryA(d, nullptr);
    }
}

int LookUpGammaType(const CString& model, const CString& serial)
{
    for (const GammaRow& row : kGammaRows) {
        if (model != row.model)
            continue;
        if (std::strcmp(row.threshold, "ALL") == 0)
            return row.adjust;
        // Plain text order, threshold excluded: for "Qrs5052", serial "B020001" gives 72 while
        // "B020000" gives -1. The first row with the model decides.
        return std::strcmp(serial, row.threshold) > 0 ? row.adjust : -1;
    }
    return -1;
}

void ApplyDisplayGamma(const CString& model, const CString& serial)
{
    HKEY key = nullptr;
    const std::string path = std::string(kScopeKey) + "\\Internal";
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        return;
    DWORD adjusted = 0, size = sizeof adjusted, type = 0;
    if (RegQueryValueExA(key, "AdjustedGamma", nullptr, &type, reinterpret_cast<BYTE*>(&adjusted), &size)
            != ERROR_SUCCESS
        || type != REG_DWORD) {
        adjusted = 0;
        RegSetValueExA(key, "AdjustedGamma", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&adjusted), sizeof adjusted);
    }
    if (adjusted == 0) {
        if (LookUpGammaType(model, serial) != -1) {
            char dir[MAX_PATH] = {};
            GetSystemDirectoryA(dir, sizeof dir);
            // The full path is needed: given a bare file name, the profile functions use the
            // Windows directory.
            const std::string file = std::string(dir) + "\\CHIPSDSP.DAT";
            WritePrivateProfileStringA("GammaCorrection", "AdjustType", "32771", file.c_str());
            WritePrivateProfileStringA("GammaCorrection", "Gamma", "80", file.c_str());
        }
        // Set for unlisted instruments too, so the table is not consulted again at the next start.
        adjusted = 1;
        RegSetValueExA(key, "AdjustedGamma", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&adjusted), sizeof adjusted);
    }
    RegCloseKey(key);
}

void DeleteTabPersistence()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kScopeKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    char name[256];
    for (DWORD k = 0;; ++k) {
        DWORD size = sizeof name;
        if (RegEnumKeyExA(key, k, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        if (sameNoCase(name, "TabPersistence")) {
            // Enumeration stops after this, since deleting a subkey shifts the indices of those
            // behind it.
            DeleteKeyTree(key, name);
            break;
        }
    }
    RegCloseKey(key);
}

// RegDeleteKeyA refuses a key that still has subkeys, hence children first. The result is
// ERROR_SUCCESS or the code of the first step that failed.
LONG DeleteKeyTree(HKEY parent, const char* name)
{
    HKEY key = nullptr;
    LONG r = RegOpenKeyExA(parent, name, 0, KEY_ALL_ACCESS, &key);
    if (r != ERROR_SUCCESS)
        return r;
    char child[256];
    for (;;) {
        DWORD size = sizeof child;
        // Index 0 each time, because every deletion moves the remaining subkeys down by one.
        if (RegEnumKeyExA(key, 0, child, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        // Giving up here also ends the loop: a child that cannot be deleted would stay at index 0
        // and be found again forever.
        if ((r = DeleteKeyTree(key, child)) != ERROR_SUCCESS) {
            RegCloseKey(key);
            return r;
        }
    }
    RegCloseKey(key);
    return RegDeleteKeyA(parent, name);
}
