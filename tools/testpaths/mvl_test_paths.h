// Where a test program finds the trees it was built from, at run time: the build
// tree is the nearest folder above the running program that holds CMakeCache.txt,
// the source tree the one that cache names. A compile line that named a folder of
// one clone would keep the compiler cache from serving the object to another.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace mvltest {

inline const std::string& buildRoot()
{
    static const std::string root = [] {
        std::error_code ec;
        std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
        for (p = p.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path())
            if (std::filesystem::exists(p / "CMakeCache.txt", ec))
                return p.string();
        return std::string(".");
    }();
    return root;
}

inline const std::string& sourceRoot()
{
    static const std::string root = [] {
        std::ifstream cache(buildRoot() + "/CMakeCache.txt");
        const std::string key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
        for (std::string line; std::getline(cache, line);)
            if (line.rfind(key, 0) == 0)
                return line.substr(key.size());
        return std::string(".");
    }();
    return root;
}

// A file of the build tree, named from its root.
inline std::string buildPath(const char* relative) { return buildRoot() + "/" + relative; }
// A file of the source tree, named from its root.
inline std::string sourcePath(const char* relative) { return sourceRoot() + "/" + relative; }

}  // namespace mvltest
