// Private-profile calls over the text functions of profile_text.h.
#include "files/profile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "base/errors.h"
#include "base/last_error.h"
#include "drive_map.h"
#include "host_file.h"
#include "profile_text.h"

namespace mvlfiles {
namespace {

// The host path of a profile file; false with the error set.
bool profilePath(LPCSTR fileName, std::string& path)
{
    if (fileName == nullptr || *fileName == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::string name = fileName;
    // A bare name belongs to the Windows folder: "app.ini" becomes "C:\WINDOWS\app.ini". A name
    // with a slash, backslash or colon goes to resolvePath as it is.
    if (name.find_first_of("\\/:") == std::string::npos)
        name = "C:\\WINDOWS\\" + name;
    if (uint32_t e = resolvePath(name.c_str(), path); e != 0) {
        SetLastError(e);
        return false;
    }
    // Only a file (or no file yet): reading a pipe would wait, replacing it would
    // take a device away.
    struct stat st{};
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    return true;
}

// A file that can't be opened gives empty text, so readers fall back to their defaults and a write
// starts a new file.
std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Cuts the value to size - 1 characters and always ends it with a zero: "hello" with size 4 stores
// "hel" and returns 3.
DWORD copyValue(const std::string& value, LPSTR buffer, DWORD size)
{
    if (buffer == nullptr || size == 0)
        return 0;
    size_t n = value.size() < size - 1 ? value.size() : size - 1;
    std::memcpy(buffer, value.data(), n);
    buffer[n] = 0;
    return static_cast<DWORD>(n);
}

// Each name is followed by its zero, and one more zero ends the list. "ab" and "cd" with size 10
// fill seven bytes and return 6, which leaves out the last zero.
DWORD copyList(const std::vector<std::string>& names, LPSTR buffer, DWORD size)
{
    if (buffer == nullptr || size == 0)
        return 0;
    if (size == 1) {
        buffer[0] = 0;
        return 0;
    }
    size_t at = 0;
    for (const std::string& name : names) {
        if (at + name.size() + 1 > size - 1) {
            // What fits of the name, and the list's two zeros at the end.
            size_t n = size - 2 - at;
            std::memcpy(buffer + at, name.data(), n);
            buffer[size - 2] = 0;
            buffer[size - 1] = 0;
            return size - 2;
        }
        std::memcpy(buffer + at, name.c_str(), name.size() + 1);
        at += name.size() + 1;
    }
    buffer[at] = 0;
    return static_cast<DWORD>(at);
}

}  // namespace
}  // namespace mvlfiles

using namespace mvlfiles;

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName)
{
    std::string path;
    // A bad path counts as an empty file here: the lists come out empty and a single key gets its
    // default.
    std::string text = profilePath(fileName, path) ? readText(path) : std::string();
    if (section == nullptr)
        return copyList(profileSections(text), buffer, size);
    if (key == nullptr)
        return copyList(profileKeys(text, section), buffer, size);
    auto value = profileValue(text, section, key);
    // A key that is present with nothing after '=' counts as found and gives an empty string, not
    // the default.
    if (value)
        return copyValue(*value, buffer, size);
    std::string fallback = defaultValue ? defaultValue : "";
    while (!fallback.empty() && fallback.back() == ' ')
        fallback.pop_back();
    // Set only when the default is used, and it replaces an error left by profilePath.
    SetLastError(ERROR_FILE_NOT_FOUND);
    return copyValue(fallback, buffer, size);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName)
{
    std::string path;
    if (section == nullptr || key == nullptr || !profilePath(fileName, path))
        return static_cast<UINT>(defaultValue);
    auto value = profileValue(readText(path), section, key);
    if (!value)
        return static_cast<UINT>(defaultValue);
    // Reads the leading decimal digits: "12abc" gives 12 and "-3" gives 4294967293. A value that
    // doesn't start with a number gives 0, not the default, which is for missing keys.
    return static_cast<UINT>(std::strtol(value->c_str(), nullptr, 10));
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName)
{
    std::string path;
    if (section == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!profilePath(fileName, path))
        return FALSE;
    // A null key removes the whole section and a null value removes the key; profileWrite tells
    // these cases apart.
    std::string text = profileWrite(readText(path), section, key, value);
    // The new text goes to a file in the same folder, so that the rename stays within one file
    // system and readers see either the old file or the whole new one. The process id keeps two
    // processes from sharing a temporary file.
    std::string temp = path + ".~" + std::to_string(getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            unlink(temp.c_str());
            SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : errorFromErrno(errno));
            return FALSE;
        }
    }
    if (rename(temp.c_str(), path.c_str()) != 0) {
        // The error is taken before unlink, which may change errno.
        SetLastError(errorFromErrno(errno));
        unlink(temp.c_str());
        return FALSE;
    }
    return TRUE;
}
