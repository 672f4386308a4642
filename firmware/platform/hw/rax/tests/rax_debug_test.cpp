// Debug access of the register layer: trace lines, breaks held until raxDbgContinue
// from another task, and the value names they print.
#include <gtest/gtest.h>

#include "platform/hw/rax_debug.h"
#include "platform/hw/rax_deferral.h"
#include "platform/hw/rax_mnemonic.h"
#include "platform/tests/run_in_task.h"
#include "rax_test_devices.h"

using namespace raxtest;

namespace {

class RaxDebug : public ::testing::Test {
protected:
    void SetUp() override
    {
        raxInit();
        resetTestDevices();
    }
    void TearDown() override { RaxNormalNotDebugAccess = 0xFFFFFFFFu; }
    fwtest::LogCapture log;
};

TEST_F(RaxDebug, WriteAndReadModeOneTraceEachAccess)
{
    raxControl(ser(SER_Other), 0, 0, 1, 1);
    raxControl(ser(SER_FieldA), 0, 0, 1, 0);
    raxControl(bus(BUS_Signed3), 3, 0, 1, 0);
    EXPECT_EQ(0u, RaxNormalNotDebugAccess);

    raxWrite(ser(SER_Other), 0, 0, 90, nullptr);
    raxWrite(ser(SER_FieldA), 0, 0, 1, nullptr);
    raxWrite(ser(SER_FieldA), 0, 0, 2, nullptr);   // value 2 has no name
    raxWrite(bus(BUS_Signed3), 3, 0, -3, nullptr);
    raxWrite(ser(SER_FieldB), 0, 0, 4, nullptr);   // mode 0: silent
    EXPECT_EQ(90, raxRead(ser(SER_Other), 0, 0));
    EXPECT_EQ(2, raxRead(ser(SER_FieldA), 0, 0));   // read mode 0: silent

    EXPECT_EQ((std::vector<std::string>{
                  "Writing 90 == 0x5a to SER[0]/Other[0]\n",
                  "Writing 'ONE' to SER[0]/FieldA[0]\n",
                  "Writing 2 == 0x2 to SER[0]/FieldA[0]\n",
                  "Writing -3 == 0xfffffffd to BUS[3]/Signed3[0]\n",
                  "Read 90 from SER[0]/Other[0]\n",
              }),
              log.lines());
    EXPECT_EQ(4, raxRead(ser(SER_FieldB), 0, 0) & 7) << "the writes still reach the register";
}

TEST_F(RaxDebug, BreakHoldsTheWritingTaskUntilContinued)
{
    raxControl(ser(SER_Other), 0, 0, 2, 0);
    std::function<void()> writer = [] { raxWrite(ser(SER_Other), 0, 0, 0x33, nullptr); };
    TASK_ID tid = fwtest::spawnFunction("tWriter", &writer);
    ASSERT_NE(ERROR, tid);
    EXPECT_EQ(-1, vxsimTaskWait(tid, 150)) << "held at the break";
    EXPECT_EQ(0, raxRead(ser(SER_Other), 0, 0));
    raxDbgContinue();
    EXPECT_EQ(0, vxsimTaskWait(tid, 5000));
    EXPECT_EQ(0x33, raxRead(ser(SER_Other), 0, 0));
    EXPECT_EQ((std::vector<std::string>{">> Rax Break << before writing to SER[0]/Other[0]\n",
                                        "Writing 51 == 0x33 to SER[0]/Other[0]\n"}),
              log.lines());
}

TEST_F(RaxDebug, ModeThreeBreaksAgainBeforeTheCommit)
{
    raxControl(ser(SER_Other), 0, 0, 3, 0);
    std::function<void()> writer = [] {
        RaxDeferredList list = nullptr;
        raxWrite(ser(SER_Other), 0, 0, 1, &list);
        raxConsumeDeferredList(&list);
    };
    TASK_ID tid = fwtest::spawnFunction("tWriter", &writer);
    raxDbgContinue();
    EXPECT_EQ(-1, vxsimTaskWait(tid, 150)) << "held at the commit break";
    EXPECT_TRUE(commits.empty());
    raxDbgContinue();
    EXPECT_EQ(0, vxsimTaskWait(tid, 5000));
    EXPECT_EQ(1u, commits.size());
    auto lines = log.lines();
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ(">> Rax Break << before committing SER[0]/Other[0]\n", lines[2]);
}

TEST(RaxMnemonic, ItemsByValueWithEmptyItemsUnnamed)
{
    RaxRegister gain{};
    gain.mnemonics = "1mV,2mV,5mV,10mV,20mV,,50mV";
    struct Case {
        int32_t value;
        const char* name;
    } cases[] = {{0, "1mV"}, {3, "10mV"}, {5, nullptr}, {6, "50mV"}, {7, nullptr}, {-1, nullptr}};
    for (const Case& c : cases) {
        const char* m = raxMnemonicOfRegister(&gain, c.value);
        if (!c.name) {
            EXPECT_EQ(nullptr, m) << c.value;
            continue;
        }
        ASSERT_NE(nullptr, m) << c.value;
        EXPECT_EQ(std::string(c.name), std::string(m, raxMnemonicLength(m)));
    }
    gain.mnemonics = "";
    EXPECT_EQ(nullptr, raxMnemonicOfRegister(&gain, 0));
}

}  // namespace
