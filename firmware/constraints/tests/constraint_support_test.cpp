// The helpers every constraint function shares: its notices, the assertion on a
// notice it does not expect (naming the constraint's own file and line) and the
// force-notify functions' line, after which they go on.
#include "constraints/constraint_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sys_log.h"
#include "run_in_task.h"

namespace {

constexpr uint32_t kKnown = 0x00004054;
constexpr uint32_t kStranger = 0x0000C054;

// Shaped like a force-notify function: flags the element of each known notice.
int32_t forceNotifyKnown(int32_t, void** args)
{
    int32_t* flags = static_cast<int32_t*>(args[2]);
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t n = 0; n < cfNoticeCount(args); ++n) {
        if (notices[n].paramId == kKnown)
            flags[notices[n].elem] = -9;
        else
            cfLogUnexpectedForceNotify(notices[n].paramId);
    }
    return 0;
}

struct Call {
    int32_t count;
    dbmsParameterChangeNoticeType notices[3];
    int32_t flags[2] = {0, 0};
    void* args[3] = {&count, notices, flags};
};

}  // namespace

TEST(ConstraintSupport, UnexpectedNoticeStopsTheTaskNamingTheCallersFileAndLine)
{
    semInitForQueueCheckLogMsg();
    fwtest::LogCapture log;
    int line = 0;
    EXPECT_EQ(fwtest::runInTaskState([&] {
                  line = __LINE__ + 1;
                  CF_UNEXPECTED_NOTICE();
              }),
              1);
    const std::string want =
        "Assertion failed: 0, file " __FILE__ ", line " + std::to_string(line) + "\n";
    EXPECT_EQ(log.count(want), 1) << want;
}

TEST(ConstraintSupport, ForceNotifyFunctionLogsAStrangerAndGoesOn)
{
    semInitForQueueCheckLogMsg();
    fwtest::LogCapture log;
    Call call{3, {{kKnown, 1}, {kStranger, 0}, {kKnown, 0}}};
    int32_t result = -1;
    EXPECT_EQ(fwtest::runInTaskState([&] { result = forceNotifyKnown(5, call.args); }), 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(call.flags[0], -9) << "the notice after the stranger is handled";
    EXPECT_EQ(call.flags[1], -9);
    EXPECT_EQ(log.count("you screwed up, buddy! param 0xc054\n"), 1);
}
