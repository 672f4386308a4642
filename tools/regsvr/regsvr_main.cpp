// regsvr --registry DIR [--program PROGRAM]... [LIBRARY]...: registers servers into
// the registry folder DIR: a library through its DllRegisterServer, a program by
// running it with "/RegServer". Every failure is printed and the status is 1.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "base/errors.h"
#include "kernel/module.h"

// Registers a list of COM servers one after another, libraries inside this process and programs as
// child processes. The registry folder is handed to both through an environment variable, which
// must be set before the first server runs. A failing server is reported and the rest are still
// tried; the exit status sums up the outcome.
extern char** environ;

namespace {

bool registerLibrary(const std::string& path)
{
    HMODULE h = LoadLibraryA(path.c_str());
    if (!h) {
        std::fprintf(stderr, "regsvr: cannot load %s\n", path.c_str());
        return false;
    }
    using Register = HRESULT (*)();
    auto reg = reinterpret_cast<Register>(GetProcAddress(h, "DllRegisterServer"));
    if (!reg) {
        std::fprintf(stderr, "regsvr: %s has no DllRegisterServer\n", path.c_str());
        FreeLibrary(h);
        return false;
    }
    // The library must stay loaded during the call. The result is a plain number, so it can be
    // judged after the unload.
    HRESULT hr = reg();
    FreeLibrary(h);
    // FAILED tests for a negative value, so S_FALSE counts as success.
    if (FAILED(hr)) {
        std::fprintf(stderr, "regsvr: DllRegisterServer of %s failed: 0x%08X\n", path.c_str(),
                     static_cast<unsigned>(hr));
        return false;
    }
    return true;
}

bool registerProgram(const std::string& path)
{
    char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("/RegServer"), nullptr};
    pid_t pid;
    // posix_spawn takes the path as it is, without searching PATH, and returns an error number
    // instead of setting errno. Passing environ lets the child see the registry folder set in
    // main.
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) {
        std::fprintf(stderr, "regsvr: cannot run %s\n", path.c_str());
        return false;
    }
    int status = 0;
    // Waits for the child, so programs never register at the same time.
    waitpid(pid, &status, 0);
    // Death by a signal counts as failure just like a nonzero exit code.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "regsvr: %s /RegServer failed\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> libraries, programs;
    const char* registry = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--registry") == 0 && i + 1 < argc)
            registry = argv[++i];
        else if (std::strcmp(argv[i], "--program") == 0 && i + 1 < argc)
            programs.push_back(argv[++i]);
        else
            libraries.push_back(argv[i]);
    }
    if (!registry) {
        std::fprintf(stderr, "usage: regsvr --registry DIR [--program PROGRAM]... [LIBRARY]...\n");
        return 2;
    }
    // The 1 replaces a value inherited from the caller's environment, so the command line wins.
    setenv("MVL_REGISTRY_DIR", registry, 1);
    bool ok = true;
    // The call stands left of && on purpose: with ok first, one failure would skip the remaining
    // servers.
    for (const std::string& l : libraries) ok = registerLibrary(l) && ok;
    for (const std::string& p : programs) ok = registerProgram(p) && ok;
    return ok ? 0 : 1;
}
