// The acquisition-control receivers and the segmented-frame count sent up: what the
// database receives for each delivered value, and what the board's clock
// reference becomes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "acqproc_sim.h"
#include "acquisition/acq_rtl_hookups.h"
#include "acquisition/acq_sdt_lib.h"
#include "acquisition/move_acq.h"
#include "digitizer/acq_frames_report.h"
#include "digitizer/dig_public_cmds.h"
#include "mapper/acq_rtl_data.h"
#include "mapper/cpp_net_mgr.h"
#include "mapper/up_data_sender.h"
#include "platform/hw/acq_proc_link.h"
#include "platform/hw/rax_init.h"
#include "platform/hw/system_stability.h"

namespace {

constexpr uint32_t acqMgr_acqCount = 0x00004058;
constexpr uint32_t acqMgr_acqCountGet = 0x01394070;
constexpr uint32_t trevanish_acqFrames = 0x014F0054;
constexpr uint32_t REFOSCinternal = 0x00D1C004;
constexpr uint32_t REFOSCexternal = 0x00D18004;

// One value as the database receives it; id 0 marks an end of transaction.
struct Sent {
    // Equality covers both fields, so an EXPECT_EQ on whole vectors checks values and their order
    // together.
    uint32_t id;
    int32_t value;
    friend bool operator==(const Sent&, const Sent&) = default;
};
constexpr Sent kEot{0, 0};
std::vector<Sent> sent;

class AcqReceivers : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. One sender fills three queue slots, so sent
    // shows the order of values across these queues but not which queue carried them.
    static void SetUpTestSuite()
    {
        raxInit();
        initSysWaiter();
        acqprocSimInstall();   // the clock reference switches the co-processor's reports
        acqprocSimReset();
        acqProcInstall();
        auto* q = new MapperUpDataSender();
        q->registerEndOfTransmission([](MapperUpDataReceiver*) { sent.push_back(kEot); });
        q->registerReceiveData([](MapperUpDataReceiver*, int32_t id, int32_t, int32_t size, const void* data) {
            // A 4-byte value lands in the first half of the zeroed x, the low half on a
            // little-endian host, so int32_t(x) gives it back with its sign. An 8-byte value is
            // cut to 32 bits for Sent.
            int64_t x = 0;
            std::memcpy(&x, data, size == 8 ? 8 : 4);
            sent.push_back({static_cast<uint32_t>(id), static_cast<int32_t>(size == 8 ? x : int32_t(x))});
        });
        for (int32_t k : {UPQ_IMMEDIATE, UPQ_FAST, UPQ_SLOW})
            UpMapperQueues[k] = q;
    }
    void SetUp() override
    {
        acqCppNetMgrInit(nullptr);
        rtlAcquireHookup();
        TheAcqConsFuncDataDispatcher.optimize();
        TheAcqConsFuncDataDispatcher.transactionCompete();
        sent.clear();
    }
    // Plays one whole transaction: the element enters through the network manager, the changes are
    // processed and the dispatcher closes the transaction. The reset level is read before those
    // last two steps, while the element is still pending.
    static RtlResetLevels deliver(int32_t id, uint32_t value)
    {
        TheAcqCppNetMgr.handleDataElementSent(id, sizeof value, &value);
        const RtlResetLevels level = TheAcqConsFuncDataDispatcher.getResetLevel();
        acqProcessChanges();
        TheAcqConsFuncDataDispatcher.transactionCompete();
        return level;
    }
};

TEST_F(AcqReceivers, OnlyACountRequestOfOneSendsTheCountAndNoRequestRestartsTheAcquisition)
{
    acqStats.acqCount = 37;
    // The request is stored and the asynchronous level returned in each case, but only 1 leads to
    // a send. The count of 37 and the completed request share one transaction, hence a single
    // kEot.
    const struct {
        uint32_t request;
        std::vector<Sent> sent;
    } cases[] = {
        {0, {}},
        {1, {{acqMgr_acqCount, 37}, {acqMgr_acqCountGet, 0x000B8004}, kEot}},
        {2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        sent.clear();
        EXPECT_EQ(deliver(0x200006, c.request), RTL_RESET_ASYNC);
        EXPECT_EQ(acquisitionCountRequest, c.request);
        EXPECT_EQ(sent, c.sent);
    }
}

TEST_F(AcqReceivers, AReferenceChangeRestartsTheAcquisitionAndSwitchesThePllReference)
{
    // Starting from the external reference makes the first delivery a real change: getPllRef goes
    // 0, 1, 0.
    setPllRef(REFOSCexternal);
    ASSERT_EQ(getPllRef(), 0);
    EXPECT_EQ(deliver(0x200007, REFOSCinternal), RTL_RESET_ACQ);
    EXPECT_EQ(refOsc, REFOSCinternal);
    EXPECT_EQ(getPllRef(), 1);
    EXPECT_EQ(deliver(0x200007, REFOSCexternal), RTL_RESET_ACQ);
    EXPECT_EQ(getPllRef(), 0);
}

TEST(AcqFrames, TheFirstCountAlwaysGoesUpThenOnlyAChangedOne)
{
    std::vector<Sent> seen;
    // Senders are never destroyed; a static keeps this one reachable after the test.
    static auto* q = new MapperUpDataSender();
    // The callbacks capture nothing, so they reach the test's vector through this static pointer.
    static std::vector<Sent>* out = nullptr;
    out = &seen;
    q->registerEndOfTransmission([](MapperUpDataReceiver*) { out->push_back(kEot); });
    q->registerReceiveData([](MapperUpDataReceiver*, int32_t id, int32_t, int32_t, const void* data) {
        int32_t x;
        std::memcpy(&x, data, 4);
        out->push_back({static_cast<uint32_t>(id), x});
    });
    MapperUpDataSender* saved = UpMapperQueues[UPQ_IMMEDIATE];
    UpMapperQueues[UPQ_IMMEDIATE] = q;

    // The stored -1 differs from a first count of 0, so that one is sent too. This holds only if
    // upMapAcqFrames has not run earlier in the process. Of 0, 8, 8, 9 the second 8 is dropped,
    // and the others each get their own transaction.
    ASSERT_EQ(trevanishAcqFrames, -1);
    upMapAcqFrames(0);   // even the power-on count of 0
    upMapAcqFrames(8);
    upMapAcqFrames(8);
    upMapAcqFrames(9);
    EXPECT_EQ(seen, (std::vector<Sent>{{trevanish_acqFrames, 0}, kEot, {trevanish_acqFrames, 8}, kEot,
                                       {trevanish_acqFrames, 9}, kEot}));
    UpMapperQueues[UPQ_IMMEDIATE] = saved;
}

}  // namespace
