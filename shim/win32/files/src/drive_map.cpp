// Win32 names onto host paths. Case is matched against what the host folder
// holds, one component at a time, so "C:\MvlScope\X.WFM" finds "mvlscope/x.wfm";
// ".." is taken out by name before any host lookup, so it can never leave a drive.
// Names are code page 1252 here and UTF-8 on the host.
#include "drive_map.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <sys/stat.h>

#include "base/errors.h"
#include "base/settings.h"
#include "base/text.h"
#include "find_pattern.h"

namespace mvlfiles {
namespace {

constexpr uint32_t kPathNotFound = ERROR_PATH_NOT_FOUND;
constexpr uint32_t kAccessDenied = ERROR_ACCESS_DENIED;
constexpr uint32_t kInvalidName = ERROR_INVALID_NAME;

std::mutex& cwdLock()
{
    static auto* m = new std::mutex;
    return *m;
}

std::string& cwdText()
{
    static auto* s = new std::string("C:\\");
    return *s;
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Characters no Win32 file name holds; wildcards only where the caller allows them.
bool validComponent(const std::string& c, bool wildcards)
{
    for (char ch : c) {
        auto u = static_cast<unsigned char>(ch);
        if (u < 32 || std::strchr("<>:\"|", ch) != nullptr)
            return false;
        if ((ch == '?' || ch == '*') && !wildcards)
            return false;
    }
    return true;
}

// The host entry of folder that is component (code page 1252) without regard to
// case: the exact spelling when it exists, else the first match in name order;
// empty for none.
std::string matchEntry(const std::string& folder, const std::string& component)
{
    std::string exact = win32::cp1252ToUtf8(component);
    struct stat st{};
    if (lstat((folder + "/" + exact).c_str(), &st) == 0)
        return exact;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return "";
    std::string best;
    while (dirent* e = readdir(dir)) {
        if (sameName(component, win32::utf8ToCp1252(e->d_name)) && (best.empty() || best > e->d_name))
            best = e->d_name;
    }
    closedir(dir);
    return best;
}

// Splits the part after a drive's root into components, taking out "." and "..".
uint32_t components(const std::string& rest, bool wildcards, std::vector<std::string>& out)
{
    size_t k = 0;
    while (k < rest.size()) {
        size_t end = k;
        while (end < rest.size() && !isSeparator(rest[end]))
            ++end;
        std::string c = rest.substr(k, end - k);
        k = end + 1;
        if (c.empty() || c == ".")
            continue;
        if (c == "..") {
            if (out.empty())
                return kAccessDenied;
            out.pop_back();
            continue;
        }
        bool last = end >= rest.size();
        if (!validComponent(c, wildcards && last))
            return kInvalidName;
        out.push_back(c);
    }
    return kResolveOk;
}

bool isHostPath(const std::string& s) { return s.size() >= 1 && s[0] == '/' && (s.size() == 1 || s[1] != '/'); }

// A name in Win32 form before normalisation: a drive letter, and the rest from
// that drive's root. Host paths come back in host, with drive 0.
uint32_t absoluteForm(const std::string& name, char& drive, std::string& rest, std::string& host)
{
    drive = 0;
    host.clear();
    if (name.empty())
        return kPathNotFound;
    if (isHostPath(name)) {
        host = name;
        return kResolveOk;
    }
    if (isSeparator(name[0]) && name.size() > 1 && isSeparator(name[1]))
        return kPathNotFound;   // network and device names are not files
    std::string cwd = currentDirectory();
    if (name.size() >= 2 && name[1] == ':' && isLetter(name[0])) {
        drive = upper(name[0]);
        rest = name.substr(2);
        if (!rest.empty() && isSeparator(rest[0]))
            return kResolveOk;
        // Drive-relative: from the current directory when it is on that drive.
        if (cwd.size() >= 2 && upper(cwd[0]) == drive && cwd[1] == ':')
            rest = cwd.substr(2) + "\\" + rest;
        else
            rest = "\\" + rest;
        return kResolveOk;
    }
    if (isHostPath(cwd)) {
        if (isSeparator(name[0]))
            return kPathNotFound;
        host = cwd + "/" + name;
        std::replace(host.begin(), host.end(), '\\', '/');
        return kResolveOk;
    }
    drive = upper(cwd[0]);
    rest = isSeparator(name[0]) ? name : cwd.substr(2) + "\\" + name;
    return kResolveOk;
}

std::string trimFolder(std::string f)
{
    while (f.size() > 1 && f.back() == '/')
        f.pop_back();
    return f;
}

}  // namespace

std::vector<Drive> driveMap()
{
    std::vector<Drive> drives;
    std::string text = win32::setting("MVL_DRIVES", "");
    size_t k = 0;
    while (k <= text.size()) {
        size_t end = text.find(';', k);
        if (end == std::string::npos)
            end = text.size();
        std::string entry = text.substr(k, end - k);
        k = end + 1;
        size_t eq = entry.find('=');
        if (eq == std::string::npos || eq == 0 || !isLetter(entry[0]))
            continue;
        if (eq != 1 && !(eq == 2 && entry[1] == ':'))
            continue;
        std::string folder = trimFolder(entry.substr(eq + 1));
        if (folder.empty() || folder[0] != '/')
            continue;
        char letter = upper(entry[0]);
        auto same = [&](const Drive& d) { return d.letter == letter; };
        drives.erase(std::remove_if(drives.begin(), drives.end(), same), drives.end());
        drives.push_back({letter, folder});
    }
    if (std::none_of(drives.begin(), drives.end(), [](const Drive& d) { return d.letter == 'C'; }))
        drives.push_back({'C', trimFolder(win32::dataRoot())});
    std::sort(drives.begin(), drives.end(), [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
    return drives;
}

uint32_t fullPathName(const char* name, std::string& full)
{
    if (name == nullptr)
        return kPathNotFound;
    char drive = 0;
    std::string rest, host;
    if (uint32_t e = absoluteForm(name, drive, rest, host); e != kResolveOk)
        return e;
    if (!host.empty()) {
        full = host;
        return kResolveOk;
    }
    std::vector<std::string> parts;
    if (uint32_t e = components(rest, true, parts); e != kResolveOk)
        return e;
    full = std::string(1, drive) + ":";
    for (const std::string& p : parts)
        full += "\\" + p;
    if (parts.empty())
        full += "\\";
    return kResolveOk;
}

uint32_t resolvePath(const char* name, std::string& hostPath, bool allowWildcards)
{
    if (name == nullptr)
        return kPathNotFound;
    char drive = 0;
    std::string rest, host;
    if (uint32_t e = absoluteForm(name, drive, rest, host); e != kResolveOk)
        return e;
    if (!host.empty()) {
        hostPath = win32::cp1252ToUtf8(host);
        return kResolveOk;
    }
    std::vector<std::string> parts;
    if (uint32_t e = components(rest, allowWildcards, parts); e != kResolveOk)
        return e;
    std::string folder;
    for (const Drive& d : driveMap())
        if (d.letter == drive)
            folder = d.folder;
    if (folder.empty())
        return kPathNotFound;
    std::string path = folder == "/" ? std::string() : folder;
    bool matching = true;
    for (const std::string& p : parts) {
        std::string found = matching ? matchEntry(path.empty() ? "/" : path, p) : std::string();
        if (found.empty())
            matching = false;
        path += "/" + (found.empty() ? win32::cp1252ToUtf8(p) : found);
    }
    hostPath = path.empty() ? "/" : path;
    return kResolveOk;
}

std::string currentDirectory()
{
    std::lock_guard<std::mutex> hold(cwdLock());
    return cwdText();
}

uint32_t setCurrentDirectory(const char* name)
{
    std::string full, host;
    if (uint32_t e = fullPathName(name, full); e != kResolveOk)
        return e;
    if (full.find_first_of("?*") != std::string::npos)
        return kInvalidName;
    if (uint32_t e = resolvePath(full.c_str(), host); e != kResolveOk)
        return e;
    struct stat st{};
    if (stat(host.c_str(), &st) != 0)
        return kPathNotFound;
    if (!S_ISDIR(st.st_mode))
        return ERROR_DIRECTORY;
    std::lock_guard<std::mutex> hold(cwdLock());
    cwdText() = full;
    return kResolveOk;
}

}  // namespace mvlfiles
