// A signal token: a pipe (or, for a named object, a FIFO) that holds at most one
// byte. The object is signalled while the byte is there, so the read end is the
// descriptor every wait polls; a one-byte read takes the token for exactly one
// waiter, in this process or another.
#pragma once

#include <mutex>
#include <string>

namespace win32 {

class Token {
public:
    // An unnamed token of this process.
    Token();
    // The token of a named object (basePath: see named_object.h).
    explicit Token(const std::string& basePath);
    ~Token();
    Token(const Token&) = delete;
    Token& operator=(const Token&) = delete;

    bool valid() const { return rfd_ >= 0 && wfd_ >= 0; }
    int fd() const { return rfd_; }

    // Puts the byte in unless it is there.
    void put();
    // The same, for a caller that holds the named object's NamedLock already.
    void putHoldingLock();
    // Takes every byte out.
    void clear();
    // Takes the byte if it is there.
    bool take();
    // Whether the byte is there.
    bool present() const;

private:
    int rfd_ = -1;
    int wfd_ = -1;
    std::string lockBase_;  // named: put/clear exclude other processes too
    std::mutex m_;
};

}  // namespace win32
