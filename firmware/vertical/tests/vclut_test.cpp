// Look-up-table blocks: views of tables through handles, links, freed blocks, and
// the default block the vertical side sends.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "paramdb/dbms_records.h"
#include "vertical/vclut.h"
#include "vertical/vert_lut_source.h"

namespace {

std::vector<uint8_t> bigEndian(const std::vector<uint32_t>& words)
{
    std::vector<uint8_t> out;
    for (uint32_t w : words)
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(w >> shift));
    return out;
}

uint32_t bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

constexpr uint32_t VERTbwFull = 0x00424004, VERTac = 0x00418004, VERTdc = 0x00428004, VERTgnd = 0x00430004;

}  // namespace

TEST(Vclut, EntriesLinksAndTheHighWord)
{
    // header; table at 1: two entries, the second linking to the table at 6; table at 6.
    const std::vector<uint8_t> bytes = bigEndian({0x7F000021, 2, bits(1.5f), 0xFFFE0000u, VERTdc, 0x00030006,
                                                  1, bits(-2.0f), 0x00050000});
    VertLutBlock* block = vertLutBlockCreate(bytes.data(), static_cast<int32_t>(bytes.size()));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(vertLutBlockHeader(block), 0x7F000021u);
    const int64_t value = vertLutValue(0x7F000002, vertLutBlockHandle(block, 1));
    const VCLUT table(value);
    ASSERT_TRUE(table.hasData());
    EXPECT_EQ(table.length(), 2);
    EXPECT_EQ(table.constrainedKind(), 2);
    EXPECT_EQ(table.flags(), 0x7F000000u);
    EXPECT_FLOAT_EQ(table[0].realValue(), 1.5f);
    EXPECT_EQ(table[0].rtlSetting(), -2);   // signed 16 bits
    EXPECT_EQ(table[1].enumValue(), VERTdc);

    // An entry without a link leaves the value alone; a link replaces the low word only.
    int64_t next = vertLutValue(0x01000004, 0);
    table[0].updateLUTin(&next);
    EXPECT_EQ(next, vertLutValue(0x01000004, 0));
    table[1].updateLUTin(&next);
    EXPECT_EQ(vertLutHigh(next), 0x01000004u);
    const VCLUT nested(next);
    ASSERT_EQ(nested.length(), 1);
    EXPECT_FLOAT_EQ(nested[0].realValue(), -2.0f);

    // Once freed, the handle names no table.
    vertLutBlockFree(block);
    EXPECT_FALSE(VCLUT(value).hasData());
    EXPECT_FALSE(VCLUT(next).hasData());
}

TEST(Vclut, MalformedValuesNameNoTable)
{
    const std::vector<uint8_t> bytes = bigEndian({0x00000001, 5, bits(1.0f), 0});   // count past the end
    VertLutBlock* block = vertLutBlockCreate(bytes.data(), static_cast<int32_t>(bytes.size()));
    ASSERT_NE(block, nullptr);
    const int64_t values[] = {0, vertLutValue(0x3, 0), vertLutValue(0x3, vertLutBlockHandle(block, 1)),
                              vertLutValue(0x3, vertLutBlockHandle(block, 0)),
                              vertLutValue(0x3, vertLutBlockHandle(block, 200))};
    for (int64_t v : values)
        EXPECT_FALSE(VCLUT(v).hasData()) << std::hex << v;
    vertLutBlockFree(block);
    EXPECT_EQ(vertLutBlockCreate(bytes.data(), 2), nullptr);
    EXPECT_EQ(vertLutBlockCreate(bytes.data(), VERT_LUT_MAX_BLOCK_BYTES + 4), nullptr);
}

TEST(Vclut, EnablesOfAListAreExactlyTheTablesEnumerators)
{
    const std::vector<uint8_t> bytes = bigEndian({0x00000002, 2, VERTgnd, 0, VERTbwFull, 0});
    VertLutBlock* block = vertLutBlockCreate(bytes.data(), static_cast<int32_t>(bytes.size()));
    dbmsEnumList list{};
    list.numValues = 3;
    list.values[0] = VERTac;
    list.values[1] = VERTdc;
    list.values[2] = VERTgnd;
    list.enableMask.word[2] = list.grayMask.word[2] = 0x3;   // stale bits are cleared
    VCLUT(vertLutValue(0, vertLutBlockHandle(block, 1))).setEnablesOfEnumList(&list);
    EXPECT_EQ(list.enableMask.word[2], 0x4u);   // VERTbwFull is not in the list: no bit
    EXPECT_EQ(list.grayMask.word[2], 0x4u);

    // A code listed twice marks its last position only; the upper words are cleared.
    list.numValues = 4;
    list.values[3] = VERTgnd;
    list.enableMask.word[0] = list.grayMask.word[1] = 0x10;
    VCLUT(vertLutValue(0, vertLutBlockHandle(block, 1))).setEnablesOfEnumList(&list);
    EXPECT_EQ(list.enableMask.word[2], 0x8u);
    EXPECT_EQ(list.enableMask.word[0], 0u);
    EXPECT_EQ(list.grayMask.word[1], 0u);
    vertLutBlockFree(block);
}

// The block every channel starts with: its chain runs bandwidth, coupling,
// termination, gain, offset, and every table it reaches is whole.
TEST(Vclut, DefaultBlockChainsEveryFeature)
{
    for (int32_t channel = 0; channel < VERT_CHANNELS; ++channel) {
        const std::vector<uint8_t> bytes = vertDefaultLutBlock(channel);
        ASSERT_LE(bytes.size(), 1024u);
        VertLutBlock* block = vertLutBlockCreate(bytes.data(), static_cast<int32_t>(bytes.size()));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(vertLutBlockHeader(block), 0x01043521u);
        int64_t lut = vertLutValue(2, vertLutBlockHandle(block, 1));
        const int expectedLengths[] = {3, 3, 2, 13, 6};
        for (int depth = 0; depth < 5; ++depth) {
            const VCLUT table(lut);
            ASSERT_EQ(table.length(), expectedLengths[depth]) << depth;
            lut = 0;
            table[table.length() - 1].updateLUTin(&lut);
            if (depth < 4) {
                ASSERT_NE(lut, 0) << depth;
            }
        }
        EXPECT_EQ(lut, 0);   // the offset limits end the chain
        vertLutBlockFree(block);
    }
}
