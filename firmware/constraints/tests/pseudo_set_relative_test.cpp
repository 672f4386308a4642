// What a pseudo parameter's set function sees of a pending knob step.
#include <gtest/gtest.h>

#include <functional>

#include "constraints/pseudo_set_relative.h"
#include "platform/sys_log.h"
#include "taskLib.h"
#include "vxsim.h"

namespace {

_Vx_usr_arg_t callFunction(_Vx_usr_arg_t fn, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                           _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                           _Vx_usr_arg_t, _Vx_usr_arg_t)
{
    (*reinterpret_cast<std::function<void()>*>(fn))();
    return 0;
}

// 0 when fn ended in its task, 1 when a failed assertion suspended it.
int runInTask(std::function<void()> fn)
{
    TASK_ID tid = taskSpawn("tSetRel", 100, VX_FP_TASK, 64 * 1024, &callFunction,
                            reinterpret_cast<_Vx_usr_arg_t>(&fn));
    if (tid == ERROR)
        return -1;
    int r = vxsimTaskWait(tid, 5000);
    if (r == 1) {
        taskDelete(tid);
        vxsimTaskWait(tid, 5000);
    }
    return r;
}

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

TEST_F(PseudoSetRelative, AbsoluteOnlySetFunctionStopsOnAPendingStep)
{
    EXPECT_EQ(runInTask([] { cfAssertNoRelativeStep(); }), 0);
    db.pseudoFcnMgr->pendingSetType = setRelative;
    db.pseudoFcnMgr->pendingClicks = 1;
    EXPECT_EQ(runInTask([] { cfAssertNoRelativeStep(); }), 1);
}
