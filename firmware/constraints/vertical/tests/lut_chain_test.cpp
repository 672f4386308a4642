// The look-up-table chain: entry selection of each feature, hand-over of nested
// tables, the distribution of new blocks, and the gain knob.
#include "paramdb/dbms_mem_cleanup.h"
#include "vert_fixture.h"
#include "vertical/gain_click.h"

using namespace verttest;

namespace {

// Arguments of one constraint call, kept alive beside the args array.
struct Call {
    int32_t count = 0;
    std::vector<dbmsParameterChangeNoticeType> notices;
    std::vector<void*> args;
    Call(std::initializer_list<dbmsParameterChangeNoticeType> n) : notices(n)
    {
        count = static_cast<int32_t>(notices.size());
        args = {&count, notices.data()};
    }
    Call& operator<<(void* a)
    {
        args.push_back(a);
        return *this;
    }
    int32_t run(int32_t (*fn)(int32_t, void**)) { return fn(static_cast<int32_t>(args.size()), args.data()); }
};

// Four per-channel records of an enumeration with the given list.
struct EnumRecords {
    dbmsInOutAllDataType values[4] = {};
    dbmsInOutAllArrayDataType all{4, values};
    explicit EnumRecords(std::initializer_list<uint32_t> list, uint32_t value = 0)
    {
        for (dbmsInOutAllDataType& v : values) {
            v.enumData.currentValue = value;
            v.enumData.list.numValues = static_cast<int32_t>(list.size());
            std::copy(list.begin(), list.end(), v.enumData.list.values);
        }
    }
    uint64_t enables(int c) const { return values[c].enumData.list.enableMask.word[2]; }
};

struct FloatRecords {
    dbmsInOutAllDataType values[4] = {};
    dbmsInOutAllArrayDataType all{4, values};
};

}  // namespace

using LutChain = VertDefinition;

// The default block of the vertical side runs the whole chain for its channel.
TEST_F(LutChain, DefaultBlockRunsTheChainDownToTheOffsetRange)
{
    ASSERT_EQ(transaction({block(vertDefaultLutBlock(1), 1)}), 0);
    EXPECT_EQ(value<int64_t>(kGainLUT, 0), 0);   // other channels wait for their own
    EXPECT_EQ(vertLutHigh(value<int64_t>(kBandwidthLUT, 1)), 0x01000002u);
    EXPECT_EQ(vertLutHigh(value<int64_t>(kGainLUT, 1)), 0x01000004u);
    EXPECT_NE(vertLutLow(value<int64_t>(kGainLUT, 1)), 0u);

    // No request limits the bandwidth; DC at 1 Mohm; 0.1 V/div is the seventh gain.
    EXPECT_FLOAT_EQ(value<float>(kBandwidth, 1), 500e6f);
    EXPECT_EQ(value<uint32_t>(kBandwidthLimited, 1), kFalse);
    EXPECT_EQ(value<int32_t>(kBandwidthSetting, 1), 0x01000000);
    EXPECT_EQ(value<uint32_t>(kCoupling, 1), kDc);
    EXPECT_EQ(value<int32_t>(kCouplingSetting, 1), 0x01000001);
    EXPECT_EQ(value<uint32_t>(kTermination, 1), k1Mohm);
    EXPECT_EQ(value<int32_t>(kTerminationSetting, 1), 0x01000000);
    EXPECT_FLOAT_EQ(value<float>(kGain, 1), 0.1f);
    EXPECT_FLOAT_EQ(value<float>(kAcqGain, 1), 0.1f);
    EXPECT_EQ(value<int32_t>(kGainSetting, 1), 0x01000606);
    const dbmsRWFloatType range = record(kOffsetReq, 1).floatData;
    EXPECT_FLOAT_EQ(range.minValue, -10.0f);
    EXPECT_FLOAT_EQ(range.maxValue, 10.0f);
    EXPECT_FLOAT_EQ(value<float>(kMaxValid, 1), 10.0f);
    EXPECT_FLOAT_EQ(value<float>(kMinValid, 1), -10.0f);
    const dbmsRWLongType clicks = record(kGainClickReq, 1).longData;
    EXPECT_EQ(clicks.minValue, floatToGainClick(1e-3));
    EXPECT_EQ(clicks.maxValue, floatToGainClick(10.0));
    const dbmsEnumList menu = record(kUIbandwidth, 1).enumData.list;
    ASSERT_EQ(menu.numValues, 3);
    EXPECT_EQ(menu.values[0], kBwFull);
    EXPECT_EQ(menu.values[1], kBw250MHz);
    EXPECT_EQ(menu.values[2], kBw20MHz);

    // The block is the channel's, accepted with the commit.
    EXPECT_NE(vertPendingLut(1), nullptr);
    EXPECT_EQ(vertPendingLut(1), vertAcceptedLut(1));
    EXPECT_EQ(vertLutLiveBlocks(), liveAtStart + 1);

    // A request walks the chain again: a 2 mV gain takes the finer offset limits.
    ASSERT_EQ(transaction(kGainClickReq, floatToGainClick(2e-3), 1), 0);
    EXPECT_EQ(value<int32_t>(kGainSetting, 1), 0x01000101);
    EXPECT_FLOAT_EQ(record(kOffsetReq, 1).floatData.maxValue, 1.0f);

    // A header without descriptor bits clears the channel's six descriptors.
    BlockBuilder none(0x01000000);
    none.add({{bits(1.0f)}});
    ASSERT_EQ(transaction({block(none.bytes(), 1)}), 0);
    for (uint32_t lut : {kBandwidthLUT, kCouplingLUT, kGainLUT, kOffsetLUT, kTerminationLUT, kOpticalLUT})
        EXPECT_EQ(value<int64_t>(lut, 1), 0) << std::hex << lut;
    EXPECT_EQ(vertPendingLut(1), nullptr);
}

TEST_F(LutChain, BandwidthPicksTheNearestEntryOnALogScale)
{
    BlockBuilder b(0x01000000);
    const uint16_t two = b.add({{bits(100e6f), 1}, {bits(400e6f), 2}});
    const uint16_t one = b.add({{bits(300e6f), 3}});
    const uint16_t coupling = b.add({{kDc, 0}});
    b.linkAll(two, coupling);
    b.linkAll(one, coupling);
    HeldBlock held(b);
    struct Case {
        uint16_t table;
        float request;
        float bandwidth;
        uint32_t limited;
        int32_t setting;
    } cases[] = {
        {two, 200e6f, 400e6f, kFalse, 0x7E000002},      // on the geometric mean: the upper
        {two, 199.99e6f, 100e6f, kTrue, 0x7E000001},    // just below: the lower
        {two, 1e12f, 400e6f, kFalse, 0x7E000002},
        {two, 1.0f, 100e6f, kTrue, 0x7E000001},
        {one, 1.0f, 300e6f, kFalse, 0x7E000003},        // one entry wins every request
        {one, 1e12f, 300e6f, kFalse, 0x7E000003},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.request << " on the table at " << c.table);
        int32_t setting[4] = {};
        int64_t luts[5][4] = {};
        float actual[4] = {};
        EnumRecords menu({kBwFull});
        uint32_t limited[4] = {};
        int64_t lut[4] = {0, 0, held.table(c.table, 0x7E000002), 0};
        float request[4] = {0, 0, c.request, 0};
        Call call{{kBandwidthLUT, 2}};
        call << setting << luts[0] << luts[1] << luts[2] << luts[3] << actual << luts[4] << &menu.all << limited
             << lut << request;
        ASSERT_EQ(call.run(setBandwidth), 0);
        EXPECT_FLOAT_EQ(actual[2], c.bandwidth);
        EXPECT_EQ(limited[2], c.limited);
        EXPECT_EQ(setting[2], c.setting);
        // The chosen entry's nested table went to the coupling table (kind 2).
        EXPECT_EQ(VCLUT(luts[0][2]).length(), 1);
        const dbmsEnumList& list = menu.values[2].enumData.list;
        if (c.table == one) {
            ASSERT_EQ(list.numValues, 1);
            EXPECT_EQ(list.values[0], kBwFull);
            EXPECT_EQ(list.enableMask.word[2], 0x1u);
        } else {
            ASSERT_EQ(list.numValues, 2);
            EXPECT_EQ(list.values[1], kBw100MHz);
            EXPECT_EQ(list.grayMask.word[2], 0x3u);
        }
        EXPECT_EQ(actual[0], 0.0f);   // channels without a notice are left alone
    }
}

TEST_F(LutChain, BandwidthMenuIsRebuiltOnlyForAChangedTable)
{
    BlockBuilder b(0);
    const uint16_t table = b.add({{bits(20e6f)}, {bits(500e6f)}});
    HeldBlock held(b);
    for (uint32_t trigger : {kBandwidthReq, kBandwidthLUT}) {
        int32_t setting[4] = {};
        int64_t luts[5][4] = {};
        float actual[4] = {};
        EnumRecords menu({kBwFull, kBw400MHz, kBw100MHz});
        uint32_t limited[4] = {};
        int64_t lut[4] = {held.table(table, 2), 0, 0, 0};
        float request[4] = {1e12f, 0, 0, 0};
        Call call{{trigger, 0}};
        call << setting << luts[0] << luts[1] << luts[2] << luts[3] << actual << luts[4] << &menu.all << limited
             << lut << request;
        ASSERT_EQ(call.run(setBandwidth), 0);
        const dbmsEnumList& list = menu.values[0].enumData.list;
        if (trigger == kBandwidthReq) {
            EXPECT_EQ(list.numValues, 3);
            EXPECT_EQ(list.values[1], kBw400MHz);
        } else {
            EXPECT_EQ(list.numValues, 2);
            EXPECT_EQ(list.values[1], kBw20MHz);
        }
        EXPECT_FLOAT_EQ(actual[0], 500e6f);
    }
}

// A request the path cannot honour selects entry 0 and is kept; the masks follow
// the table on every channel processed once any coupling table changed.
TEST_F(LutChain, CouplingOutsideTheTableSelectsEntryZeroAndKeepsTheRequest)
{
    BlockBuilder b(0);
    const uint16_t table = b.add({{kAc, 4}, {kDc, 5}});
    HeldBlock held(b);
    int32_t setting[4] = {};
    int64_t luts[5][4] = {};
    EnumRecords actual({kAc, kDc, kGnd}, kGnd);
    EnumRecords requested({kAc, kDc, kGnd});
    requested.values[1].enumData.currentValue = kDc;
    requested.values[2].enumData.currentValue = kGnd;
    int64_t lut[4] = {0, held.table(table, 0x05000003), held.table(table, 0x05000003), 0};
    Call call{{kCouplingLUT, 1}, {kCouplingReq, 2}};
    call << setting << luts[0] << luts[1] << luts[2] << luts[3] << &actual.all << &requested.all << luts[4] << lut;
    ASSERT_EQ(call.run(setCoupling), 0);
    EXPECT_EQ(actual.values[1].enumData.currentValue, kDc);
    EXPECT_EQ(setting[1], 0x05000005);
    EXPECT_EQ(actual.values[2].enumData.currentValue, kAc);
    EXPECT_EQ(setting[2], 0x05000004);
    EXPECT_EQ(requested.values[2].enumData.currentValue, kGnd);
    for (int c : {1, 2}) {
        EXPECT_EQ(actual.enables(c), 0x3u) << c;
        EXPECT_EQ(requested.enables(c), 0x3u) << c;
    }
    EXPECT_EQ(actual.enables(0), 0u);   // no notice, no table: untouched

    // Without a coupling-table notice the masks are left as they are.
    actual.values[1].enumData.list.enableMask.word[2] = 0x7;
    Call again{{kCouplingReq, 1}};
    again << setting << luts[0] << luts[1] << luts[2] << luts[3] << &actual.all << &requested.all << luts[4] << lut;
    ASSERT_EQ(again.run(setCoupling), 0);
    EXPECT_EQ(actual.enables(1), 0x7u);
}

TEST_F(LutChain, GainSelectsWithinTwoPerMilleAndTheLastEntryOnlyCaps)
{
    struct Limits {
        float lowFactor, highFactor, lower, upper;
        int16_t bit0;
    };
    struct Case {
        float secondEntry;   // the entry the request of 0.01 V/div may take
        double gain;
        int32_t entry;
        float limitedGain;
        Limits limits;
        float min, max;
    } cases[] = {
        {0.01002f, 0.01, 1, 0.01f, {-10, 10, -1, 1, 0}, -1, 1},        // 0.2 % above: still that entry
        {0.01003f, 0.01, 0, 0.01f, {-10, 10, -1, 1, 0}, -1, 1},        // further above: the one below
        {0.01002f, 5.0, 2, 1.0f, {-10, 10, -1, 1, 0}, -1, 1},          // never the last; it caps
        {0.01002f, 0.01, 1, 0.01f, {2, 5, -100, 100, 0}, 0, 5},        // both factors positive
        {0.01002f, 0.01, 1, 0.01f, {-5, -2, -100, 100, 0}, -5, 0},     // both negative
        {0.01002f, 0.01, 1, 0.01f, {-10, 10, -1, 1, 1}, -10, 10},      // bit 0: the limits do not apply
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.secondEntry << " " << c.gain);
        BlockBuilder b(0x33000000);
        const uint16_t gains = b.add({{bits(1e-3f), 10}, {bits(c.secondEntry), 11}, {bits(0.5f), 12}, {bits(1.0f), 13}});
        const uint16_t limits = b.add({{bits(c.limits.lowFactor), c.limits.bit0},
                                       {bits(c.limits.highFactor), 0},
                                       {bits(1e-3f)},
                                       {bits(c.limits.lower)},
                                       {bits(c.limits.upper)},
                                       {bits(7.5f)}});
        b.linkAll(gains, limits);
        HeldBlock held(b);
        float gain[4] = {}, limitedGain[4] = {}, sixth[4] = {};
        int32_t setting[4] = {}, force[4] = {};
        int64_t luts[4][4] = {}, unused[4] = {};
        FloatRecords range;
        int64_t lut[4] = {held.table(gains, 0x33000004), 0, 0, 0};
        int32_t click[4] = {floatToGainClick(c.gain), 0, 0, 0};
        float scale[4] = {1, 1, 1, 1};
        uint32_t wavelength = kOff;
        Call call{{kGainClick, 0}, {kGainClick, -1}};
        call << gain << setting << luts[0] << luts[1] << luts[2] << luts[3] << limitedGain << unused << &range.all
             << sixth << lut << click << scale << &wavelength << force;
        ASSERT_EQ(call.run(setGainSetting), 0);
        EXPECT_EQ(setting[0], static_cast<int32_t>(0x33000000u | (c.entry << 8) | (10 + c.entry)));
        EXPECT_FLOAT_EQ(gain[0], static_cast<float>(gainClickToFloat(click[0])));
        EXPECT_NEAR(limitedGain[0], c.limitedGain, 1e-6);
        EXPECT_FLOAT_EQ(range.values[0].floatData.minValue, c.min);
        EXPECT_FLOAT_EQ(range.values[0].floatData.maxValue, c.max);
        EXPECT_EQ(force[0], 1);
        EXPECT_FLOAT_EQ(sixth[0], 7.5f);
        EXPECT_EQ(VCLUT(luts[2][0]).length(), 6);   // the offset table (third) got the limits
        EXPECT_EQ(luts[0][0], 0);
    }
}

// A chain of nibbles 3, 1, 2: each descriptor names the next kind with the flags,
// the first holds the table. A header without nibbles clears the channel.
TEST_F(LutChain, DistributeLaysTheChainOverTheDescriptors)
{
    BlockBuilder b(0x80000213);
    b.add({{bits(1.0f)}});
    const std::vector<uint8_t> bytes = b.bytes();
    dbmsBlock blocks[4] = {{0, nullptr}, {0, nullptr}, {static_cast<int32_t>(bytes.size()),
                                                         const_cast<uint8_t*>(bytes.data())}, {0, nullptr}};
    int64_t descriptors[6][4];
    for (auto& d : descriptors)
        for (int64_t& v : d)
            v = 0x5555;
    auto distribute = [&](int32_t channel) {
        Call call{{kVerticalLUT, channel}};
        for (auto& d : descriptors)
            call << d;
        for (dbmsBlock& blk : blocks)
            call << &blk;
        EXPECT_EQ(call.run(distributeNewLookUpTables), 0);
        executeOldAllocatedMemoryCleanup();   // the queue completed
    };
    distribute(2);
    const int64_t gain = descriptors[2][2];
    EXPECT_EQ(vertLutHigh(gain), 0x80000001u);
    EXPECT_EQ(VCLUT(gain).length(), 1);
    EXPECT_EQ(descriptors[0][2], vertLutValue(0x80000002, 0));
    EXPECT_EQ(descriptors[1][2], vertLutValue(0x80000000, 0));
    for (int kind : {4, 5, 6})
        EXPECT_EQ(descriptors[kind - 1][2], 0x5555) << kind;
    EXPECT_EQ(descriptors[2][1], 0x5555);
    EXPECT_TRUE(vertDownmapOK(2));
    EXPECT_EQ(vertLutLiveBlocks(), liveAtStart + 1);

    BlockBuilder empty(0x80000000);
    empty.add({{bits(1.0f)}});
    const std::vector<uint8_t> none = empty.bytes();
    blocks[2] = {static_cast<int32_t>(none.size()), const_cast<uint8_t*>(none.data())};
    distribute(2);
    for (auto& d : descriptors)
        EXPECT_EQ(d[2], 0);
    EXPECT_FALSE(vertDownmapOK(2));
    EXPECT_EQ(vertLutLiveBlocks(), liveAtStart);
}

// The coarse knob on a video graticule stops at 1.43 times coarse -3; the fine knob
// wraps with 100 or 150 steps; the range of the table bounds both.
TEST_F(LutChain, GainKnobSteps)
{
    ASSERT_EQ(transaction({block(vertDefaultLutBlock(0), 0)}), 0);
    ASSERT_EQ(value<uint32_t>(kGratType), kGratFull);   // the factory graticule
    struct Case {
        uint32_t grat;
        int32_t from;
        DbmsSetCmdType kind;
        int32_t clicks;
        int32_t to;
    } cases[] = {
        {kGratNtsc, makeGainClick(-2, 0), setRelative, -1, makeGainClick(-3, 43)},
        {kGratNtsc, makeGainClick(-3, 43), setRelative, -1, makeGainClick(-3, 0)},
        {kGratNtsc, makeGainClick(-3, 0), setRelative, 1, makeGainClick(-3, 43)},
        {kGratFull, makeGainClick(-3, 0), setRelative, 1, makeGainClick(-2, 0)},
        {kGratFull, makeGainClick(-2, 30), setRelative, -1, makeGainClick(-2, 0)},   // first step down: own coarse
        {kGratFull, makeGainClick(-2, 30), setRelative, -2, makeGainClick(-3, 0)},
        {kGratFull, makeGainClick(-2, 0), setRelativeFine, -1, makeGainClick(-3, 99)},
        {kGratFull, makeGainClick(-2, 149), setRelativeFine, 2, makeGainClick(-1, 1)},   // 150 from a 2
        {kGratFull, makeGainClick(3, 0), setRelative, 1, makeGainClick(3, 0)},           // the table's 10 V
        {kGratFull, makeGainClick(-9, 0), setRelativeFine, -5, makeGainClick(-9, 0)},    // and its 1 mV
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.from << " " << std::dec << c.clicks << " kind " << c.kind);
        ASSERT_EQ(transaction(kGratType, c.grat), 0);
        ASSERT_EQ(transaction(kGainClickReq, c.from, 0), 0);
        ASSERT_EQ(transaction({step(kGainReq, c.clicks, c.kind, 0)}), 0);
        EXPECT_EQ(value<int32_t>(kGainClickReq, 0), c.to);
        EXPECT_EQ(value<int32_t>(kGainClick, 0), c.to);
    }
    ASSERT_EQ(transaction(kGainReq, 0.5f, 0), 0);
    EXPECT_EQ(value<int32_t>(kGainClickReq, 0), makeGainClick(-1, 0));
    EXPECT_FLOAT_EQ(value<float>(kGain, 0), 0.5f);
}

// Direct values are converted without the click range; a kind the knob does not
// take fails the write instead of stopping the task.
TEST_F(LutChain, FloatGainDirectIsUnclampedAndUnknownKindsFail)
{
    ASSERT_EQ(transaction({block(vertDefaultLutBlock(0), 0)}), 0);
    ASSERT_EQ(transaction(kGainReq, 0.2f, 0), 0);
    const int32_t before = value<int32_t>(kGainClickReq, 0);
    EXPECT_EQ(before, makeGainClick(-2, 0));
    const int32_t result = transaction({step(kGainReq, 1, setListIndex, 0)});
    EXPECT_NE(result, -1);   // "tmgr" goes on
    EXPECT_EQ(value<int32_t>(kGainClickReq, 0), before);

    // Outside an evaluation the manager reports element 0.
    int32_t requested[4] = {};
    float written = 50.0f;
    int32_t current[4] = {};
    int32_t minimum = makeGainClick(-9, 0), maximum = makeGainClick(3, 0);
    void* args[] = {requested, &written, current, &minimum, &minimum, &minimum, &minimum,
                    &maximum, &maximum, &maximum, &maximum};
    EXPECT_EQ(setFloatGain(11, args), 0);
    EXPECT_EQ(requested[0], floatToGainClick(50.0));
    EXPECT_GT(requested[0], maximum);
}
