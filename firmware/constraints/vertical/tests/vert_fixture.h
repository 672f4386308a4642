// The store on the instrument's own generated definition with the vertical
// constraints bound, transactions run as "tmgr" runs them, and a small builder of
// look-up-table blocks. Every test starts with no block cached.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "constraints/vertical/vert_constraints.h"
#include "definition_store_fixture.h"
#include "mapper/vert_map_layer.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/pseudo_func_manager.h"
#include "store_test_support.h"
#include "vertical/vclut.h"
#include "vertical/vert_lut_source.h"

namespace verttest {

// Parameters.
constexpr uint32_t kVerticalLUT = 0x006F006C;
// Identifiers that vert_ids.h also holds, such as 0x00514058 for the bandwidth table, are written
// out again here; a change to one must reach both.
constexpr uint32_t kBandwidthLUT = 0x00514058, kCouplingLUT = 0x00528058, kGainLUT = 0x00540058;
constexpr uint32_t kOffsetLUT = 0x00668058, kTerminationLUT = 0x00568058, kOpticalLUT = 0x01B38058;
constexpr uint32_t kBandwidth = 0x0051005C, kBandwidthReq = 0x0051805C, kBandwidthSetting = 0x0051C054;
constexpr uint32_t kBandwidthLimited = 0x01CD8070, kUIbandwidth = 0x00D1C1F0;
constexpr uint32_t kCoupling = 0x00524070, kCouplingReq = 0x0052C070, kCouplingSetting = 0x00530054;
constexpr uint32_t kTermination = 0x005640F0, kTerminationSetting = 0x00570054;
constexpr uint32_t kGain = 0x0053405C, kAcqGain = 0x00C6405C, kGainSetting = 0x00544054;
constexpr uint32_t kGainClick = 0x00538054, kGainClickReq = 0x0053C054, kGainReq = 0x0066405C;
constexpr uint32_t kOffset = 0x0054C05C, kOffsetReq = 0x0055405C, kOffsetCmd = 0x0174805C;
constexpr uint32_t kMaxValid = 0x01A7C05C, kMinValid = 0x01A8005C;
constexpr uint32_t kExternalAtten = 0x0067405C, kExternalAttendB = 0x013CC05C;
constexpr uint32_t kPosition = 0x0055805C, kUIposition = 0x01B5005C, kAcqPosition = 0x00C6805C;
constexpr uint32_t kOverload = 0x01634070, kProbeCalCmd = 0x013D4070, kProbeCalStatus = 0x013DC070;
constexpr uint32_t kInternalCalStatus = 0x00074070, kGratType = 0x001601F0;

// Enumerators.
constexpr uint32_t kOn = 0x00268004, kOff = 0x00264004, kStart = 0x002B4004, kDone = 0x000B8004;
constexpr uint32_t kTrue = 0x008B4004, kFalse = 0x008B0004;
constexpr uint32_t kBwFull = 0x00424004, kBw20MHz = 0x011CC004, kBw250MHz = 0x011DC004;
constexpr uint32_t kBw100MHz = 0x00F8C004, kBw400MHz = 0x0141C004;
constexpr uint32_t kAc = 0x00418004, kDc = 0x00428004, kGnd = 0x00430004;
constexpr uint32_t k1Mohm = 0x00410004, k50ohm = 0x00414004;
constexpr uint32_t kCalPass = 0x00034004, kCalFail = 0x0002C004;
// setFloatGain treats these two differently: a coarse step down from coarse -2, fine 0 gives
// makeGainClick(-3, 43) under kGratNtsc but makeGainClick(-3, 0) under kGratFull, before the range
// limits apply.
constexpr uint32_t kGratNtsc = 0x00144084, kGratFull = 0x0013C004;

// Gives a float's bit pattern as a table word, 1.0f as 0x3F800000; memcpy reads it without
// breaking the aliasing rules.
inline uint32_t bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// A block of tables: add() returns a table's word offset, link() fills a link once
// its target has a place.
struct BlockBuilder {
    // The header takes word 0, so the first table starts at 1, and offset 0, the default link, is
    // never a table's place.
    std::vector<uint32_t> words;
    explicit BlockBuilder(uint32_t header) : words{header} {}
    struct Entry {
        uint32_t value;
        int16_t setting = 0;
        uint16_t link = 0;
    };
    // A table is a count word, then two words per entry: the value, then the setting in the upper
    // half and the link in the lower. Two entries added to a fresh builder take words 1 to 5, and
    // the next table starts at 6.
    uint16_t add(const std::vector<Entry>& entries)
    {
        const auto at = static_cast<uint16_t>(words.size());
        words.push_back(static_cast<uint32_t>(entries.size()));
        for (const Entry& e : entries) {
            words.push_back(e.value);
            words.push_back((static_cast<uint32_t>(static_cast<uint16_t>(e.setting)) << 16) | e.link);
        }
        return at;
    }
    // Entry 1 of the table at 1 has its second word at 1 + 2 + 2 = 5. The index is not checked, so
    // the entry must exist.
    void link(uint16_t table, int entry, uint16_t target)
    {
        uint32_t& w = words[table + 2 + 2 * entry];
        // The upper half holds the setting and must survive the new link.
        w = (w & 0xFFFF0000u) | target;
    }
    void linkAll(uint16_t table, uint16_t target)
    {
        for (uint32_t i = 0; i < words[table]; ++i)
            link(table, static_cast<int>(i), target);
    }
    // Puts each word out high byte first whatever the host's byte order: 0x00268004 becomes 00 26
    // 80 04.
    std::vector<uint8_t> bytes() const
    {
        std::vector<uint8_t> out;
        for (uint32_t w : words)
            for (int shift = 24; shift >= 0; shift -= 8)
                out.push_back(static_cast<uint8_t>(w >> shift));
        return out;
    }
};

// A table view of a registered copy of the builder's block, freed with the holder.
struct HeldBlock {
    VertLutBlock* block;
    explicit HeldBlock(const BlockBuilder& b)
    {
        const std::vector<uint8_t> bytes = b.bytes();
        block = vertLutBlockCreate(bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    ~HeldBlock() { vertLutBlockFree(block); }
    // Takes the word offset that add() returned; the value refers to the held block, so it must
    // not outlive the holder.
    int64_t table(uint16_t at, uint32_t high) const { return vertLutValue(high, vertLutBlockHandle(block, at)); }
};

class VertDefinition : public deftest::DefinitionStoreTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openDefinition());
        // Clearing before counting keeps blocks cached by an earlier test out of the baseline,
        // which is read before this test's first transaction.
        vertLutCacheClear();
        liveAtStart = vertLutLiveBlocks();
        collectErrors(true);   // the channel errors go out only
        ASSERT_EQ(run(1, {}), 0);
    }
    void TearDown() override
    {
        vertLutCacheClear();
        closeDefinition();
    }

    // A block value; the set list owns a heap copy, as a client's request does.
    static Set block(const std::vector<uint8_t>& bytes, int32_t channel)
    {
        // The extra byte keeps the request above zero for an empty block, where malloc(0) may
        // return null.
        dbmsBlock b{static_cast<int32_t>(bytes.size()), static_cast<uint8_t*>(std::malloc(bytes.size() + 1))};
        std::memcpy(b.data, bytes.data(), bytes.size());
        Set s = set(kVerticalLUT, b, channel);
        s.owned = b.data;
        return s;
    }

    // The element's full record (range, list, masks).
    dbmsInOutAllDataType record(uint32_t paramId, int32_t elem)
    {
        dbmsInOutAllArrayDataType* all = nullptr;
        EXPECT_EQ(store->dbmsGetAllArrayCurrent(kAccess, paramId, &all), 0);
        dbmsInOutAllDataType r = all->values[elem];
        // The record is copied out first, because the value array and its holder are separate
        // allocations and both go here.
        std::free(all->values);
        std::free(all);
        return r;
    }

    int32_t liveAtStart = 0;
};

}  // namespace verttest
