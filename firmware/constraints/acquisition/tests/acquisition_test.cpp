// The acquisition manager's constraints and readouts on the instrument's own
// definition: run state and single sequence with the operation-complete state,
// acquisition type, the waveform-database rules, readouts, the count string and
// its request's indicator, the user's sampling mode.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "constraints/acquisition/acq_constraints.h"
#include "hostlink/gpib/opc_state_machine.h"
#include "timebase_fixture.h"

namespace {

using namespace tbtest;

// Enumerators written to parameters and expected back from them, as opposed to the parameter ids
// in the next group.
constexpr uint32_t kStart = 0x002B4004;
constexpr uint32_t kRun = 0x00660004, kStop = 0x00664004;
constexpr uint32_t kButtonStop = 0x00004004, kSingleSeq = 0x00014004;
constexpr uint32_t kRoll = 0x006B8004, kTrevanish = 0x006B4004, kZvh = 0x004E4004, kInterp = 0x0158C004;
constexpr uint32_t kTrigAuto = 0x002DC004, kTrigNormal = 0x00350004;

// Parameter ids, the first argument of transaction, value and text.
constexpr uint32_t kFPrunStop = 0x00060070, kDoSingleSequence = 0x00848070;
constexpr uint32_t kRunStop = 0x00938070, kStopAfter = 0x00014070, kSequenceComplete = 0x0114C070;
constexpr uint32_t kRunStopIndicator = 0x01364070, kSingleSeqIndicator = 0x01368070;
constexpr uint32_t kAcqCount = 0x00004058, kUIacqCount = 0x01560168;
constexpr uint32_t kAcqType = 0x009AC070, kZoom = 0x00BA8070, kUImode = 0x01D80070;
constexpr uint32_t kUIrepet = 0x01D88170, kRepetRequested = 0x01D84170;
// kDone is the odd one out here: it is an enumerator, the value that answers kStart in
// kAcqCountGet, not a parameter id.
constexpr uint32_t kAcqCountGet = 0x01394070, kAcqCountIndicator = 0x013AC070, kDone = 0x000B8004;

// The machine the run/stop constraint marks, made as the start-up script makes it.
const int opcMachineMade = gpibOpcInit();

// Only a status of exactly 1 counts as pending, so any other return value reads as "nothing to
// wait for".
bool opcPending()
{
    return OpcHandler->getOperationPendingStatus(OPC_OPERATION_SINGLE_SEQUENCE) == 1;
}

// A node block with the bytes the acquisition type reads.
int64_t block(uint32_t options, uint32_t channels, uint32_t chanComb, uint32_t row, uint32_t node)
{
    // Each field is widened to 64 bits before the shift, because shifting a 32-bit value by 32 or
    // more is undefined. Options start at bit 48, channels at 40, the channel combination at 32,
    // the row at 16 and the node at 0, so block(0x02, 1, 0, 0, 2) gives 0x0002010000000002.
    // Channels and combination have 8 bits each; a larger value would run into the field above.
    return static_cast<int64_t>((uint64_t{options} << 48) | (uint64_t{channels} << 40) | (uint64_t{chanComb} << 32) |
                                (uint64_t{row} << 16) | uint64_t{node});
}

class Acquisition : public TimeBase {
protected:
    // Reads a string parameter through the checkpoint view. The buffer starts zeroed, so one that
    // is left untouched comes back as an empty string.
    std::string text(uint32_t id)
    {
        char buf[DBMS_NSTRING_MAX_CHARS] = {};
        dbCheckPoint->getString(id, buf, sizeof buf, dbErrorAssert, "?");
        return buf;
    }
};

// The arguments of one acqMgrSetAcqType call, as the definition binds them.
struct AcqTypeCall {
    // The defaults describe an ordinary acquisition: sample mode, automatic trigger, YT format,
    // with segmentation, fast raster and filter off. A case therefore sets just the inputs it
    // varies.
    uint32_t type = 0, rollAllowed = 0, sampling = 0;
    dbmsBlock mathOut{}, mathIn{};
    int64_t node = 0;
    uint32_t segmented = kOff, mode = kSample, zvh = kOff, trigger = kTrigAuto;
    double unused = 0.0;
    int32_t mathCount = 0;
    uint32_t filter = kOff, format = kYt;
    dbmsBlock table{};
    int16_t states[26] = {};
    int32_t force[3] = {};
    int32_t count = 1;
    // The notice names the node block as the parameter that changed, which is what the cases rely
    // on when they expect force[0] to be -9.
    dbmsParameterChangeNoticeType notice{kNodeBlock, -1};

    int32_t run()
    {
        // The position in this array is the whole contract with the constraint: void pointers
        // carry no type, so two swapped entries would still compile. There are 21 entries,
        // matching the count passed below. They point at this object's members, so results are
        // read from the fields after the call.
        void* args[] = {&count, &notice, &type, &rollAllowed, &mathOut, &sampling, &node, &segmented, &mode,
                        &zvh, &trigger, &unused, &mathIn, &mathCount, &filter, &format,
                        &table, states, &force[0], &force[1], &force[2]};
        return acqMgrSetAcqType(21, args);
    }
};

}  // namespace

TEST_F(Acquisition, FrontPanelRunStopTogglesAndStopsAfterRunStop)
{
    // Starting from single sequence makes the later check meaningful: the key has to replace this
    // value with the button stop, not merely find it there.
    ASSERT_EQ(transaction(kStopAfter, kSingleSeq), 0);
    ASSERT_EQ(value<uint32_t>(kRunStop), kRun);
    ASSERT_EQ(transaction(kFPrunStop, kOn), 0);
    EXPECT_EQ(value<uint32_t>(kRunStop), kStop);
    EXPECT_EQ(value<uint32_t>(kStopAfter), kButtonStop);
    EXPECT_EQ(value<uint32_t>(kFPrunStop), kOff) << "the request is consumed";
    EXPECT_EQ(value<uint32_t>(kRunStopIndicator), kOff);
    // The second press works only because the first was reset to kOff; it toggles back to run, and
    // as stop-after is now the button, the run/stop indicator lights instead of the
    // single-sequence one.
    ASSERT_EQ(transaction(kFPrunStop, kOn), 0);
    EXPECT_EQ(value<uint32_t>(kRunStop), kRun);
    EXPECT_EQ(value<uint32_t>(kRunStopIndicator), kOn);
    EXPECT_EQ(value<uint32_t>(kSingleSeqIndicator), kOff);
}

TEST_F(Acquisition, OperationCompleteWaitsExactlyWhileASingleSequenceIsArmed)
{
    ASSERT_EQ(transaction(kDoSingleSequence, kOn), 0);
    EXPECT_EQ(value<uint32_t>(kRunStop), kRun);
    EXPECT_EQ(value<uint32_t>(kStopAfter), kSingleSeq);
    EXPECT_EQ(value<uint32_t>(kSequenceComplete), kFalse);
    EXPECT_EQ(value<uint32_t>(kSingleSeqIndicator), kOn);
    // The run state is kRun here, yet this indicator stays off: during a single sequence the other
    // indicator stands for the running state.
    EXPECT_EQ(value<uint32_t>(kRunStopIndicator), kOff);
    EXPECT_TRUE(opcPending());

    // Only the flag is written and the run state is not, which sets up the next step, where run
    // and single are already in place.
    ASSERT_EQ(transaction(kSequenceComplete, kTrue), 0);
    EXPECT_FALSE(opcPending()) << "the sequence completed";

    // Again while the state already reads run, single: a new sequence is forced.
    ASSERT_EQ(transaction(kDoSingleSequence, kOn), 0);
    EXPECT_EQ(value<uint32_t>(kSequenceComplete), kFalse);
    EXPECT_TRUE(opcPending());

    // Stopping by the key ends the wait although the sequence never reported completion.
    ASSERT_EQ(transaction(kFPrunStop, kOn), 0);
    EXPECT_EQ(value<uint32_t>(kRunStop), kStop);
    EXPECT_FALSE(opcPending()) << "stopped by the key: nothing to wait for";
}

// The acquisition ends a single sequence with the flag and the stop in one batch; a
// client released from *OPC? reads the run state next, so the release waits for
// the commit.
TEST_F(Acquisition, ASequenceEndsForOperationCompleteOnlyOnceItsStopIsCommitted)
{
    ASSERT_EQ(transaction(kDoSingleSequence, kOn), 0);
    ASSERT_TRUE(opcPending());

    // Starts false, so the expectation below also fails if the hook is never called.
    bool pendingBeforeCommit = false;
    beforeCommit = [&] { pendingBeforeCommit = opcPending(); };
    ASSERT_EQ(transaction({set(kSequenceComplete, kTrue), set(kRunStop, kStop)}), 0);
    EXPECT_TRUE(pendingBeforeCommit) << "released while the stop was still uncommitted";
    EXPECT_FALSE(opcPending());
    EXPECT_EQ(value<uint32_t>(kRunStop), kStop);
}

TEST_F(Acquisition, CountReadsAsUnsignedDecimal)
{
    EXPECT_EQ(text(kUIacqCount), "0");
    // The number needs more than 32 bits; cut to 32 it would read 3755744309, so the test also
    // catches a narrowed conversion.
    ASSERT_EQ(transaction(kAcqCount, int64_t{12345678901}), 0);
    EXPECT_EQ(text(kUIacqCount), "12345678901");
}

TEST_F(Acquisition, CountIndicatorIsOnWhileACountRequestWaits)
{
    EXPECT_EQ(value<uint32_t>(kAcqCountIndicator), kOff);
    // The indicator follows the request's own value: on at kStart, off again once kDone replaces
    // it.
    ASSERT_EQ(transaction(kAcqCountGet, kStart), 0);
    EXPECT_EQ(value<uint32_t>(kAcqCountIndicator), kOn);
    ASSERT_EQ(transaction(kAcqCountGet, kDone), 0);   // the acquisition block's answer
    EXPECT_EQ(value<uint32_t>(kAcqCountIndicator), kOff);
}

// The user's sampling mode is the mode in use and the request: the waveform
// database samples in equivalent time, and leaving it returns to the request.
TEST_F(Acquisition, SamplingModeIsTheRequestTheDatabaseReturnsTo)
{
    // The equivalent-time round cannot tell the mode in use from the request, since both are
    // kAcqEt; the interpolated and real-time rounds show the difference.
    for (uint32_t mode : {kAcqEt, kAcqIt, kAcqRt}) {
        ASSERT_EQ(transaction(kUIrepet, mode), 0);
        EXPECT_EQ(value<uint32_t>(kRepet), mode) << std::hex << mode;
        EXPECT_EQ(value<uint32_t>(kRepetRequested), mode) << std::hex << mode;
        EXPECT_EQ(value<uint32_t>(kUIrepet), mode) << std::hex << mode;
        // Entering the database changes the mode in use while the request is kept, and that kept
        // request is what the last step reads back.
        ASSERT_EQ(transaction(kAcqMode, kWfmDB), 0);
        EXPECT_EQ(value<uint32_t>(kUIrepet), kAcqEt) << "reads the mode in use";
        ASSERT_EQ(transaction(kAcqMode, kSample), 0);
        EXPECT_EQ(value<uint32_t>(kUIrepet), mode) << std::hex << mode;
    }
}

// Configuration 0 nodes: row 35 node 8 holds 125,000 points at 1.6 ms per pipe
// sample, row 31 node 4 5000 points at 2 ms; row 20 node 4 4e-7 s; row 0 node 2 an
// equivalent-time node (factor 100) below the full-screen node of row 6.
TEST_F(Acquisition, TypeTakesRollOnlyWhereAutomaticTriggerCanScroll)
{
    struct Case {
        const char* what;
        int64_t node;
        uint32_t mode, trigger, segmented, zvh;
        // Expected results. In each row rollAllowed is kFalse exactly where the type is kRoll and
        // kTrue otherwise, so read the value from the rows rather than from the name.
        uint32_t type, rollAllowed;
    } cases[] = {
        {"one channel, slow", block(0, 1, 0, 35, 8), kSample, kTrigAuto, kOff, kOff, kRoll, kFalse},
        {"four channels, 125,000 points", block(0, 4, 0, 35, 8), kSample, kTrigAuto, kOff, kOff, kAcqRt, kTrue},
        {"three channels, 125,000 points", block(0, 3, 0, 35, 8), kPkDetect, kTrigAuto, kOff, kOff, kRoll, kFalse},
        {"four channels, 5000 points", block(0, 4, 0, 31, 4), kSample, kTrigAuto, kOff, kOff, kRoll, kFalse},
        {"high resolution doubles the threshold past 2 ms", block(0, 1, 0, 31, 4), kHiRes, kTrigAuto, kOff, kOff,
         kAcqRt, kTrue},
        {"high resolution, 1.6 ms", block(0, 1, 0, 35, 8), kHiRes, kTrigAuto, kOff, kOff, kAcqRt, kTrue},
        {"normal trigger", block(0, 1, 0, 35, 8), kSample, kTrigNormal, kOff, kOff, kAcqRt, kTrue},
        {"envelope", block(0, 1, 0, 35, 8), kEnvelope, kTrigAuto, kOff, kOff, kAcqRt, kTrue},
        {"fast", block(0, 1, 0, 20, 4), kSample, kTrigAuto, kOff, kOff, kAcqRt, kTrue},
        {"segmented", block(0, 1, 0, 35, 8), kSample, kTrigAuto, kOn, kOff, kTrevanish, kTrue},
        {"fast raster", block(0, 1, 0, 20, 4), kSample, kTrigAuto, kOff, kOn, kZvh, kTrue},
        {"equivalent time allowed", block(0x02, 1, 0, 0, 2), kSample, kTrigAuto, kOff, kOff, kAcqEt, kTrue},
        {"equivalent-time node in real time", block(0, 1, 0, 0, 2), kSample, kTrigAuto, kOff, kOff, kAcqRt, kTrue},
    };
    // Each row gets a fresh call object, so outputs and force flags of one row cannot satisfy the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AcqTypeCall call;
        call.node = c.node;
        call.mode = c.mode;
        call.trigger = c.trigger;
        call.segmented = c.segmented;
        call.zvh = c.zvh;
        call.mode = c.mode;
        ASSERT_EQ(call.run(), 0);
        EXPECT_EQ(call.type, c.type);
        EXPECT_EQ(call.rollAllowed, c.rollAllowed);
        // The old type is the one the database holds, so a row whose result equals it expects 0
        // and the others expect 1.
        EXPECT_EQ(call.force[2], c.type == value<uint32_t>(kAcqType) ? 0 : 1) << "set when the type changes";
        EXPECT_EQ(call.force[0], -9) << "the node block changed";
    }
}

TEST_F(Acquisition, SamplingMethodAndInterpolationRatio)
{
    // The first two rows use the same node and differ only in the options byte: 0x02 permits
    // equivalent time, while 0 makes the method interpolate from the full-screen node.
    struct Case {
        int64_t node;
        uint32_t zvh, format, sampling;
        double interpRatio;
    } cases[] = {
        {block(0x02, 1, 0, 0, 2), kOff, kYt, kAcqEt, 1.0},
        // Row 6 holds the node: four pipes on the same interval, 100 / 4.
        {block(0, 1, 0, 0, 2), kOff, kYt, kInterp, 25.0},
        {block(0, 1, 0, 20, 4), kOff, kYt, kAcqRt, 1.0},
    };
    for (const Case& c : cases) {
        AcqTypeCall call;
        call.node = c.node;
        call.zvh = c.zvh;
        call.format = c.format;
        ASSERT_EQ(call.run(), 0);
        EXPECT_EQ(call.sampling, c.sampling) << std::hex << c.node;
        // Zero matches none of the expected ratios, so an output that is never written fails.
        double ratio = 0.0;
        void* args[] = {&ratio, &call.node, &call.zvh};
        ASSERT_EQ(acqMgrInterpRatioGetPsd(3, args), 0);
        EXPECT_DOUBLE_EQ(ratio, c.interpRatio);
    }
}

TEST_F(Acquisition, OpticalFilteringRefusesTheTypeUnlessTheDatabaseRuns)
{
    ASSERT_EQ(transaction(kFilter, kOn), 0);
    // The refusal has to leave nothing behind: the transaction returns 1, the only error is 59,
    // and the mode still reads its earlier value.
    EXPECT_EQ(transaction(kUImode, kTrigNormal), 1);
    EXPECT_EQ(errors, std::set<uint32_t>{59});
    EXPECT_EQ(value<uint32_t>(kUImode), kTrigAuto);

    // The same rule on a direct call, where the acquisition mode alone decides: with the filter
    // on, the waveform database passes with 0 and sample mode is refused with 1.
    AcqTypeCall call;
    call.filter = kOn;
    call.mode = kWfmDB;
    EXPECT_EQ(call.run(), 0);
    call.mode = kSample;
    EXPECT_EQ(call.run(), 1);
}

TEST_F(Acquisition, WaveformDatabaseTurnsZoomOffAndZoomTurnsItBack)
{
    ASSERT_EQ(transaction(kZoom, kOn), 0);
    ASSERT_EQ(transaction(kAcqMode, kWfmDB), 0);
    EXPECT_EQ(value<uint32_t>(kAcqMode), kWfmDB);
    EXPECT_EQ(value<uint32_t>(kZoom), kOff);
    EXPECT_EQ(value<uint32_t>(kRepet), kAcqEt);
    EXPECT_EQ(value<uint32_t>(kFormat), kYt);

    // The later request wins: zoom cannot coexist with the database, so turning it on drops the
    // acquisition mode back to sample.
    ASSERT_EQ(transaction(kZoom, kOn), 0);
    EXPECT_EQ(value<uint32_t>(kAcqMode), kSample);
    EXPECT_EQ(value<uint32_t>(kZoom), kOn);
    EXPECT_EQ(value<uint32_t>(kRepet), kAcqRt) << "back to the requested mode";

    ASSERT_EQ(transaction(kAcqMode, kWfmDB), 0);
    // Writing the mode in use directly, rather than the user's request, also ends the database.
    ASSERT_EQ(transaction(kRepet, kAcqIt), 0);
    EXPECT_EQ(value<uint32_t>(kAcqMode), kSample) << "interpolated sampling ends the database";
}

TEST_F(Acquisition, MathRecompilesWhenPeakDetectEnvelopeOrTheDatabaseComeOrGo)
{
    // The direction matters: leaving the database for sample mode recompiles, while entering it
    // from sample mode does not. Moving between peak detect and envelope stays within one group
    // and queues nothing.
    struct Case {
        uint32_t before, after;
        int32_t recompiles;
    } cases[] = {
        {kSample, kPkDetect, 1}, {kPkDetect, kEnvelope, 0}, {kEnvelope, kSample, 1},
        {kSample, kHiRes, 0},    {kWfmDB, kSample, 1},      {kSample, kWfmDB, 0},
    };
    for (const Case& c : cases) {
        // The mode before is committed to the database and the mode after is passed only in the
        // call, which gives the constraint a transition to judge.
        ASSERT_EQ(transaction(kAcqMode, c.before), 0);
        ASSERT_EQ(value<uint32_t>(kAcqMode), c.before);
        // Math 2 (row 5) is active: a recompilation queues (5, 1) in the order.
        AcqTypeCall call;
        // The committed node is reused, so the mode is what differs from the database.
        call.node = value<int64_t>(kNodeBlock);
        call.mode = c.after;
        uint8_t order[127] = {}, cells[18 * 26] = {};
        call.mathOut = dbmsBlock{sizeof order, order};
        call.table = dbmsBlock{sizeof cells, cells};
        call.states[5] = 1;
        ASSERT_EQ(call.run(), 0);
        // One pair: two bytes counted (negative when the order is a stack).
        const int count = static_cast<int8_t>(order[0]);
        const bool queued = (count == 2 || count == -2) && order[1] == 5 && order[2] == 1;
        EXPECT_EQ(queued ? 1 : 0, c.recompiles) << std::hex << c.before << " -> " << c.after;
        // Stricter than the check above: the count byte must be zero, so any other queued pair
        // fails too.
        if (c.recompiles == 0) {
            EXPECT_EQ(order[0], 0);
        }
    }
}

TEST_F(Acquisition, DisplayedRateInFastRasterXYIsTheRasterRate)
{
    // Rate and interval are reciprocals: 1 / 4e-7 s is 2.5e6 S/s, and 1 / 13020833 is about
    // 7.68e-8 s. The third row shows that XY format alone does not select the raster rate.
    struct Case {
        uint32_t zvh, format;
        double rate, interval;
    } cases[] = {
        {kOn, kXy, 13020833.0, 7.680000196608006e-08},
        {kOff, kYt, 2.5e6, 4e-7},   // row 20 node 4: one pipe at 4e-7 s
        {kOff, kXy, 2.5e6, 4e-7},
    };
    for (const Case& c : cases) {
        int64_t node = block(0, 1, 0, 20, 4);
        double multiplier = 1.0, rate = 0.0, interval = 0.0;
        char rateUnits[DBMS_UNITS_LEN + 1], intervalUnits[DBMS_UNITS_LEN + 1];
        dbmsNString units{};
        units.fillWith("s");
        uint32_t zvh = c.zvh, format = c.format;
        void* rateArgs[] = {&rate, rateUnits, &node, &multiplier, &zvh, &format};
        void* intervalArgs[] = {&interval, intervalUnits, &node, &multiplier, &units, &zvh, &format};
        ASSERT_EQ(acqMgrDisplayRealSplRtGetPsd(6, rateArgs), 0);
        ASSERT_EQ(acqMgrDisplaySplIntvlGetPsd(7, intervalArgs), 0);
        // The tolerance is relative, one part in a million: 2.5 S/s either way at 2.5e6 S/s.
        EXPECT_NEAR(rate, c.rate, c.rate * 1e-6);
        EXPECT_NEAR(interval, c.interval, c.interval * 1e-6);
        EXPECT_STREQ(rateUnits, "S/s");
        EXPECT_STREQ(intervalUnits, "s");
    }
}
