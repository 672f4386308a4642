// The calibration status monitor and the overload watcher as the database sees
// them: what each step publishes on the immediate up-data queue (one batch per
// report), the temperature band with its 16-bit arithmetic, the warm-up, the
// manufacturing results and the cold start.
#include "diagnostics/tests/cal_store_test_root.h"
#include "vertical/cal_watch.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <cstdint>
#include <cstring>
#include <chrono>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "boardsim.h"
#include "diagnostics/cal_statuses.h"
#include "mapper/up_data_sender.h"
#include "platform/hw/attenuator_relays.h"
#include "platform/tests/run_in_task.h"
#include "taskLib.h"
#include "tickLib.h"
#include "vertical/hot_nerve.h"

namespace {

// Checks what the calibration status code publishes by taking the receiving side of the immediate
// queue: two callbacks append values and batch ends to one shared vector, and taken() empties it,
// so an expectation covers what arrived since the previous call. The tests before the last one run
// in the test thread without starting the monitor's task, with the simulated ambient temperature
// as input, so no period has to be waited out. The last test starts the real tasks and therefore
// polls. Free functions such as storePelmResults() reach the monitor through theCSM, which has to
// point at a live object.
constexpr uint32_t kInternal = 0x00074070, kCvr = 0x0006C070, kFreq = 0x00070070, kPulse = 0x00084070;
constexpr uint32_t kTemperature = 0x00080050, kColdStart = 0x005F4070;
constexpr uint32_t kTerminationReq = 0x0056C0F0, kOverload = 0x01634070;
// Stored statuses 0, 1, 2 and 3 are published as CALrunning, CALinitialized, CALpass and CALfail.
// CALwarmUp and CALtempDrift are published in place of the internal status while the stored number
// stays as it is, which is how CALpass can return once the temperature is back in the band.
constexpr uint32_t CALrunning = 0x00038004, CALinitialized = 0x00030004, CALpass = 0x00034004,
                   CALfail = 0x0002C004, CALtempDrift = 0x0003C004, CALwarmUp = 0x00040004;
constexpr uint32_t START = 0x002B4004, DONE = 0x000B8004, VERT1Mohm = 0x00410004, ON = 0x00268004;
// An id of all ones marks the end of a batch, so batch borders sit in the same vector as the
// values and one comparison covers both content and grouping.
constexpr uint32_t kEot = 0xFFFFFFFF;

struct Sent {
    uint32_t id;
    int32_t elem;
    int32_t value;
    bool operator==(const Sent&) const = default;
};
// Used by the test framework to print a mismatch. The element is switched to decimal so that -1,
// the element of a value without a channel, stays readable between two hexadecimal numbers.
std::ostream& operator<<(std::ostream& o, const Sent& s)
{
    return o << std::hex << "{" << s.id << ", " << std::dec << s.elem << ", " << std::hex << s.value << "}";
}

// Guards the vector below: in the last test values arrive from running tasks while the test thread
// empties it.
std::mutex sentLock;
std::vector<Sent> sent;

// A two-byte value goes through int16_t so that its sign survives: the bytes of -3 give -3, not
// 65533. A size other than 2 or 4 is recorded as 0. The copy by memcpy puts no alignment demand on
// data.
void takeValue(MapperUpDataReceiver*, int32_t id, int32_t elem, int32_t size, const void* data)
{
    int32_t v = 0;
    if (size == 2) {
        int16_t s;
        std::memcpy(&s, data, 2);
        v = s;
    } else if (size == 4) {
        std::memcpy(&v, data, 4);
    }
    std::lock_guard<std::mutex> hold(sentLock);
    sent.push_back({static_cast<uint32_t>(id), elem, v});
}

void takeEot(MapperUpDataReceiver*)
{
    std::lock_guard<std::mutex> hold(sentLock);
    sent.push_back({kEot, 0, 0});
}

// Swapping under the lock takes the whole vector at once, so a value that arrives meanwhile is
// kept for the next call instead of being lost.
std::vector<Sent> taken()
{
    std::lock_guard<std::mutex> hold(sentLock);
    std::vector<Sent> all;
    all.swap(sent);
    return all;
}

Sent eot() { return {kEot, 0, 0}; }

// Polls for half a minute (a loaded host).
bool eventually(const std::function<bool()>& condition)
{
    for (int k = 0; k < 30 * sysClkRateGet(); ++k) {
        if (condition())
            return true;
        taskDelay(1);
    }
    // One more look after the last delay, so a condition that came true during that tick still
    // counts.
    return condition();
}

bool taskRuns(const char* name) { return taskNameToId(name) != ERROR; }
Sent value(uint32_t id, int32_t v) { return {id, -1, v}; }

class CalWatch : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // A sender that already exists is kept and just gets the two receivers; one created here
        // stays for the rest of the process.
        for (int32_t q : {UPQ_IMMEDIATE, UPQ_FAST, UPQ_SLOW})
            if (UpMapperQueues[q] == nullptr)
                UpMapperQueues[q] = new MapperUpDataSender();
        UpMapperQueues[UPQ_IMMEDIATE]->registerReceiveData(&takeValue);
        UpMapperQueues[UPQ_IMMEDIATE]->registerEndOfTransmission(&takeEot);
    }

    void SetUp() override
    {
        root = useFreshCalStoreRoot("ccwatch");
        cc_statusBankToFactory();
        calWatchForget();
        boardsimSetAmbientTempExact(30.0);
        monitor = new CalStatusMonitor;
        theCSM = monitor;
        // Drops whatever the set-up itself published, so a test starts with an empty vector.
        taken();
    }
    void TearDown() override
    {
        calWatchForget();
        delete monitor;
        boardsimSetAmbientTemp(25);
        // The store is given another fresh root before this test's directory goes, so that it is
        // not left working on a deleted path.
        useFreshCalStoreRoot("ccwatch");
        std::filesystem::remove_all(root);
    }
    std::filesystem::path root;

    // One period at temperature t: what it published.
    std::vector<Sent> periodAt(double t)
    {
        boardsimSetAmbientTempExact(t);
        monitor->period();
        return taken();
    }

    // Owned by the fixture. A test that points theCSM elsewhere must leave this pointer alone,
    // because TearDown deletes it.
    CalStatusMonitor* monitor = nullptr;
    fwtest::LogCapture logs;
};

TEST_F(CalWatch, StartPublishesWarmUpAndTheStoredStatuses)
{
    cvrCalStatus = 2;
    freqCalStatus = 3;
    pulseTriggerCalStatus = 0;
    monitor->publishStart();
    EXPECT_EQ((std::vector<Sent>{value(kInternal, CALwarmUp), value(kCvr, CALpass), value(kFreq, CALfail),
                                 value(kPulse, CALrunning), eot()}),
              taken());
}

TEST_F(CalWatch, TheBandIsFiveDegreesEitherSideOfTheCompensationTemperature)
{
    internalCalStatus = 2;
    spcTemperature = 30;
    // Ends the warm-up. Without this the band test would be held back and the first step would
    // publish no status.
    monitor->getHot();
    // The rows build on each other: a row starts from the temperature and band the previous one
    // left. Readings are rounded before the test, so 35.4 counts as 35, which is 5 from 30 and
    // inside, while 35.5 counts as 36, which is 6 away and outside. A reading that rounds to the
    // previous value publishes nothing, and the temperature goes out in a batch of its own ahead
    // of the status.
    const struct {
        double temperature;
        std::vector<Sent> published;
        const char* logged;   // nullptr: no transition
        uint8_t band;
    } steps[] = {
        {35.0, {value(kTemperature, 35), eot(), value(kInternal, CALpass), eot()}, "into", 1},   // first reading
        {35.4, {}, nullptr, 1},                                                                  // still 35
        {35.5, {value(kTemperature, 36), eot(), value(kInternal, CALtempDrift), eot()}, "out of", 0},
        {36.0, {}, nullptr, 0},
        {25.0, {value(kTemperature, 25), eot(), value(kInternal, CALpass), eot()}, "into", 1},
        {24.4, {value(kTemperature, 24), eot(), value(kInternal, CALtempDrift), eot()}, "out of", 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.temperature);
        logs.clear();
        EXPECT_EQ(s.published, periodAt(s.temperature));
        if (s.logged != nullptr)
            EXPECT_EQ(1, logs.count(std::string("Temperature transition ") + s.logged + " SPC-supporting range."));
        else
            EXPECT_EQ(0, logs.count("Temperature transition"));
        EXPECT_EQ(s.band, monitor->band());
    }
    EXPECT_EQ(24, currentDegreesC);
}

TEST_F(CalWatch, TheBandTestWrapsInSixteenBits)
{
    internalCalStatus = 3;
    // With the compensation at 2 degrees the lower edge is 2 - 5 = -3, which is 65533 in sixteen
    // unsigned bits and so lies above the upper edge of 7. A plain unsigned range comparison would
    // accept no temperature at all; the steps require -3 and 7 inside, -4 and 8 outside.
    spcTemperature = 2;
    monitor->getHot();
    const struct {
        double temperature;
        uint8_t band;
    } steps[] = {{-3.0, 1}, {-4.0, 0}, {7.0, 1}, {8.0, 0}};
    for (const auto& s : steps) {
        periodAt(s.temperature);
        EXPECT_EQ(s.band, monitor->band()) << s.temperature;
    }
}

TEST_F(CalWatch, WarmUpAndARunningCompensationHoldTheDriftCheck)
{
    internalCalStatus = 2;
    spcTemperature = 30;
    ASSERT_EQ(CAL_WATCH_WARMUP_PERIODS, monitor->hot());
    // At 50 degrees, 20 above the compensation temperature, a drift would be reported at once if
    // the warm-up did not hold the check. One period takes one off the count.
    for (int k = 0; k < CAL_WATCH_WARMUP_PERIODS; ++k)
        periodAt(50.0);
    EXPECT_EQ(0, monitor->hot());
    EXPECT_EQ(CAL_WATCH_BAND_UNKNOWN, monitor->band()) << "no band test during the warm-up";
    internalCalStatus = 0;
    EXPECT_EQ((std::vector<Sent>{}), periodAt(51.0)) << "nothing while a compensation runs";
    internalCalStatus = 2;
    // The same 51 degrees is published now, so the period held back by the running compensation
    // must not have noted it as already reported.
    EXPECT_EQ((std::vector<Sent>{value(kTemperature, 51), eot(), value(kInternal, CALtempDrift), eot()}),
              periodAt(51.0));
}

TEST_F(CalWatch, ManufacturingResultsSetTheStatusesAndAWarmBitEndsTheWarmUp)
{
    // Each of the three low bytes carries a status in its two lowest bits, in the order CVR,
    // frequency, pulse trigger, and bit 2 of any of them says the unit is warm. For 0x406 the low
    // byte 6 is 4 + 2, status 2 and warm, and the middle byte 4 is status 0 and warm.
    const struct {
        uint32_t word;
        uint16_t cvr, freq, pulse;
        bool warm;
    } cases[] = {
        {0x406, 2, 0, 0, true},
        {0x030201, 1, 2, 3, false},
        {0x040000, 0, 0, 0, true},
        {0x000004, 0, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        cc_statusBankToFactory();
        // Saving clears the change marks, so the marks found further down come from
        // storePelmResults() alone.
        ASSERT_EQ(0, cc_saveIDBank(CC_STATUS_BANK));   // no marks left
        // A new monitor per case, because an ended warm-up would hide whether the next word ends
        // it too.
        CalStatusMonitor fresh;
        theCSM = &fresh;
        storePelmResults(c.word);
        EXPECT_EQ(c.cvr, cvrCalStatus);
        EXPECT_EQ(c.freq, freqCalStatus);
        EXPECT_EQ(c.pulse, pulseTriggerCalStatus);
        EXPECT_EQ(c.warm ? 0 : CAL_WATCH_WARMUP_PERIODS, fresh.hot());
        EXPECT_TRUE(cc_isMarkedChanged(&cvrCalStatus));
        EXPECT_TRUE(cc_isMarkedChanged(&pulseTriggerCalStatus));
        EXPECT_FALSE(cc_isMarkedChanged(&internalCalStatus));
        EXPECT_EQ((std::vector<Sent>{}), taken()) << "stored, not published";
    }
    // The local monitors are gone by now; theCSM must go back to the fixture's object before
    // anything else uses it.
    theCSM = monitor;
}

// A cold start puts every bank back to factory, the saved ones included, and
// says so in calConStatus.
TEST_F(CalWatch, ColdStartOnlyForStartPublishesInitialisedAndResetsEveryBank)
{
    // Puts values other than factory into memory and then into the saved bank, so a cold start
    // that reset just the memory would be caught by the restore at the end.
    storePelmResults(0x020102);
    internalCalStatus = 2;
    cc_saveIDBank(CC_STATUS_BANK);
    calConStatus = -1;
    // Any request other than the exact START value has to leave both the queue and calConStatus
    // untouched; the -1 set before shows a stray write.
    for (uint32_t other : {DONE, 0u, START + 1}) {
        performColdstart(other);
        EXPECT_EQ((std::vector<Sent>{}), taken());
        EXPECT_EQ(-1, calConStatus);
    }
    performColdstart(START);
    EXPECT_EQ(0x3FFFF, calConStatus);
    // DONE comes last in the same batch, after the four reset statuses.
    EXPECT_EQ((std::vector<Sent>{value(kInternal, CALinitialized), value(kCvr, CALinitialized),
                                 value(kFreq, CALinitialized), value(kPulse, CALinitialized),
                                 value(kColdStart, DONE), eot()}),
              taken());
    EXPECT_EQ(1, cvrCalStatus);
    EXPECT_EQ(1, freqCalStatus);
    EXPECT_EQ(1, pulseTriggerCalStatus);
    EXPECT_EQ(1, internalCalStatus);
    // The factory values were saved: a restore keeps them.
    internalCalStatus = 3;
    EXPECT_EQ(0, cc_restoreIDBank(CC_STATUS_BANK));
    EXPECT_EQ(1, internalCalStatus);
}

TEST_F(CalWatch, ACompensationRecordsItsStartAndSavesItsResult)
{
    boardsimSetAmbientTempExact(41.6);
    // Compared as a difference, because the bank may have been saved before this test.
    const uint32_t saves = cc_bankSaves(CC_STATUS_BANK);
    const auto before = static_cast<uint32_t>(std::time(nullptr));
    monitor->setSPCstatus(0);
    EXPECT_EQ(0, internalCalStatus);
    EXPECT_EQ(42, spcTemperature);
    EXPECT_NEAR(static_cast<double>(before), static_cast<double>(spcCalDate), 5.0);
    EXPECT_EQ((std::vector<Sent>{value(kInternal, CALrunning), value(kTemperature, 42), eot()}), taken());
    // The start of a compensation is published but not saved; the one save comes with the result
    // and takes the start temperature along.
    EXPECT_EQ(saves, cc_bankSaves(CC_STATUS_BANK));

    monitor->setSPCstatus(3);
    EXPECT_EQ(3, internalCalStatus);
    EXPECT_EQ((std::vector<Sent>{value(kInternal, CALfail), eot()}), taken());
    EXPECT_EQ(saves + 1, cc_bankSaves(CC_STATUS_BANK));
    // What was saved survives a restore.
    internalCalStatus = 1;
    // Overwritten in memory, so the 42 expected below can come from nowhere but the saved bank.
    spcTemperature = 0;
    cc_restoreIDBank(CC_STATUS_BANK);
    EXPECT_EQ(3, internalCalStatus);
    EXPECT_EQ(42, spcTemperature);
}

TEST_F(CalWatch, OverheatedChannelsGetOneMegOhmAndTheirOverloadFlagInOneBatch)
{
    FiftyOhmNerve::report(0x4);
    EXPECT_EQ((std::vector<Sent>{{kTerminationReq, 2, static_cast<int32_t>(VERT1Mohm)},
                                 {kOverload, 2, static_cast<int32_t>(ON)}, eot()}),
              taken());
    // 0xA has bits 1 and 3 set: the channels follow in ascending order, the termination request
    // ahead of the overload flag, with a single end of batch. An empty mask sends not even that
    // end.
    FiftyOhmNerve::report(0xA);
    EXPECT_EQ((std::vector<Sent>{{kTerminationReq, 1, static_cast<int32_t>(VERT1Mohm)},
                                 {kOverload, 1, static_cast<int32_t>(ON)},
                                 {kTerminationReq, 3, static_cast<int32_t>(VERT1Mohm)},
                                 {kOverload, 3, static_cast<int32_t>(ON)}, eot()}),
              taken());
    FiftyOhmNerve::report(0);
    EXPECT_EQ((std::vector<Sent>{}), taken());
}

// A block brought up again (tests) first stops the tasks its start-up began: the
// monitor leaves its 5 s sleep at once, the watcher its wait for the overload signal,
// and both start afresh. The watcher needs the attenuator's initialisation, which
// the boot does before any block starts.
TEST_F(CalWatch, TheMonitorAndTheWatcherEndWhenStoppedAndStartAfresh)
{
    // The refusal to start can be checked just once per process, before the attenuator has been
    // initialised; after that this part is skipped.
    if (!overheatEventsAvailable()) {
        rtlVertOverdriveStartup();
        EXPECT_FALSE(taskRuns("HotNerve"));
        initAtten();
    }
    // The second round shows that a stop leaves nothing behind that keeps the tasks from starting
    // again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        theCSM = new CalStatusMonitor;   // its task deletes it on the way out
        calStatusMonitorStartup();
        rtlVertOverdriveStartup();
        // Every poll empties the vector, so the warm-up status must be recognised in the poll that
        // takes it; the rest of that batch is dropped.
        ASSERT_TRUE(eventually([] {
            for (const Sent& s : taken())
                if (s == value(kInternal, CALwarmUp))
                    return true;
            return false;
        }));
        EXPECT_TRUE(taskRuns("CalWatch"));
        EXPECT_TRUE(taskRuns("HotNerve"));

        const auto before = std::chrono::steady_clock::now();
        calStatusMonitorStop();
        rtlVertOverdriveStop();
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(4));   // no period's sleep
        EXPECT_EQ(nullptr, theCSM);
        // Polled, since a task may still be on its way out when the stop call returns.
        EXPECT_TRUE(eventually([] { return !taskRuns("CalWatch") && !taskRuns("HotNerve"); }));
        calStatusMonitorStop();   // nothing left to stop
        rtlVertOverdriveStop();
    }
}

}  // namespace
