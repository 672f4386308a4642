// The PC platform's settings, read from the environment (see the README's table).
#pragma once

#include <string>
#include <vector>

namespace win32 {

// The variable's value, or fallback when it is unset or empty.
std::string setting(const char* name, const std::string& fallback);

// The runtime folder (MVL_WIN32_RUNTIME) where named objects, the process list and
// the journal live; made on first use. Default $XDG_RUNTIME_DIR/mvlscope-win32, or
// /tmp/mvlscope-win32-<user id> without it.
std::string runtimeDir();
// Its name only, not made: for taking an entry away, which must not bring back a
// folder removed before the program ended.
std::string runtimeDirName();

// The folders where programs and libraries are looked up (MVL_PROGRAM_PATH, separated
// by ':'); default the build's output folders.
std::vector<std::string> programPath();

// The data root shared with the instrument (MVL_DATA_ROOT, default
// ~/.local/state/mvlscope).
std::string dataRoot();

}  // namespace win32
