// What the view's copy and export of images, waveforms and measurements share: the
// settings keys and their readers, the instrument's save of a waveform or histogram
// into a file, and text handed to the clipboard.
#pragma once

#include <cstddef>

#include "mfc/oledata.h"
#include "mfc/string.h"
#include "registry/registry.h"

class CParamBase;

namespace copysupport {

constexpr char kCopyKey[] = "Software\\Morvantel\\MvlScope\\Edit";
constexpr char kExportKey[] = "Software\\Morvantel\\MvlScope\\File";

// A string value of a key that the readers do not write: empty when missing (the
// buffer's size bounds it).
CString ReadText(const char* key, const char* name, size_t buffer);

// A key opened (created when missing) for the readers that write their defaults.
class SettingsKey {
public:
    explicit SettingsKey(const char* path);
    ~SettingsKey();
    SettingsKey(const SettingsKey&) = delete;
    SettingsKey& operator=(const SettingsKey&) = delete;
    bool Open() const { return m_key != nullptr; }
    // The string value into a buffer of that size; a missing value (or, with
    // stringOnly, one of another type) is written with its default. False only when
    // the default could not be written.
    bool Text(const char* name, const char* fallback, size_t buffer, CString& out, bool stringOnly = false);

private:
    HKEY m_key = nullptr;
};

// Has the instrument save source (a waveform or the histogram) into its file
// instrumentName and waits for the save to end; false, with nothing asked, when a
// save parameter is missing. A save that does not end within 15 s is not reported.
bool SaveOnInstrument(long source, const CString& instrumentName);

// Waits up to 15 s for the save parameter mode to read OFF again, letting only
// keyboard messages through so that no second command starts meanwhile.
void WaitForSave(CParamBase* mode);

// The file's bytes (ending in a NUL) as CF_TEXT on the clipboard.
void PutTextOnClipboard(CSharedFile& file);

}  // namespace copysupport
