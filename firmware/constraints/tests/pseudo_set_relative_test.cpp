// What a pseudo parameter's set function sees of a pending knob step, and that a
// step it does not take fails the write instead of stopping the task.
#include <gtest/gtest.h>

#include "constraints/pseudo_set_relative.h"
#include "platform/sys_log.h"
#include "run_in_task.h"

namespace {

class PseudoSetRelative : public ::testing::Test {
protected:
    void SetUp() override
    {
        semInitForQueueCheckLogMsg();
        saved = DbmsInterfaceLibPtr;
        DbmsInterfaceLibPtr = &db;
    }
    void TearDown() override { DbmsInterfaceLibPtr = saved; }

    dbmsDbObject db{"/tmp", "/tmp", "/nvram", "/tmp", 0};
    dbmsDbObject* saved = nullptr;
};

}  // namespace

TEST_F(PseudoSetRelative, SetFunctionsReadThePendingStep)
{
    EXPECT_EQ(DBMS_PSEUDO_SETREL_IN_PROGRESS, directSet);
    db.pseudoFcnMgr->pendingSetType = setRelativeFine;
    db.pseudoFcnMgr->pendingClicks = -4;
    EXPECT_EQ(DBMS_PSEUDO_SETREL_IN_PROGRESS, setRelativeFine);
    EXPECT_EQ(DBMS_PSEUDO_SETREL_CLICKS, -4);
}

// Clients send any increment type; none of them stops the task.
TEST_F(PseudoSetRelative, StepKindsAndTheAbsoluteOnlyRefusal)
{
    struct Case {
        int32_t setType;
        CfStepKind kind;
        int32_t refusal;
    } cases[] = {
        {directSet, cfStepDirect, 0},
        {setRelative, cfStepCoarse, 1},
        {setRelativeFine, cfStepFine, 1},
        {setRelativeNoWrap, cfStepCoarse, 1},
        {setListIndex, cfStepUnhandled, 1},
        {7, cfStepUnhandled, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setType);
        db.pseudoFcnMgr->pendingSetType = c.setType;
        db.pseudoFcnMgr->pendingClicks = 2;
        CfStepKind kind = cfStepUnhandled;
        int32_t refusal = -1;
        EXPECT_EQ(fwtest::runInTaskState([&] {
                      kind = cfPendingStep();
                      refusal = cfRefuseRelativeStep();
                  }),
                  0);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(refusal, c.refusal);
    }
}
