// The error reporter's queue: each id once, at most ten per transaction, emptied
// by the distribution so that the next transaction has all ten again.
#include "diagnostics/error_reporter.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/error_id_table.h"
#include "run_in_task.h"

namespace {

// The id under which the fixture registers itself as an internal receiver, and which the tests
// pass as the active client.
constexpr uint32_t kClient = 0x5000;

// The reporter binds to the store, whose error table gives the attributes.
struct UseStore {
    // Points the global store pointer at the given store for the object's lifetime and then puts
    // the earlier one back, so the tests do not affect each other through it.
    explicit UseStore(dbmsDbObject* db) : saved(DbmsInterfaceLibPtr) { DbmsInterfaceLibPtr = db; }
    ~UseStore() { DbmsInterfaceLibPtr = saved; }
    dbmsDbObject* saved;
};

// The member order matters: the store is built first, then made the global one, and the reporter
// last. Destruction goes the other way, so the reporter is gone before the store pointer changes
// back.
class ErrorReporterQueue : public ::testing::Test {
protected:
    void SetUp() override { reporter.registerAsInternalReceiver(kClient, &record, this); }

    // Static because the reporter calls a plain function; the fixture comes back through the
    // argument given at registration. The two vectors grow together, so the same index describes
    // the same error.
    static void record(void* argument, uint32_t errorId, int32_t event, int32_t severity,
                       int32_t category)
    {
        auto* test = static_cast<ErrorReporterQueue*>(argument);
        test->delivered.push_back(errorId);
        test->attributes.push_back({event, severity, category});
    }

    dbmsDbObject db{"/tmp", "/tmp", "/nvram", "/tmp", 0};
    UseStore use{&db};
    ErrorReporter reporter;
    std::vector<uint32_t> delivered;
    std::vector<std::array<int32_t, 3>> attributes;
};

}  // namespace

TEST_F(ErrorReporterQueue, KeepsTenDistinctIdsOnceEachAndDropsTheEleventh)
{
    // Ids 28-36, 38, 39 and 40 go to the requesting client (category 2).
    const uint32_t ids[] = {28, 29, 30, 31, 32, 33, 34, 35, 36, 38};
    for (uint32_t id : ids)
        EXPECT_EQ(reporter.addError(id), 0) << id;
    // A repeat gives 0 like an accepted id, so the return value alone does not tell them apart;
    // the count of 10 below does.
    EXPECT_EQ(reporter.addError(30), 0) << "a repeat is already queued";
    EXPECT_EQ(ErrRepAddError(&reporter, 39), 1) << "the eleventh distinct id";
    EXPECT_EQ(reporter.queuedErrors(), 10);

    // Delivery keeps the order of queueing, and the refused 39 does not appear.
    reporter.distributeErrors(static_cast<int32_t>(kClient));
    EXPECT_EQ(delivered, std::vector<uint32_t>(std::begin(ids), std::end(ids)));
    EXPECT_EQ(reporter.queuedErrors(), 0);

    delivered.clear();
    EXPECT_EQ(reporter.addError(39), 0) << "the next transaction starts empty";
    EXPECT_EQ(reporter.addError(40), 0);
    reporter.distributeErrors(static_cast<int32_t>(kClient));
    EXPECT_EQ(delivered, (std::vector<uint32_t>{39, 40}));
}

TEST_F(ErrorReporterQueue, IdsMissingFromTheTableAreLoggedAndReportedAsOneInternalError)
{
    // In the first case 999 and 0x7FFFFFFF are both unknown and become one internal error in the
    // place of the first. In the second the internal error is queued as well, so 999 yields
    // nothing of its own and the error comes after 28.
    struct Case {
        std::vector<uint32_t> queued;
        std::vector<uint32_t> delivered;
    } cases[] = {
        {{999, 28, 0x7FFFFFFF}, {ERR_SYS_INTERNAL_ERROR, 28}},
        // Queued itself as well: still reported once, in its own place.
        {{999, 28, ERR_SYS_INTERNAL_ERROR}, {28, ERR_SYS_INTERNAL_ERROR}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.queued));
        delivered.clear();
        attributes.clear();
        // Made anew for each case, so the counts below belong to that case alone.
        fwtest::LogCapture log;
        for (uint32_t id : c.queued)
            EXPECT_EQ(reporter.addError(id), 0);
        // In a task of its own: the look-up's assertion would stop it.
        ASSERT_EQ(fwtest::runInTaskState([&] { reporter.distributeErrors(static_cast<int32_t>(kClient)); }), 0);
        EXPECT_EQ(delivered, c.delivered);
        for (size_t k = 0; k < delivered.size(); ++k) {
            // Expected event 310, severity 3 and category 2; the other ids' attributes are not
            // checked here.
            if (delivered[k] == ERR_SYS_INTERNAL_ERROR) {
                EXPECT_EQ(attributes[k], (std::array<int32_t, 3>{310, 3, 2}));   // "System error"
            }
        }
        for (uint32_t id : c.queued) {
            const std::string line = "error id " + std::to_string(id) + " is not in the error table";
            // The table itself decides what is expected: 999 must be logged once, while 28, which
            // it knows, must not be logged.
            EXPECT_EQ(log.count(line), errSysGetErrorMessage(id) == nullptr ? 1 : 0) << id;
        }
        EXPECT_EQ(reporter.queuedErrors(), 0);
    }
}

namespace {

struct Delivery {
    uint32_t receiver;
    uint32_t errorId;
    // EXPECT_EQ on the vectors of deliveries needs this comparison.
    bool operator==(const Delivery&) const = default;
};

// The firmware's three external receivers, registered in their start-up order.
class ErrorReporterRouting : public ErrorReporterQueue {
protected:
    void SetUp() override
    {
        ErrorReporterQueue::SetUp();
        // Taken by reference, because the address of the array element is what gets registered; a
        // copy would give all three receivers the address of a loop variable.
        for (uint32_t& client : clients) {
            ASSERT_EQ(ErrRepRegisterAsExternalReceiver(&reporter, client, &external, &client), 0);
            owners[&client] = this;
        }
    }
    static void external(void* argument, uint32_t errorId, int32_t, int32_t, int32_t)
    {
        // The argument says which receiver was called, and owners leads from there to the fixture,
        // as one pointer cannot carry both.
        auto* client = static_cast<uint32_t*>(argument);
        owners[client]->routed.push_back({*client, errorId});
    }

    uint32_t clients[3] = {0x8000, 0x14000, 0x18000};
    std::vector<Delivery> routed;
    static inline std::map<uint32_t*, ErrorReporterRouting*> owners;
};

// The dump has a line for each of the ten slots and an eleventh, numbered 10, for the overflow
// mark. The arrow stands on the slot to be filled next.
std::string printedQueue(ErrorReporter& reporter)
{
    ::testing::internal::CaptureStdout();
    reporter.dbgPrintQueue();
    return ::testing::internal::GetCapturedStdout();
}

}  // namespace

TEST_F(ErrorReporterQueue, RepeatsAreReportedOnceAndTheOverflowMarkStays)
{
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(reporter.addError(56), 0);
    reporter.distributeErrors(static_cast<int32_t>(kClient));
    EXPECT_EQ(delivered, std::vector<uint32_t>{56});
    EXPECT_NE(printedQueue(reporter).find("\n10\t0\n"), std::string::npos) << "no overflow yet";

    // Twelve distinct ids of the requester's category.
    const uint32_t ids[] = {28, 29, 30, 31, 32, 33, 34, 35, 36, 38, 39, 40};
    delivered.clear();
    // The first ten are accepted with 0; 39 and 40 find the queue full and give 1.
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(reporter.addError(ids[k]), k < 10 ? 0 : 1) << ids[k];
    std::string dump = printedQueue(reporter);
    EXPECT_NE(dump.find("0\t28\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("9\t38\n"), std::string::npos) << dump;
    // With ten ids queued the arrow has moved past the last slot onto the mark's line, and the
    // mark is now 1.
    EXPECT_NE(dump.find("10\t1 <-----QueuePointer\n"), std::string::npos) << dump;
    reporter.distributeErrors(static_cast<int32_t>(kClient));
    EXPECT_EQ(delivered, std::vector<uint32_t>(ids, ids + 10));

    // Emptied for the next transaction, but the mark is kept.
    dump = printedQueue(reporter);
    // Distribution moves the arrow back to slot 0 but does not wipe the slots, so 28 is still
    // printed there.
    EXPECT_NE(dump.find("0\t28 <-----QueuePointer\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\n10\t1\n"), std::string::npos) << dump;
    int lines = 0;
    for (char c : dump)
        lines += c == '\n';
    EXPECT_EQ(lines, 11);
}

TEST_F(ErrorReporterRouting, CategoryChoosesTheReceivers)
{
    // An answer to a request goes just to the receiver whose id is the active client, external or
    // internal, and to nobody when no id matches, as with 0x1234. Error 6 reaches the three
    // external receivers whoever is active, but not the internal one.
    struct Case {
        uint32_t errorId;   // 56 answers a request (category 2), 6 goes to all (6)
        int32_t active;
        std::vector<Delivery> routed;
        std::vector<uint32_t> internal;
    } cases[] = {
        {56, 0x18000, {{0x18000, 56}}, {}},
        {56, 0x8000, {{0x8000, 56}}, {}},
        {56, 0x14000, {{0x14000, 56}}, {}},
        {56, static_cast<int32_t>(kClient), {}, {56}},
        {56, 0x1234, {}, {}},
        {6, 0x18000, {{0x8000, 6}, {0x14000, 6}, {0x18000, 6}}, {}},
        {6, 0x1234, {{0x8000, 6}, {0x14000, 6}, {0x18000, 6}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.errorId << " from 0x" << std::hex << c.active);
        routed.clear();
        delivered.clear();
        ASSERT_EQ(reporter.addError(c.errorId), 0);
        reporter.distributeErrors(c.active);
        EXPECT_EQ(routed, c.routed);
        EXPECT_EQ(delivered, c.internal);
    }
    routed.clear();
    reporter.distributeErrors(0x18000);
    EXPECT_TRUE(routed.empty()) << "an empty queue calls no receiver";
}

TEST_F(ErrorReporterRouting, TwentyFirstReceiverOfAKindIsRefusedAndLogged)
{
    fwtest::LogCapture log;
    // SetUp has already registered three external receivers, so the filling starts at 3.
    for (uint32_t k = 3; k < ERR_REP_MAX_RECEIVERS; ++k)
        ASSERT_EQ(reporter.registerAsExternalReceiver(0x20000 + k, &external, &clients[0]), 0);
    EXPECT_EQ(reporter.registerAsExternalReceiver(0x30000, &external, &clients[0]), 1);
    EXPECT_EQ(reporter.externalReceiverCount(), ERR_REP_MAX_RECEIVERS);
    EXPECT_EQ(log.count("no room for external rcvr 0x30000"), 1);
    // Internal receivers have a limit of their own: they are still accepted while the external
    // list is full. One is registered by SetUp, so this starts at 1.
    for (uint32_t k = 1; k < ERR_REP_MAX_RECEIVERS; ++k)
        ASSERT_EQ(ErrRepRegisterAsInternalReceiver(&reporter, 0x40000 + k, &record, this), 0);
    EXPECT_EQ(reporter.registerAsInternalReceiver(0x50000, &record, this), 1);
    EXPECT_EQ(log.count("no room for internal rcvr 0x50000"), 1);
}
