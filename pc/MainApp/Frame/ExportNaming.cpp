/*
 * Builds the name of an export and checks a name against the allowed folders. Both work on text
 * alone; whether a file exists is asked through the callback.
 */
#include "ExportNaming.h"

#include <cctype>
#include <string>

CString MakeExportFileName(const CString& given, const char* extension, std::time_t now,
                           const std::function<bool(const CString&)>& exists)
{
    CString name = given;
    if (name.IsEmpty()) {
        // Two exports within one second must not overwrite each other.
        for (int step = 0; step < 3600; ++step) {
            const std::time_t t = now + step;
            std::tm parts{};
            localtime_r(&t, &parts);
            char text[32];
            std::strftime(text, sizeof text, "%y%m%d-%H%M%S", &parts);
            // The extension must bring its own '.', since none is added here or below.
            name = CString(text) + extension;
            if (!exists || !exists(name))
                return name;
        }
        return name;
    }
    if (name.Find('.') < 0)
        name += extension;
    return name;
}

namespace {
std::string normal(const CString& text)
{
    std::string s = text.GetString();
    for (char& c : s) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c == '/')
            c = '\\';
    }
    while (!s.empty() && s.back() == '\\')
        s.pop_back();
    return s;
}
}  // namespace

bool ExportNameAllowed(const CString& name, const std::vector<CString>& folders)
{
    const std::string n = normal(name);
    if (n.empty() || n.find("..") != std::string::npos)
        return false;
    if (n.find('\\') == std::string::npos && n.find(':') == std::string::npos)
        return true;
    for (const CString& folder : folders) {
        // For the folder "C:\Data\", "c:/data/a.png" passes, while "c:\data2\a.png" fails at the
        // separator test and "c:\data\sub\a.png" fails because only files directly in the folder
        // are accepted.
        const std::string f = normal(folder);
        if (!f.empty() && n.size() > f.size() + 1 && n.compare(0, f.size(), f) == 0 && n[f.size()] == '\\'
            && n.find('\\', f.size() + 1) == std::string::npos)
            return true;
    }
    return false;
}
