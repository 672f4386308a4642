// The compiled file read back as the store reads it.
#include <gtest/gtest.h>

#include "dbf_compiler.h"
#include "dbf_test_reader.h"

namespace {

// Declared out of key order on purpose; d_long carries bits 7-13.
const char* kSource = R"(
database signature=TESTSIG id=TestDefinition version=1.7.3
enum ON  0x00268004
enum OFF 0x00264004
enum MID 0x00100004
enum MEASpeakToPeak 0x0024C084
enum MEASrise 0x0025C084 text="Rising edge" short="Rise"
param b_short 0x00008050 short value=-5 min=-10 max=10 res=1 units="div" persist=setup
param a_long  0x00004054 long value=7 persist=only
param d_long  0x00010154 long value=9
param c_long  0x0000C054 long elems=3 value=1,2,3 persist=setup
param e_float 0x0001405C float value=1.5 min=-2 max=2 res=0.25 units="V"
param f_double 0x00018060 double value=-2.5e-9 min=-1 max=1
param g_ll    0x0001C058 longlong value=-9000000000
param h_str   0x00020068 string maxlen=10 value="abc" persist=setup
param i_str   0x00024068 string maxlen=5 value="xy" persist=only
param j_enum  0x00028070 enum list=OFF,MID,ON value=MID disable=ON gray=OFF persist=setup
param k_blk   0x0002C06C block maxlen=6 value=0102FF units="raw"
param l_llist 0x00030074 longlist list=10,20,50 from=1 to=2 value=20 reslist=1,2 units="pts"
param m_dlist 0x0003407C doublelist list=0.5,1.5 value=1.5
param n_agg   0x00038064 aggregate members=c_long[1],a_long
param o_agg   0x0003C064 aggregate members=c_long
)";

// Each test on this fixture compiles kSource afresh. A fatal failure in SetUp makes googletest
// skip the test body, so the bodies read bytes without checking the result. Adding, moving or
// re-marking an entry in kSource shifts the counts and indices they expect.
class DbfgenLayout : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(dbfCompile(kSource, "layout", bytes, error)) << error;
    }
    std::vector<uint8_t> bytes;
};

// CRC-32/MPEG-2 uses polynomial 0x04C11DB7, starts from all ones, reflects nothing and has no
// final XOR. Without that XOR a later call can carry on from an earlier result, which the header
// test relies on.
TEST(DbfgenCrc, MatchesTheCrc32Mpeg2CheckValues) {
    const std::string check = "123456789";
    EXPECT_EQ(dbfCrc32(reinterpret_cast<const uint8_t*>(check.data()), check.size()), 0x0376E6E7u);
    const std::string abc = "abc";
    EXPECT_EQ(dbfCrc32(reinterpret_cast<const uint8_t*>(abc.data()), abc.size()), 0x9B73448Cu);
}

TEST_F(DbfgenLayout, HeaderIsBigEndianWithStampedCrc) {
    DbfReader r(bytes);
    EXPECT_EQ(r.u32(0), 0xDB10ADEDu);
    EXPECT_EQ(r.u16(4), 1984);
    EXPECT_EQ(r.u16(8), 1);
    EXPECT_EQ(r.u16(10), 7);
    EXPECT_EQ(r.u16(12), 3);
    EXPECT_EQ(r.u32(16), bytes.size());
    // The contents table starts at 64 and has 96 entries of 20 bytes, so it ends at 64 + 96 * 20 =
    // 1984, the first data offset checked at byte 4.
    EXPECT_EQ(r.u32(28), 64u);
    EXPECT_EQ(bytes[33], 20);
    EXPECT_EQ(r.u16(34), 96);
    // The explicit lengths keep the padding in the comparison: TESTSIG is 7 characters plus one
    // NUL, TestDefinition 14 plus two.
    EXPECT_EQ(r.text(36, 8), std::string("TESTSIG\0", 8));
    EXPECT_EQ(r.text(44, 16), std::string("TestDefinition\0\0", 16));
    EXPECT_NE(r.u32(24), 0u) << "stamp";

    // The CRC word at bytes 20-23 cannot cover itself: the sum runs over bytes 0-19 and goes on
    // from byte 24 with the first result as its start. The stamp at 24 is covered, so changing it
    // changes the CRC.
    uint32_t crc = dbfCrc32(bytes.data(), 20);
    crc = dbfCrc32(bytes.data() + 24, bytes.size() - 24, crc);
    EXPECT_EQ(r.u32(20), crc);
}

TEST_F(DbfgenLayout, TablesOneToFiftyOneAreContiguousFromTheFirstDataOffset) {
    DbfReader r(bytes);
    uint32_t next = 1984;
    for (int t = 1; t <= 51; ++t) {
        TocEntry e = r.toc(t);
        EXPECT_EQ(e.flags & 0x8000, 0x8000) << "table " << t;
        EXPECT_EQ(e.offset, next) << "table " << t;
        // The next offset comes from the entry just read, so a single gap is reported once and not
        // again for each later table.
        next = e.offset + e.size();
    }
    // These tables may have gaps between them. Each must start on a 4-byte boundary, no earlier
    // than the end of table 51, which next still holds, and must end inside the file.
    for (int t : {62, 63, 64, 65, 66, 67, 81, 87, 88, 95, 96}) {
        TocEntry e = r.toc(t);
        EXPECT_EQ(e.flags & 0x8000, 0x8000) << "table " << t;
        EXPECT_GE(e.offset, next) << "table " << t;
        EXPECT_EQ(e.offset % 4, 0u) << "table " << t;
        EXPECT_LE(e.offset + e.size(), bytes.size()) << "table " << t;
    }
    for (int t : {52, 61, 68, 80, 94}) {
        TocEntry e = r.toc(t);
        EXPECT_EQ(e.flags, 0) << "table " << t;
        EXPECT_EQ(e.offset, 0u) << "table " << t;
    }
}

TEST_F(DbfgenLayout, HashTablesAreSortedByTheDictionaryKey) {
    DbfReader r(bytes);
    for (int t : {62, 63}) {
        TocEntry e = r.toc(t);
        EXPECT_EQ(e.numElements, t == 62 ? 15u : 5u);
        for (uint32_t k = 1; k < e.numElements; ++k) {
            // The key is the 17 bits from bit 14 up, so 0x0000C054 gives 3 and 0x00010154 gives 4.
            // Bit 31 and the low 14 bits do not affect the order, and the strict comparison also
            // rules out two entries with one key.
            uint32_t prev = (r.u32(r.element(t, k - 1)) >> 14) & 0x1FFFF;
            uint32_t cur = (r.u32(r.element(t, k)) >> 14) & 0x1FFFF;
            EXPECT_LT(prev, cur) << "table " << t << " entry " << k;
        }
    }
    // bits 7-13 take no part in the look-up
    EXPECT_TRUE(r.header(0x00010054, -1).has_value());
    EXPECT_EQ(r.u32(r.element(62, 3)), 0x00010154u) << "the table keeps the source's whole identifier";
}

// Element -1 asks for a parameter that is not an array. header() returns an optional which is
// dereferenced unchecked here, so the identifiers must exist in kSource. at() turns a location
// word into a byte position.
TEST_F(DbfgenLayout, ScalarValuesResolveThroughDirectoryAndLocationWords) {
    DbfReader r(bytes);
    size_t h = *r.header(0x00008050, -1);
    EXPECT_EQ(static_cast<int16_t>(r.u16(r.at(r.u32(h + 28)))), -5);
    EXPECT_EQ(static_cast<int16_t>(r.u16(r.at(r.u32(h + 24)))), -10);
    // One location word serves both limits: min comes first and max one element later, 2 bytes on
    // for a short.
    EXPECT_EQ(static_cast<int16_t>(r.u16(r.at(r.u32(h + 24)) + 2)), 10);
    EXPECT_EQ(r.text(r.at(r.u32(h + 20)), 8), std::string("div\0\0\0\0\0", 8));

    h = *r.header(0x0001405C, -1);
    EXPECT_EQ(asFloat(r.u32(r.at(r.u32(h + 28)))), 1.5f);
    EXPECT_EQ(asFloat(r.u32(r.at(r.u32(h + 32)))), 0.25f);
    h = *r.header(0x00018060, -1);
    EXPECT_EQ(asDouble(r.u64(r.at(r.u32(h + 28)))), -2.5e-9);
    h = *r.header(0x0001C058, -1);
    EXPECT_EQ(static_cast<int64_t>(r.u64(r.at(r.u32(h + 28)))), -9000000000LL);

    h = *r.header(0x00020068, -1);
    // The maximum length sits in the header itself, while the value is reached through a location
    // word and starts with its 32-bit length, 3 for abc.
    EXPECT_EQ(r.u32(h + 20), 10u) << "maxLength";
    size_t v = r.at(r.u32(h + 24));
    EXPECT_EQ(r.u32(v), 3u);
    EXPECT_EQ(r.text(v + 4, 3), "abc");

    h = *r.header(0x0002C06C, -1);
    EXPECT_EQ(r.u32(h + 24), 6u);
    v = r.at(r.u32(h + 28));
    EXPECT_EQ(r.u32(v), 3u);
    EXPECT_EQ(r.text(v + 4, 3), "\x01\x02\xFF");
}

TEST_F(DbfgenLayout, ArrayElementsHaveTheirOwnRecordsAndIllegalElementsFail) {
    DbfReader r(bytes);
    EXPECT_EQ(r.arrayCount(0x0000C054), 3);
    EXPECT_EQ(r.arrayCount(0x00004054), -1);
    for (int e = 0; e < 3; ++e) {
        size_t h = *r.header(0x0000C054, e);
        EXPECT_EQ(static_cast<int32_t>(r.u32(r.at(r.u32(h + 28)))), e + 1);
    }
    // The element number must suit the parameter: an array of 3 takes 0 to 2 but not -1, and a
    // scalar takes -1 but not 0. 0x00040054 has key 16, one above the last parameter's.
    EXPECT_FALSE(r.header(0x0000C054, 3).has_value());
    EXPECT_FALSE(r.header(0x0000C054, -1).has_value());
    EXPECT_FALSE(r.header(0x00004054, 0).has_value());
    EXPECT_FALSE(r.header(0x00040054, -1).has_value()) << "unknown key";
}

TEST_F(DbfgenLayout, ValueTablesRunPersistentOnlyThenSetupThenVolatile) {
    DbfReader r(bytes);
    TocEntry longs = r.toc(10);
    // Bit 0x4000 is added when the table has persistent values. numPersistent includes the
    // persistent-only ones: 1 for a_long plus 3 for c_long gives 4.
    EXPECT_EQ(longs.flags, 0xC000);
    EXPECT_EQ(longs.numElements, 5u);
    EXPECT_EQ(longs.numPersistentOnly, 1u);
    EXPECT_EQ(longs.numPersistent, 4u);
    // Bits 7-23 of a location word are the index in the value table. a_long (persist=only) comes
    // first, then the elements of c_long (persist=setup) at 1 to 3, then d_long.
    auto valueIndex = [&](uint32_t id, int e) { return (r.u32(*r.header(id, e) + 28) >> 7) & 0x1FFFF; };
    EXPECT_EQ(valueIndex(0x00004054, -1), 0u);
    EXPECT_EQ(valueIndex(0x0000C054, 0), 1u);
    EXPECT_EQ(valueIndex(0x0000C054, 2), 3u);
    EXPECT_EQ(valueIndex(0x00010054, -1), 4u);

    EXPECT_EQ(r.toc(18).flags, 0x8000) << "no persistent floats";
    EXPECT_EQ(r.toc(5).numPersistent, 1u);
    EXPECT_EQ(r.toc(5).numPersistentOnly, 0u);

    // strings: byte counts in the value table, record counts in the header table
    TocEntry strings = r.toc(21);
    // String records differ in length, so the index counts bytes. A record takes a 4-byte length
    // plus maxlen, rounded up to a multiple of 4: i_str needs 9 and gets 12, h_str needs 14 and
    // gets 16, starting at byte 12.
    EXPECT_EQ(strings.elementSize, 0);
    EXPECT_EQ(strings.numPersistentOnly, 12u);  // 4 + 5 rounded to 12
    EXPECT_EQ(strings.numPersistent, 12u + 16u);
    EXPECT_EQ(r.toc(20).numPersistent, 2u);
    EXPECT_EQ(r.toc(20).numPersistentOnly, 1u);
    EXPECT_EQ((r.u32(*r.header(0x00024068, -1) + 24) >> 7) & 0x1FFFF, 0u);
    EXPECT_EQ((r.u32(*r.header(0x00020068, -1) + 24) >> 7) & 0x1FFFF, 12u);
}

TEST_F(DbfgenLayout, SetupHashTableLocatesEachSetupParameterInTheSetupPart) {
    DbfReader r(bytes);
    TocEntry e = r.toc(96);
    ASSERT_EQ(e.numElements, 4u);
    struct Row { uint32_t id, vfTable, index, count; };
    // a_long and i_str are persist=only and have no row. The index counts from the start of the
    // setup part: c_long is at 1 in its value table but 0 here, and h_str goes from 12 to 0. A
    // count of 255 marks a parameter that is not an array.
    const Row rows[] = {{0x00008050, 1, 0, 255}, {0x0000C054, 2, 0, 3}, {0x00020068, 5, 0, 255}, {0x00028070, 3, 0, 255}};
    for (uint32_t k = 0; k < 4; ++k) {
        size_t at = r.element(96, k);
        // This word is packed differently from a header's location word: table in bits 27-31,
        // index in bits 10-26, element count in bits 2-9.
        uint32_t loc = r.u32(at + 4);
        EXPECT_EQ(r.u32(at), rows[k].id);
        EXPECT_EQ(loc >> 27, rows[k].vfTable) << k;
        EXPECT_EQ((loc >> 10) & 0x1FFFF, rows[k].index) << k;
        EXPECT_EQ((loc >> 2) & 0xFF, rows[k].count) << k;
    }
}

TEST_F(DbfgenLayout, EnumerationHoldsListValueAndMasks) {
    DbfReader r(bytes);
    size_t h = *r.header(0x00028070, -1);
    EXPECT_EQ(r.u32(r.at(r.u32(h + 20))), 0x00100004u);
    EXPECT_EQ(r.u32(h + 24), 3u);
    // The list keeps the source's order OFF, MID, ON rather than key order, and the mask bits
    // count positions in it, so bit 2 is ON.
    size_t list = r.at(r.u32(h + 28));
    EXPECT_EQ(r.u32(list), 0x00264004u);
    EXPECT_EQ(r.u32(list + 4), 0x00100004u);
    EXPECT_EQ(r.u32(list + 8), 0x00268004u);
    EXPECT_EQ(r.u64(h + 32), 0u);
    EXPECT_EQ(r.u64(h + 48), 0x3u) << "enable: positions 0 and 1, ON disabled";
    EXPECT_EQ(r.u64(h + 72), 0x1u) << "gray: position 0";
    // enumerator natives follow the key order, after the 15 parameters' indices
    EXPECT_EQ(*r.native(63, 0x00100004), (15u << 7) | (1u << 2) | 1u);
    // By key the enumerators run MID, MEASpeakToPeak, MEASrise, OFF, ON, so MID gets 15 + 0 and ON
    // 15 + 4 = 19.
    EXPECT_EQ(*r.native(63, 0x00268004), (19u << 7) | (1u << 2) | 1u);
}

// Knob steps count a position only when its enable and gray bits are both set.
TEST(DbfgenEnumMasks, WithoutGrayEveryPositionHasItsGrayBitSet) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(dbfCompile("enum A 0x00004004\nenum B 0x00008004\nenum C 0x0000C004\n"
                           "param e 0x00004070 enum list=A,B,C disable=B\n",
                           "masks", bytes, error)) << error;
    DbfReader r(bytes);
    size_t h = *r.header(0x00004070, -1);
    // Three positions give binary 111; disabling B clears bit 1 and leaves 101, which is 5.
    EXPECT_EQ(r.u64(h + 48), 0x5u) << "enable: B disabled";
    EXPECT_EQ(r.u64(h + 72), 0x7u) << "gray: all three";
}

TEST_F(DbfgenLayout, ListParameterCarriesRangesAndResolutions) {
    DbfReader r(bytes);
    size_t h = *r.header(0x00030074, -1);
    EXPECT_EQ(r.u32(h + 20), 3u);
    EXPECT_EQ(r.u32(h + 24), 1u);
    EXPECT_EQ(r.u32(h + 28), 2u);
    size_t list = r.at(r.u32(h + 32));
    EXPECT_EQ(r.u32(list + 8), 50u);
    EXPECT_EQ(r.u32(h + 36), 2u);
    EXPECT_EQ(r.u32(r.at(r.u32(h + 48)) + 4), 2u);
    EXPECT_EQ(r.u32(r.at(r.u32(h + 52))), 20u);
    EXPECT_EQ(r.text(r.at(r.u32(h + 56)), 3), "pts");
    h = *r.header(0x0003407C, -1);
    EXPECT_EQ(asDouble(r.u64(r.at(r.u32(h + 52)))), 1.5);
}

TEST_F(DbfgenLayout, AggregatesListMembersAndMembersPointBackToThem) {
    DbfReader r(bytes);
    size_t h = *r.header(0x00038064, -1);
    EXPECT_EQ(r.u32(h + 8), 2u);
    // A member takes two words, identifier and element, so the second member starts 8 bytes on.
    size_t m = r.at(r.u32(h + 12));
    EXPECT_EQ(r.u32(m), 0x0000C054u);
    EXPECT_EQ(static_cast<int32_t>(r.u32(m + 4)), 1);
    EXPECT_EQ(r.u32(m + 8), 0x00004054u);
    EXPECT_EQ(static_cast<int32_t>(r.u32(m + 12)), -1);

    auto notified = [&](uint32_t id, int e) {
        std::vector<uint32_t> ids;
        uint32_t loc = r.u32(*r.header(id, e) + 16);
        // A zero word means that no aggregate holds the parameter, so it is tested before at()
        // resolves it. Any other word leads to a count followed by that many identifiers.
        if (loc == 0) return ids;
        size_t at = r.at(loc);
        for (uint32_t k = 0; k < r.u32(at); ++k) ids.push_back(r.u32(at + 4 + 4 * k));
        return ids;
    };
    // n_agg names c_long[1] alone while o_agg names the whole array, so element 1 has two
    // aggregates and element 0 just o_agg.
    EXPECT_EQ(notified(0x0000C054, 1), (std::vector<uint32_t>{0x00038064, 0x0003C064}));
    EXPECT_EQ(notified(0x0000C054, 0), (std::vector<uint32_t>{0x0003C064}));
    EXPECT_EQ(notified(0x00004054, -1), (std::vector<uint32_t>{0x00038064}));
    EXPECT_TRUE(notified(0x00010054, -1).empty());
}

TEST_F(DbfgenLayout, NameRecordsPointAtTheirTexts) {
    DbfReader r(bytes);
    uint32_t dir = (*r.native(62, 0x00004054) >> 7) & 0x1FFFF;
    size_t rec = r.element(64, dir);
    EXPECT_EQ(r.u32(rec), 6u);
    EXPECT_EQ(r.text(r.at(r.u32(rec + 4)), 6), "a_long");
    EXPECT_EQ(r.u32(rec + 8), 0u) << "no abbreviated name";
    EXPECT_EQ(r.u32(rec + 16), 0u) << "no icon name";
}

// An enumerator's name record follows the parameters': its display text is the
// full name, its short text the abbreviated one.
TEST_F(DbfgenLayout, EnumeratorsHaveNameRecordsAfterTheParameters) {
    DbfReader r(bytes);
    EXPECT_EQ(r.toc(64).numElements, 15u + 5u);
    // Without text= the display text is built from the name: MEASpeakToPeak loses its leading
    // capitals and is split into words, while ON, all capitals, stays whole.
    struct Case {
        uint32_t id;
        std::string full, abbr;
    } cases[] = {
        {0x0024C084, "Peak To Peak", ""},
        {0x0025C084, "Rising edge", "Rise"},
        {0x00268004, "ON", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.full);
        size_t rec = r.element(64, (*r.native(63, c.id) >> 7) & 0x1FFFF);
        // The length is asserted before it is used to read the text. A mismatch ends the whole
        // test, and the trace names the enumerator it stopped at.
        ASSERT_EQ(r.u32(rec), c.full.size());
        EXPECT_EQ(r.text(r.at(r.u32(rec + 4)), c.full.size()), c.full);
        ASSERT_EQ(r.u32(rec + 8), c.abbr.size());
        if (!c.abbr.empty()) {
            EXPECT_EQ(r.text(r.at(r.u32(rec + 12)), c.abbr.size()), c.abbr);
        }
        EXPECT_EQ(r.u32(rec + 16), 0u) << "no icon name";
    }
}

}  // namespace
