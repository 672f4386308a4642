#include "token.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "named_object.h"

namespace win32 {

Token::Token()
{
    int p[2];
    if (::pipe2(p, O_NONBLOCK | O_CLOEXEC) == 0) {
        rfd_ = p[0];
        wfd_ = p[1];
    }
}

Token::Token(const std::string& basePath) : lockBase_(basePath)
{
    rfd_ = namedOpenFifo(basePath);
    wfd_ = rfd_;
}

Token::~Token()
{
    if (wfd_ >= 0 && wfd_ != rfd_)
        ::close(wfd_);
    if (rfd_ >= 0)
        ::close(rfd_);
}

bool Token::present() const
{
    pollfd p{rfd_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

void Token::put()
{
    // Check and write under the lock, so two puts never leave two bytes.
    std::lock_guard lk(m_);
    if (lockBase_.empty()) {
        if (!present()) {
            char b = 1;
            ssize_t n = ::write(wfd_, &b, 1);
            (void)n;
        }
        return;
    }
    NamedLock nl(lockBase_);
    if (!present()) {
        char b = 1;
        ssize_t n = ::write(wfd_, &b, 1);
        (void)n;
    }
}

void Token::putHoldingLock()
{
    std::lock_guard lk(m_);
    if (!present()) {
        char b = 1;
        ssize_t n = ::write(wfd_, &b, 1);
        (void)n;
    }
}

void Token::clear()
{
    std::lock_guard lk(m_);
    auto drain = [this] {
        char buf[16];
        while (::read(rfd_, buf, sizeof buf) > 0) {
        }
    };
    if (lockBase_.empty()) {
        drain();
        return;
    }
    NamedLock nl(lockBase_);
    drain();
}

bool Token::take()
{
    char b;
    return ::read(rfd_, &b, 1) == 1;
}

}  // namespace win32
