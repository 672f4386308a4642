// The code-generation order: its stack and queue forms, duplicates, its limit,
// and the dependency walks that fill it after a source or record-length change.
#include "mathmeas/compiler/code_gen_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mathmeas/compiler/resource_table.h"
#include "mathmeas/runtime/math_rtl_data.h"
#include "run_in_task.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_facade.h"

namespace code_gen_order_test {

// A code-generation order as raw bytes, all zero when empty. The first byte is a signed count of
// the bytes used by pairs: positive for a stack, negative for a queue, so two pairs read as 4 or
// -4.
struct Order {
    uint8_t bytes[CODE_GEN_ORDER_SIZE] = {};
    std::vector<std::pair<int, int>> pairs() const
    {
        // The pairs come back in the order they would be compiled, whichever form the bytes have.
        uint8_t p[63][2];
        const int n = codeGenOrderPairs(bytes, p, 63);
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < n; ++i)
            out.emplace_back(p[i][0], p[i][1]);
        return out;
    }
    int8_t count() const { return static_cast<int8_t>(bytes[0]); }
};

using Pairs = std::vector<std::pair<int, int>>;

TEST(CodeGenOrder, DuplicatesAreHeldOnceAndTheFirstAdditionChoosesTheForm)
{
    Order a;
    // The repeated (4, 1) is dropped, but (4, 2) is a pair of its own because both numbers take
    // part in the comparison.
    may_addToCodeGenQueueOrStack(a.bytes, 4, 1);
    may_addToCodeGenQueueOrStack(a.bytes, 4, 1);
    may_addToCodeGenQueueOrStack(a.bytes, 4, 2);
    EXPECT_EQ(a.count(), 4) << "a stack of two pairs";
    may_addToCodeGenQueue1st_orStack(a.bytes, 5, 1);
    EXPECT_EQ(a.count(), 6) << "a stack stays a stack";
    EXPECT_EQ(a.pairs(), (Pairs{{5, 1}, {4, 2}, {4, 1}})) << "a stack compiles its last pair first";

    Order q;
    // On an empty order this call starts a queue. The general call after it then joins the queue
    // at its end instead of starting a stack.
    may_addToCodeGenQueue1st_orStack(q.bytes, 4, 1);
    may_addToCodeGenQueueOrStack(q.bytes, 6, 1);
    may_addToCodeGenQueue1st_orStack(q.bytes, 4, 1);
    EXPECT_EQ(q.count(), -4);
    EXPECT_EQ(q.pairs(), (Pairs{{4, 1}, {6, 1}}));
}

TEST(CodeGenOrder, SixtyFourthPairAndTheWrongFormAreFaults)
{
    fwtest::LogCapture log;
    Order full;
    // The pairs run from (0, 1) to (29, 1), then (0, 2) to (29, 2), then (0, 3) to (2, 3), so none
    // is dropped as a duplicate. They bring the count to 126, and one more pair would need 128,
    // beyond a signed byte.
    EXPECT_EQ(fwtest::runInTaskState([&] {
                  for (int i = 0; i < 63; ++i)
                      may_addToCodeGenQueueOrStack(full.bytes, i % 30, i / 30 + 1);
              }),
              0);
    EXPECT_EQ(full.pairs().size(), 63u);
    // The pair (29, 9) is not in the order yet, so it has to reach the limit check. A result of 1
    // means that an assertion stopped the function.
    EXPECT_EQ(fwtest::runInTaskState([&] { may_addToCodeGenQueueOrStack(full.bytes, 29, 9); }), 1);
    EXPECT_EQ(log.count("Assertion failed: curCount < CODE_GEN_ORDER_SIZE"), 1);

    Order queue;
    // One queued pair makes the count negative, which the stack form refuses.
    addToCodeGenQueue(queue.bytes, 4, 1);
    EXPECT_EQ(fwtest::runInTaskState([&] { addToCodeGenStack(queue.bytes, 5, 1); }), 1);
    EXPECT_EQ(log.count("Assertion failed: curCount >= 0"), 1);
}

// Math 1 (column 0) reads channel 1; measurement 1 (column 4) reads math 1;
// math 2 (column 1) reads reference 1; measurement 2 (column 5) reads channel 2.
struct Table {
    uint8_t cells[RESOURCE_TABLE_BYTES] = {};
    int16_t states[RESOURCE_ACTIVATION_ROWS] = {};
    Table()
    {
        // The arguments are row read, reading column and value.
        setResourceTableAt(cells, 0, 0, 1);
        setResourceTableAt(cells, 4, 4, 1);
        setResourceTableAt(cells, 8, 1, 1);
        setResourceTableAt(cells, 1, 5, 1);
        for (int row : {0, 1, 4, 5, 8, 12, 13})
            states[row] = 1;
    }
};

TEST(CodeGenOrder, SourceChangeQueuesEveryActiveUserReadingItDeepestFirst)
{
    const struct {
        int changedRow;
        Pairs compiled;
    } cases[] = {
        {0, {{4, 1}, {12, 1}}},   // channel 1: math 1, then the measurement reading it
        {8, {{5, 1}}},            // reference 1: math 2 only
        {1, {{13, 1}}},
        {2, {}},                  // an inactive channel
    };
    for (const auto& c : cases) {
        // Each case gets a new table and order, so pairs queued for one row cannot hide as
        // duplicates in the next.
        Table t;
        Order o;
        sourceChangePropogationInMath(c.changedRow, o.bytes, t.cells, t.states);
        EXPECT_EQ(o.pairs(), c.compiled) << "row " << c.changedRow;
    }
}

TEST(CodeGenOrder, RecordLengthChangeQueuesEveryActiveMathAndEveryUserReadingAChannel)
{
    Table t;
    Order o;
    // The 7 becomes the second number of every queued pair. Measurement 1 is queued although it
    // reads channel 1 only by way of math 1.
    recordLengthChangePropogationInMath(o.bytes, t.cells, 7, t.states);
    Pairs got = o.pairs();
    // Sorted because this test checks which rows are queued, not their sequence.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (Pairs{{4, 7}, {5, 7}, {12, 7}, {13, 7}})) << "math 2 reads only a reference but recompiles";

    // With these four rows inactive the table still names them as readers, yet nothing is queued.
    t.states[4] = t.states[5] = t.states[12] = t.states[13] = 0;
    Order none;
    recordLengthChangePropogationInMath(none.bytes, t.cells, 7, t.states);
    EXPECT_TRUE(none.pairs().empty());
}

TEST(CodeGenOrder, CheckForRecompileAnswersWhetherAUserDependsOnTheRow)
{
    Table t;
    // A changed row of -1 stands for any channel. Column 4 answers 1 to it through math 1, while
    // column 1 answers 0 because reference 1 is all it reads.
    const struct {
        int column, changedRow, depends;
    } cases[] = {
        {4, 0, 1}, {4, -1, 1}, {4, 1, 0}, {1, 8, 1}, {1, -1, 0}, {5, 4, 0}, {4, 4, 1},
    };
    for (const auto& c : cases) {
        Order o;
        EXPECT_EQ(checkForRecompile(t.cells, c.column, 1, c.changedRow, o.bytes), c.depends)
            << "column " << c.column << " row " << c.changedRow;
        // The order is filled exactly when the answer is 1.
        EXPECT_EQ(o.pairs().empty(), c.depends == 0);
    }
}

}  // namespace code_gen_order_test

namespace code_gen_order_test {

// Makes a waveform set of the given kind. The number of points is applied to vectors alone; for a
// scalar it is ignored.
WfmFacade* record(WfmDataType kind, uint32_t points)
{
    WfmFacade* f = wfmCreateWaveformSet(WFMSET_SINGLE, kind, 1, 0);
    if (kind == WFMDATA_VECTOR)
        setWaveformSizeAndOffsets(f, EXPLICIT_INT16, 0, points, 0, 0, 0, 0, 0);
    return f;
}

TEST(MathTemporaryCount, VectorTemporariesCountInRecordsOfTheTargetRoundedUp)
{
    const struct {
        std::vector<uint32_t> vectors;   // temporaries, the last one persistent
        bool scalar;                     // a scalar temporary besides
        uint32_t target;
        uint32_t count;
    } cases[] = {
        {{1000, 1000}, false, 500, 4},
        {{1000, 1001}, true, 500, 5},
        {{}, true, 500, 0},
        {{1000}, false, 0, 0},   // a target without samples holds none
    };
    for (const auto& c : cases) {
        MathMeas_RTL_Data program;
        uint16_t temporaries = 0;
        // Writing i + 1 < size keeps an empty list from wrapping around, as size - 1 would. The
        // last vector is left for the persistent slot below, so a list of one has no ordinary
        // temporary.
        for (size_t i = 0; i + 1 < c.vectors.size(); ++i)
            program.MathMeas_SetWfmTemporaries(record(WFMDATA_VECTOR, c.vectors[i]), temporaries++);
        if (c.scalar)
            program.MathMeas_SetWfmTemporaries(record(WFMDATA_SCALAR_CONST, 0), temporaries++);
        program.MathMeas_SetNumberOfWfmTemporaries(temporaries);
        if (!c.vectors.empty()) {
            program.MathMeas_SetWfmPersistentTemporaries(record(WFMDATA_VECTOR, c.vectors.back()), 0);
            program.MathMeas_SetNumberOfPersistentWfmTemporaries(1);
        }
        program.MathMeas_SetWfmTarget(record(WFMDATA_VECTOR, c.target));
        EXPECT_EQ(mathTemporaryCount(&program), c.count) << "target " << c.target;
    }
}

}  // namespace code_gen_order_test
