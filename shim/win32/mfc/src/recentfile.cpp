// The application's profile in the registry and its recent-file list.
#include <cstdio>
#include <string>

#include "kernel/module.h"
#include "mfc/doc.h"
#include "registry/registry.h"

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFileMenu)
END_MESSAGE_MAP()

namespace {

// The program's file name without folder and extension.
std::string programName()
{
    char path[1024] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string s = path;
    size_t slash = s.find_last_of("\\/");
    if (slash != std::string::npos)
        s = s.substr(slash + 1);
    size_t dot = s.rfind('.');
    if (dot != std::string::npos && dot > 0)
        s = s.substr(0, dot);
    return s;
}

// The menu text of entry k: "&1 name" ("1&0" from the tenth), the name's own
// ampersands doubled so that they show.
CString entryLabel(int k, const CString& name)
{
    std::string shown;
    for (const char* p = name; *p; ++p) {
        shown += *p;
        if (*p == '&')
            shown += '&';
    }
    char number[16];
    int n = k + 1;
    if (n < 10)
        std::snprintf(number, sizeof number, "&%d ", n);
    else
        std::snprintf(number, sizeof number, "%d&%d ", n / 10, n % 10);
    return CString((number + shown).c_str());
}

}  // namespace

void CWinApp::SetRegistryKey(LPCSTR lpszRegistryKey)
{
    m_registryKey = lpszRegistryKey != nullptr ? lpszRegistryKey : "";
    m_pszRegistryKey = m_registryKey.c_str();
    m_profileName = m_pszAppName != nullptr && *m_pszAppName ? m_pszAppName : programName();
    m_pszProfileName = m_profileName.c_str();
}

namespace {

// The section's key under the profile; null without a registry key.
HKEY sectionKey(const CWinApp& app, LPCSTR section, bool create)
{
    if (app.m_pszRegistryKey == nullptr || section == nullptr)
        return nullptr;
    std::string path = std::string("Software\\") + app.m_pszRegistryKey + "\\" + app.m_pszProfileName + "\\" + section;
    HKEY key = nullptr;
    LONG rc = create ? RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                       KEY_READ | KEY_WRITE, nullptr, &key, nullptr)
                     : RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key);
    return rc == ERROR_SUCCESS ? key : nullptr;
}

}  // namespace

CString CWinApp::GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault)
{
    CString fallback = lpszDefault != nullptr ? lpszDefault : "";
    HKEY key = sectionKey(*this, lpszSection, false);
    if (key == nullptr)
        return fallback;
    DWORD type = 0;
    DWORD size = 0;
    CString out = fallback;
    if (RegQueryValueExA(key, lpszEntry, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
        std::string buf(size + 1, '\0');
        if (RegQueryValueExA(key, lpszEntry, nullptr, &type, reinterpret_cast<LPBYTE>(buf.data()), &size)
            == ERROR_SUCCESS)
            out = buf.c_str();
    }
    RegCloseKey(key);
    return out;
}

BOOL CWinApp::WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue)
{
    HKEY key = sectionKey(*this, lpszSection, true);
    if (key == nullptr || lpszEntry == nullptr) {
        if (key != nullptr)
            RegCloseKey(key);
        return FALSE;
    }
    LONG rc;
    if (lpszValue == nullptr) {
        rc = RegDeleteValueA(key, lpszEntry);
        if (rc == ERROR_FILE_NOT_FOUND)
            rc = ERROR_SUCCESS;
    } else {
        rc = RegSetValueExA(key, lpszEntry, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpszValue),
                            static_cast<DWORD>(std::char_traits<char>::length(lpszValue) + 1));
    }
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

UINT CWinApp::GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault)
{
    HKEY key = sectionKey(*this, lpszSection, false);
    if (key == nullptr)
        return static_cast<UINT>(nDefault);
    DWORD type = 0;
    DWORD v = 0;
    DWORD size = sizeof v;
    LONG rc = RegQueryValueExA(key, lpszEntry, nullptr, &type, reinterpret_cast<LPBYTE>(&v), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS && type == REG_DWORD && size == sizeof v ? v : static_cast<UINT>(nDefault);
}

BOOL CWinApp::WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue)
{
    HKEY key = sectionKey(*this, lpszSection, true);
    if (key == nullptr)
        return FALSE;
    DWORD v = static_cast<DWORD>(nValue);
    LONG rc = RegSetValueExA(key, lpszEntry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU)
{
    if (nMaxMRU == 0 || m_pRecentFileList != nullptr)
        return;
    if (nMaxMRU > ID_FILE_MRU_LAST - ID_FILE_MRU_FILE1 + 1)
        nMaxMRU = ID_FILE_MRU_LAST - ID_FILE_MRU_FILE1 + 1;
    m_pRecentFileList = new CRecentFileList(ID_FILE_MRU_FILE1, "Recent File List", "File%d", static_cast<int>(nMaxMRU));
    m_pRecentFileList->ReadList();
}

void CWinApp::AddToRecentFileList(LPCSTR lpszPathName)
{
    if (m_pRecentFileList != nullptr)
        m_pRecentFileList->Add(lpszPathName);
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI)
{
    if (m_pRecentFileList == nullptr)
        pCmdUI->Enable(FALSE);
    else
        m_pRecentFileList->UpdateMenu(pCmdUI);
}

int CWinApp::ExitInstance()
{
    if (m_pRecentFileList != nullptr)
        m_pRecentFileList->WriteList();
    return CWinThread::ExitInstance();
}

CRecentFileList::CRecentFileList(UINT nStart, LPCSTR lpszSection, LPCSTR lpszEntryFormat, int nSize)
    : m_strSectionName(lpszSection), m_strEntryFormat(lpszEntryFormat), m_nStart(nStart),
      m_arrNames(static_cast<size_t>(nSize > 0 ? nSize : 0))
{
}

void CRecentFileList::Add(LPCSTR lpszPathName)
{
    if (lpszPathName == nullptr || *lpszPathName == 0 || m_arrNames.empty())
        return;
    CString name = lpszPathName;
    // Where it is already, or the last slot; the ones before move down by one.
    size_t at = m_arrNames.size() - 1;
    for (size_t k = 0; k < m_arrNames.size(); ++k) {
        if (m_arrNames[k].CompareNoCase(name) == 0) {
            at = k;
            break;
        }
    }
    for (size_t k = at; k > 0; --k)
        m_arrNames[k] = m_arrNames[k - 1];
    m_arrNames[0] = name;
}

void CRecentFileList::Remove(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetSize())
        return;
    for (size_t k = static_cast<size_t>(nIndex); k + 1 < m_arrNames.size(); ++k)
        m_arrNames[k] = m_arrNames[k + 1];
    m_arrNames.back().Empty();
}

void CRecentFileList::ReadList()
{
    CWinApp* app = AfxGetApp();
    for (size_t k = 0; k < m_arrNames.size(); ++k) {
        CString entry;
        entry.Format(m_strEntryFormat, static_cast<int>(k + 1));
        m_arrNames[k] = app != nullptr ? app->GetProfileString(m_strSectionName, entry) : CString();
    }
}

void CRecentFileList::WriteList()
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return;
    for (size_t k = 0; k < m_arrNames.size(); ++k) {
        CString entry;
        entry.Format(m_strEntryFormat, static_cast<int>(k + 1));
        app->WriteProfileString(m_strSectionName, entry,
                                m_arrNames[k].IsEmpty() ? nullptr : static_cast<LPCSTR>(m_arrNames[k]));
    }
}

void CRecentFileList::UpdateMenu(CCmdUI* pCmdUI)
{
    CMenu* menu = pCmdUI->m_pMenu;
    if (menu == nullptr)
        return;
    UINT pos = pCmdUI->m_nIndex;
    if (m_strOriginal.IsEmpty())
        menu->GetMenuString(pos, m_strOriginal, MF_BYPOSITION);
    // The entries shown before (the placeholder carries the first one's command).
    for (size_t k = 0; k < m_arrNames.size(); ++k)
        while (menu->DeleteMenu(m_nStart + static_cast<UINT>(k), MF_BYCOMMAND)) {}
    UINT shown = 0;
    for (size_t k = 0; k < m_arrNames.size() && !m_arrNames[k].IsEmpty(); ++k, ++shown)
        menu->InsertMenu(pos + shown, MF_BYPOSITION | MF_STRING, m_nStart + static_cast<UINT>(k),
                         entryLabel(static_cast<int>(k), m_arrNames[k]));
    if (shown == 0) {
        menu->InsertMenu(pos, MF_BYPOSITION | MF_STRING | MF_GRAYED, m_nStart, m_strOriginal);
        shown = 1;
    }
    // The pop-up's update goes on after the last entry.
    pCmdUI->m_nIndex = pos + shown - 1;
    pCmdUI->m_nIndexMax = menu->GetMenuItemCount();
    pCmdUI->m_bEnableChanged = TRUE;
}
