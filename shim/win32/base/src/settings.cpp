#include "base/settings.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "program_path_default.h"

namespace win32 {

std::string setting(const char* name, const std::string& fallback)
{
    const char* v = std::getenv(name);
    return v != nullptr && *v != 0 ? std::string(v) : fallback;
}

namespace {

void makeFolders(const std::string& path)
{
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos == path.size() || path[pos] == '/')
            ::mkdir(path.substr(0, pos).c_str(), 0700);
    }
}

std::string home()
{
    return setting("HOME", "/tmp");
}

}  // namespace

std::string runtimeDirName()
{
    std::string xdg = setting("XDG_RUNTIME_DIR", "");
    std::string dflt = xdg.empty() ? "/tmp/mvlscope-win32-" + std::to_string(::getuid())
                                   : xdg + "/mvlscope-win32";
    return setting("MVL_WIN32_RUNTIME", dflt);
}

std::string runtimeDir()
{
    std::string dir = runtimeDirName();
    makeFolders(dir);
    return dir;
}

std::vector<std::string> programPath()
{
    std::string list = setting("MVL_PROGRAM_PATH", MVL_WIN32_DEFAULT_PROGRAM_PATH);
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        if (end > start)
            out.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::string dataRoot()
{
    // The board's own order, so that C: and the link devices are the board's.
    const std::string state = setting("XDG_STATE_HOME", home() + "/.local/state");
    return setting("MVL_DATA_ROOT", state + "/mvlscope");
}

}  // namespace win32
