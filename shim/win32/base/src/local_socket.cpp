#include "base/local_socket.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace win32 {

LocalSocketAddress::LocalSocketAddress(const std::string& path)
{
    addr_.sun_family = AF_UNIX;
    std::string use = path;
    if (path.size() >= sizeof addr_.sun_path) {
        auto slash = path.rfind('/');
        if (slash == std::string::npos || slash == 0)
            return;
        dirFd_ = ::open(path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (dirFd_ < 0)
            return;
        use = "/proc/self/fd/" + std::to_string(dirFd_) + path.substr(slash);
        if (use.size() >= sizeof addr_.sun_path)
            return;
    }
    std::memcpy(addr_.sun_path, use.c_str(), use.size() + 1);
    ok_ = true;
}

LocalSocketAddress::~LocalSocketAddress()
{
    if (dirFd_ >= 0)
        ::close(dirFd_);
}

}  // namespace win32
