// The command processor reading a record's arguments with its grammar: the
// action sees the objects, the unit's tail is checked, errors become events and
// every object is released when the unit ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "remote/parser/cp_srun.h"
#include "remote/parser/dto_node_helper_srun.h"
#include "remote/parser/dto_pool_srun.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/stream_driver_srun.h"
#include "remote/parser/stub_driver_srun.h"
#include "remote/parser/status_handler_srun.h"
#include "test_dto_kinds.h"

using namespace dtotest;

namespace {

// Every object gets this address when it is made, so run() resets the tallies by assigning in
// place and the pointers stay valid.
Counts counts;
std::vector<std::string> calls;

DTO* makeNumber(const GrammarWordSrun*, CPSrun*, char, int)
{
    ++counts.made;
    return new NumberKind(&counts);
}

const GrammarWordSrun N = reinterpret_cast<GrammarWordSrun>(&makeNumber);
const GrammarWordSrun listGrammar[] = {reinterpret_cast<GrammarWordSrun>("Rd"), N};
// The rows below pin down what this accepts: two or three numbers pass, one alone queues 109 and a
// fourth queues 108.
const GrammarWordSrun pairGrammar[] = {reinterpret_cast<GrammarWordSrun>("Q3ddOd"), N, N, N};
const GrammarWordSrun sharedGrammar[] = {reinterpret_cast<GrammarWordSrun>("Rs"), N};

CommandRecordSrun record(const char* definition, const GrammarWordSrun* grammar)
{
    CommandRecordSrun r;
    r.definition = definition;
    r.setGrammar = grammar;
    // The action captures its own copy of the name, so calls shows which record ran, in the
    // spelling of its definition: "LIS 1, 2,3" is logged as "LISt 1,2,3".
    std::string name = definition;
    r.set = [name](CPSrun*, DTOListSrun* a, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun& s) {
        std::string line = name;
        for (int i = 0; i < a->size(); ++i)
            line += (i > 0 ? "," : " ") + static_cast<CountingDTO*>(a->fetch(i))->text;
        calls.push_back(line);
        s.setSuccess();
    };
    return r;
}

// One tree and one processor, kept across several run() calls. The processor holds a pointer to
// the tree, so the destructor body deletes it before the members go.
struct Channel {
    ParseTreeSrun tree;
    CPSrun* cp;
    StubDriverSrun primary;

    Channel()
    {
        // The commands go in before the processor is built: the pool is expected to hold the
        // tree's shared object as soon as the constructor ends.
        tree.addCommand(record("LISt", listGrammar));
        tree.addCommand(record("PAIR", pairGrammar));
        tree.addCommand(record("SHAred", sharedGrammar));
        cp = new CPSrun(&tree, 0, nullptr, nullptr, 0, 0);
    }
    ~Channel() { delete cp; }

    // Runs the text; the queued event codes.
    std::vector<int32_t> run(const std::string& text)
    {
        calls.clear();
        // Objects made while the channel was built drop out of the tallies here; only this run's
        // work is counted.
        counts = Counts{};
        std::vector<int32_t> events;
        FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
        char* outText = nullptr;
        size_t outSize = 0;
        FILE* out = open_memstream(&outText, &outSize);
        {
            // The inner scope destroys the driver before the streams it uses are closed.
            StreamDriverSrun driver(&primary, in, out, NoTranslationSrun, FalseSrun);
            cp->startup(&driver, 1);
            EEInfoSrun info;
            cp->getStatusHandler()->syncQueueSESR(&driver);
            // Draining to the empty code also leaves nothing queued for the next run on this
            // channel.
            for (cp->getStatusHandler()->getEvent(info, &driver); info.errorCode() != kEventQueueEmpty;
                 cp->getStatusHandler()->getEvent(info, &driver))
                events.push_back(info.errorCode());
        }
        std::fclose(in);
        // The memory stream's buffer belongs to the caller and may be freed only after the close.
        std::fclose(out);
        std::free(outText);
        return events;
    }
};

TEST(ProcessorGrammar, ArgumentsComeFromTheRecordsGrammarAndTheTailIsChecked)
{
    Channel c;
    struct Row {
        const char* input;
        std::vector<std::string> calls;
        std::vector<int32_t> events;
        // Objects already read when their unit failed: "LIS 1,2,3," has read three before the
        // trailing comma queues 103, so 3.
        int premature;
    } rows[] = {
        {"LIS 1, 2,3\n", {"LISt 1,2,3"}, {}, 0},
        {"LIS 1,2,3,\n", {}, {103}, 3},
        {"LIS\n", {}, {109}, 0},
        {"PAIR 1,2\n", {"PAIR 1,2"}, {}, 0},
        {"PAIR 4,5,6;PAIR 7,8\n", {"PAIR 4,5,6", "PAIR 7,8"}, {}, 0},
        {"PAIR 1\n", {}, {109}, 1},
        {"PAIR 1,2,3,4\n", {}, {108}, 3},   // a failed unit ends its parsed arguments
        {"PAIR 1,2x\n", {}, {121}, 2},
        {"PAIR 1,2 ]\n", {}, {121}, 2},
        {"LIS , 1\n", {}, {101}, 0},
    };
    // All rows share one channel, so each also shows that the failure before it left nothing
    // behind.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.input);
        EXPECT_EQ(c.run(r.input), r.events);
        EXPECT_EQ(calls, r.calls);
        EXPECT_EQ(counts.premature, r.premature);
        EXPECT_EQ(counts.deleted, counts.made) << "every object released with its unit";
        EXPECT_EQ(c.cp->getCPDTOList()->size(), 0);
    }
}

TEST(ProcessorGrammar, ThePoolHoldsTheTreesSharedObjectsWhichEachUnitLocksAndReleases)
{
    Channel c;
    DTOPoolSrun* pool = c.cp->getDTOPool();
    ASSERT_EQ(pool->size(), 1);
    // The pool's key is the address of the grammar word, not its value.
    auto* shared = static_cast<NumberKind*>(pool->lookup(&sharedGrammar[1]));
    EXPECT_TRUE(shared->isStatic());
    EXPECT_EQ(c.run("SHA 1,2;SHA 3\nSHA 4,5,\n"), (std::vector<int32_t>{103}));
    // Both arguments of the first unit are the same object, which holds the last number read by
    // the time the action runs, hence "2,2". The third unit fails at its trailing comma and logs
    // no call.
    EXPECT_EQ(calls, (std::vector<std::string>{"SHAred 2,2", "SHAred 3"}));
    EXPECT_EQ(counts.initialized, 3) << "once per unit";
    EXPECT_EQ(counts.freed, 3) << "released once per unit";
    EXPECT_EQ(counts.premature, 1);
    EXPECT_EQ(shared->isBusy(), FalseSrun);
    EXPECT_EQ(shared->lockCount(), 0);
    EXPECT_EQ(counts.deleted, 0) << "the pool keeps it";
}

}  // namespace
