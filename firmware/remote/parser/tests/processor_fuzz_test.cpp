// Random program messages and driver events through a command processor over
// the test command table: whatever arrives, the processor never asserts, queues
// only codes of the event table, returns once the input has ended, and leaves a
// status byte that agrees with its registers.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "memory_driver_srun.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/parse_tree_srun.h"
#include "remote/parser/pt_error_srun.h"
#include "remote/parser/status_handler_srun.h"
#include "remote/parser/status_register_srun.h"
#include "run_in_task.h"
#include "test_command_table.h"

using parsertest::MemoryDriverSrun;

namespace {

// Units of the table, mostly well formed, so that random input reaches the
// actions and the response output often; mutations reach everything else.
const char* const kUnits[] = {
    "*IDN?",           ":CH4:SCAle 1",     ":CH2:SCA?",          "CH1:SCAle?;POSition?", ":TRIG:LEV2 0.5",
    ":TRIGger:MAIn:LEVel?", ":TRIG:LEV7 1", ":ALIas ON",          ":ALIas?",              ":ALI:DEF \"X\",\"*IDN?\"",
    ":MEASU:MEAS1:VAL?", ":MEASU:ANNOT 1,2", ":MEASUrement:INDIC?", ":DISplay:PERSistence 2", ":DIS:PERS?",
    ":ACQuire:NOOP",   ":ACQ:NOOP 3",      "X",                  ":CH5:SCA 2",           ":CH4:SCA 1,2",
};

// Pieces that break units apart.
const char* const kFragments[] = {
    "?", ";", ":", ",", " ", "\n", "\"", "'", "#", "#15abcde", "#0xyz", "#H1F", "#Q17", "#B101",
    "1", "-2.5", "3E2", "9.9E99", "mV", "x", "\\", "(", ")", "\t", "*", "_", "CH", ":SCA",
};

const MsgTypeSrun kEvents[] = {EOIMsgSrun, DCLMsgSrun, INTMsgSrun, UNTMsgSrun,
                               DLKMsgSrun, GETMsgSrun, RSTMsgSrun};

template <typename T, size_t N>
const T& any(std::mt19937& random, const T (&items)[N])
{
    return items[random() % N];
}

// One input of up to eight messages: units joined by ";", now and then broken
// by fragments, raw bytes or events, each message ended by a line feed or END.
void feed(MemoryDriverSrun& driver, uint32_t seed, std::string& shown)
{
    std::mt19937 random(seed);
    auto text = [&](const std::string& t) {
        driver.input(t);
        shown += t;
    };
    auto event = [&] {
        const MsgTypeSrun e = any(random, kEvents);
        driver.inputMsg(e);
        shown += "<" + std::to_string(e) + ">";
    };
    const int messages = 1 + static_cast<int>(random() % 8);
    for (int m = 0; m < messages; ++m) {
        const int units = 1 + static_cast<int>(random() % 4);
        for (int u = 0; u < units; ++u) {
            if (u > 0)
                text(";");
            const uint32_t pick = random() % 100;
            if (pick < 60) {
                text(any(random, kUnits));
            } else if (pick < 80) {
                std::string unit = any(random, kUnits);
                unit.insert(random() % (unit.size() + 1), any(random, kFragments));
                text(unit);
            } else if (pick < 92) {
                for (int k = 1 + static_cast<int>(random() % 4); k > 0; --k)
                    text(random() % 3 == 0 ? std::string(1, static_cast<char>(random() % 256))
                                           : std::string(any(random, kFragments)));
            } else {
                event();
            }
        }
        if (random() % 2 == 0) {
            text("\n");
        } else {
            driver.input("", true);
            shown += "<END>";
        }
    }
    // Nothing more comes: the driver then reports the end of its input.
}

struct Verdict {
    bool returned = false;
    int events = 0;
    std::vector<int32_t> unknownCodes;
    std::string registers;   // empty when the status byte agrees
};

// What the status byte must show of the registers beneath it.
std::string checkStatusByte(StatusHandlerSrun& handler, MemoryDriverSrun& driver)
{
    const uint16_t sesr = handler.getRegister(SESRRegSrun)->value();
    const uint16_t ese = handler.getRegister(SESRRegSrun)->getEnableMask();
    const uint16_t stb = handler.getRegister(SBRegSrun)->value();
    const uint16_t sre = handler.getRegister(SBRegSrun)->getEnableMask();
    std::string wrong;
    if (((stb >> 5) & 1) != ((sesr & ese) != 0 ? 1 : 0))
        wrong += " ESB " + std::to_string(stb) + " for ESR " + std::to_string(sesr) + " ESE " + std::to_string(ese);
    if (((stb >> 6) & 1) != ((stb & sre & ~0x40) != 0 ? 1 : 0))
        wrong += " MSS " + std::to_string(stb) + " for SRE " + std::to_string(sre);
    if ((sre & 0x40) != 0)
        wrong += " SRE enables MSS";
    // The driver was told of the last change.
    if (driver.lastStatusByte != stb || driver.lastEnableMask != sre)
        wrong += " driver told " + std::to_string(driver.lastStatusByte) + "/" + std::to_string(driver.lastEnableMask) +
                 " not " + std::to_string(stb) + "/" + std::to_string(sre);
    return wrong;
}

TEST(ProcessorFuzz, RandomBytesAndEventsNeverBreakTheProcessorOrItsStatus)
{
    ParseTreeSrun tree;
    PTErrorSrun error;
    tree.loadPackage(testTableLoader, 1, &error);
    ASSERT_FALSE(error.hasError()) << error.detail();

    testTableCalls.clear();
    int runsWithEvents = 0;
    for (uint32_t seed = 1; seed <= 1000; ++seed) {
        std::string shown;
        Verdict verdict;
        const int state = fwtest::runInTaskState(
            [&] {
                MemoryDriverSrun driver;
                feed(driver, seed, shown);
                CPSrun cp(&tree, 0, nullptr, nullptr, 1, 0);
                StatusHandlerSrun* handler = cp.getStatusHandler();
                // Every event reaches the ESR, the status byte and the queue.
                handler->deviceEventEnable = 255;
                handler->setRegisterEnableMask(SESRRegSrun, 255, &driver);
                handler->setRegisterEnableMask(SBRegSrun, 0xBF, &driver);
                cp.startup(&driver, 1);
                verdict.returned = true;
                verdict.registers = checkStatusByte(*handler, driver);
                handler->syncQueueSESR(&driver);
                EEInfoSrun info;
                for (handler->getEvent(info, &driver); info.errorCode() != kEventQueueEmpty;
                     handler->getEvent(info, &driver)) {
                    ++verdict.events;
                    if (info.primaryString() == nullptr)
                        verdict.unknownCodes.push_back(info.errorCode());
                }
            },
            20000, 256 * 1024);
        SCOPED_TRACE("seed " + std::to_string(seed) + ": " + shown);
        ASSERT_EQ(state, 0) << (state == 1 ? "the processor asserted" : "the processor did not return");
        EXPECT_TRUE(verdict.returned);
        EXPECT_EQ(verdict.unknownCodes, std::vector<int32_t>{});
        EXPECT_EQ(verdict.registers, "");
        runsWithEvents += verdict.events > 0 ? 1 : 0;
    }
    // The input reached both the actions and the error paths.
    EXPECT_GT(runsWithEvents, 100);
    EXPECT_GT(testTableCalls.size(), 100u);
}

}  // namespace
