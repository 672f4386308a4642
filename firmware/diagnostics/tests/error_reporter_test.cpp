// The error reporter's queue: each id once, at most ten per transaction, emptied
// by the distribution so that the next transaction has all ten again.
#include "diagnostics/error_reporter.h"

#include <gtest/gtest.h>

#include <vector>

#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"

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
    void SetUp() override { reporter.registerAsInternalReceiver(kClient, &record, &delivered); }

    static void record(void* argument, uint32_t errorId, int32_t, int32_t, int32_t)
    {
        static_cast<std::vector<uint32_t>*>(argument)->push_back(errorId);
    }

    dbmsDbObject db{"/tmp", "/tmp", "/nvram", "/tmp", 0};
    UseStore use{&db};
    ErrorReporter reporter;
    std::vector<uint32_t> delivered;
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
