/*
 * Frames pass between processes through one shared object: a writer maps it and stores pixels
 * between two header counters, and a reader pulls header and pixels out with pread. Both sides run
 * the same header check, so a frame of another size or format is turned away by the reader and
 * made anew by the writer. A reader opens, asks for the counter, then copies the frame with that
 * number; the copy counts only if the counters still hold it afterwards. The test pattern is
 * computed from the field number alone and touches no shared object.
 */
#include "video_frame.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32::video {

namespace {

constexpr std::size_t kTotal = kHeaderBytes + kPixelBytes;
constexpr std::size_t kStarted = 16;
constexpr std::size_t kCompleted = 20;

// Used on the writer's mapping, which starts on a page boundary, so offsets that are multiples of
// 4 give the alignment atomic_ref needs. The const_cast is there because atomic_ref is taken on a
// non-const word; nothing is written.
std::uint32_t load(const std::uint8_t* base, std::size_t at)
{
    // The header is written in place by another process: whole-word atomic reads.
    auto* p = const_cast<std::uint32_t*>(reinterpret_cast<const std::uint32_t*>(base + at));
    return ntohl(std::atomic_ref<std::uint32_t>(*p).load(std::memory_order_acquire));
}

void store(std::uint8_t* base, std::size_t at, std::uint32_t v)
{
    auto* p = reinterpret_cast<std::uint32_t*>(base + at);
    std::atomic_ref<std::uint32_t>(*p).store(htonl(v), std::memory_order_release);
}

// Repeating the top bits in the low ones makes the full range reach both ends: 0 stays 0 and 31
// becomes 248 | 7 = 255.
std::uint8_t e5(unsigned v)
{
    return static_cast<std::uint8_t>(v << 3 | v >> 2);
}

std::uint8_t e6(unsigned v)
{
    return static_cast<std::uint8_t>(v << 2 | v >> 4);
}

// Works on a header already copied into a local buffer, so it needs neither alignment nor atomics.
std::uint32_t be32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16
           | static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// What is wrong with a header read from an object of `size` bytes ("" for nothing).
std::string headerProblem(const std::uint8_t* head, std::size_t size)
{
    // The size comes first because the caller leaves the buffer unfilled when the object is
    // shorter than a header.
    if (size < kHeaderBytes)
        return "holds " + std::to_string(size) + " bytes, less than its header";
    if (std::memcmp(head, "MVLV", 4) != 0)
        return "does not start with \"MVLV\"";
    std::uint32_t w = be32(head + 4);
    std::uint32_t h = be32(head + 8);
    std::uint32_t f = be32(head + 12);
    if (w != kWidth || h != kHeight)
        return "is " + std::to_string(w) + " x " + std::to_string(h) + ", not 640 x 480";
    if (f != kFormatRgb)
        return "has format " + std::to_string(f) + ", not 1 (8-bit RGB)";
    // Only too small is refused here; a larger object with a good header passes.
    if (size < kTotal)
        return "holds " + std::to_string(size) + " bytes, less than a 640 x 480 RGB frame";
    return "";
}

bool readAll(int fd, std::uint8_t* to, std::size_t n, off_t at)
{
    // pread may deliver less than asked, so the loop goes on from where it stopped. An end of file
    // before n bytes counts as failure, which is how a shrunken object is noticed.
    while (n > 0) {
        ssize_t got = ::pread(fd, to, n, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        to += got;
        n -= static_cast<std::size_t>(got);
        at += got;
    }
    return true;
}

// The header and the object's size now; false when the header cannot be read.
std::string readHeader(int fd, std::uint8_t* head)
{
    struct stat st{};
    if (::fstat(fd, &st) != 0)
        return std::string("cannot be read: ") + std::strerror(errno);
    // The size is taken afresh at each call, so an object that shrank after it was opened is
    // caught at the next read.
    std::size_t size = static_cast<std::size_t>(st.st_size);
    if (size >= kHeaderBytes && !readAll(fd, head, kHeaderBytes, 0))
        return std::string("cannot be read: ") + std::strerror(errno);
    return headerProblem(head, size);
}

}  // namespace

bool validName(const std::string& name)
{
    if (name.empty() || name.size() > 200)
        return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_'
                  || c == '-';
        if (!ok)
            return false;
    }
    // Both pass the character test but are directory entries, not names. A slash has already
    // failed above, so the "/" put in front by the callers stays the only one.
    return name != "." && name != "..";
}

std::uint32_t patternStep(std::uint32_t field)
{
    // The marker moves every fourth field and starts over after 448: field 447 gives step 111,
    // field 448 gives 0.
    return (field / 4) % 112;
}

void pattern(std::uint32_t field, std::uint8_t* rgb)
{
    // Step 0 puts the marker at column 64 and step 111 at 508, so its 16 columns end at 523,
    // inside the picture.
    int mx = 64 + 4 * static_cast<int>(patternStep(field));
    for (int y = 0; y < kHeight; ++y) {
        unsigned rb = static_cast<unsigned>(y / 30);
        for (int x = 0; x < kWidth; ++x) {
            unsigned cb = static_cast<unsigned>(x / 40);
            std::uint8_t* p = rgb + (static_cast<std::size_t>(y) * kWidth + x) * 3;
            if (x >= mx && x < mx + 16 && y >= 232 && y < 248) {
                p[0] = p[1] = p[2] = 255;
                continue;
            }
            // Bands run from 0 to 15, so the red input is at most 30 and the green at most 60,
            // within five and six bits.
            p[0] = e5(2 * rb);
            p[1] = e6(4 * cb);
            p[2] = e5(((rb + cb) & 1) != 0 ? 24 : 8);
        }
    }
}

FrameWriter::~FrameWriter()
{
    if (base_ != nullptr)
        ::munmap(base_, kTotal);
    if (fd_ >= 0)
        ::close(fd_);   // releases the lock
}

bool FrameWriter::open(const std::string& name, std::string& why)
{
    if (!validName(name)) {
        why = "\"" + name + "\" is no frame name (letters, digits, '.', '_', '-')";
        return false;
    }
    int fd = ::shm_open(("/" + name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = std::string("cannot open: ") + std::strerror(errno);
        return false;
    }
    // The lock comes before the size and header are touched, so a refused second writer leaves the
    // running one's frame as it was. LOCK_NB makes it fail at once instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        why = errno == EWOULDBLOCK ? std::string("is being written by another display")
                                   : std::string("cannot be locked: ") + std::strerror(errno);
        ::close(fd);
        return false;
    }
    struct stat st{};
    bool fresh = ::fstat(fd, &st) == 0 && static_cast<std::size_t>(st.st_size) != kTotal;
    if (fresh && ::ftruncate(fd, static_cast<off_t>(kTotal)) != 0) {
        why = std::string("cannot size: ") + std::strerror(errno);
        ::close(fd);
        return false;
    }
    void* m = ::mmap(nullptr, kTotal, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (m == MAP_FAILED) {
        why = std::string("cannot map: ") + std::strerror(errno);
        ::close(fd);
        return false;
    }
    // The members are set only after the last step that can fail; until then each failure closes
    // the local descriptor, which also drops the lock.
    base_ = static_cast<std::uint8_t*>(m);
    fd_ = fd;
    if (fresh || !headerProblem(base_, kTotal).empty()) {  // a frame of another kind: made anew
        // Clearing the header also sets both counters to 0, so the first write makes frame 1. A
        // frame that is taken over with a good header keeps its counters and goes on counting.
        std::memset(base_, 0, kHeaderBytes);
        std::memcpy(base_, "MVLV", 4);
        store(base_, 4, kWidth);
        store(base_, 8, kHeight);
        store(base_, 12, kFormatRgb);
    }
    return true;
}

std::uint32_t FrameWriter::write(const std::uint8_t* rgb)
{
    // Counting from "completed" heals a frame cut short: with started 8 and completed 7, the next
    // write uses 8 again and both agree at its end.
    std::uint32_t n = load(base_, kCompleted) + 1;
    store(base_, kStarted, n);
    // A release store does not keep later writes behind it; the fence keeps the pixels from
    // becoming visible ahead of the "started" number.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    std::memcpy(base_ + kHeaderBytes, rgb, kPixelBytes);
    store(base_, kCompleted, n);
    return n;
}

FrameReader::~FrameReader()
{
    close();
}

void FrameReader::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

FrameReader::Open FrameReader::open(const std::string& name, std::string& why)
{
    // The old frame is let go first, so after Missing or Refused the reader is not open.
    close();
    if (!validName(name)) {
        why = "\"" + name + "\" is no frame name (letters, digits, '.', '_', '-')";
        return Open::Refused;
    }
    int fd = ::shm_open(("/" + name).c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) {
        why = std::string("no such frame: ") + std::strerror(errno);
        return Open::Missing;
    }
    std::uint8_t head[kHeaderBytes];
    why = readHeader(fd, head);
    if (!why.empty()) {
        ::close(fd);
        return Open::Refused;
    }
    fd_ = fd;
    return Open::Ok;
}

bool FrameReader::counter(std::uint32_t& out, std::string& why) const
{
    std::uint8_t head[kHeaderBytes];
    why = readHeader(fd_, head);
    if (!why.empty())
        return false;
    std::uint32_t done = be32(head + kCompleted);
    // Unequal counters mean a frame is in progress. This returns false with `why` empty, which
    // tells it from a bad header.
    if (be32(head + kStarted) != done)
        return false;
    out = done;
    return true;
}

bool FrameReader::copy(std::uint32_t expected, std::vector<std::uint8_t>& rgb) const
{
    rgb.resize(kPixelBytes);
    std::uint8_t head[kHeaderBytes];
    // The pixels must be read before the header: a writer raises "started" before it touches them,
    // so a header that still shows `expected` afterwards covers the whole copy. On false, rgb may
    // hold a mixture and must not be shown.
    return readAll(fd_, rgb.data(), kPixelBytes, static_cast<off_t>(kHeaderBytes)) && readHeader(fd_, head).empty()
           && be32(head + kStarted) == expected && be32(head + kCompleted) == expected;
}

}  // namespace win32::video
