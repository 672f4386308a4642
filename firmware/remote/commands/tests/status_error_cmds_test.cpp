// The status and error group on the harness: the event queue in number and text
// form, operation-complete waits (ended by completion, by *CLS from another
// channel or by a device clear, never by :BUSY?), reset, power-on status clear
// and protected user data.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "gpib_harness.h"
#include "hostlink/gpib/gpib_actions.h"
#include "hostlink/gpib/gpib_service_actions.h"
#include "hostlink/gpib/opc_state_machine.h"
#include "remote/commands/gpib_misc.h"
#include "remote/commands/misc_ids.h"
#include "remote/commands/statusError_ids.h"
#include "remote/parser/alias_srun.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/status_handler_srun.h"
#include "remote/parser/tests/memory_driver_srun.h"
#include "taskLib.h"
#include "vxsim.h"

namespace {

using namespace statusErrorIds;

std::string eventsText(cmdtest::GpibHarness& h, int channel)
{
    std::string text;
    for (const cmdtest::Event& e : h.events(channel))
        text += std::to_string(e.code) + (e.detail.empty() ? "" : " " + e.detail) + ";";
    return text;
}

class StatusErrorCmds : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int c = 0; c < 2; ++c)
            h.processor(c).headerFlag = 0;
        h.send(0, ":DESE 255");
    }
    void TearDown() override
    {
        userPasswordEnabled = 0;
        gpibDdtClear();
    }

    cmdtest::GpibHarness h;
};

TEST_F(StatusErrorCmds, TheQueueAnswersCodesAndTextsWithTheInputHistory)
{
    // The harness ends each message with a line feed, which the input history
    // holds and the text escapes.
    h.send(0, "NO:SUCH");
    h.send(0, "*ESE 256");
    EXPECT_EQ(h.send(0, ":EVQty?"), "2");
    EXPECT_EQ(h.send(0, ":EVENT?"), "113");
    EXPECT_EQ(h.send(0, ":EVMsg?"), "222,\"Data out of range; Value must be between 0 and 255; *ESE 256\\0A\"");
    // :ALLEv? drains every event as code and text; a control byte of the history
    // is written as its escape.
    h.send(0, ":DATE \"1\"");
    h.send(0, "NO\x01SUCH");
    EXPECT_EQ(h.send(0, ":ALLEv?"), "150,\"String data error; String too small; :DATE \"\"1\"\"\\0A\","
                                     "113,\"Undefined header; Command not found; NO\\01\"");
    EXPECT_EQ(h.send(0, ":EVQty?;:ALLEv?;:EVENT?"), "0;0,\"No events to report - queue empty\";0");
}

// Events queued since the ESR was last read wait for *ESR?: until then the text
// query answers the no-events entry that says so, afterwards the events.
TEST_F(StatusErrorCmds, TheTextQueryAnswersEventsOnlyOnceTheEsrWasRead)
{
    h.send(0, "*CLS");
    h.send(0, "NO:SUCH");
    EXPECT_EQ(h.send(0, ":EVMsg?"), "1,\"No events to report - new events pending *ESR?\"");
    EXPECT_EQ(h.send(0, "*ESR?"), "32");
    EXPECT_EQ(h.send(0, ":EVMsg?"), "113,\"Undefined header; Command not found; NO:SUCH\\0A\"");
    EXPECT_EQ(h.send(0, ":EVMsg?"), "0,\"No events to report - queue empty\"");
}

// A channel of its own whose driver has the operation-complete event of the
// real drivers: a wait ends when the event is signalled or a device clear comes.
class OpcChannel {
public:
    explicit OpcChannel(ParseTreeSrun& tree) : cp(&tree, 0, nullptr, nullptr, 0, 0) { cp.headerFlag = 0; }
    ~OpcChannel()
    {
        finish();
        if (OpcHandler != nullptr)
            OpcHandler->setOpcEnableQueueEntry(0, driver.get());
    }

    void start(const std::string& message)
    {
        driver = std::make_unique<Driver>();
        driver->input(message + "\n", true);
        task = taskSpawn("tOpcChannel", 100, VX_FP_TASK, 256 * 1024, &body, reinterpret_cast<_Vx_usr_arg_t>(this));
        ASSERT_NE(task, ERROR);
    }
    std::string finish()
    {
        if (task != 0) {
            EXPECT_EQ(vxsimTaskWait(task, 30000), 0);
            task = 0;
        }
        return driver != nullptr ? driver->bytes() : std::string();
    }
    // Waits (bounded) until the channel blocks for operation complete.
    bool waiting() { return driver->waitUntilBlocked(); }
    void deviceClear() { driver->deviceClear(); }

private:
    class Driver : public parsertest::MemoryDriverSrun {
    public:
        void signalOPCSrun() override
        {
            std::lock_guard<std::mutex> hold(opcLock);
            signalled = true;
            opcChanged.notify_all();
        }
        void waitOnOPCSrun() override
        {
            std::unique_lock<std::mutex> hold(opcLock);
            if (!signalled && !cleared) {
                blocked = true;
                opcChanged.notify_all();
                opcChanged.wait(hold, [&] { return signalled || cleared; });
                blocked = false;
            }
            signalled = cleared = false;
        }
        void deviceClear()
        {
            inject(DCLMsgSrun);
            std::lock_guard<std::mutex> hold(opcLock);
            cleared = true;
            opcChanged.notify_all();
        }
        bool waitUntilBlocked()
        {
            std::unique_lock<std::mutex> hold(opcLock);
            return opcChanged.wait_for(hold, std::chrono::seconds(30), [&] { return blocked; });
        }

    private:
        std::mutex opcLock;
        std::condition_variable opcChanged;
        bool signalled = false;
        bool cleared = false;
        bool blocked = false;
    };

    static _Vx_usr_arg_t body(_Vx_usr_arg_t self, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t,
                              _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t, _Vx_usr_arg_t)
    {
        auto* c = reinterpret_cast<OpcChannel*>(self);
        c->cp.startup(c->driver.get(), 1);
        return 0;
    }

    CPSrun cp;
    std::unique_ptr<Driver> driver;
    TASK_ID task = 0;
};

TEST_F(StatusErrorCmds, OperationCompleteWaitsEndOnCompletionClearOrDeviceClear)
{
    ASSERT_NE(OpcHandler, nullptr);
    struct Row {
        const char* message;
        const char* how;   // "complete", "clear" (*CLS on channel 1) or "device clear"
        const char* answer;
    } rows[] = {
        {"*OPC?", "complete", "1"},
        {"*WAI;:BUSY?", "complete", "0"},
        {"*OPC?", "clear", "1"},
        {"*WAI;:BUSY?", "clear", "0"},
        {"*OPC?", "device clear", ""},
        {"*WAI", "device clear", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.message) + " ended by " + r.how);
        OpcChannel channel(h.tree());
        OpcHandler->setOperationPending(OPC_OPERATION_SINGLE_SEQUENCE);
        channel.start(r.message);
        ASSERT_TRUE(channel.waiting());
        // The busy query answers at once, here while the other channel waits.
        EXPECT_EQ(h.send(1, ":BUSY?"), "1");
        const std::string how = r.how;
        if (how == "complete")
            OpcHandler->setOperationComplete(OPC_OPERATION_SINGLE_SEQUENCE);
        else if (how == "clear")
            h.send(1, "*CLS");
        else
            channel.deviceClear();
        EXPECT_EQ(channel.finish(), r.answer);
        OpcHandler->setAllOperationsComplete();
    }
    // Nothing pending: no wait.
    OpcChannel channel(h.tree());
    channel.start("*OPC?");
    EXPECT_EQ(channel.finish(), "1");
}

TEST_F(StatusErrorCmds, ResetKeepsTheStatusAndTheAliases)
{
    CPSrun& cp = h.processor(0);
    h.send(0, "*ESE 36;*SRE 32;:DESE 60;:AUXout:EDGE FALling");
    h.send(0, "*DDT \"*CLS\"");
    h.send(0, "NO:SUCH");
    ParseStatusSrun status;
    cp.getAliases()->addAlias("GO", 2, "*CLS", 4, &h.tree(), status);
    ASSERT_TRUE(status.isSuccess());
    cp.aliasFlag = 1;
    cp.verboseFlag = 0;

    h.send(0, "*RST");
    EXPECT_EQ(h.number(miscIds::auxOutMgr_auxPolarity), miscIds::AUXpositive) << "the factory set-up";
    EXPECT_EQ(h.send(0, "*ESE?;*SRE?;:DESE?;*DDT?"), "36;32;60;#10");
    int index = -1;
    EXPECT_EQ(cp.getAliases()->findMatch("GO", 2, index), TrueSrun);
    EXPECT_EQ(cp.aliasFlag, 0);
    EXPECT_EQ(cp.headerFlag, 0);
    EXPECT_EQ(cp.verboseFlag, 0);
    EXPECT_EQ(eventsText(h, 0), "113 Command not found;");
}

TEST_F(StatusErrorCmds, PowerOnStatusClearIsStored)
{
    h.send(0, "*PSC 1");
    EXPECT_EQ(static_cast<uint32_t>(h.number(utilityMgr_psc)), DBMStrue);
    EXPECT_EQ(h.send(0, "*PSC?"), "1");
    h.send(0, "*PSC OFF");
    EXPECT_EQ(static_cast<uint32_t>(h.number(utilityMgr_psc)), DBMSfalse);
    EXPECT_EQ(h.send(0, "*PSC?"), "0");
}

TEST_F(StatusErrorCmds, ProtectedUserDataNeedsTheUserPassword)
{
    const std::string block20 = "#220" + std::string(20, 'p');
    h.send(0, "*PUD " + block20);
    EXPECT_EQ(eventsText(h, 0), "200 User Password not Enabled;");
    EXPECT_EQ(h.send(0, "*PUD?"), "#10") << "the query always answers";

    userPasswordEnabled = 1;
    struct Row {
        std::string set;
        const char* events;
        std::string answer;
    } rows[] = {
        {"*PUD " + block20, "", block20},
        {"*PUD #3256" + std::string(256, 'q'), "100 *PUD command too long;", block20},
        {"*PUD \"text\"", "", "#14text"},
        // The stored string keeps 127 characters.
        {"*PUD #3255" + std::string(255, 'r'), "", "#3127" + std::string(127, 'r')},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.set.substr(0, 12));
        h.send(0, r.set);
        EXPECT_EQ(eventsText(h, 0), r.events);
        EXPECT_EQ(h.send(0, "*PUD?"), r.answer);
    }
}

}  // namespace
