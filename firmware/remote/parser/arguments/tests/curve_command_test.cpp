// A curve command run by the command processor: a binary block or a list of
// numbers longer than one chunk reaches the action, which reads the rest; a unit
// that fails after its arguments were read leaves none of its data behind to be
// taken for commands.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "hostlink/gpib/grammar_stubs.h"
#include "memory_driver_srun.h"
#include "remote/parser/arguments/block_dto.h"
#include "remote/parser/arguments/curve_dto.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/header_srun.h"
#include "remote/parser/iab_srun.h"
#include "remote/parser/parse_tree_srun.h"
#include "remote/parser/pt_error_srun.h"
#include "remote/parser/status_handler_srun.h"
#include "run_in_task.h"

using parsertest::MemoryDriverSrun;

namespace {

std::vector<std::string> calls;

DTO* makeBlockIn(const GrammarWordSrun*, CPSrun*, char, int) { return new BlockWfmInDTO(8); }
DTO* makeNumbersIn(const GrammarWordSrun*, CPSrun*, char, int) { return new NrfWfmInDTO(4, EngineeringOutputSrun); }

// As the curve command: a dynamic block, or the repeated shared number list.
const GrammarWordSrun curveGrammar[] = {reinterpret_cast<GrammarWordSrun>("A2dRs"),
                                        reinterpret_cast<GrammarWordSrun>(&makeBlockIn),
                                        reinterpret_cast<GrammarWordSrun>(&makeNumbersIn)};

// Reads the rest of the curve as the command set's action does.
void curveSet(CPSrun*, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun*, ParseStatusSrun& status)
{
    status.setSuccess();
    DTO* arg = args->fetch(0);
    if (BlockWfmInDTO* block = arg->asBlockWfmInDTO()) {
        std::string data(block->getCurrBlkPtr(), static_cast<size_t>(block->dataLength()));
        while (block->parseState() == BlockWfmReadSrun) {
            block->readNextBlockChunk(driver, status);
            data.append(block->getCurrBlkPtr(), static_cast<size_t>(block->dataLength()));
        }
        calls.push_back("block " + data);
        return;
    }
    NrfWfmInDTO* numbers = arg->asNrfWfmInDTO();
    ASSERT_NE(numbers, nullptr);
    std::string list;
    // The chunk read while parsing, then each further one, the last one too.
    for (int more = 1;;) {
        for (int i = 0; i < numbers->storedCount(); ++i)
            list += (list.empty() ? "" : ",") + std::to_string(static_cast<int>(numbers->data()[i]));
        if (more == 0)
            break;
        more = numbers->readNextAsciiChunk(driver, status);
    }
    calls.push_back("numbers " + list + " of " + std::to_string(numbers->numPointsParsed()));
}

void markSet(CPSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun& status)
{
    calls.push_back("mark");
    status.setSuccess();
}

// Only the first curve exists.
void oneCurve(HeaderSrun* header, ParseStatusSrun& status)
{
    if (header->suffix(header->numKeywords() - 1) > 1)
        status.setError(114, nullptr, nullptr);
    else
        status.setSuccess();
}

void curveLoader(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error)
{
    // Grammar, command action, header suffix validator.
    static const uint32_t curve[] = {0x40A, iabHandleSrun(curveGrammar), iabFunctionHandleSrun(&curveSet),
                                     iabFunctionHandleSrun(&oneCurve)};
    static const uint32_t mark[] = {0x8, iabFunctionHandleSrun(&markSet)};
    if (tree->addCommand(":CURVe?", curve, INHERIT_CRR_SRUN, package, error))
        tree->addCommand(":MARK", mark, INHERIT_CRR_SRUN, package, error);
}

struct Row {
    const char* name;
    std::string message;   // followed by END, then ":MARK" and END
    std::vector<std::string> calls;
    std::vector<int32_t> events;
};

TEST(CurveCommand, TheActionReadsTheRestAndAFailedUnitLeavesNoDataToBeTakenForCommands)
{
    // Block data with line feeds and a unit in it.
    const std::string data = "abcdefghij\n:MARK\nklmnop";
    const std::string declared = "#2" + std::to_string(data.size());
    const Row rows[] = {
        {"block of three chunks", ":CURVE " + declared + data, {"block " + data, "mark"}, {}},
        {"numbers of three chunks", ":CURVE 1,2,3,4,5,6,7,8,9,10", {"numbers 1,2,3,4,5,6,7,8,9,10 of 10", "mark"}, {}},
        {"block, unit refused", ":CURVE2 " + declared + data, {"mark"}, {114}},
        {"indefinite block, unit refused", ":CURVE2 #0" + data + "\n", {"mark"}, {114}},
        {"numbers, unit refused", ":CURVE2 1,2,3,4,5,6,7,8,9,10", {"mark"}, {114}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(fwtest::runInTaskState([&] {
                      ParseTreeSrun tree;
                      PTErrorSrun error;
                      tree.loadPackage(curveLoader, 1, &error);
                      ASSERT_FALSE(error.hasError());
                      CPSrun processor(&tree, 0, nullptr, nullptr, FalseSrun, 0);
                      MemoryDriverSrun driver;
                      driver.input(r.message, true);
                      driver.input(":MARK", true);
                      // As a channel task does: a block still arriving marks this processor.
                      GpibParser* registered = gpibRegisterParser(&processor, &driver);
                      calls.clear();
                      processor.startup(&driver, 1);
                      gpibUnregisterParser(registered);
                      EXPECT_EQ(calls, r.calls);
                      std::vector<int32_t> events;
                      EEInfoSrun info;
                      processor.getStatusHandler()->syncQueueSESR(&driver);
                      for (processor.getStatusHandler()->getEvent(info, &driver); info.errorCode() != kEventQueueEmpty;
                           processor.getStatusHandler()->getEvent(info, &driver))
                          events.push_back(info.errorCode());
                      EXPECT_EQ(events, r.events);
                  }),
                  0);
    }
}

}  // namespace
