// The fast raster bitmap buffers: header probe, unpacking of the streams of a map into
// a slot's pixel map (replace and accumulate, tags, Brusk streams), the buffer cycle
// and the move lock. Maps are built here word by word as the demuxes send them.
#include "digitizer/zvh_bitmap.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "acquisition/horizontal/acq_setup_records.h"
#include "digitizer/zvh_state.h"
#include "waveform/wfm_facade.h"

namespace {

constexpr int32_t kYt = 0x000E0004;
constexpr int32_t kXy = 0x000DC004;
constexpr int32_t kInfPersist = 0x000C4004;
constexpr int32_t kOff = 0x00264004;

using Pixel = std::function<uint8_t(int column, int row)>;

// One stream of a map: blank, or data whose pixels a function gives (and, with tags,
// the tag nibble of each lit pixel).
struct Stream {
    bool blank = false;
    Pixel pixel = {};
    uint8_t tag = 0;
    Pixel tagOf = {};   // overrides tag when set
};

void put(std::vector<uint8_t>& map, size_t& n, uint16_t w)
{
    map[2 * n] = static_cast<uint8_t>(w >> 8);
    map[2 * n + 1] = static_cast<uint8_t>(w);
    ++n;
}

uint16_t dataWord(const Pixel& px, int row, int j)
{
    uint16_t w = 0;
    for (int k = 0; k < 4; ++k)
        w = static_cast<uint16_t>(w << 4 | (px(4 * j + k, row) & 0xF));
    return w;
}

// A whole map of the streams, row by row, as big-endian words.
std::vector<uint8_t> buildMap(const std::vector<Stream>& streams, bool tags)
{
    std::vector<uint8_t> map(ZVH_BITMAP_BYTES, 0);
    size_t n = 0;
    for (int r = 0; r < ZVH_MAP_ROWS; ++r) {
        for (const Stream& s : streams) {
            if (s.blank) {
                put(map, n, 0xFF0F);
                continue;
            }
            put(map, n, 0xFE0F);
            for (int j = 0; j < ZVH_ROW_DATA_WORDS; ++j)
                put(map, n, dataWord(s.pixel, r, j));
            if (tags)
                for (int j = 0; j < ZVH_ROW_DATA_WORDS; ++j) {
                    uint16_t t = 0;
                    for (int k = 0; k < 4; ++k) {
                        const uint8_t nib = s.tagOf ? s.tagOf(4 * j + k, r) : s.tag;
                        t = static_cast<uint16_t>(t << 4 | (nib & 0xF));
                    }
                    put(map, n, t);
                }
        }
    }
    return map;
}

Pixel constant(uint8_t v) { return [v](int, int) { return v; }; }
Stream data(Pixel p)
{
    Stream s;
    s.pixel = std::move(p);
    return s;
}
Stream blank()
{
    Stream s;
    s.blank = true;
    return s;
}
Pixel ramp(int seed) { return [seed](int c, int r) { return static_cast<uint8_t>((c * 7 + r * 3 + seed) % 16); }; }

// A slot: a pixmap record whose curve is this test's pixel map.
struct Slot {
    std::vector<ZvhPixel> pixels = std::vector<ZvhPixel>(ZVH_PIXEL_ENTRIES, ZvhPixel{0, 0});
    WfmFacade facade;
    Slot()
    {
        facade.addWaveform(3, ZVH_PIXEL_ENTRIES * sizeof(ZvhPixel));
        facade.setCurveStorage(pixels.data(), ZVH_PIXEL_ENTRIES * sizeof(ZvhPixel));
    }
    uint64_t at(int c, int r) const
    {
        const ZvhPixel& p = pixels[static_cast<size_t>(c * ZVH_MAP_ROWS + r)];
        return static_cast<uint64_t>(p.high) << 32 | p.low;
    }
};

class ZvhBitmap : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int ch = 0; ch < 4; ++ch)
            for (int j = 0; j < TSETUP_DEMUX_IDS; ++j)
                tSetup.chanDemuxIds[ch][j] = j == 0 ? 1 << ch : 0;
        tSetup.chop = 1;
        zvhState.dsyMode = kYt;
        zvhState.persistMode = kOff;
        zvhState.bruskBy = 1;
        zvhState.demuxCount = 1;
        zvhState.inputPending = 0;
        acqSetup.accumResetRequest = 0;
        zvhBitMapBufferCounter = 0;
        zvhMoveBufferLocked = 0;
        zvhEnableSlotUpdate = 1;
        std::memset(zvhBlankList, 0, sizeof zvhBlankList);
    }
    // The map into the unpack buffer, its blank flags as the probe found them.
    static void intoUnpackBuffer(const std::vector<uint8_t>& map, int32_t streams)
    {
        std::memcpy(bitMapBuffers[2], map.data(), ZVH_BITMAP_BYTES);
        zvhBitMapBufferCounter = 2;
        zvhNumberOfBlankMapsProbeBuffers(bitMapBuffers[2], streams);
    }
};

TEST_F(ZvhBitmap, HeaderProbeTellsBlankDataAndBadStreams)
{
    struct Case {
        std::vector<uint16_t> firstWords;   // per stream: its first word (data rows follow)
        int32_t result;
        std::vector<int16_t> blanks;
    };
    const Case cases[] = {
        {{0xFF0F}, 1, {1}},
        {{0xFE0F}, 0, {0}},
        {{0xFFFF}, 1, {1}},                    // every blank bit set
        {{0xFE0F, 0xFF0F, 0xFE0F}, 1, {0, 1, 0}},
        {{0xFE0F, 0x1234}, -1, {0, 1}},        // a bad header counts as blank, result -1
        {{0x7E0F}, -1, {1}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> map(ZVH_BITMAP_BYTES, 0);
        size_t n = 0;
        for (uint16_t w : c.firstWords) {
            put(map, n, w);
            if ((w & 0xFE0F) == 0xFE0F && (w & 0x7F0F) != 0x7F0F)
                n += ZVH_ROW_DATA_WORDS;
        }
        zvhBitMapBufferCounter = 1;
        EXPECT_EQ(c.result, zvhNumberOfBlankMapsProbeBuffers(map.data(), static_cast<int32_t>(c.firstWords.size())));
        EXPECT_EQ(c.blanks, std::vector<int16_t>(zvhBlankList[1], zvhBlankList[1] + c.firstWords.size()));
    }
}

TEST_F(ZvhBitmap, AStreamAfterDataAndABlankStartsAtWord127AndSkips127WordsARow)
{
    const std::vector<Stream> streams = {data(constant(9)), blank(), data(ramp(5))};
    const std::vector<uint8_t> map = buildMap(streams, false);
    Slot direct;
    ASSERT_TRUE(zvhMoveBitMapToSlot(map.data(), direct.pixels.data(), 1, 1, 1, 1, 0, 2));
    for (int c = 0; c < ZVH_MAP_COLUMNS; ++c)
        for (int r = 0; r < ZVH_MAP_ROWS; ++r)
            ASSERT_EQ(ramp(5)(c, r), direct.at(c, r)) << c << ", " << r;

    // The same stream found by moveZvhAcq for channel 3 from the probe's blank list.
    zvhState.demuxCount = 3;
    intoUnpackBuffer(map, 3);
    Slot slot;
    moveZvhAcq(2, &slot.facade);
    EXPECT_EQ(direct.pixels.size(), slot.pixels.size());
    EXPECT_EQ(0, std::memcmp(direct.pixels.data(), slot.pixels.data(), direct.pixels.size() * sizeof(ZvhPixel)));
    EXPECT_EQ(1u, slot.facade.accumulatedCount());
    // Channel 2's stream is the blank one: nothing moved, no count.
    Slot blank;
    blank.facade.setAccumulatedCount(7);
    moveZvhAcq(1, &blank.facade);
    EXPECT_EQ(0u, blank.at(0, 0));
    EXPECT_EQ(7u, blank.facade.accumulatedCount());
}

TEST_F(ZvhBitmap, WithoutInfinitePersistenceEachMapReplacesAndCountsItsNonBlankStreams)
{
    Slot slot;
    slot.facade.setAccumulatedCount(40);
    for (int seed : {1, 2}) {
        intoUnpackBuffer(buildMap({data(ramp(seed))}, false), 1);
        moveZvhAcq(0, &slot.facade);
        EXPECT_EQ(ramp(seed)(13, 77), slot.at(13, 77));
        EXPECT_EQ(1u, slot.facade.accumulatedCount());
    }
    EXPECT_FALSE(slot.facade.isWfmSetLivePersistent());
    const WfmCurveStateFlags flags = slot.facade.getCurveState(0);
    EXPECT_EQ(static_cast<uint32_t>(WFM_CURVEFLAG_MAYBE), flags.flagOver());
    EXPECT_EQ(static_cast<uint32_t>(WFM_CURVEFLAG_YES), flags.flagValid());
    EXPECT_EQ(static_cast<uint32_t>(WFM_CURVEFLAG_NO), flags.flagNulls());

    // Brusk 4 with one blank stream: the first is moved, the other two added.
    zvhState.bruskBy = 4;
    zvhState.demuxCount = 4;
    const int32_t ids[4] = {1, 2, 4, 8};
    for (int j = 0; j < 4; ++j)
        tSetup.chanDemuxIds[0][j] = ids[j];
    for (int ch = 1; ch < 4; ++ch)
        tSetup.chanDemuxIds[ch][0] = 0;
    intoUnpackBuffer(buildMap({data(ramp(1)), blank(), data(ramp(2)), data(ramp(3))}, false), 4);
    Slot brusk;
    for (auto& p : brusk.pixels)
        p = ZvhPixel{0, 1000};   // replaced, not added to
    moveZvhAcq(0, &brusk.facade);
    EXPECT_EQ(3u, brusk.facade.accumulatedCount());
    for (int c = 0; c < ZVH_MAP_COLUMNS; c += 7)
        for (int r = 0; r < ZVH_MAP_ROWS; r += 3) {
            // A zero word of the first stream leaves the entry it replaced at 0.
            const uint64_t sum = uint64_t{ramp(1)(c, r)} + ramp(2)(c, r) + ramp(3)(c, r);
            ASSERT_EQ(sum, brusk.at(c, r)) << c << ", " << r;
        }
}

TEST_F(ZvhBitmap, InfinitePersistenceAddsIntoSixtyFourBitCountsWithCarry)
{
    zvhState.persistMode = kInfPersist;
    Slot slot;
    std::vector<uint64_t> expected(ZVH_PIXEL_ENTRIES);
    std::mt19937 random(7);
    for (int32_t i = 0; i < ZVH_PIXEL_ENTRIES; ++i) {
        // Counts above 2^32, some low words one step from wrapping.
        const uint64_t preset = (uint64_t{1 + random() % 3} << 32) | (i % 5 == 0 ? 0xFFFFFFFFu : random() % 1000);
        slot.pixels[static_cast<size_t>(i)] = ZvhPixel{static_cast<uint32_t>(preset >> 32), static_cast<uint32_t>(preset)};
        expected[static_cast<size_t>(i)] = preset;
    }
    slot.facade.setAccumulatedCount(5);
    for (int seed : {3, 11, 4}) {
        intoUnpackBuffer(buildMap({data(ramp(seed))}, false), 1);
        moveZvhAcq(0, &slot.facade);
        for (int c = 0; c < ZVH_MAP_COLUMNS; ++c)
            for (int r = 0; r < ZVH_MAP_ROWS; ++r)
                expected[static_cast<size_t>(c * ZVH_MAP_ROWS + r)] += ramp(seed)(c, r);
    }
    EXPECT_TRUE(slot.facade.isWfmSetLivePersistent());
    EXPECT_EQ(8u, slot.facade.accumulatedCount());
    for (int c = 0; c < ZVH_MAP_COLUMNS; ++c)
        for (int r = 0; r < ZVH_MAP_ROWS; ++r)
            ASSERT_EQ(expected[static_cast<size_t>(c * ZVH_MAP_ROWS + r)], slot.at(c, r)) << c << ", " << r;

    // A pending reset replaces instead, and the count starts again.
    acqSetup.accumResetRequest = 1;
    moveZvhAcq(0, &slot.facade);
    EXPECT_EQ(uint64_t{ramp(4)(10, 10)}, slot.at(10, 10));
    EXPECT_EQ(1u, slot.facade.accumulatedCount());
}

TEST_F(ZvhBitmap, TagsKeepOnlyTheChannelsNibblesAndStayAlignedOverZeroWords)
{
    tSetup.chop = 2;
    zvhChanChanIdMap[0] = 1;
    zvhChanChanIdMap[1] = 0;
    zvhChanChanIdMap[2] = 2;
    // Even columns belong to channel 1 (tag 1), odd ones to channel 3 (tag 2); every
    // fourth data word is 0 with a stray tag word that must not shift the others.
    Stream s;
    s.pixel = [](int c, int r) { return static_cast<uint8_t>((c / 4) % 4 == 0 ? 0 : (c + r) % 15 + 1); };
    s.tagOf = [](int c, int) { return static_cast<uint8_t>((c / 4) % 4 == 0 ? 0xF : (c % 2 == 0 ? 1 : 2)); };
    const std::vector<uint8_t> map = buildMap({s}, true);
    struct Case {
        int32_t channel;
        int parity;   // -1: nothing of the map
    };
    for (const Case& c : {Case{0, 0}, Case{2, 1}, Case{1, -1}, Case{3, -1}}) {
        Slot slot;
        ASSERT_TRUE(zvhMoveBitMapToSlot(map.data(), slot.pixels.data(), 0, 0, 0, 0, 1, c.channel));
        for (int col = 0; col < ZVH_MAP_COLUMNS; ++col)
            for (int r = 0; r < ZVH_MAP_ROWS; r += 9) {
                const uint64_t want = c.parity >= 0 && col % 2 == c.parity ? s.pixel(col, r) : 0;
                ASSERT_EQ(want, slot.at(col, r)) << "channel " << c.channel << " column " << col << " row " << r;
            }
    }
    tSetup.chop = 1;
}

// The map ends where a page that may not be read begins: any read past it crashes.
TEST_F(ZvhBitmap, GarbledGeometryNeverReadsOutsideTheBuffer)
{
    const long page = sysconf(_SC_PAGESIZE);
    const size_t pages = (ZVH_BITMAP_BYTES + page - 1) / page;
    auto* area = static_cast<uint8_t*>(mmap(nullptr, (pages + 1) * page, PROT_READ | PROT_WRITE,
                                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(MAP_FAILED, static_cast<void*>(area));
    ASSERT_EQ(0, mprotect(area + pages * page, page, PROT_NONE));
    uint8_t* map = area + pages * page - ZVH_BITMAP_BYTES;
    std::mt19937 random(3);
    for (int32_t i = 0; i < ZVH_BITMAP_BYTES; ++i)
        map[i] = static_cast<uint8_t>(random());
    Slot slot;
    int fits = 0;
    for (int tags = 0; tags <= 1; ++tags)
        for (int a = 0; a <= 4; ++a)
            for (int b = 0; b <= 4; ++b)
                for (int c = 0; c <= 4; ++c)
                    for (int e = 0; e <= 4; ++e) {
                        const bool whole = zvhAddBitMapToSlot(map, slot.pixels.data(), a, b, c, e, tags, 0);
                        // A row of the stream and the other streams' parts inside 100,800 words.
                        const int32_t rowWords = tags ? 251 : 126;
                        const int64_t last = int64_t{rowWords} * a + c + 199LL * (rowWords * (b + 1) + e) + rowWords;
                        EXPECT_EQ(last <= ZVH_BITMAP_WORDS, whole) << a << b << c << e << " tags " << tags;
                        fits += whole;
                    }
    EXPECT_GT(fits, 0);
    EXPECT_FALSE(zvhMoveBitMapToSlot(map, slot.pixels.data(), -1, 0, 0, 0, 0, 0));
    EXPECT_FALSE(zvhMoveBitMapToSlot(map, slot.pixels.data(), 0, 0, 0, 1000, 0, 0));
    munmap(area, (pages + 1) * page);

    // Every blank list moveZvhAcq may find after garbled headers, tags on or off.
    zvhState.demuxCount = 4;
    for (int tags = 1; tags <= 2; ++tags) {
        tSetup.chop = static_cast<int16_t>(tags);
        for (int bits = 0; bits < 16; ++bits) {
            for (int i = 0; i < 4; ++i)
                zvhBlankList[2][i] = static_cast<int16_t>((bits >> i) & 1);
            for (int ch = 0; ch < 4; ++ch)
                moveZvhAcq(ch, &slot.facade);
        }
    }
    tSetup.chop = 1;
}

TEST_F(ZvhBitmap, TheCycleIsFrozenWhileInputIsPendingAndSkipsALockedUnpackBuffer)
{
    std::vector<int32_t> seen;
    for (int k = 0; k < 4; ++k) {
        zvhCycleBitMapBuffers();
        seen.push_back(zvhBitMapBufferCounter);
    }
    EXPECT_EQ((std::vector<int32_t>{1, 2, 0, 1}), seen);
    zvhState.inputPending = 1;
    zvhCycleBitMapBuffers();
    EXPECT_EQ(1, zvhBitMapBufferCounter);
    EXPECT_EQ(0, zvhTimeToUnpackBitMap());
    zvhState.inputPending = 0;

    const int32_t skipped = zvhSkippedLockedBuf;
    zvhMoveBufferLocked = 1;
    zvhCycleBitMapBuffers();
    EXPECT_EQ(0, zvhBitMapBufferCounter) << "buffer 2 is being unpacked";
    EXPECT_EQ(skipped + 1, zvhSkippedLockedBuf);
    zvhMoveBufferLocked = 0;
    zvhCycleBitMapBuffers();
    zvhCycleBitMapBuffers();
    EXPECT_EQ(2, zvhBitMapBufferCounter);
    EXPECT_EQ(1, zvhTimeToUnpackBitMap());
    zvhEnableSlotUpdate = 0;
    EXPECT_EQ(0, zvhTimeToUnpackBitMap());
}

// A slow slot reader: while a granted slot write unpacks buffer 2 the display keeps
// asking for buffers; none of them is buffer 2 until the unpack is over.
TEST_F(ZvhBitmap, NoMapIsTransferredIntoTheUnpackBufferWhileASlotWriteUnpacksIt)
{
    intoUnpackBuffer(buildMap({data(ramp(6))}, false), 1);
    zvhBitMapBufferCounter = 2;
    zvhLockMoveBitMap();
    std::atomic<bool> unpacking{true};
    std::atomic<int> cycles{0};
    std::atomic<bool> cyclerDone{false};
    Slot slot;
    // The writer keeps unpacking until the cycler has run a few times, so the
    // two overlap however the host schedules them.
    std::thread writer([&] {
        for (int pass = 0; pass < 20 || (cycles.load() < 3 && !cyclerDone.load()); ++pass)
            moveZvhAcq(0, &slot.facade);
        unpacking = false;
        zvhUnlockMoveBitMap();
    });
    while (unpacking.load()) {
        zvhCycleBitMapBuffers();
        if (unpacking.load()) {
            ++cycles;
            if (zvhBitMapBufferCounter == 2) {
                ADD_FAILURE() << "a transfer would overwrite the map being unpacked";
                break;
            }
        }
    }
    cyclerDone = true;
    writer.join();
    EXPECT_GE(cycles.load(), 3);
    EXPECT_EQ(uint64_t{ramp(6)(100, 50)}, slot.at(100, 50)) << "the map unpacked intact";
}

TEST_F(ZvhBitmap, XyFormatsUseStreamZerosFlagAndTheDoubleFormatsHalves)
{
    zvhState.dsyMode = kXy;
    zvhState.chanCount = 2;
    zvhState.demuxCount = 2;
    intoUnpackBuffer(buildMap({data(ramp(1)), data(ramp(2))}, false), 2);
    Slot first;
    Slot second;
    moveZvhAcq(0, &first.facade);
    moveZvhAcq(3, &second.facade);
    EXPECT_EQ(uint64_t{ramp(1)(40, 60)}, first.at(40, 60));
    EXPECT_EQ(uint64_t{ramp(2)(40, 60)}, second.at(40, 60));
    zvhBlankList[2][0] = 1;
    Slot none;
    moveZvhAcq(3, &none.facade);
    EXPECT_EQ(0u, none.at(40, 60)) << "stream 0's blank flag decides in XY";
}

}  // namespace
