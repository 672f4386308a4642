// The autoset and time-synchronisation map layers on the instrument's own
// definition: committed values are written straight into the store (no
// constraints), the reported pairs arm the transformers, the run goes in a kernel
// task and the block's fetch shows which items travelled and what they held.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "map_layer_fixture.h"
#include "mapper/autoset_map.h"

namespace {

// Enumerators.
constexpr uint32_t ON = 0x00268004, OFF = 0x00264004;
constexpr uint32_t AUTOSETrtlStart = 0x00BA8004, AUTOSETrtlDone = 0x00BA4004;
// The first three stand in the layer's channel table, at indexes 0, 2 and 3; AUXtrigSrc does not,
// which is what exercises the no-channel result.
constexpr uint32_t WFMch1 = 0x00448004, WFMch3 = 0x00450004, WFMch4 = 0x00454004, AUXtrigSrc = 0x0001C004;

// Parameters.
constexpr uint32_t autosetMgr_autosetInProgress = 0x009001F0;
constexpr uint32_t trigMgr_mainEdgeSource = 0x00D80070;
constexpr uint32_t wfmMgr_state = 0x003C8070;
constexpr uint32_t realDateTime_ppcOffset = 0x01278054, realDateTime_timeZone = 0x0127C050;

class AutosetMap : public maptest::MapLayerFixture {
protected:
    void SetUp() override
    {
        // The store and the list must be in place before the hookups, and the hookups before the
        // full run that maps every item once. Fetching here uses up that run, so each test sees
        // only what its own commits cause.
        startStore();
        connect(*new MapperRtlDataList());
        timeSyncMapInit();
        autosetMapHookup();
        timeSyncMapHookup();
        timeSyncMapStartup();
        ASSERT_EQ(runAll(), 0);
        firstRun = fetch();
    }

    // The block's fetch: the items sent (without the transaction identifier) with
    // their bytes as they travelled, copied before the release.
    std::map<int32_t, std::vector<uint8_t>> fetch()
    {
        list->getData();
        std::map<int32_t, std::vector<uint8_t>> sent;
        for (const NetMgrSignal& s : process->drain())
            if (s.kind == NETMGR_SIG_DATA_ELEMENT_SENT && s.identifier != 0)
                sent[s.identifier] = std::vector<uint8_t>(static_cast<uint8_t*>(s.data),
                                                          static_cast<uint8_t*>(s.data) + s.size);
        // The release zeroes the autoset word, which is why a second fetch without a new commit
        // finds no request.
        list->allDataReceived();
        return sent;
    }

    static AutosetRequest requestIn(const std::vector<uint8_t>& bytes)
    {
        AutosetRequest r{};
        EXPECT_EQ(bytes.size(), sizeof r);
        // Copying the smaller of the two sizes lets a wrong length fail the check above without
        // reading past the received bytes.
        std::memcpy(&r, bytes.data(), std::min(bytes.size(), sizeof r));
        return r;
    }

    void channels(std::initializer_list<int32_t> on)
    {
        // All four are switched off first, so the result does not depend on what an earlier case
        // left on.
        for (int32_t ch = 0; ch < 4; ++ch)
            put(wfmMgr_state, OFF, ch);
        for (int32_t ch : on)
            put(wfmMgr_state, ON, ch);
    }

    // What the full run in SetUp sent, kept because that fetch has already released it.
    std::map<int32_t, std::vector<uint8_t>> firstRun;
};

}  // namespace

TEST_F(AutosetMap, TheFullRunSendsTheTimeItemsAndNoAutosetRequest)
{
    EXPECT_EQ(firstRun.size(), 2u);
    EXPECT_TRUE(firstRun.count(0x450000));
    EXPECT_TRUE(firstRun.count(0x450001));
    // Three items are registered but the helper counts two, since the autoset item is added to the
    // list directly.
    EXPECT_EQ(downmapHelper->entries(), 2);
}

TEST_F(AutosetMap, TheRequestNamesTheDisplayedChannelsAndTheTriggerChannel)
{
    // Mask bit n stands for channel n, so channels 1 and 3 give 0x000A. The first row triggers on
    // index 2 while that channel is off, and the last row has no channel on yet still names
    // trigger channel 3: source and display are independent.
    const struct {
        std::initializer_list<int32_t> on;
        uint32_t source;
        uint16_t mask;
        uint8_t trigChannel, count;
    } cases[] = {
        {{1, 3}, WFMch3, 0x000A, 2, 2},
        {{0}, WFMch1, 0x0001, 0, 1},
        {{0, 1, 2, 3}, WFMch4, 0x000F, 3, 4},
        {{2}, AUXtrigSrc, 0x0004, AUTOSET_NO_CHANNEL, 1},
        {{}, WFMch4, 0x0000, 3, 0},
    };
    for (const auto& c : cases) {
        channels(c.on);
        put(trigMgr_mainEdgeSource, c.source);
        put(autosetMgr_autosetInProgress, AUTOSETrtlStart);
        ASSERT_EQ(commit({{autosetMgr_autosetInProgress, -1}}), 0);
        const auto sent = fetch();
        ASSERT_EQ(sent.count(AUTOSET_REQUEST_ITEM), 1u) << c.mask;
        const AutosetRequest r = requestIn(sent.at(AUTOSET_REQUEST_ITEM));
        EXPECT_EQ(r.channelMask, c.mask);
        EXPECT_EQ(r.trigChannel, c.trigChannel) << c.mask;
        EXPECT_EQ(r.channelCount, c.count) << c.mask;
        EXPECT_EQ(autosetMapRecord().channelMask, 0) << "the fetch's release clears the word";
        // Leaving the start value also runs the transformer, and the empty fetch proves that this
        // change sends nothing. It also readies the parameter for the next case.
        put(autosetMgr_autosetInProgress, OFF);
        ASSERT_EQ(commit({{autosetMgr_autosetInProgress, -1}}), 0);
        EXPECT_TRUE(fetch().empty());
    }
}

TEST_F(AutosetMap, OnlyTheStartValueSendsARequest)
{
    channels({0});
    // ON is included to show that a merely true-looking value does not count as a start.
    for (uint32_t request : {ON, AUTOSETrtlDone, OFF}) {
        put(autosetMgr_autosetInProgress, request);
        ASSERT_EQ(commit({{autosetMgr_autosetInProgress, -1}}), 0);
        EXPECT_TRUE(fetch().empty()) << std::hex << request;
    }
}

TEST_F(AutosetMap, TwoRunsBeforeAFetchSendTheLastRequestAsItIs)
{
    channels({1, 3});
    put(trigMgr_mainEdgeSource, WFMch3);
    put(autosetMgr_autosetInProgress, AUTOSETrtlStart);
    ASSERT_EQ(commit({{autosetMgr_autosetInProgress, -1}}), 0);
    channels({0});
    put(trigMgr_mainEdgeSource, WFMch1);
    // The parameter still holds the start value, so reporting it again is enough to run the
    // transformer a second time. Had that run gone on from the pending record, the mask 0x000A
    // would have been shifted four places to 0x00A1 and the count would be 3 instead of 1.
    ASSERT_EQ(commit({{autosetMgr_autosetInProgress, -1}}), 0);
    const AutosetRequest r = requestIn(fetch().at(AUTOSET_REQUEST_ITEM));
    EXPECT_EQ(r.channelMask, 0x0001);
    EXPECT_EQ(r.trigChannel, 0);
    EXPECT_EQ(r.channelCount, 1);
}

TEST_F(AutosetMap, OffsetAndZoneTravelAtTheirWidthsEachOnItsOwnChange)
{
    // A value that needs all 32 bits, so a narrower transfer would show; -300 below does the same
    // for 16 bits, being out of range for a single byte.
    put(realDateTime_ppcOffset, int32_t{-1234567890});
    ASSERT_EQ(commit({{realDateTime_ppcOffset, -1}}), 0);
    auto sent = fetch();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent.at(0x450000).size(), 4u);
    int32_t offset;
    std::memcpy(&offset, sent.at(0x450000).data(), sizeof offset);
    EXPECT_EQ(offset, -1234567890);

    put(realDateTime_timeZone, int16_t{-300});
    ASSERT_EQ(commit({{realDateTime_timeZone, -1}}), 0);
    sent = fetch();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent.at(0x450001).size(), 2u);
    int16_t zone;
    std::memcpy(&zone, sent.at(0x450001).data(), sizeof zone);
    EXPECT_EQ(zone, -300);
    // Unlike the autoset word, the zone record keeps its value after the release.
    EXPECT_EQ(timeSyncMapZoneRecord(), -300);
}
