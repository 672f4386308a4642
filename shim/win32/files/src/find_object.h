// The kernel object behind a find handle: the matching names, listed at
// FindFirstFile, handed out one by one.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "files/directory.h"

namespace mvlfiles {

struct FindObject {
    std::string folder;                // host folder searched
    std::vector<std::string> names;    // matching entries
    size_t next = 0;
};

HANDLE newFindHandle(std::shared_ptr<FindObject> find);
std::shared_ptr<FindObject> findObject(HANDLE find);   // null with ERROR_INVALID_HANDLE
BOOL closeFindHandle(HANDLE find);

}  // namespace mvlfiles
