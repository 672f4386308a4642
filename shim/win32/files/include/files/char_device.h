// Write-only character devices opened by name with CreateFile ("PRN"): the module
// that serves them installs an opener; without one the name opens nothing.
#pragma once

#include <memory>
#include <string>

#include "base/types.h"

namespace win32 {

struct CharDevice {
    virtual ~CharDevice() = default;
    // False with the last error set when the bytes could not be taken.
    virtual bool write(const void* data, DWORD size) = 0;
};

// Opens the device for writing, or null with the last error set. The device ends
// (its destructor runs) when the last handle to it is closed.
using CharDeviceOpener = std::unique_ptr<CharDevice> (*)(const std::string& name);
void setCharDeviceOpener(CharDeviceOpener opener);
// Whether CreateFile takes the name as a character device.
bool isCharDeviceName(const std::string& name);

}  // namespace win32
