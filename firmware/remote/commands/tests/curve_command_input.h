// Test support: the data of a curve command as the curve reader meets it while
// the command's transaction runs. The argument (a binary block or a list of
// numbers) is parsed from an in-memory driver holding the rest of the message,
// as the command processor parses it (the first step of data), and the incoming
// transfer is held for a processor until the object goes.
//
//   cmdtest::CurveCommandInput input(cmdtest::curveBlock(7, 1000, -1, 2));
//   ... a transaction whose constraint calls gpibReadCurveData ...
//   input.eventCodes();   // 2253, 2254, ... raised by the reader
//   input.rest();         // what the reader left of the message
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "remote/parser/tests/memory_driver_srun.h"
#include "remote/commands/gpib_curve_input.h"
#include "remote/parser/arguments/block_dto.h"
#include "remote/parser/arguments/curve_dto.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/parse_tree_srun.h"
#include "remote/parser/status_handler_srun.h"

namespace cmdtest {

// A definite block "#<d><length>" of count points of byteNr bytes counting up
// from first by step, most significant byte first unless lsbFirst.
inline std::string curveBlock(int64_t count, int64_t first, int64_t step, int byteNr, bool lsbFirst = false)
{
    std::string data;
    for (int64_t k = 0; k < count; ++k) {
        const auto v = static_cast<uint64_t>(first + k * step);
        for (int b = 0; b < byteNr; ++b)
            data.push_back(static_cast<char>(v >> (lsbFirst ? 8 * b : 8 * (byteNr - 1 - b))));
    }
    const std::string length = std::to_string(data.size());
    return "#" + std::to_string(length.size()) + length + data;
}

class CurveCommandInput {
public:
    // cp null: a processor of its own, whose events eventCodes() reads.
    explicit CurveCommandInput(const std::string& argument, const std::string& after = "", CPSrun* cp = nullptr)
    {
        if (cp == nullptr) {
            ownProcessor = std::make_unique<CPSrun>(&tree, 0, nullptr, nullptr, FalseSrun, 0);
            cp = ownProcessor.get();
        }
        processor = cp;
        driver.input(argument + after, true);
        ParseStatusSrun status;
        GpibWfmInContext in{cp, &driver, nullptr, nullptr};
        if (!argument.empty() && argument[0] == '#') {
            block = std::make_unique<BlockWfmInDTO>(1024);
            block->parse(&driver, status, nullptr);
            in.block = block.get();
        } else {
            // As the grammar's repetition: values until the chunk is full or the list ends.
            numbers = std::make_unique<NrfWfmInDTO>(256, EngineeringOutputSrun);
            numbers->initializeForRepetition();
            for (;;) {
                numbers->parse(&driver, status, nullptr);
                if (!status.isSuccess())
                    break;
                numbers->storeForRepetition(status);
                if (status.isErrorType(100)) {
                    status.setSuccess();
                    break;
                }
                driver.skipWhiteSpace();
                if (!driver.peek().isChar(','))
                    break;
                driver.consumeMsg();
                driver.skipWhiteSpace();
            }
            in.numbers = numbers.get();
        }
        parsed = status.isSuccess();
        gpibCurveInTransferBegin(in);
    }
    ~CurveCommandInput() { end(); }
    CurveCommandInput(const CurveCommandInput&) = delete;
    CurveCommandInput& operator=(const CurveCommandInput&) = delete;

    // Lets the next transfer in (at the latest when the object goes).
    void end()
    {
        if (!ended)
            gpibCurveInTransferEnd();
        ended = true;
    }
    // The argument's first step parsed without fault.
    bool parsedWell() const { return parsed; }
    // The characters still waiting in the message.
    std::string rest()
    {
        std::string left;
        while (driver.peek().getType() == CharMsgSrun) {
            left.push_back(static_cast<char>(driver.peek().getChar()));
            driver.consumeMsg();
        }
        return left;
    }
    // Codes of the events raised on the processor, oldest first (the queue is emptied).
    std::vector<int32_t> eventCodes()
    {
        StatusHandlerSrun* handler = processor->getStatusHandler();
        handler->syncQueueSESR(&driver);
        std::vector<int32_t> codes;
        while (handler->numEvents() > 0) {
            EEInfoSrun e;
            handler->getEvent(e, &driver);
            codes.push_back(e.errorCode());
        }
        return codes;
    }

private:
    ParseTreeSrun tree;
    parsertest::MemoryDriverSrun driver;
    std::unique_ptr<CPSrun> ownProcessor;
    CPSrun* processor = nullptr;
    std::unique_ptr<BlockWfmInDTO> block;
    std::unique_ptr<NrfWfmInDTO> numbers;
    bool parsed = false;
    bool ended = false;
};

}  // namespace cmdtest
