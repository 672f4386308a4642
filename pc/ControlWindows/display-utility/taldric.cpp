/*
 * Runs one modal set-up dialog for either the copy or the export command and keeps its radio
 * button choices as text in the registry. OpenTaldric builds the dialog on its stack and publishes
 * it in s_open, under a mutex, so that CloseTaldric can end it from elsewhere. The buttons are set
 * from the registry when the dialog starts and written back only when it is left by OK or by its
 * action button; a cancel stores nothing. The action button also posts the caller's command, after
 * the dialog has been told to close.
 */
#include "taldric.h"

#include <cstring>
#include <memory>
#include <mutex>

#include "controls/dialog.h"
#include "mfc/dialog.h"
#include "mfc/resource.h"
#include "registry/registry.h"
#include "user/message.h"
#include "user/window.h"
#include "kernel/resource.h"

namespace {

constexpr int kAction = 28030;
// Each group's button IDs run on from its first in the order of the names below: 28102 is the
// third source, "Measurement". A new name needs its button at the matching place.
constexpr int kSourceFirst = 28100, kPaletteFirst = 28110, kViewFirst = 28120;
const char* const kSources[] = {"Image", "Waveform", "Measurement"};
const char* const kPalettes[] = {"Color", "Grayscale", "BW"};
const char* const kViews[] = {"Full", "Grat"};

HINSTANCE thisModule()
{
    // The address of a static in this library leads to the library's own module, where the dialog
    // resources are, and not to the program that loaded it.
    static const int anchor = 0;
    return win32::moduleOfAddress(&anchor);
}

CString readText(const char* path, const char* name)
{
    HKEY key = nullptr;
    char value[128] = {};
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return CString();
    // One byte less than the buffer, so the text ends in a zero even when the stored value has
    // none. A missing key, another type or a value over 127 bytes gives an empty string.
    DWORD size = sizeof value - 1, type = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS
        || type != REG_SZ)
        value[0] = 0;
    RegCloseKey(key);
    return CString(value);
}

void writeText(const char* path, const char* name, const char* text)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        return;
    // The length counts the closing zero, as REG_SZ expects: "Color" is written as 6 bytes.
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                   static_cast<DWORD>(std::strlen(text) + 1));
    RegCloseKey(key);
}

template <size_t N>
int indexOf(const char* const (&names)[N], const CString& text)
{
    // Case doesn't matter, and a text that is empty or not in the list gives 0, so the first
    // button is the default.
    for (size_t k = 0; k < N; ++k)
        if (text.CompareNoCase(names[k]) == 0)
            return static_cast<int>(k);
    return 0;
}

class CTaldricDlg : public CDialog {
public:
    CTaldricDlg(CWnd* parent, const char* name, eTaldricDlgTypeTag kind, UINT command)
        : CDialog(kind == eTaldricExport ? 28011 : 28009, parent), m_kind(kind), m_name(name ? name : ""),
          m_command(command)
    {
    }

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        const bool exporting = m_kind == eTaldricExport;
        const char* key = exporting ? kFileKey : kEditKey;
        const CString source = readText(key, exporting ? "ExportSource" : "CopySource");
        ::CheckRadioButton(m_hWnd, kSourceFirst, kSourceFirst + 2, kSourceFirst + indexOf(kSources, source));
        ::CheckRadioButton(m_hWnd, kPaletteFirst, kPaletteFirst + 2,
                           kPaletteFirst + indexOf(kPalettes, readText(kSendKey, exporting ? "ExportPalette" : "ImagePalette")));
        ::CheckRadioButton(m_hWnd, kViewFirst, kViewFirst + 1,
                           kViewFirst + indexOf(kViews, readText(kSendKey, exporting ? "ExportView" : "ImageView")));
        if (!m_name.IsEmpty())
            SetWindowText(m_name);
        return TRUE;
    }

    void OnOK() override
    {
        // Stores while the buttons can still be read, before the base class ends the dialog.
        Store();
        CDialog::OnOK();
    }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (LOWORD(wParam) == kAction && HIWORD(wParam) == BN_CLICKED) {
            HWND action = ::GetDlgItem(m_hWnd, kAction);
            // Read before OnOK, which closes the dialog; the answer decides only about the
            // command, not about the closing.
            const bool enabled = action && ::IsWindowEnabled(action);
            OnOK();
            CWinApp* app = AfxGetApp();
            // Posted and not sent, so the main window handles the command after the modal loop has
            // ended, with the choices already in the registry.
            if (enabled && (m_kind == eTaldricCopy || m_kind == eTaldricExport) && app && app->m_pMainWnd)
                ::PostMessageA(app->m_pMainWnd->m_hWnd, WM_COMMAND, m_command, 0);
            return TRUE;
        }
        return CDialog::OnCommand(wParam, lParam);
    }

    static constexpr const char* kEditKey = "Software\\Morvantel\\MvlScope\\Edit";
    static constexpr const char* kFileKey = "Software\\Morvantel\\MvlScope\\File";
    static constexpr const char* kSendKey = "Software\\Morvantel\\MvlScope\\Send";

private:
    template <size_t N>
    const char* checked(const char* const (&names)[N], int first)
    {
        // With no button of the group checked, the first name is stored.
        for (size_t k = 0; k < N; ++k)
            if (::IsDlgButtonChecked(m_hWnd, first + static_cast<int>(k)) == BST_CHECKED)
                return names[k];
        return names[0];
    }

    // The choices: the source under the command's own key; palette and view
    // under Send for the export, under the copy key for the copy.
    void Store()
    {
        const bool exporting = m_kind == eTaldricExport;
        writeText(exporting ? kFileKey : kEditKey, exporting ? "ExportSource" : "CopySource",
                  checked(kSources, kSourceFirst));
        writeText(exporting ? kSendKey : kEditKey, exporting ? "ExportPalette" : "ImagePalette",
                  checked(kPalettes, kPaletteFirst));
        writeText(exporting ? kSendKey : kEditKey, exporting ? "ExportView" : "ImageView", checked(kViews, kViewFirst));
    }

    eTaldricDlgTypeTag m_kind;
    CString m_name;
    UINT m_command;
};

// Guards s_open, which points to a dialog on OpenTaldric's stack and is valid only while that
// dialog runs.
std::mutex s_mutex;
CTaldricDlg* s_open = nullptr;

}  // namespace

int OpenTaldric(CWnd* parent, const char* name, eTaldricDlgTypeTag kind, UINT command)
{
    // The library's dialogs join the resource chain for as long as it is loaded.
    static AFX_EXTENSION_MODULE module;
    static std::unique_ptr<CDynLinkLibrary> chain;
    // Done once, on the first successful call; if it fails, chain stays empty and the next call
    // tries again.
    if (!chain && AfxInitExtensionModule(module, thisModule()))
        chain = std::make_unique<CDynLinkLibrary>(module);
    int result = -1;
    {
        CTaldricDlg dialog(parent, name, kind, command);
        {
            // Held only for the assignment. Were it held through DoModal, a CloseTaldric called
            // from the dialog's own message loop would lock the same mutex twice on one thread.
            std::lock_guard<std::mutex> lock(s_mutex);
            s_open = &dialog;
        }
        result = static_cast<int>(dialog.DoModal());
        std::lock_guard<std::mutex> lock(s_mutex);
        // Cleared before the dialog is destroyed at the end of this block, so CloseTaldric can't
        // reach a dead object.
        s_open = nullptr;
    }
    return result;
}

void CloseTaldric()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    // The dialog is published before its window exists, so the handle is tested as well.
    if (s_open && s_open->m_hWnd)
        s_open->EndDialog(2);
}
