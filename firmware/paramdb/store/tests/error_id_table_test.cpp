// Error attributes and messages by id: rows at both ends and in the middle of the
// table, and an id outside it stopping the caller's task with nothing written.
#include "paramdb/error_id_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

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

// 0 when fn ended, 1 when its task stopped suspended (a failed assertion).
int runInTask(std::function<void()> fn)
{
    TASK_ID tid = taskSpawn("tErrTable", 100, 0, 64 * 1024, &callFunction,
                            reinterpret_cast<_Vx_usr_arg_t>(&fn));
    int r = vxsimTaskWait(tid, 5000);
    if (r == 1) {
        taskDelete(tid);
        vxsimTaskWait(tid, 5000);
    }
    return r;
}

}  // namespace

TEST(ErrorIdTable, AttributesOfAnId)
{
    struct Row {
        uint32_t id;
        int32_t event, severity, category;
    } rows[] = {
        {1, 310, 3, 2},      // the internal error, to the client it concerns
        {2, 0, 3, 6},        // loading firmware from CD-ROM
        {3, 2261, 0, 2},
        {56, 2614, 2, 2},
        {96, 0, 2, 6},
        {105, 2370, 1, 2},
    };
    for (const Row& r : rows) {
        int32_t event = -1, severity = -1, category = -1;
        errSysGetErrorInfo(r.id, &event, &severity, &category);
        EXPECT_EQ(event, r.event) << r.id;
        EXPECT_EQ(severity, r.severity) << r.id;
        EXPECT_EQ(category, r.category) << r.id;
    }
}

TEST(ErrorIdTable, MessagesOfAnId)
{
    struct Row {
        uint32_t id;
        const char* message;
    } rows[] = {
        {1, "System error"},
        {2, "Loading firmware from CD-ROM"},
        {6, "The CH1 input has been disconnected due to\r\n"
            "overload.  Reduce input signal level, then\r\n"
            "reconnect via CH1 Vertical Coupling menu."},
        {37, "Warning! External reference signal no longer detected.\r\n"},
        {44, "Media is full"},
        {46, "Mass storage media missing"},
        {48, "File name too long"},
        {49, "File or directory name not found"},
        {84, "Setup error; this does not look like a setup file.\r\n"
             "Usually setup files end with a '.set' suffix."},
        {85, "Warning! Could not recall all values from external setup."},
        {96, "When 50\xC0 termination is applied in AC coupling\r\n"
             "mode, signals below 200KHz are greatly attenuated.\r\n"
             "Using 1Megohm termination allows AC coupling to\r\n"
             "pass signals as low as 10Hz."},
        {105, "Zoom warning; Zoom turned Off."},
    };
    for (const Row& r : rows) {
        const char* message = errSysGetErrorMessage(r.id);
        ASSERT_NE(message, nullptr) << r.id;
        EXPECT_STREQ(message, r.message) << r.id;
    }
    EXPECT_EQ(errSysGetErrorMessage(0), nullptr);
    EXPECT_EQ(errSysGetErrorMessage(106), nullptr);
}

// Every id of 2 to 105 has its text but the five that never had one, and every
// line break is the instrument's "\r\n".
TEST(ErrorIdTable, EveryIdHasItsTextWithCarriageReturnLineBreaks)
{
    const std::set<uint32_t> withoutText = {30, 31, 32, 60, 61};
    for (uint32_t id = 2; id <= 105; ++id) {
        const char* message = errSysGetErrorMessage(id);
        ASSERT_NE(message, nullptr) << id;
        const std::string text(message);
        EXPECT_EQ(text.empty(), withoutText.count(id) == 1) << id;
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
            EXPECT_TRUE(at > 0 && text[at - 1] == '\r') << id << " at " << at;
        for (size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', at + 1))
            EXPECT_TRUE(at + 1 < text.size() && text[at + 1] == '\n') << id << " at " << at;
    }
}

TEST(ErrorIdTable, UnknownIdIsAnAssertionAndWritesNothing)
{
    for (uint32_t id : {0u, 106u, 0x7FFFFFFFu}) {
        int32_t event = -1, severity = -1, category = -1;
        EXPECT_EQ(runInTask([&] { errSysGetErrorInfo(id, &event, &severity, &category); }), 1) << id;
        EXPECT_EQ(event, -1);
        EXPECT_EQ(severity, -1);
        EXPECT_EQ(category, -1);
    }
}
