// Peer process of the registry tests: writes REG_DWORD values under one key of
// HKEY_LOCAL_MACHINE through the registry calls, then says "done" on standard
// output and, with "wait", waits for its end.
//   registry_peer KEY PREFIX COUNT [wait]
#include "registry/registry.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, argv[1], 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return 1;
    int count = std::atoi(argv[3]);
    for (DWORD i = 0; i < static_cast<DWORD>(count); ++i) {
        std::string name = std::string(argv[2]) + std::to_string(i);
        if (RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), sizeof i) !=
            ERROR_SUCCESS)
            return 1;
    }
    RegCloseKey(key);
    std::printf("done\n");
    std::fflush(stdout);
    if (argc > 4)
        for (;;) pause();
    return 0;
}
