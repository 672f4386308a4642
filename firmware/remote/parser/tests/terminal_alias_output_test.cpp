// The terminal's driver holds two free requests of its own. A query with
// headers on writes its echoed arguments and its results as two outputs, each
// followed by a free request; inside an alias nothing is read from the
// terminal between the body's units, so the processor must hand the requests
// back itself before the next output, or a third one would be pending.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "processor_run.h"
#include "remote/parser/alias_srun.h"
#include "remote/parser/arguments/char_dto.h"
#include "remote/parser/arguments/nrf_dto.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/parse_tree_srun.h"
#include "remote/parser/pt_error_srun.h"
#include "remote/parser/stub_driver_srun.h"
#include "run_in_task.h"

namespace {

// A query of two numbers answering a word whose text it lends to the driver,
// and one answering a copied number.
void addEchoingQueries(ParseTreeSrun& tree)
{
    ArgSpecSrun number;
    number.kind = ArgKindSrun::Numeric;
    CommandRecordSrun lent;
    lent.definition = ":TEST:WORD";
    lent.queryArgs = {number, number};
    lent.query = [](CPSrun*, DTOListSrun*, DTOListSrun* out, GenericDriverSrun*, HeaderSrun*,
                    ParseStatusSrun& s) {
        auto* word = new CharDTO("LENT");
        word->makeDynamic();
        out->add(word, s);
    };
    CommandRecordSrun copied = lent;
    copied.definition = ":TEST:NUMBer";
    copied.query = [](CPSrun*, DTOListSrun*, DTOListSrun* out, GenericDriverSrun*, HeaderSrun*,
                      ParseStatusSrun& s) {
        auto* n = new NrfDTO(42, IntegerOutputSrun);
        n->makeDynamic();
        out->add(n, s);
    };
    PTErrorSrun error;
    ASSERT_TRUE(tree.addCommand(lent, &error));
    ASSERT_TRUE(tree.addCommand(copied, &error));
}

TEST(TerminalAliasOutput, EchoingQueriesInsideAnAliasNeverLeaveAThirdFreeRequestPending)
{
    ParseTreeSrun tree;
    addEchoingQueries(tree);

    // Bodies of queries with arguments: every one answers with its header, the
    // echoed arguments and its results.
    struct Row {
        const char* body;
        const char* answer;   // of one expansion
    } rows[] = {
        {":TEST:WORD? 1,2", ":TEST:WORD 1.0000,2.0000,LENT"},
        {":TEST:WORD? 1,2;:TEST:NUMB? 3,4", ":TEST:WORD 1.0000,2.0000,LENT;:TEST:NUMBER 3.0000,4.0000,42"},
        {":TEST:WORD? 1,2;WORD? 3,4;NUMBER? 5,6;:TEST:NUMB? 7,8;WORD? 9,10",
         ":TEST:WORD 1.0000,2.0000,LENT;:TEST:WORD 3.0000,4.0000,LENT;:TEST:NUMBER 5.0000,6.0000,42;"
         ":TEST:NUMBER 7.0000,8.0000,42;:TEST:WORD 9.0000,10.0000,LENT"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.body);
        parsertest::ProcessorRun run;
        const int state = fwtest::runInTaskState([&] {
            CPSrun cp(&tree, 0, nullptr, nullptr, 1, 0);
            ParseStatusSrun status;
            cp.getAliases()->addAlias("ECHO", 4, r.body, static_cast<int>(std::strlen(r.body)), &tree, status);
            ASSERT_TRUE(status.isSuccess());
            StubDriverSrun primary;
            // Twice in one message and once more in the next.
            run = parsertest::runThroughProcessor(cp, &primary, "ECHO;ECHO\nECHO\n");
        });
        ASSERT_EQ(state, 0) << "the run stopped (a third pending free request is an assertion)";
        EXPECT_EQ(run.events, std::vector<int32_t>{});
        // Every query of every expansion answered, the expansions' answers joined
        // into their message's response.
        const std::string one = r.answer;
        EXPECT_EQ(run.output, one + ";" + one + "\\n\\&EOI\n" + one + "\\n\\&EOI\n");
    }
}

}  // namespace
