// The chunk readers and the attribute blocks of replies and change records,
// each block built as the instrument writes it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "block_builders.h"

using namespace blocks;
using linkchunk::kIx;

namespace {

// Drops the last n bytes but leaves the size words as they were, so the chunk claims more than is
// there. n must not exceed the block's size, or the subtraction wraps.
Bytes cut(Bytes b, size_t n)
{
    b.resize(b.size() - n);
    return b;
}

int read16(const Bytes& b, int16_t& v)
{
    // The copy has exactly the block's size, so a read past the chunk leaves the allocation and a
    // sanitizer build can report it.
    std::vector<BYTE> exact(b.begin(), b.end());
    CMemFile f(exact.data(), static_cast<UINT>(exact.size()));
    return linkchunk::Read16(f, v);
}

int read32(const Bytes& b, int32_t& v)
{
    std::vector<BYTE> exact(b.begin(), b.end());
    CMemFile f(exact.data(), static_cast<UINT>(exact.size()));
    return linkchunk::Read32(f, v);
}

// The value is the first two bytes, high byte first: FF F6 is -10, and 12 34 AB CD gives 0x1234
// with the last two bytes ignored. Sizes 2 and 4 are both accepted, size 3 is not.
TEST(LinkChunks, SixteenBitChunksTakeTheHighHalfOfAWord)
{
    struct Case {
        Bytes bytes;
        int ok;
        int16_t value;
    } cases[] = {
        {chunk(kIx, {0xFF, 0xF6, 0x00, 0x00}), 1, -10},
        {chunk(kIx, {0xFF, 0xF6}), 1, -10},
        {chunk(kIx, {0x12, 0x34, 0xAB, 0xCD}), 1, 0x1234},
        {chunk(kIx, {0x12, 0x34, 0x00}), 0, 0},                      // size 3
        {chunk(linkchunk::kUx, {0x00, 0x05, 0, 0}), 0, 0},           // not 'ix'
        {Bytes{0x69, 0x78, 0, 0, 0, 0, 0, 4, 0x12}, 0, 0},            // the value is cut short
    };
    for (const Case& c : cases) {
        int16_t v = 0;
        EXPECT_EQ(c.ok, read16(c.bytes, v)) << ::testing::PrintToString(c.bytes);
        // The value is compared only after a successful read; the zeros in the failing rows are
        // fillers and promise nothing about v.
        if (c.ok) {
            EXPECT_EQ(c.value, v);
        }
    }
}

// Either tag fits a signed target and the bits are kept, so an unsigned 0xFFFFFFFF reads as -1. A
// right size under another tag fails, as does a right tag with size 2 or 8.
TEST(LinkChunks, ThirtyTwoBitChunksAreIwOrUwOfSizeFour)
{
    struct Case {
        Bytes bytes;
        int ok;
        int32_t value;
    } cases[] = {
        {iw(-2), 1, -2},
        {uw(0xFFFFFFFF), 1, -1},
        {chunk(kIx, be32(7)), 0, 0},
        {chunk(linkchunk::kSf, be32(7)), 0, 0},
        {chunk(linkchunk::kIw, be16(7)), 0, 0},
        {chunk(linkchunk::kIw, be64(7)), 0, 0},
        {cut(iw(5), 1), 0, 0},
    };
    for (const Case& c : cases) {
        int32_t v = 0;
        EXPECT_EQ(c.ok, read32(c.bytes, v)) << ::testing::PrintToString(c.bytes);
        if (c.ok) {
            EXPECT_EQ(c.value, v);
        }
    }
}

// The length counts the payload without the 8-byte message header: three 12-byte chunks make 36,
// one makes 12. A 'ret' carries only a status, so its id and index come out as 0.
TEST(LinkChunks, ReplyHeadersOfRetAndRetv)
{
    struct Case {
        Bytes bytes;
        int ok;
        uint32_t status, id, index, length;
    } cases[] = {
        {linkpeer::message(linkchunk::kRetv, uw(0) + uw(0x158054) + uw(0xFFFFFFFF)), 1, 0, 0x158054, 0xFFFFFFFF, 36},
        {linkpeer::message(linkchunk::kRet, uw(5)), 1, 5, 0, 0, 12},
        {linkpeer::message(linkchunk::tag('x', 'n', 'o', 't'), uw(5)), 0, 0, 0, 0, 12},
        {linkpeer::message(linkchunk::kRetv, uw(0) + uw(7)), 0, 0, 7, 0, 24},   // the index is missing
        {linkpeer::message(linkchunk::kRet, iw(3) + Bytes{}), 1, 3, 0, 0, 12},
        {Bytes{0x72, 0x65, 0x74}, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> exact(c.bytes.begin(), c.bytes.end());
        CMemFile f(exact.data(), static_cast<UINT>(exact.size()));
        // Starting from 9 shows that every output is written even on failure. The foreign tag
        // still yields its length 12, the message without an index keeps id 7, and the three-byte
        // one leaves zeros throughout.
        uint32_t status = 9, id = 9, index = 9, length = 9;
        EXPECT_EQ(c.ok, linkchunk::ReadReplyHeader(f, status, id, index, &length));
        EXPECT_EQ(c.status, status);
        EXPECT_EQ(c.id, id);
        EXPECT_EQ(c.index, index);
        EXPECT_EQ(c.length, length);
    }
}

// The same record serves for every kind because decode clears it first; nothing of the previous
// kind can satisfy a later check.
TEST(AttributeBlock, ScalarKindsDecodeWithTheirLimitsAndUnits)
{
    ParamInfoRecord rec;
    ASSERT_EQ(1, decode(chunk(linkchunk::kSifo, ix(-10) + ix(-20) + ix(30) + ix(1) + strChunk("mV")), rec));
    EXPECT_EQ(PARAM_RECORD_SHORT, rec.type);
    EXPECT_EQ(-10, rec.shortInfo.value);
    EXPECT_EQ(-20, rec.shortInfo.minimum);
    EXPECT_EQ(30, rec.shortInfo.maximum);
    EXPECT_EQ(1, rec.shortInfo.resolution);
    EXPECT_STREQ("mV", rec.shortInfo.units);

    ASSERT_EQ(1, decode(lifo(7), rec));
    EXPECT_EQ(PARAM_RECORD_LONG, rec.type);
    EXPECT_EQ(7, rec.longInfo.value);
    EXPECT_EQ(-100, rec.longInfo.minimum);
    EXPECT_EQ(100, rec.longInfo.maximum);
    EXPECT_EQ(2, rec.longInfo.resolution);
    EXPECT_STREQ("mV", rec.longInfo.units);

    ASSERT_EQ(1, decode(chunk(linkchunk::kFifo, sf(1.25f) + sf(-2) + sf(3) + sf(0.125f) + strChunk("V")), rec));
    EXPECT_EQ(PARAM_RECORD_FLOAT, rec.type);
    EXPECT_EQ(1.25f, rec.floatInfo.value);
    EXPECT_EQ(-2.0f, rec.floatInfo.minimum);
    EXPECT_EQ(0.125f, rec.floatInfo.resolution);
    EXPECT_STREQ("V", rec.floatInfo.units);

    ASSERT_EQ(1, decode(chunk(linkchunk::kDifo, df(1e-9) + df(-1) + df(1e3) + df(2.5e-12) + strChunk("s")), rec));
    EXPECT_EQ(PARAM_RECORD_DOUBLE, rec.type);
    // Exact comparison is right although 1e-9 has no exact binary form, since the bits travel
    // unchanged.
    EXPECT_EQ(1e-9, rec.doubleInfo.value);
    EXPECT_EQ(1e3, rec.doubleInfo.maximum);
    EXPECT_EQ(2.5e-12, rec.doubleInfo.resolution);

    // The value does not fit in 32 bits, and the maximum arrives as an unsigned chunk, so this
    // also covers a mixed tag in a signed field.
    ASSERT_EQ(1, decode(chunk(linkchunk::kLlio, i64(-5000000000LL) + i64(-1) + u64(0x7FFFFFFFFFFFFFFFULL) + i64(3) +
                                                   strChunk("pts")),
                        rec));
    EXPECT_EQ(PARAM_RECORD_LONG_LONG, rec.type);
    EXPECT_EQ(-5000000000LL, rec.longLongInfo.value);
    EXPECT_EQ(0x7FFFFFFFFFFFFFFFLL, rec.longLongInfo.maximum);
    EXPECT_STREQ("pts", rec.longLongInfo.units);
}

TEST(AttributeBlock, EnumerationKeepsItsMasksHighWordFirstAndItsEntries)
{
    ParamInfoRecord rec;
    ASSERT_EQ(1, decode(eifo(192), rec));
    EXPECT_EQ(PARAM_RECORD_ENUM, rec.type);
    EXPECT_EQ(0x4004, rec.enumInfo.value);
    // Sent as positions 0-63, 64-127, 128-191; kept the other way round.
    EXPECT_EQ(3u, rec.enumInfo.validMask[0]);
    // The builder sends 1, 2, 3 for the valid words and 4, 5, 6 for the gray ones, so every word
    // is distinct and a swap would show. List position 130, for example, is bit 2 of word [0].
    EXPECT_EQ(2u, rec.enumInfo.validMask[1]);
    EXPECT_EQ(1u, rec.enumInfo.validMask[2]);
    EXPECT_EQ(6u, rec.enumInfo.grayMask[0]);
    EXPECT_EQ(4u, rec.enumInfo.grayMask[2]);
    EXPECT_EQ(192, rec.enumInfo.count);
    EXPECT_EQ(0x4000, rec.enumInfo.entries[0]);
    EXPECT_EQ(0x4000 + 191, rec.enumInfo.entries[191]);
}

// The expected numbers follow from the builders: long values count up from 10, so entry 191 is
// 201, and resolutions count from 1, so entry 63 is 64.
TEST(AttributeBlock, ListsDecodeValuesResolutionsAndRanges)
{
    ParamInfoRecord rec;
    ASSERT_EQ(1, decode(llif(192, 64), rec));
    EXPECT_EQ(PARAM_RECORD_LONG_LIST, rec.type);
    EXPECT_EQ(11, rec.longList.value);
    EXPECT_EQ(0, rec.longList.valueStart);
    EXPECT_EQ(191, rec.longList.valueEnd);
    EXPECT_EQ(192, rec.longList.valueCount);
    EXPECT_EQ(10 + 191, rec.longList.values[191]);
    EXPECT_EQ(1, rec.longList.resolutionStart);
    EXPECT_EQ(64, rec.longList.resolutionCount);
    EXPECT_EQ(64, rec.longList.resolutions[63]);
    EXPECT_STREQ("s", rec.longList.units);

    ASSERT_EQ(1, decode(flif(3, 192), rec));
    EXPECT_EQ(PARAM_RECORD_FLOAT_LIST, rec.type);
    EXPECT_EQ(1.5f, rec.floatList.value);
    // The range sent is 3 to 4 while the array holds three values: start and end are stored as
    // received, and the count comes from the array.
    EXPECT_EQ(3, rec.floatList.valueStart);
    EXPECT_EQ(3, rec.floatList.valueCount);
    EXPECT_EQ(1.0f, rec.floatList.values[2]);
    EXPECT_EQ(192, rec.floatList.resolutionCount);
    EXPECT_EQ(0.25f * 192, rec.floatList.resolutions[191]);
    EXPECT_STREQ("V", rec.floatList.units);

    ASSERT_EQ(1, decode(dlif(2, 192), rec));
    EXPECT_EQ(PARAM_RECORD_DOUBLE_LIST, rec.type);
    EXPECT_EQ(2.5e-6, rec.doubleList.value);
    EXPECT_EQ(9, rec.doubleList.resolutionStart);
    EXPECT_EQ(10, rec.doubleList.resolutionEnd);
    EXPECT_EQ(192, rec.doubleList.resolutionCount);
    // The builder computes the last entry with the same double product, so equality is exact.
    EXPECT_EQ(1e-3 * 192, rec.doubleList.resolutions[191]);
}

TEST(AttributeBlock, StringsFillTheTextAndBlocksDecodeNothing)
{
    ParamInfoRecord rec;
    ULONGLONG at = 0;
    Bytes s = strChunk("C:\\waves\\a.wfm");
    // The extra chunk behind the string shows that decoding stops at the end of its own block
    // instead of consuming what follows.
    ASSERT_EQ(1, decode(s + iw(1), rec, &at));
    EXPECT_EQ(PARAM_RECORD_STRING, rec.type);
    EXPECT_STREQ("C:\\waves\\a.wfm", rec.text);
    EXPECT_EQ(s.size(), at) << "the position is at the chunk's end";

    // Longer than the record: cut, and still terminated inside it.
    std::string huge(sizeof rec.text + 100, 'x');
    // Overlong text is shortened and still succeeds, whereas overlong units make a block fail.
    ASSERT_EQ(1, decode(strChunk(huge), rec));
    EXPECT_EQ(sizeof rec.text - 1, std::strlen(rec.text));

    // A block value ('blk\0', then its name) leaves the record empty.
    EXPECT_EQ(0, decode(chunk(linkchunk::kBlk, be32(4) + Bytes{1, 2, 3, 4, 0, 0, 0, 0}) + strChunk("name"), rec));
    EXPECT_EQ(PARAM_RECORD_NONE, rec.type);
}

// Blocks that pass the record's arrays or fields, or whose chunks are not what
// the kind says, fail whole.
TEST(AttributeBlock, LimitsOfListsUnitsAndChunkTags)
{
    // Each limit is tried on both sides. 770 bytes divided by 4 gives 192 entries with 2 bytes
    // left over, which the two appended zeros supply. Units are limited by their chunk size of 16:
    // 11 characters take 4 bytes of length, the text and a NUL, exactly 16, while 12 characters
    // come to 17, padded to 20, and fail although they would fit the field.
    struct Case {
        const char* what;
        Bytes block;
        int ok;
    } cases[] = {
        {"'la' of 768 bytes (192 entries)", eifo(192), 1},
        {"'la' of 770 bytes rounds down to 192 entries", eifo(192, 770) + Bytes{0, 0}, 1},
        {"'la' of 772 bytes", eifo(193), 0},
        {"'la' claiming 772 bytes over 192 entries", eifo(192, 772), 0},
        {"long list, 64 resolutions", llif(10, 64), 1},
        {"long list, 65 resolutions", llif(10, 65), 0},
        {"long list, 193 values", llif(193, 1), 0},
        {"float list, 192 resolutions", flif(1, 192), 1},
        {"float list, 193 resolutions", flif(1, 193), 0},
        {"double list, 192 resolutions", dlif(1, 192), 1},
        {"double list, 193 values", dlif(193, 1), 0},
        {"units \"mV\" (size 8)", lifo(1, "mV"), 1},
        {"units of 11 characters (size 16)", lifo(1, "abcdefghijk"), 1},
        {"units of 12 characters (size 20)", lifo(1, "abcdefghijkl"), 0},
        {"units whose length passes their chunk",
         chunk(linkchunk::kLifo, iw(1) + iw(2) + iw(3) + iw(4) + chunk(linkchunk::kStr, be32(12) + Bytes(4, 'a'))), 0},
        {"a 32-bit field tagged 'ix'", chunk(linkchunk::kLifo, iw(1) + chunk(kIx, be32(2)) + iw(3) + iw(4) + strChunk("")), 0},
        {"a 32-bit field tagged 'sf'", chunk(linkchunk::kLifo, iw(1) + iw(2) + sf(3) + iw(4) + strChunk("")), 0},
        {"an enumeration without 'elfo'",
         chunk(linkchunk::kEifo, uw(4) + chunk(linkchunk::kLa, {}) + u64(1) + u64(2) + u64(3) + u64(4) + u64(5) + u64(6) +
                                     array32(linkchunk::kLa, {1})),
         0},
        {"a block cut inside its units", cut(lifo(1), 2), 0},
    };
    for (const Case& c : cases) {
        ParamInfoRecord rec;
        EXPECT_EQ(c.ok, decode(c.block, rec)) << c.what;
    }
}

// The third field has the right size but the wrong tag, so decoding stops there. The type, value
// and minimum are already stored, and the maximum keeps the zero from the clearing. Callers
// therefore cannot take a nonzero type as a sign of success.
TEST(AttributeBlock, AFailedBlockKeepsItsTypeAndTheFieldsBefore)
{
    ParamInfoRecord rec;
    Bytes cut = chunk(linkchunk::kLifo, iw(5) + iw(6) + chunk(kIx, be32(0)));
    EXPECT_EQ(0, decode(cut, rec));
    EXPECT_EQ(PARAM_RECORD_LONG, rec.type);
    EXPECT_EQ(5, rec.longInfo.value);
    EXPECT_EQ(6, rec.longInfo.minimum);
    EXPECT_EQ(0, rec.longInfo.maximum);
}

}  // namespace
