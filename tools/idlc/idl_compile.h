// The IDL compiler's two outputs: the type library and the C++ header.
#pragma once

#include <string>
#include <vector>

#include "idl_model.h"
#include "typelib_format.h"

namespace idlc {

// Checks the declarations and builds the library; false with the first fault.
// An importlib other than stdole2.tlb is a type library of the build, found by
// its file name in one of importDirs; its types may then be named.
bool compile(const Idl& idl, win32::typelib::Library& lib, Error& error,
             const std::vector<std::string>& importDirs = {});
// The header: GUIDs, enums, aliases, interfaces in slot order, smart pointers.
std::string header(const Idl& idl, const win32::typelib::Library& lib);
// Reads, parses and compiles a file; false with the fault.
bool compileFile(const std::string& path, Idl& idl, win32::typelib::Library& lib, Error& error,
                 const std::vector<std::string>& importDirs = {});

}  // namespace idlc
