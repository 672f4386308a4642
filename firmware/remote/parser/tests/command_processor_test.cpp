// The least command processor's loop, its alias driver, and the status model's
// event handling: what the GPIB system's hooks and events rely on.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "remote/parser/alias_driver_srun.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/stub_driver_srun.h"

namespace {

// A primary driver that records what reaches it.
class RecordingDriver : public StubDriverSrun {
public:
    void putBufSrun(const char* bytes, int32_t length) override { output.append(bytes, length); }
    void putBufCopySrun(const char* bytes, int32_t length) override { copied.append(bytes, length); }
    void sendMsgSrun(const DriverMsgSrun& msg) override { sent.push_back(msg.getType()); }
    void setRegistersSrun(uint16_t statusByte, uint16_t enableMask) override
    {
        reports.emplace_back(statusByte, enableMask);
    }
    std::string output;
    std::string copied;
    std::vector<MsgTypeSrun> sent;
    std::vector<std::pair<int, int>> reports;
};

struct ActionRun {
    std::string header;
    std::string arguments;
};
std::vector<ActionRun> runs;

void record(CPSrun*, GenericDriverSrun* driver, const char* header, const char* arguments,
            ParseStatusSrun& status)
{
    runs.push_back({header, arguments});
    driver->putBuf("ran;", 4);
    status.setSuccess();
}

void fail(CPSrun*, GenericDriverSrun*, const char*, const char*, ParseStatusSrun& status)
{
    status.setError(222, "out of range", 1);
}

std::vector<int32_t> drain(StatusHandlerSrun* handler, GenericDriverSrun* driver)
{
    std::vector<int32_t> codes;
    EEInfoSrun info;
    for (handler->getEvent(info, driver); info.errorCode() != kEventQueueEmpty;
         handler->getEvent(info, driver))
        codes.push_back(info.errorCode());
    return codes;
}

TEST(CommandProcessor, RunsEachUnitOfTheTextUntilTheFirstError)
{
    ParseTreeSrun tree;
    ASSERT_TRUE(tree.addHeader("TRIGger:COUNT", record));
    ASSERT_TRUE(tree.addHeader("*TRG", record));
    ASSERT_TRUE(tree.addHeader("RANGE", fail));
    EXPECT_FALSE(tree.addHeader("trigger:count", record)) << "defined twice";
    EXPECT_FALSE(tree.addHeader("1BAD", record));

    struct Case {
        const char* text;
        int32_t code;   // 0: success
        std::vector<std::string> headers;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"", 0, {}, {}},
        {" ;\n", 0, {}, {}},
        {"trigger:count;:TRIGGER:COUNT 5 ", 0, {"trigger:count", ":TRIGGER:COUNT"}, {"", "5"}},
        {"*trg\n*TRG", 0, {"*trg", "*TRG"}, {"", ""}},
        {"TRIGGER:COUNT \"a;b\";*TRG", 0, {"TRIGGER:COUNT", "*TRG"}, {"\"a;b\"", ""}},
        {"NOSUCH:HEADER", kEventUndefinedHeader, {}, {}},
        {"*TRG;FOO;*TRG", kEventUndefinedHeader, {"*TRG"}, {""}},
        {"TRIGGER:COUNT?", kEventUndefinedHeader, {}, {}},
        {"1ABC", 110, {}, {}},              // illegal leading character
        {"TRIGGER:COUNT,5", 110, {}, {}},   // illegal character in header
        {"TRIGGER::COUNT", kEventSyntaxError, {}, {}},
        {"RANGE 7;*TRG", 222, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        runs.clear();
        RecordingDriver primary;
        CPSrun processor(&tree, 0, nullptr, nullptr, 0, 0);
        AliasDriverSrun alias(&primary, c.text, static_cast<int32_t>(std::string(c.text).size()), nullptr);
        ParseStatusSrun status;
        processor.startupUntilErrorEvent(&alias, status, 1);
        if (c.code == 0) {
            EXPECT_EQ(status.state(), ParseStatusSrun::SuccessSrun);
        } else {
            EXPECT_TRUE(status.isError());
            EXPECT_EQ(status.errorCode(), c.code);
        }
        std::vector<std::string> headers, arguments;
        for (const ActionRun& r : runs) {
            headers.push_back(r.header);
            arguments.push_back(r.arguments);
        }
        EXPECT_EQ(headers, c.headers);
        EXPECT_EQ(arguments, c.arguments);
        // Responses go into the primary's output; nothing is queued by the loop.
        std::string expected;
        for (size_t k = 0; k < c.headers.size(); ++k)
            expected += "ran;";
        EXPECT_EQ(primary.output, expected);
        EXPECT_EQ(processor.getStatusHandler()->numEvents(), 0);
    }
}

TEST(CommandProcessor, ADriverEventEndsTheRunAndIsLeftInTheStatus)
{
    class ClearingDriver : public RecordingDriver {
    public:
        void getHighPriorityEventSrun(DriverMsgSrun& msg, int) override
        {
            msg = DriverMsgSrun(pending ? DCLMsgSrun : NoMsgSrun, NLOnlyPMTSrun);
            pending = false;
        }
        bool pending = true;
    } primary;
    ParseTreeSrun tree;
    ASSERT_TRUE(tree.addHeader("*TRG", record));
    runs.clear();
    CPSrun processor(&tree, 0, nullptr, nullptr, 0, 0);
    AliasDriverSrun alias(&primary, "*TRG", 4, nullptr);
    ParseStatusSrun status;
    processor.startupUntilErrorEvent(&alias, status, 1);
    EXPECT_EQ(status.state(), ParseStatusSrun::ErrorSrun);
    EXPECT_EQ(status.type(), EEI_EVENT_SRUN);
    EXPECT_EQ(status.eventCode(), DCLMsgSrun);
    EXPECT_FALSE(status.isError()) << "a driver event is not an error to report";
    EXPECT_TRUE(runs.empty());
}

TEST(CommandProcessor, MakesItsOwnStatusHandlerAndAliasesOnlyWhenNoneIsGiven)
{
    StatusHandlerSrun handler;
    AliasesSrun aliases;
    CPSrun given(nullptr, 0, &handler, &aliases, 0, 0);
    EXPECT_EQ(given.getStatusHandler(), &handler);
    EXPECT_EQ(given.getAliases(), &aliases);
    CPSrun own(nullptr, 0, nullptr, nullptr, 0, 0);
    EXPECT_NE(own.getStatusHandler(), nullptr);
    EXPECT_NE(own.getStatusHandler(), &handler);
    EXPECT_NE(own.getAliases(), nullptr);
    EXPECT_EQ(own.headerFlag, 1);
    EXPECT_EQ(own.verboseFlag, 1);
    EXPECT_EQ(own.asynchXferFlag, 0);
}

TEST(StatusModel, AnEventLatchesItsStandardBitUnlessDeviceEventEnableDropsIt)
{
    struct Case {
        int32_t code;
        int bit;   // 8: none
    };
    const Case cases[] = {{113, 5}, {222, 4}, {350, 8}, {310, 3}, {401, 7}, {402, 0}, {403, 6},
                          {404, 3}, {405, 1}, {410, 2}, {468, 6}, {540, 4}, {630, 3}, {2600, 0},
                          {2200, 4}, {3000, 3}, {700, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(StatusHandlerSrun::getStandardEventBit(c.code), c.bit);
        RecordingDriver driver;
        StatusHandlerSrun handler;
        EEInfoSrun info;
        info.setErrorInfo(c.code, nullptr, nullptr, FalseSrun);
        handler.addEvent(info, &driver);
        EXPECT_EQ(handler.getRegister(StatusHandlerSrun::kStandardEvent), c.bit == 8 ? 0 : 1 << c.bit);
        EXPECT_EQ(drain(&handler, &driver), std::vector<int32_t>{c.code});

        // Its bit off in the device event enable: neither latched nor queued.
        StatusHandlerSrun filtered;
        filtered.deviceEventEnable = static_cast<uint16_t>(c.bit == 8 ? 0 : 0xFF & ~(1 << c.bit));
        filtered.addEvent(info, &driver);
        EXPECT_EQ(filtered.getRegister(StatusHandlerSrun::kStandardEvent), 0);
        EXPECT_EQ(filtered.numEvents(), c.bit == 8 ? 1 : 0) << "codes without a bit always queue";
    }
}

TEST(StatusModel, EnabledEventsSummariseIntoTheStatusByteAndReachTheDriver)
{
    RecordingDriver driver;
    StatusHandlerSrun handler;
    handler.setRegisterEnableMask(StatusHandlerSrun::kStandardEvent, 0x20, &driver);
    EXPECT_TRUE(driver.reports.empty()) << "the status byte did not change";
    handler.setRegisterEnableMask(StatusHandlerSrun::kServiceRequestEnable, 0xFF, &driver);
    EXPECT_EQ(handler.getEnableMask(StatusHandlerSrun::kServiceRequestEnable), 0xBF);
    handler.setRegisterEnableMask(StatusHandlerSrun::kServiceRequestEnable, 0x20, &driver);
    driver.reports.clear();

    EEInfoSrun info;
    info.setErrorInfo(kEventOperationComplete, nullptr, nullptr, FalseSrun);   // bit 0: not enabled
    handler.addEvent(info, &driver);
    EXPECT_TRUE(driver.reports.empty());
    info.setErrorInfo(kEventUndefinedHeader, "FOO", nullptr, TrueSrun);
    handler.addEvent(info, &driver);
    ASSERT_EQ(driver.reports.size(), 1u);
    EXPECT_EQ(driver.reports[0], std::make_pair(0x60, 0x20));

    EEInfoSrun first;
    handler.getEvent(first, &driver);
    EXPECT_EQ(first.errorCode(), kEventOperationComplete);
    EXPECT_STREQ(first.primaryString(), "Operation complete");
    EEInfoSrun second;
    handler.getEvent(second, &driver);
    EXPECT_EQ(second.errorCode(), kEventUndefinedHeader);
    EXPECT_STREQ(second.primaryString(), "Undefined header");
    EXPECT_STREQ(second.secondaryString(), "FOO");
}

TEST(StatusModel, AFullQueueKeepsItsOldestEventsAndEndsInQueueOverflow)
{
    RecordingDriver driver;
    StatusHandlerSrun handler;
    EEInfoSrun info;
    for (int k = 0; k < StatusHandlerSrun::kQueueCapacity + 5; ++k) {
        info.setErrorInfo(2000 + k, nullptr, nullptr, FalseSrun);
        handler.addEvent(info, &driver);
    }
    std::vector<int32_t> codes = drain(&handler, &driver);
    ASSERT_EQ(codes.size(), static_cast<size_t>(StatusHandlerSrun::kQueueCapacity));
    EXPECT_EQ(codes.front(), 2000);
    EXPECT_EQ(codes[StatusHandlerSrun::kQueueCapacity - 2], 2000 + StatusHandlerSrun::kQueueCapacity - 2);
    EXPECT_EQ(codes.back(), kEventQueueOverflow);
}

}  // namespace
