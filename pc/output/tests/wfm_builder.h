// A reference waveform file (".wfm") built from its layout, independently of the
// export library's reader and of the instrument's writer: for the tests of both
// sides of the file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace wfmtest {

// Assembles a whole file in memory from public fields that a test may change first. build() writes
// the header at fixed offsets through at(), f64() and text(), appends the samples frame by frame,
// and passes a copy to finish() for the byte count and checksum. b keeps the unfinished bytes, so
// they can be patched and given to finish() again. frames must hold at least one frame.
struct WfmBuilder {
    bool little = false;
    int format = 0;  // int16
    std::vector<std::vector<double>> frames{{100, -200, 300, 32767, -32768}};
    double vScale = 0.25, vOffset = -1.0, hScale = 1e-9, hOffset = -2e-9, refPoint = 0.5;
    std::string vUnits = "V", hUnits = "s", label = "CH1";
    uint32_t implicitDims = 1, columns = 0, rows = 0;

    std::vector<uint8_t> b;
    // Stores the low n bytes of v, growing b with zeros when needed. With n = 2, 0xFF38 becomes FF
    // 38, or 38 FF when little is set.
    void at(size_t offset, uint64_t v, int n)
    {
        if (b.size() < offset + static_cast<size_t>(n)) b.resize(offset + static_cast<size_t>(n));
        for (int k = 0; k < n; ++k)
            b[offset + static_cast<size_t>(k)] = static_cast<uint8_t>(v >> (8 * (little ? k : n - 1 - k)));
    }
    void f64(size_t offset, double d)
    {
        uint64_t v;
        std::memcpy(&v, &d, 8);
        at(offset, v, 8);
    }
    // Copies at most n bytes and adds no terminator; a string that fills the field ends without a
    // zero.
    void text(size_t offset, const std::string& s, size_t n)
    {
        if (b.size() < offset + n) b.resize(offset + n);
        std::memcpy(b.data() + offset, s.data(), std::min(n, s.size()));
    }
    int width() const { return format == 0 ? 2 : format == 3 || format == 5 ? 8 : 4; }
    std::vector<uint8_t> build()
    {
        const uint32_t n = static_cast<uint32_t>(frames.size() - 1);
        // Each frame after the first adds 24 + 30 bytes of header, so two frames put the curve at
        // 874.
        const uint32_t curveOffset = 820 + 54 * n;
        b.assign(curveOffset, 0);
        at(0, little ? 0x0F0F : 0xF0F0, 2);
        text(2, ":WFM#001", 8);
        b[15] = static_cast<uint8_t>(width());
        at(16, curveOffset, 4);
        text(40, label, 32);
        at(72, n, 4);
        at(76, 742, 2);
        at(78, n > 0 ? 2 : 0, 4);
        at(114, implicitDims, 4);
        at(118, 1, 4);
        f64(166, vScale);
        f64(174, vOffset);
        text(186, vUnits, 20);
        at(238, static_cast<uint32_t>(format), 4);
        f64(478, hScale);
        f64(486, hOffset);
        // A nonzero columns replaces only the size in the header; the samples written stay those
        // of frames.
        at(494, columns ? columns : frames[0].size(), 4);
        text(498, hUnits, 20);
        f64(542, refPoint);
        at(626, rows, 4);
        std::vector<uint8_t> curve;
        for (size_t f = 0; f < frames.size(); ++f) {
            const uint32_t bytes = static_cast<uint32_t>(frames[f].size()) * static_cast<uint32_t>(width());
            // Two bytes of pre-charge before the data and two of post-charge after it.
            const uint32_t pre = 0, data = 2, post = data + bytes, postStop = post + 2, end = postStop;
            // The second of two frames has its record at 820 + 24 + 10 = 854, and its five offsets
            // end at 874, where the curve begins.
            const size_t r = f == 0 ? 800 : 820 + 24 * n + 30 * (f - 1) + 10;
            // Offsets count from the start of the frame's own bytes: five int16 samples give data
            // 2, post 12 and end 14.
            at(r, pre, 4);
            at(r + 4, data, 4);
            at(r + 8, post, 4);
            at(r + 12, postStop, 4);
            at(r + 16, end, 4);
            curve.push_back(0xAA);
            curve.push_back(0xAA);
            for (double v : frames[f]) {
                uint64_t raw = 0;
                if (format == 0) raw = static_cast<uint16_t>(static_cast<int16_t>(v));
                if (format == 1) raw = static_cast<uint32_t>(static_cast<int32_t>(v));
                if (format == 4) {
                    const float x = static_cast<float>(v);
                    uint32_t w;
                    std::memcpy(&w, &x, 4);
                    raw = w;
                }
                if (format == 5) std::memcpy(&raw, &v, 8);
                for (int k = 0; k < width(); ++k)
                    curve.push_back(static_cast<uint8_t>(raw >> (8 * (little ? k : width() - 1 - k))));
            }
            curve.push_back(0x55);
            curve.push_back(0x55);
        }
        b.insert(b.end(), curve.begin(), curve.end());
        return finish(b, little);
    }
    static std::vector<uint8_t> finish(std::vector<uint8_t> file, bool little)
    {
        // The count covers what follows byte 15's start, including the 8 checksum bytes still to
        // come. An 834-byte file gives 827, and byte 10 then holds 3, its number of decimal
        // digits.
        const uint64_t count = file.size() + 8 - 15;
        for (int k = 0; k < 4; ++k)
            file[11 + static_cast<size_t>(k)] = static_cast<uint8_t>(count >> (8 * (little ? k : 3 - k)));
        file[10] = static_cast<uint8_t>(std::to_string(count).size());
        // The count must be in place before this, because the sum includes it.
        uint64_t sum = 0;
        for (uint8_t c : file) sum += c;
        for (int k = 0; k < 8; ++k) file.push_back(static_cast<uint8_t>(sum >> (8 * (little ? k : 7 - k))));
        return file;
    }
};

}  // namespace wfmtest
