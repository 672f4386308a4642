// The kernel object behind a find handle: the matching names, listed at
// FindFirstFile, handed out one by one.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "files/directory.h"
#include "kernel/object.h"

namespace mvlfiles {

struct FindObject : win32::KernelObject {
    std::string folder;                // host folder searched
    std::vector<std::string> names;    // matching entries, as the host spells them
    size_t next = 0;
    const char* kind() const override { return "find"; }
};

}  // namespace mvlfiles
