// The address of a local (AF_UNIX) socket for a path of any length. A socket's
// address holds about 108 bytes; a deeper path (a runtime folder inside a deep
// test folder) is reached through a descriptor of its folder, /proc/self/fd/N/name,
// held open as long as the address.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <string>

namespace win32 {

class LocalSocketAddress {
public:
    explicit LocalSocketAddress(const std::string& path);
    ~LocalSocketAddress();
    LocalSocketAddress(const LocalSocketAddress&) = delete;
    LocalSocketAddress& operator=(const LocalSocketAddress&) = delete;

    // False when the folder cannot be opened (the address is then unusable).
    bool ok() const { return ok_; }
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&addr_); }
    socklen_t size() const { return sizeof addr_; }

private:
    sockaddr_un addr_{};
    int dirFd_ = -1;
    bool ok_ = false;
};

}  // namespace win32
