// Test support: one argument object parsing one input from an in-memory driver,
// in a kernel task, with what the parse left in the input; and an object's
// response as the driver receives it.
#pragma once
#include <functional>
#include <string>

#include "memory_driver_srun.h"
#include "remote/parser/arguments/dto_base.h"
#include "remote/parser/ee_info_srun.h"
#include "run_in_task.h"

namespace argtest {

struct Outcome {
    ParseStatusSrun::State state = ParseStatusSrun::SuccessSrun;
    int code = 0;
    std::string detail;
    std::string rest;   // the input left unread, "|" for the terminator
};

inline std::string detailOf(const ParseStatusSrun& status)
{
    const char* d = status.secondaryString();
    return d != nullptr ? d : "";
}

// What is still in the driver's input after a parse.
inline std::string restOf(DriverSrun& driver)
{
    std::string rest;
    for (;;) {
        const DriverMsgSrun& msg = driver.peek();
        if (msg.getType() == CharMsgSrun) {
            rest += msg.getChar();
            driver.consumeMsg();
            continue;
        }
        if (msg.isPMT() == TrueSrun)
            rest += '|';
        return rest;
    }
}

// Parses input (followed by the terminator END) into the object in a task.
inline Outcome parseInput(DTO& object, const std::string& input, SuffixDTO* suffix = nullptr)
{
    Outcome out;
    std::function<void()> body = [&] {
        parsertest::MemoryDriverSrun driver;
        driver.input(input, true);
        ParseStatusSrun status;
        object.parse(&driver, status, suffix);
        out.state = status.state();
        if (status.isEvent()) {
            out.code = -1;
        } else if (!status.isSuccess()) {
            out.code = status.errorCode();
            out.detail = detailOf(status);
        }
        out.rest = restOf(driver);
    };
    EXPECT_EQ(fwtest::runInTaskState(body), 0) << "parse of '" << input << "' stopped its task";
    return out;
}

// The bytes the object's formatter hands the driver; a lent object is given
// back afterwards.
inline std::string responseOf(DTO& object)
{
    std::string bytes;
    std::function<void()> body = [&] {
        parsertest::MemoryDriverSrun driver;
        ParseStatusSrun status;
        object.format(&driver, status);
        EXPECT_TRUE(status.isSuccess());
        bytes = driver.bytes();
        if (object.isBusy() == TrueSrun)
            object.unlock();
    };
    EXPECT_EQ(fwtest::runInTaskState(body), 0) << "formatter stopped its task";
    return bytes;
}

}  // namespace argtest
