// The error reporter's queue: each id once, at most ten per transaction, emptied
// by the distribution so that the next transaction has all ten again.
#include "diagnostics/error_reporter.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/error_id_table.h"
#include "run_in_task.h"

namespace {

constexpr uint32_t kClient = 0x5000;

// The reporter binds to the store, whose error table gives the attributes.
struct UseStore {
    explicit UseStore(dbmsDbObject* db) : saved(DbmsInterfaceLibPtr) { DbmsInterfaceLibPtr = db; }
    ~UseStore() { DbmsInterfaceLibPtr = saved; }
    dbmsDbObject* saved;
};

class ErrorReporterQueue : public ::testing::Test {
protected:
    void SetUp() override { reporter.registerAsInternalReceiver(kClient, &record, this); }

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
    EXPECT_EQ(reporter.addError(30), 0) << "a repeat is already queued";
    EXPECT_EQ(ErrRepAddError(&reporter, 39), 1) << "the eleventh distinct id";
    EXPECT_EQ(reporter.queuedErrors(), 10);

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
        fwtest::LogCapture log;
        for (uint32_t id : c.queued)
            EXPECT_EQ(reporter.addError(id), 0);
        // In a task of its own: the look-up's assertion would stop it.
        ASSERT_EQ(fwtest::runInTaskState([&] { reporter.distributeErrors(static_cast<int32_t>(kClient)); }), 0);
        EXPECT_EQ(delivered, c.delivered);
        for (size_t k = 0; k < delivered.size(); ++k) {
            if (delivered[k] == ERR_SYS_INTERNAL_ERROR) {
                EXPECT_EQ(attributes[k], (std::array<int32_t, 3>{310, 3, 2}));   // "System error"
            }
        }
        for (uint32_t id : c.queued) {
            const std::string line = "error id " + std::to_string(id) + " is not in the error table";
            EXPECT_EQ(log.count(line), errSysGetErrorMessage(id) == nullptr ? 1 : 0) << id;
        }
        EXPECT_EQ(reporter.queuedErrors(), 0);
    }
}
