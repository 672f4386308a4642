// The shared video frame: the picture a simulated display publishes for the PC's
// video port, a POSIX shared-memory object ("/<name>"). Big-endian header of 32
// bytes, then the rows top-down, three bytes (red, green, blue) a pixel:
//   0 "MVLV"  4 width  8 height  12 format (1: 8-bit RGB)
//   16 frames started  20 frames completed (the frame counter)  24..31 zero
// A writer bumps "started", writes the pixels, then sets "completed" to the same
// number; a reader takes a frame only when both agree before and after its copy.
// Also the built-in test pattern, which needs no frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace win32::video {

inline constexpr int kWidth = 640;
inline constexpr int kHeight = 480;
inline constexpr std::uint32_t kFormatRgb = 1;
inline constexpr std::size_t kHeaderBytes = 32;
inline constexpr std::size_t kPixelBytes = static_cast<std::size_t>(kWidth) * kHeight * 3;

// Letters, digits, '.', '_' and '-' only, 1 to 200 of them: the name never
// reaches outside the shared-memory folder.
bool validName(const std::string& name);

// The test pattern of field number `field` into rgb (kPixelBytes): 16 row bands of
// 30 lines and 16 column bands of 40 pixels, red = e5(2 * row band), green =
// e6(4 * column band), blue = e5(24) where row band + column band is odd, else
// e5(8), with e5(v) = v << 3 | v >> 2 and e6(v) = v << 2 | v >> 4 (every value is
// exact in 5-6-5); a white 16 x 16 marker at (64 + 4 k, 232), k = (field / 4) % 112.
void pattern(std::uint32_t field, std::uint8_t* rgb);
// The marker step of a field (k above): a new step is a new picture.
std::uint32_t patternStep(std::uint32_t field);

// Writes frames into a shared frame, creating it (mode 0600) or taking over one of
// the right size. One writer a frame: the writer holds an exclusive lock on the
// object while it is open, and a second one is refused, so that a board left
// running from before can never mix its pictures into another board's frames.
class FrameWriter {
public:
    FrameWriter() = default;
    ~FrameWriter();
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;
    // False with the reason in `why`.
    bool open(const std::string& name, std::string& why);
    // rgb holds kPixelBytes; returns the new frame counter.
    std::uint32_t write(const std::uint8_t* rgb);

private:
    std::uint8_t* base_ = nullptr;
    int fd_ = -1;   // holds the writer's lock
};

// Reads a shared frame, checking its header at every read.
class FrameReader {
public:
    enum class Open { Ok, Missing, Refused };
    FrameReader() = default;
    ~FrameReader();
    FrameReader(const FrameReader&) = delete;
    FrameReader& operator=(const FrameReader&) = delete;
    // Missing: no such object; Refused: not a 640 x 480 RGB frame (why says what).
    Open open(const std::string& name, std::string& why);
    bool isOpen() const { return fd_ >= 0; }
    void close();
    // The frame counter, or false while a frame is being written or the header
    // went bad (why says so then).
    bool counter(std::uint32_t& out, std::string& why) const;
    // Copies the frame whose counter is `expected` into rgb; false when another
    // frame started meanwhile.
    bool copy(std::uint32_t expected, std::vector<std::uint8_t>& rgb) const;

private:
    // Read with pread, never mapped: a frame that shrinks meanwhile is refused
    // rather than faulting.
    int fd_ = -1;
};

}  // namespace win32::video
