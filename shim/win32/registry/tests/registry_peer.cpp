// Peer process of the registry tests: writes the REG_DWORD values PREFIX0 = 0,
// PREFIX1 = 1 ... under one key of HKEY_LOCAL_MACHINE through the registry calls
// and says "done" on standard output after COUNT of them; with "more" it goes on
// writing until it is killed.
//   registry_peer KEY PREFIX COUNT [more]
#include "registry/registry.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    HKEY key = nullptr;
    if (static_cast<DWORD>(RegCreateKeyExA(HKEY_LOCAL_MACHINE, argv[1], 0, nullptr, REG_OPTION_NON_VOLATILE,
                                           KEY_ALL_ACCESS, nullptr, &key, nullptr)) != ERROR_SUCCESS)
        return 1;
    const DWORD count = static_cast<DWORD>(std::atoi(argv[3]));
    const bool more = argc > 4;
    for (DWORD i = 0; more || i < count; ++i) {
        if (i == count) {
            std::printf("done\n");
            std::fflush(stdout);
        }
        std::string name = std::string(argv[2]) + std::to_string(i);
        if (static_cast<DWORD>(RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i),
                                              sizeof i)) != ERROR_SUCCESS)
            return 1;
    }
    RegCloseKey(key);
    std::printf("done\n");
    std::fflush(stdout);
    return 0;
}
