// The curve reader on a reference record of our own (16 charge points on each
// side, a guard pattern behind its storage) and on a file: point counts and
// their events, conversions, refusals, a bad number, starts outside the record
// and the file's fill layout.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "remote/commands/tests/curve_command_input.h"
#include "waveform/sr_file_io.h"
#include "waveform/wfm_curve_transfer.h"
#include "waveform/wfm_facade.h"

namespace {

constexpr uint32_t kAscii = 0x0094C004, kBinary = 0x009F4004;
constexpr uint32_t kRi = 0x00958004, kRp = 0x0095C004, kFp = 0x00954004;
constexpr uint32_t kMsb = 0x009FC004, kLsb = 0x009F8004;
constexpr uint32_t kCharge = 16, kGuardBytes = 64;
constexpr uint8_t kPattern = 0x5A;
using namespace std::string_literals;
using cmdtest::curveBlock;
using cmdtest::CurveCommandInput;

// A reference record of n points: its storage, then guard bytes that must stay.
struct Record {
    Record(uint32_t n, ExpFormatType format = EXPLICIT_INT16) : set(WFMDATA_VECTOR, 1)
    {
        set.setWaveformSizeAndOffsets(format, kCharge, n, kCharge, 0, 0, 0, 0);
        sampleSize = WfmFacade::bytesPerSample(format);
        const uint32_t bytes = set.getEndOfCurveBufferOffsetInBytes(0, 0);
        storage.assign(bytes + kGuardBytes, kPattern);
        set.setBegOfCurveStorage(storage.data(), 0, 0);
        set.setEndOfCurveStorage(storage.data() + bytes, 0, 0);
    }
    // Point p from 1; 0 and below, and past the record, are the charge points.
    uint32_t point(int64_t p) const
    {
        const uint8_t* at = storage.data() + (kCharge + p - 1) * sampleSize;
        if (sampleSize == 2) {
            uint16_t v;
            std::memcpy(&v, at, 2);
            return v;
        }
        uint32_t v;
        std::memcpy(&v, at, 4);
        return v;
    }
    bool guardIntact() const
    {
        for (size_t i = storage.size() - kGuardBytes; i < storage.size(); ++i)
            if (storage[i] != kPattern)
                return false;
        return true;
    }
    WfmFacade set;
    uint32_t sampleSize;
    std::vector<uint8_t> storage;
};

constexpr uint32_t kUntouched = 0x5A5A;

int32_t read(Record& r, uint32_t encoding, uint32_t binFmt, uint32_t order, int32_t byteNr, int32_t pointCount,
             int32_t announced, int32_t start)
{
    return gpibReadCurveData(&r.set, nullptr, encoding, binFmt, order, byteNr, pointCount, announced, start,
                             nullptr);
}

TEST(CurveInput, PointCountsAgainstTheAnnouncedCountAndTheRoom)
{
    struct Case {
        const char* name;
        uint32_t length;
        int32_t start, announced, sent;
        std::vector<int32_t> events;
        int32_t stored;     // points written from start on
        const char* rest;   // of the message after the reader
    } cases[] = {
        {"exactly the announced points", 1000, 1, 500, 500, {}, 500, ";NEXT"},
        {"one more than announced", 1000, 1, 500, 501, {2253}, 500, ";NEXT"},
        {"one fewer than announced", 1000, 1, 500, 499, {2254}, 499, ";NEXT"},
        {"more than the room", 1000, 901, 200, 200, {532}, 100, ";NEXT"},
        {"announced more than the room, the room sent", 1000, 901, 200, 100, {2254}, 100, ";NEXT"},
        // 3000 points come in six steps: the excess shows in a later one, and the
        // block's unread data is dropped, not the units after it.
        {"excess after several steps", 4000, 1, 2000, 3000, {2253}, 2000, ";NEXT"},
        {"several steps, all taken", 4000, 1, 2000, 2000, {}, 2000, ";NEXT"},
        {"no points", 1000, 1, 10, 0, {2254}, 0, ";NEXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record r(c.length);
        const int32_t pointCount = std::min<int32_t>(c.announced, static_cast<int32_t>(c.length) - c.start + 1);
        CurveCommandInput in(curveBlock(c.sent, 1, 1, 2), ";NEXT");
        ASSERT_TRUE(in.parsedWell());
        EXPECT_EQ(read(r, kBinary, kRi, kMsb, 2, pointCount, c.announced, c.start), 0);
        EXPECT_EQ(in.eventCodes(), c.events);
        // No data of the curve is left to be taken for commands.
        EXPECT_EQ(in.rest(), c.rest);
        for (int32_t k = 0; k < c.stored; ++k)
            ASSERT_EQ(r.point(c.start + k), static_cast<uint32_t>(k + 1)) << k;
        if (c.start + c.stored <= static_cast<int32_t>(c.length)) {
            EXPECT_EQ(r.point(c.start + c.stored), kUntouched);
        }
        EXPECT_TRUE(r.guardIntact());
    }
}

TEST(CurveInput, AWholeRecordFillsTheChargePointsOnBothSides)
{
    Record r(500);
    {
        CurveCommandInput in(curveBlock(500, 100, 3, 2));
        EXPECT_EQ(read(r, kBinary, kRi, kMsb, 2, 500, 500, 1), 0);
        EXPECT_TRUE(in.eventCodes().empty());
    }
    for (int64_t p = 1 - kCharge; p <= 0; ++p)
        EXPECT_EQ(r.point(p), 100u) << p;
    for (int64_t p = 501; p <= 500 + kCharge; ++p)
        EXPECT_EQ(r.point(p), 100u + 3 * 499) << p;
    EXPECT_TRUE(r.guardIntact());

    // Data that stops short of the end leaves the post-charge alone; a start past
    // 1 leaves the pre-charge alone.
    Record part(500);
    CurveCommandInput in(curveBlock(100, 7, 0, 2));
    EXPECT_EQ(read(part, kBinary, kRi, kMsb, 2, 100, 100, 2), 0);
    EXPECT_EQ(part.point(0), kUntouched);
    EXPECT_EQ(part.point(501), kUntouched);
}

TEST(CurveInput, PointsConvertByWidthFormatAndOrder)
{
    struct Case {
        const char* name;
        std::string argument;
        uint32_t encoding, binFmt, order;
        int32_t byteNr;
        ExpFormatType format;
        std::vector<uint32_t> points;
    } cases[] = {
        {"RI width 1: the high byte", "#13\x12\x80\xFF"s, kBinary, kRi, kMsb, 1, EXPLICIT_INT16,
         {0x1200, 0x8000, 0xFF00}},
        {"RP width 1: offset to signed", "#13\x80\x00\xFF"s, kBinary, kRp, kMsb, 1, EXPLICIT_INT16,
         {0x0000, 0x8000, 0x7F00}},
        {"RI width 2, MSB first", "#14\x12\x34\xFF\xFE"s, kBinary, kRi, kMsb, 2, EXPLICIT_INT16, {0x1234, 0xFFFE}},
        {"RI width 2, LSB first", "#14\x34\x12\xFE\xFF"s, kBinary, kRi, kLsb, 2, EXPLICIT_INT16, {0x1234, 0xFFFE}},
        {"RP width 2", "#14\x80\x00\x00\x00"s, kBinary, kRp, kMsb, 2, EXPLICIT_INT16, {0x0000, 0x8000}},
        {"FP width 4, LSB first", "#14\x00\x00\xC0\x3F"s, kBinary, kFp, kLsb, 4, EXPLICIT_FP32,
         {0x3FC00000}},
        {"numbers width 2: truncated", "3.9,-2.9,70000", kAscii, kRi, kMsb, 2, EXPLICIT_INT16,
         {3, 0xFFFE, 70000 & 0xFFFF}},
        {"numbers width 1: the high byte", "5,-1", kAscii, kRi, kMsb, 1, EXPLICIT_INT16, {0x0500, 0xFF00}},
        {"numbers width 4: floats", "1.5,-2", kAscii, kFp, kMsb, 4, EXPLICIT_FP32, {0x3FC00000, 0xC0000000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record r(500, c.format);
        const auto n = static_cast<int32_t>(c.points.size());
        CurveCommandInput in(c.argument);
        ASSERT_TRUE(in.parsedWell());
        EXPECT_EQ(read(r, c.encoding, c.binFmt, c.order, c.byteNr, n, n, 1), 0);
        EXPECT_TRUE(in.eventCodes().empty());
        for (int32_t k = 0; k < n; ++k)
            EXPECT_EQ(r.point(1 + k), c.points[static_cast<size_t>(k)]) << k;
    }
}

TEST(CurveInput, InconsistentPreamblesAreRefusedAndTheMessageDropped)
{
    struct Case {
        const char* name;
        std::string argument;
        uint32_t encoding;
        int32_t byteNr;
        ExpFormatType format;
    } cases[] = {
        {"8 bytes a point", curveBlock(4, 1, 1, 2), kBinary, 8, EXPLICIT_INT16},
        {"numbers for a binary preamble", "1,2,3", kBinary, 2, EXPLICIT_INT16},
        {"a block for an ASCII preamble", curveBlock(4, 1, 1, 2), kAscii, 2, EXPLICIT_INT16},
        {"4 bytes into 16-bit points", curveBlock(2, 1, 1, 4), kBinary, 4, EXPLICIT_INT16},
        {"2 bytes into float points", curveBlock(4, 1, 1, 2), kBinary, 2, EXPLICIT_FP32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record r(500, c.format);
        const std::vector<uint8_t> before = r.storage;
        CurveCommandInput in(c.argument, ";:MORE 1");
        EXPECT_EQ(read(r, c.encoding, kRi, kMsb, c.byteNr, 4, 4, 1), 1);
        EXPECT_EQ(in.eventCodes(), std::vector<int32_t>{533});
        EXPECT_EQ(in.rest(), "");
        EXPECT_EQ(r.storage, before);
    }
}

TEST(CurveInput, ABadNumberInALaterStepStopsTheCurveWith121)
{
    std::string list;
    for (int k = 1; k <= 300; ++k)
        list += (k > 1 ? "," : "") + (k == 280 ? std::string("2x") : std::to_string(k));
    Record r(1000);
    CurveCommandInput in(list, ";:MORE 1");
    ASSERT_TRUE(in.parsedWell());
    EXPECT_EQ(read(r, kAscii, kRi, kMsb, 2, 300, 300, 1), 0);
    const std::vector<int32_t> events = in.eventCodes();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), 121);
    EXPECT_EQ(in.rest(), "");
    // The first step's points are in; the step holding the bad number is not taken.
    EXPECT_EQ(r.point(256), 256u);
    EXPECT_EQ(r.point(257), kUntouched);
    EXPECT_EQ(r.point(300), kUntouched);
}

TEST(CurveInput, StartsOutsideTheRecordNeverWriteOutsideItsStorage)
{
    // No charge points and no room behind the storage: a write before point 1 or
    // past the record would leave the storage (the sanitizer run sees it).
    struct Case {
        const char* name;
        int32_t start, pointCount;
    } cases[] = {{"start 0", 0, 101}, {"start past the record", 101, 10}, {"start far past", 100000, 10},
                 {"a count beyond the record", 1, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WfmFacade set(WFMDATA_VECTOR, 1);
        set.setWaveformSizeAndOffsets(EXPLICIT_INT16, 0, 100, 0, 0, 0, 0, 0);
        std::vector<uint16_t> storage(100, 0x5A5A);
        set.setBegOfCurveStorage(storage.data(), 0, 0);
        set.setEndOfCurveStorage(storage.data() + storage.size(), 0, 0);
        CurveCommandInput in(curveBlock(c.pointCount, 1, 1, 2));
        EXPECT_EQ(gpibReadCurveData(&set, nullptr, kBinary, kRi, kMsb, 2, c.pointCount, c.pointCount, c.start,
                                    nullptr),
                  0);
        in.eventCodes();
        if (c.start == 0) {
            // Point 1 takes the second value sent.
            EXPECT_EQ(storage[0], 2u);
            EXPECT_EQ(storage[99], 101u);
        }
        if (c.start > 100) {
            EXPECT_EQ(storage[99], 0x5A5Au);
        }
    }
}

TEST(CurveInput, WithoutACurveCommandNothingIsRead)
{
    Record r(100);
    EXPECT_EQ(read(r, kBinary, kRi, kMsb, 2, 10, 10, 1), -1);
    EXPECT_EQ(r.point(1), kUntouched);
}

// The transfer context is one for all channels: two commands on two threads
// reading curves at once each get their own whole curve, every time.
TEST(CurveInput, TwoCommandsReadingAtOnceEachGetTheirOwnCurve)
{
    std::atomic<int> wrong{0};
    // Each command, once it holds its transfer, gives the other the chance to
    // fill the context too before it reads (as a second channel's action may
    // while the first one's transaction waits to run).
    std::mutex lock;
    std::condition_variable changed;
    int holding = 0;
    auto command = [&](int16_t value) {
        for (int round = 0; round < 20; ++round) {
            Record r(3000);
            CurveCommandInput in(curveBlock(3000, value, 0, 2));
            {
                std::unique_lock<std::mutex> hold(lock);
                ++holding;
                changed.notify_all();
                changed.wait_for(hold, std::chrono::milliseconds(50), [&] { return holding >= 2; });
            }
            read(r, kBinary, kRi, kMsb, 2, 3000, 3000, 1);
            {
                std::lock_guard<std::mutex> hold(lock);
                --holding;
            }
            in.end();
            for (int64_t p = 1; p <= 3000; ++p)
                if (r.point(p) != static_cast<uint16_t>(value)) {
                    ++wrong;
                    break;
                }
        }
    };
    std::thread first(command, int16_t{111});
    std::thread second(command, int16_t{-222});
    first.join();
    second.join();
    EXPECT_EQ(wrong.load(), 0);
}

// A curve file: the points of the file from its first byte.
std::vector<uint16_t> filePoints(FILE* f, uint32_t checksum[2], uint64_t* sum)
{
    std::fflush(f);
    std::rewind(f);
    std::vector<uint16_t> points;
    *sum = 0;
    int hi, lo;
    while ((hi = std::fgetc(f)) != EOF && (lo = std::fgetc(f)) != EOF) {
        points.push_back(static_cast<uint16_t>(hi << 8 | lo));
        *sum += static_cast<uint64_t>(hi) + static_cast<uint64_t>(lo);
    }
    (void)checksum;
    return points;
}

TEST(CurveInput, AFileGetsTheRecordAnd32GuardPointsWithTheirFill)
{
    struct Case {
        const char* name;
        uint32_t length;
        int32_t start, pointCount, sent;
        uint16_t lead, trail;   // fill before and after the data
        std::vector<int32_t> events;
    } cases[] = {
        {"a middle part: null fills", 1000, 3, 5, 5, 0x8000, 0x8000, {}},
        {"the whole record: its end points fill", 500, 1, 500, 500, 10, 10 + 499, {}},
        {"too few: nulls for the missing points", 500, 1, 500, 498, 10, 0x8000, {2254}},
        {"too many: only the points asked for", 1000, 501, 500, 520, 0x8000, 10 + 499, {2253}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WfmFacade set(WFMDATA_VECTOR, 1);
        set.setWaveformSizeAndOffsets(EXPLICIT_INT16, kCharge, c.length, kCharge, 0, 0, 0, 0);
        FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        uint32_t checksum[2] = {};
        CurveCommandInput in(curveBlock(c.sent, 10, 1, 2));
        EXPECT_EQ(gpibReadCurveData(&set, f, kBinary, kRi, kMsb, 2, c.pointCount, c.pointCount, c.start, checksum),
                  0);
        EXPECT_EQ(in.eventCodes(), c.events);
        uint64_t sum = 0;
        const std::vector<uint16_t> points = filePoints(f, checksum, &sum);
        std::fclose(f);
        ASSERT_EQ(points.size(), c.length + 2 * kCharge);
        EXPECT_EQ(srCsumValue(checksum), sum);
        const size_t first = kCharge + static_cast<size_t>(c.start) - 1;
        const size_t arrived = static_cast<size_t>(std::min(c.sent, c.pointCount));
        for (size_t i = 0; i < points.size(); ++i) {
            uint16_t expected;
            if (i < first)
                expected = c.lead;
            else if (i < first + arrived)
                expected = static_cast<uint16_t>(10 + (i - first));
            else
                expected = c.trail;
            ASSERT_EQ(points[i], expected) << i;
        }
    }

    // Points the record has no room for: nothing is written, the data dropped.
    WfmFacade set(WFMDATA_VECTOR, 1);
    set.setWaveformSizeAndOffsets(EXPLICIT_INT16, kCharge, 500, kCharge, 0, 0, 0, 0);
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    CurveCommandInput in(curveBlock(20, 1, 1, 2), ";NEXT");
    EXPECT_EQ(gpibReadCurveData(&set, f, kBinary, kRi, kMsb, 2, 20, 20, 490, nullptr), -1);
    EXPECT_EQ(std::ftell(f), 0);
    EXPECT_EQ(in.rest(), ";NEXT");
    std::fclose(f);
}

}  // namespace
