// Replies and change records are outside input: blocks mutated at random (bytes
// flipped, sizes and counts made up, cut anywhere, spliced) must never make the
// decoder read past the bytes given (they sit in an allocation of exactly their
// size, which the ASan build checks) nor fill a record past its arrays and fields.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>

#include "block_builders.h"

using namespace blocks;

namespace {

// Valid starting blocks, which also serve as donors for splicing. The 192-entry lists and the 64
// resolutions sit right at the decoder's limits, so a slightly larger size or count crosses them.
std::vector<Bytes> seeds()
{
    return {
        chunk(linkchunk::kSifo, ix(-10) + ix(-20) + ix(30) + ix(1) + strChunk("mV")),
        lifo(7),
        lifo(7, "abcdefghijk"),
        chunk(linkchunk::kFifo, sf(1.25f) + sf(-2) + sf(3) + sf(0.125f) + strChunk("V")),
        chunk(linkchunk::kDifo, df(1e-9) + df(-1) + df(1e3) + df(2.5e-12) + strChunk("s")),
        chunk(linkchunk::kLlio, i64(-5) + i64(-1) + i64(9) + i64(3) + strChunk("pts")),
        eifo(192),
        eifo(5),
        llif(192, 64),
        llif(3, 2),
        flif(192, 192),
        dlif(192, 192),
        dlif(4, 1),
        strChunk("C:\\waves\\a.wfm"),
        chunk(linkchunk::kBlk, be32(4) + Bytes{1, 2, 3, 4, 0, 0, 0, 0}) + strChunk("name"),
    };
}

// Values that make sizes and counts interesting.
uint32_t oddWord(std::mt19937& rng)
{
    // Sizes next to the limits: 768 bytes are 192 four-byte entries and 1536 are 192 eight-byte
    // ones, with 772 and 1544 one entry more. The large words test the sign bit and sums that
    // wrap, as 0xFFFFFFFC + 4 gives 0.
    static const uint32_t words[] = {0, 1, 2, 3, 4, 7, 8, 12, 15, 16, 17, 20, 767, 768, 769, 772, 1536, 1537,
                                     1544, 0x7FFFFFFF, 0x80000000, 0xFFFFFFF0, 0xFFFFFFFC, 0xFFFFFFFF};
    return words[rng() % (sizeof words / sizeof words[0])];
}

Bytes mutate(Bytes b, const std::vector<Bytes>& all, std::mt19937& rng)
{
    // One to four changes are stacked, so a later one may meet a block that an earlier cut left
    // empty; each case must cope with that.
    int steps = 1 + static_cast<int>(rng() % 4);
    for (int s = 0; s < steps; ++s) {
        switch (rng() % 5) {
        case 0:   // flip a byte
            // The guard avoids a remainder by zero. The XOR value is 1 to 255, never 0, so the
            // byte really changes.
            if (!b.empty())
                b[rng() % b.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
            break;
        case 1:   // a made-up size or count at a word boundary
            if (b.size() >= 4) {
                // For a block of 10 bytes the offset is 0 or 4, so the four bytes written end
                // inside the block. Tags and values are hit as well as sizes.
                size_t at = (rng() % (b.size() / 4)) * 4;
                Bytes w = be32(oddWord(rng));
                std::copy(w.begin(), w.end(), b.begin() + static_cast<long>(at));
            }
            break;
        case 2:   // cut anywhere
            // The remainder is below the old size, so at least one byte goes and the block may end
            // up empty.
            b.resize(b.empty() ? 0 : rng() % b.size());
            break;
        case 3: {   // another block's tail after this one's head
            const Bytes& o = all[rng() % all.size()];
            // Head and tail are chosen independently and need not fall on chunk boundaries, so the
            // joined block may be misaligned. It may also be longer than either source.
            size_t head = b.empty() ? 0 : rng() % b.size();
            size_t tail = o.empty() ? 0 : rng() % o.size();
            b.resize(head);
            b.insert(b.end(), o.begin() + static_cast<long>(tail), o.end());
            break;
        }
        default:   // garbage appended
            for (int k = 1 + static_cast<int>(rng() % 16); k > 0; --k)
                b.push_back(static_cast<uint8_t>(rng()));
            break;
        }
    }
    return b;
}

// Looks no further than the field itself, where strlen would run on past a missing terminator.
bool terminated(const char* field, size_t size)
{
    for (size_t k = 0; k < size; ++k)
        if (field[k] == 0)
            return true;
    return false;
}

// What a decoded record must hold, whatever the bytes were.
void expectWithinRecord(const ParamInfoRecord& rec)
{
    // The type selects which union member may be read. A record with nothing decoded has type 0
    // and falls to the default, with nothing to check.
    switch (rec.type) {
    case PARAM_RECORD_ENUM:
        EXPECT_LE(rec.enumInfo.count, kParamListEntries);
        EXPECT_GE(rec.enumInfo.count, 0);
        break;
    case PARAM_RECORD_LONG_LIST:
        EXPECT_LE(rec.longList.valueCount, kParamListEntries);
        // The array has room for 192, but this kind is accepted with 64 resolutions at most.
        EXPECT_LE(rec.longList.resolutionCount, 64);
        EXPECT_TRUE(terminated(rec.longList.units, kParamUnitsSize));
        break;
    case PARAM_RECORD_FLOAT_LIST:
        EXPECT_LE(rec.floatList.valueCount, kParamListEntries);
        EXPECT_LE(rec.floatList.resolutionCount, kParamListEntries);
        break;
    case PARAM_RECORD_DOUBLE_LIST:
        EXPECT_LE(rec.doubleList.valueCount, kParamListEntries);
        EXPECT_LE(rec.doubleList.resolutionCount, kParamListEntries);
        break;
    case PARAM_RECORD_STRING:
        EXPECT_TRUE(terminated(rec.text, sizeof rec.text));
        break;
    case PARAM_RECORD_SHORT:
        EXPECT_TRUE(terminated(rec.shortInfo.units, kParamUnitsSize));
        break;
    case PARAM_RECORD_LONG:
        EXPECT_TRUE(terminated(rec.longInfo.units, kParamUnitsSize));
        break;
    default:
        break;
    }
}

unsigned fuzzSeed()
{
    const char* seedText = std::getenv("MVL_FUZZ_SEED");
    // The variable is read as decimal, and text that is no number gives seed 0. Without the
    // variable each run draws a new seed.
    return seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : std::random_device{}();
}

TEST(AttributeBlockFuzz, MutatedBlocksStayInsideTheirBytesAndTheRecord)
{
    unsigned seed = fuzzSeed();
    // Adds the seed to any failure message, so the same sequence of blocks can be produced again
    // by setting the variable.
    SCOPED_TRACE("MVL_FUZZ_SEED=" + std::to_string(seed));
    std::mt19937 rng(seed);
    std::vector<Bytes> all = seeds();
    // A bound in time, so that a slow (sanitizer) build runs fewer rounds, not longer.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    long rounds = 0, decoded = 0;
    while (std::chrono::steady_clock::now() < end && rounds < 200000) {
        Bytes b = mutate(all[rng() % all.size()], all, rng);
        ParamInfoRecord rec;
        ULONGLONG at = 0;
        int r = decode(b, rec, &at);
        // Both results are fine for a mutated block; only another value is an error.
        ASSERT_TRUE(r == 0 || r == 1);
        if (r == 1) {
            ++decoded;
            // The end may lie before the last byte, since garbage can follow a block that is still
            // whole.
            EXPECT_LE(at, b.size()) << "a decoded block ends inside its bytes";
            EXPECT_NE(PARAM_RECORD_NONE, rec.type);
        }
        // Failed blocks are checked too, because they keep their type and whatever was stored
        // before the failure.
        expectWithinRecord(rec);
        // The EXPECT checks do not stop the loop, so this ends the test at the first bad block and
        // prints its bytes.
        if (::testing::Test::HasFailure())
            FAIL() << "block " << ::testing::PrintToString(b);
        ++rounds;
    }
    // Guards against a run that proves nothing: too few rounds, or a decoder that refuses every
    // block and so never breaks a limit.
    EXPECT_GT(rounds, 1000);
    EXPECT_GT(decoded, 0) << "some mutations keep a block whole";
}

// Change records as 'xnot' carries them: header, status, id, index, block.
TEST(AttributeBlockFuzz, MutatedChangeRecordsStayInsideTheirBytes)
{
    unsigned seed = fuzzSeed();
    SCOPED_TRACE("MVL_FUZZ_SEED=" + std::to_string(seed));
    std::mt19937 rng(seed);
    std::vector<Bytes> all;
    for (const Bytes& b : seeds())
        all.push_back(linkpeer::message(linkchunk::kRetv, uw(0) + uw(0x158054) + iw(-1) + b));
    // A reply with a status alone, so that the short header form is mutated and spliced as well.
    all.push_back(linkpeer::message(linkchunk::kRet, uw(3)));
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    long rounds = 0;
    while (std::chrono::steady_clock::now() < end && rounds < 100000) {
        Bytes b = mutate(all[rng() % all.size()], all, rng);
        std::vector<BYTE> exact(b.begin(), b.end());
        CMemFile f(exact.empty() ? nullptr : exact.data(), static_cast<UINT>(exact.size()));
        uint32_t status = 0, id = 0, index = 0, length = 0;
        ParamInfoRecord rec;
        // The decode helper is not used here, so the record must be zeroed by hand. If the header
        // is refused, it stays at type 0 and passes the checks below.
        std::memset(&rec, 0, sizeof rec);
        if (linkchunk::ReadReplyHeader(f, status, id, index, &length))
            DecodeAttributeBlock(f, rec);
        // Holds after a failure too, unlike the position check of the test above, which looks at
        // decoded blocks only.
        EXPECT_LE(f.GetPosition(), b.size());
        expectWithinRecord(rec);
        if (::testing::Test::HasFailure())
            FAIL() << "record " << ::testing::PrintToString(b);
        ++rounds;
    }
    EXPECT_GT(rounds, 1000);
}

}  // namespace
