/*
 * Text settings are read from the registry, either leaving it as it is or storing a default where
 * the query fails. A save on the instrument is made of parameter writes, the mode coming last,
 * followed by polling that same mode until it reads OFF or the time is up. Clipboard text travels
 * as a memory handle whose ownership passes from the shared file to an OLE data source.
 */
#include "ViewCopySupport.h"

#include <cstring>
#include <memory>
#include <string>

#include "entry_points.h"
#include "kernel/wait.h"
#include "ostrivel.h"
#include "param_base.h"
#include "user/message.h"

namespace copysupport {

namespace {

constexpr DWORD kSaveWaitMs = 15000;

}  // namespace

CString ReadText(const char* key, const char* name, size_t buffer)
{
    HKEY k = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return CString();
    // The query is told one byte less than the buffer holds, so the last byte stays zero and ends
    // text stored without a NUL. With a buffer of 8, a value of more than 7 bytes fails the query
    // and gives an empty string.
    std::string b(buffer, '\0');
    DWORD size = static_cast<DWORD>(buffer - 1), type = 0;
    CString out;
    if (::RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(b.data()), &size) == ERROR_SUCCESS)
        out = CString(b.c_str());
    ::RegCloseKey(k);
    return out;
}

SettingsKey::SettingsKey(const char* path)
{
    DWORD disposition = 0;
    if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                          &m_key, &disposition) != ERROR_SUCCESS)
        m_key = nullptr;
}

SettingsKey::~SettingsKey()
{
    if (m_key) ::RegCloseKey(m_key);
}

bool SettingsKey::Text(const char* name, const char* fallback, size_t buffer, CString& out, bool stringOnly)
{
    std::string b(buffer, '\0');
    DWORD size = static_cast<DWORD>(buffer - 1), type = 0;
    // Each failed query, that of a value too long for the buffer included, goes on to the write of
    // the default.
    if (::RegQueryValueExA(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(b.data()), &size) == ERROR_SUCCESS &&
        (!stringOnly || type == REG_SZ)) {
        out = CString(b.c_str());
        return true;
    }
    if (::RegSetValueExA(m_key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(fallback),
                         static_cast<DWORD>(std::strlen(fallback) + 1)) != ERROR_SUCCESS)
        return false;
    out = fallback;
    return true;
}

void WaitForSave(CParamBase* mode)
{
    const DWORD start = ::GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 is
    // 0x200, or 512 ms.
    while (::GetTickCount() - start < kSaveWaitMs) {
        long v = ENUM_OFF;
        // A failed read does not count as the end, although v already holds OFF.
        if (mode->SyncGetValue(v, -1) == 0 && v == ENUM_OFF) return;
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        ::Sleep(10);
    }
}

bool SaveOnInstrument(long source, const CString& instrumentName)
{
    using Bound = std::unique_ptr<CParamBase>;
    auto bind = [](const char* name) { return Bound(CreateParam(name, "", 3)); };
    Bound mode = bind("saveRecallWfm_mode"), file = bind("saveRecallWfm_filename"),
          saveSource = bind("saveRecallWfm_saveSource"), destination = bind("saveRecallWfm_saveDestination"),
          device = bind("saveRecallWfm_IOdevice");
    if (!mode || !file || !saveSource || !destination || !device) return false;
    file->SyncSetValue(instrumentName, -1);
    saveSource->SyncSetValue(source, -1);
    destination->SyncSetValue(static_cast<long>(ENUM_WFMfile), -1);
    device->SyncSetValue(static_cast<long>(ENUM_WFMdisk), -1);
    // Written last, so that the file, source, destination and device are already in place when the
    // save begins.
    mode->SyncSetValue(static_cast<long>(ENUM_WFMsave), -1);
    WaitForSave(mode.get());
    return true;
}

void PutTextOnClipboard(CSharedFile& file)
{
    auto* source = new COleDataSource;
    // Detach gives up the file's memory; from here the data source owns it.
    source->CacheGlobalData(CF_TEXT, file.Detach());
    try {
        // Once this succeeds the clipboard holds the data source, so it is deleted here only when
        // the call throws.
        source->SetClipboard();
    } catch (CException* e) {
        e->Delete();
        delete source;
    }
}

}  // namespace copysupport
