// The resource table: cells and mappings, reference counting, the user states,
// switching users on and off and the cascades, on the instrument's own
// definition where the working or check-point values are read.
#include "mathmeas/compiler/resource_table.h"
#include "mathmeas/compiler/code_gen_order.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "definition_store_fixture.h"
#include "mathmeas/compiler/mathmeas_token_stack_handles.h"
#include "mathmeas/compiler/mathmeas_tokens.h"
#include "paramdb/constraint_manager.h"
#include "run_in_task.h"

namespace resource_table_test {

// Checks the reference counting that decides which waveforms, measurements and other users are
// active. A table cell says that the column's user reads the row; a row's count is its own user
// state plus the reads of active columns. Callers first change a row's state and then apply it
// with the activation call, which takes or releases the sources and may refuse. Cascades switch
// rows off together with math, measurements and histogram that read them. The tests own the
// arrays, while modes, definitions and check-point values come from a store transaction; a random
// run compares counts with a recount.
constexpr uint32_t kOn = 0x00268004u, kOff = 0x00264004u;
constexpr uint32_t kMeasNone = 0x006D4084u, kMeasRise = 0x0025C084u;
constexpr uint32_t kWfmDefined = 0x00670004u, kWfmUndefined = 0x00774004u;

constexpr uint32_t kActivationState = 0x00C14050u, kWfmState = 0x003C8070u;
constexpr uint32_t kMeasDisplayState = 0x00998070u, kHistogramState = 0x00AA4070u;
constexpr uint32_t kRefDefined = 0x00B80070u, kZvhMode = 0x00934070u, kMathTokenStack = 0x00C0C054u;
constexpr uint32_t kResourceTable = 0x00BEC06Cu, kCounters = 0x00BE806Cu;

// The view in which an open transaction reads and writes; the tests read committed values through
// view 36.
constexpr uint32_t kWorking = 40;

// Expects the body to be stopped and returns how many times the text was logged, so callers
// compare with 1 to see that the named check stopped it, and not another one.
int assertionsOf(const std::string& text, std::function<void()> body)
{
    fwtest::LogCapture log;
    EXPECT_EQ(1, fwtest::runInTaskState(std::move(body))) << "the task stops";
    return log.count(text);
}

// The three arrays a constraint hands over, with blocks as the store gives them.
struct Resources {
    // The buffers are larger than the lengths given in the blocks below, so a block can grow
    // without moving its data.
    std::vector<uint8_t> tableBytes = std::vector<uint8_t>(2048, 0);
    std::vector<uint8_t> counterBytes = std::vector<uint8_t>(256, 0);
    std::vector<uint8_t> deactivationBytes = std::vector<uint8_t>(16, 0);
    std::vector<uint8_t> orderBytes = std::vector<uint8_t>(256, 0);
    dbmsBlock table{RESOURCE_TABLE_BYTES, nullptr};
    dbmsBlock counters{RESOURCE_ACTIVATION_ROWS, nullptr};
    dbmsBlock deactivations{2, nullptr};
    // Length 0 means that nothing is queued for code generation yet.
    dbmsBlock order{0, nullptr};
    int16_t states[RESOURCE_ACTIVATION_ROWS] = {};
    // Indexed by table row: 0-3 channels, 4-7 math, 8-11 references.
    uint32_t wfm[12] = {};
    // Indexed by measurement number 1-8, which is the row minus 11; element 0 belongs to no row.
    // The types array follows the same numbering.
    uint32_t meas[9] = {};
    uint32_t types[9] = {};
    uint32_t histo[1] = {kOff};

    Resources()
    {
        // Each block must point into this object's own vector, which is why the constructor and
        // the assignment both set the pointers.
        table.data = tableBytes.data();
        counters.data = counterBytes.data();
        deactivations.data = deactivationBytes.data();
        order.data = orderBytes.data();
        for (uint32_t& w : wfm)
            w = kOff;
        for (uint32_t& m : meas)
            m = kOff;
        for (uint32_t& t : types)
            t = kMeasNone;
    }
    // A memberwise copy would leave the blocks pointing into the other object's buffers, so copies
    // go through the assignment below.
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources& o)
    {
        tableBytes = o.tableBytes;
        counterBytes = o.counterBytes;
        deactivationBytes = o.deactivationBytes;
        orderBytes = o.orderBytes;
        table.length = o.table.length;
        counters.length = o.counters.length;
        deactivations.length = o.deactivations.length;
        order.length = o.order.length;
        std::memcpy(states, o.states, sizeof states);
        std::memcpy(wfm, o.wfm, sizeof wfm);
        std::memcpy(meas, o.meas, sizeof meas);
        std::memcpy(types, o.types, sizeof types);
        histo[0] = o.histo[0];
        // The pointers are taken again after the vectors are assigned, since an assignment may
        // give a vector new storage.
        table.data = tableBytes.data();
        counters.data = counterBytes.data();
        deactivations.data = deactivationBytes.data();
        order.data = orderBytes.data();
        return *this;
    }

    // Rows lie one after another with 18 columns each, so cell (1, 17) is byte 35.
    uint8_t& cell(int row, int column) { return tableBytes[row * FIRST_Column_Size + column]; }
    int count(int row) const { return counterBytes[row]; }
    // The pair (row, 1) is in the code-generation order.
    bool queued(int row) const
    {
        uint8_t pairs[63][2];
        // An empty block has no encoded order to decode, so it counts as no pairs.
        const int32_t n = order.length > 0 ? codeGenOrderPairs(orderBytes.data(), pairs, 63) : 0;
        for (int i = 0; i < n; ++i)
            if (pairs[i][0] == row && pairs[i][1] == 1)
                return true;
        return false;
    }
    // Counts the users switched off through an activation call; a source that merely loses its
    // last holder is not among them.
    int deactivated() const { return resourceDeactivationCount(&deactivations); }

    // The new state is not an argument: the caller writes states[row] first, and this call applies
    // it by taking or releasing what the math column reads.
    int32_t math(int row) { return setMathActivationState(row, &deactivations, &order, &table, &counters, states, 1); }
    // The same order holds here: states[row] is set first. It serves the measurement, histogram
    // and later rows from 12 to 25.
    int32_t user(int row)
    {
        return set_Meas_Histo_ZizIR_MaskC_ActivationState(row, &deactivations, &order, &table, &counters, states);
    }
    void chans(int first, int last)
    {
        deactivateChans(first, last, wfm, meas, types, histo, &deactivations, &order, &table, &counters, states);
    }
    void allMath() { deactivateAllMath(wfm, meas, types, histo, &deactivations, &order, &table, &counters, states); }
    void allHisto() { deactivateAllHisto(wfm, meas, types, histo, &deactivations, &order, &table, &counters, states); }
    // Switches off the readers of the given row along with it; the random run calls it for rows 0
    // to 20.
    void turnOff(int row)
    {
        turnOFF_allUsing_a_row(row, wfm, meas, types, histo, &deactivations, &order, &table, &counters, states);
    }
};

// Cells and mappings ---------------------------------------------------------

TEST(ResourceTableCells, LastRowAndColumnAreCellsAndTheNextOnesAreFaults)
{
    // Static, so that the lambdas below reach it without a capture and it outlives a task stopped
    // in the middle of a call.
    static uint8_t table[RESOURCE_TABLE_BYTES] = {};
    setResourceTableAt(table, 28, 17, 0x5A);
    EXPECT_EQ(table[RESOURCE_TABLE_BYTES - 1], 0x5A);
    EXPECT_EQ(getResourceTableAt(table, 28, 17), 0x5A);
    EXPECT_EQ(getResourceTableAt(table, 1, 2), 0);

    // Row 29 would start at byte 522, just past the table.
    EXPECT_EQ(assertionsOf("Assertion failed: row < FIRST_Row_Size", [] { getResourceTableAt(table, 29, 0); }), 1);
    EXPECT_EQ(assertionsOf("Assertion failed: row < FIRST_Row_Size", [] { setResourceTableAt(table, 29, 0, 1); }), 1);
    // Column 18 of row 0 would be byte 18, which is cell (1, 0) and still inside the table, so
    // only a check on the column itself can notice it.
    EXPECT_EQ(assertionsOf("Assertion failed: column < FIRST_Column_Size",
                           [] { getResourceTableAt(table, 0, 18); }),
              1);
    EXPECT_EQ(assertionsOf("Assertion failed: column < FIRST_Column_Size",
                           [] { setResourceTableAt(table, 0, 18, 1); }),
              1);
}

TEST(ResourceTableCells, TemporaryCountIsStoredLowByteFirstInRowsTwentySixToTwentyEight)
{
    uint8_t table[RESOURCE_TABLE_BYTES] = {};
    // The 24-bit count is split over three rows of the math's own column: 0x56 in row 26, 0x34 in
    // row 27 and 0x12 in row 28.
    setResourceTableForTempMathBytes(table, 2, 0x123456);
    EXPECT_EQ(table[26 * 18 + 2], 0x56);
    EXPECT_EQ(table[27 * 18 + 2], 0x34);
    EXPECT_EQ(table[28 * 18 + 2], 0x12);
    EXPECT_EQ(getResourceTableForTempMathBytes(table, 2), 0x123456u);
    EXPECT_EQ(getResourceTableForTempMathBytes(table, 1), 0u) << "another column stays";
    // The top byte 0xAB has no row to go to and is dropped without a fault.
    setResourceTableForTempMathBytes(table, 2, 0xAB654321u);
    EXPECT_EQ(getResourceTableForTempMathBytes(table, 2), 0x654321u) << "only 24 bits are kept";
    EXPECT_EQ(table[25 * 18 + 2], 0) << "rows above the temporary bytes stay";
}

TEST(ResourceTableCells, ColumnsAndRowsMapBothWays)
{
    // Columns 0-3 are the math rows 4-7, and from column 4 on the row is the column plus 8, up to
    // column 17 and row 25.
    const struct {
        int32_t column, row;
    } columns[] = {{0, 4},   {3, 7},   {4, 12},  {11, 19}, {12, 20}, {13, 21},
                   {14, 22}, {17, 25}, {18, -1}, {-1, -1}};
    for (const auto& c : columns)
        EXPECT_EQ(resourceTableColumnToRow(c.column), c.row) << "column " << c.column;

    // Channels (0-3) and references (8-11) read nothing, so they have no column and give -1, like
    // rows outside the activation range.
    const struct {
        int32_t row, column;
    } rows[] = {{0, -1},  {3, -1},  {4, 0},   {7, 3},   {8, -1},  {11, -1}, {12, 4},
                {19, 11}, {20, 12}, {21, 13}, {22, 14}, {25, 17}, {26, -1}, {-1, -1}};
    for (const auto& r : rows)
        EXPECT_EQ(resourceTableRowToColumn(r.row), r.column) << "row " << r.row;
}

TEST(ResourceTableCells, SlotsMapToTheirRowsAndSlotsWithoutOneToMinusOne)
{
    // Slot 13 has no row, so the distance grows there: slot 11 is row 10, one less, while slot 14
    // is row 12, two less.
    const struct {
        WfmSlotIdType slot;
        int32_t row;
        const char* what;
    } cases[] = {
        {1, 0, "channel 1"},       {6, 5, "math 2"},           {11, 10, "reference 3"},
        {14, 12, "measurement 1"}, {21, 19, "measurement 8"},  {22, 20, "the histogram"},
        {0, -1, "a temporary"},    {13, -1, "MEAS0 and SnapSlot"}, {23, -1, "the further kind"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(slotIdToResourceTableRow(c.slot), c.row) << c.what;
}

// On the definition -------------------------------------------------------

class ResourceTableOnTheDefinition : public deftest::DefinitionStoreTest {
protected:
    void SetUp() override
    {
        // A failure inside the helper ends only the helper, so it is checked here to keep the rest
        // of the set-up from running on a closed store.
        ASSERT_NO_FATAL_FAILURE(openDefinition());
        collectErrors();
        ASSERT_EQ(run(1, {}), 0);
        RecallInProgress = 0;
    }
    void TearDown() override
    {
        RecallInProgress = 0;
        // A failed assertion can leave a test with its transaction open; it is rolled back before
        // the definition closes.
        if (open)
            end(false);
        // The store holds only the numbers of the token stacks, so the stacks registered by a test
        // are released here.
        for (uint32_t h : stacks)
            tokenStackDestroy(h);
        closeDefinition();
    }

    void begin()
    {
        // When this fails the function returns with open still false, so TearDown does not try to
        // roll back a transaction that never began.
        ASSERT_EQ(store->dbmsBegin(kAccess, &transId), 0);
        open = true;
        // Errors of an earlier transaction are dropped, so a count taken after end() belongs to
        // this transaction alone.
        errors.clear();
    }
    // Commits or rolls back; the reported errors are in `errors` afterwards.
    void end(bool commit, unsigned char save = 0)
    {
        // A failed commit or rollback is recorded without returning, so that the flag is still
        // cleared and the errors are still handed out.
        if (commit)
            EXPECT_EQ(store->dbmsCommit(kAccess, transId, save), 0);
        else
            EXPECT_EQ(store->dbmsRollback(kAccess, transId), 0);
        open = false;
        // The errors reach the list only with this call, so tests look at it after end() and not
        // before.
        reporter->distributeErrors(kAccess);
    }
    // Writes an uncommitted value; an element of -1 addresses a parameter that is not an array.
    template <typename T>
    void work(uint32_t id, T v, int32_t elem = -1)
    {
        // The store gets only an address, so T must be the parameter's exact stored type; this is
        // why callers cast to int16_t for states and to int32_t for stack numbers.
        EXPECT_EQ(store->dbmsSetCurrentValue(kWorking, id, &v, elem), 0) << std::hex << id;
    }
    // A definition (a parsed token stack) for math column m in the working view;
    // what it reads is set in the table by the test.
    void defineMath(int m)
    {
        const uint32_t h = tokenStackRegister(new MathMeasTokenStack());
        // 0 in the parameter stands for no definition, so a usable number must differ from it.
        ASSERT_NE(h, 0u);
        // Remembered for TearDown, which destroys the stack.
        stacks.push_back(h);
        work(kMathTokenStack, static_cast<int32_t>(h), m);
    }
    // Runs body in a task as "tmgr" runs constraints; true when it ended.
    static bool inTask(std::function<void()> body) { return fwtest::runInTaskState(std::move(body)) == 0; }

    int32_t transId = 0;
    bool open = false;
    std::vector<uint32_t> stacks;
};

TEST_F(ResourceTableOnTheDefinition, FactoryValuesHoldEveryRowAndChannelOneIsHeldByItsUser)
{
    // Element 25 is the last activation row, so this also shows that the stored array reaches that
    // far.
    EXPECT_EQ(value<int16_t>(kActivationState, 25), 0);
    EXPECT_EQ(value<int16_t>(kActivationState, 0), 1);
    dbmsBlock b{0, nullptr};
    ASSERT_EQ(store->dbmsGetCurrentValue(36, kResourceTable, &b, -1), 0);
    EXPECT_EQ(b.length, RESOURCE_TABLE_BYTES);
    // The store hands out an allocated buffer that the caller has to free.
    std::free(b.data);
    // Length and pointer are reset so that the next read does not start from the freed buffer.
    b = dbmsBlock{0, nullptr};
    ASSERT_EQ(store->dbmsGetCurrentValue(36, kCounters, &b, -1), 0);
    ASSERT_EQ(b.length, RESOURCE_ACTIVATION_ROWS);
    EXPECT_EQ(b.data[0], 1);
    std::free(b.data);
}

TEST_F(ResourceTableOnTheDefinition, MeasurementReadingOneChannelTwiceHoldsItTwice)
{
    Resources r;
    // Each nibble is one source of the measurement: low and high both set mean that both sources
    // are channel 1, and each takes its own count.
    r.cell(0, 6) = 0x11;   // measurement 3: both sources channel 1
    r.cell(1, 6) = 0x00;
    activateSource(0, &r.counters, r.states);   // channel 1's own user
    begin();
    // Row 14 is measurement 3, whose reads are in column 6.
    r.states[14] = 1;
    ASSERT_TRUE(inTask([&] { EXPECT_EQ(r.user(14), 0); }));
    // One for the channel's own user and two for the nibbles.
    EXPECT_EQ(r.count(0), 3);
    EXPECT_TRUE(r.queued(14));
    EXPECT_EQ(r.deactivated(), 0);

    r.states[14] = 0;
    ASSERT_TRUE(inTask([&] { EXPECT_EQ(r.user(14), 0); }));
    // Both nibbles are released and the channel's own user remains, so the channel stays active.
    EXPECT_EQ(r.count(0), 1);
    EXPECT_EQ(r.states[0], 1);
    EXPECT_EQ(r.deactivated(), 1);
    end(true);
    EXPECT_TRUE(errors.empty());
}

TEST_F(ResourceTableOnTheDefinition, CountsAndNibblesOutsideTheirRangesAreFaults)
{
    static Resources r;
    r = Resources();
    // The count of row 3 is 0, and taking one from an unsigned byte gives 255, which the limit of
    // 128 catches.
    EXPECT_EQ(assertionsOf("Assertion failed: activationCountsForThisWindow->bytePtr[whichWfm] < 128",
                           [] { deactivateSource(3, &r.counters, r.states); }),
              1);
    // The stopped call may have left its arrays half changed, so the second fault starts from
    // fresh ones.
    r = Resources();
    // A nibble is a flag, 0 or 1; 2 in the low nibble of measurement 1's column is out of range.
    r.cell(2, 4) = 0x02;
    r.states[12] = 1;
    EXPECT_EQ(assertionsOf("Assertion failed: low <= 1 && high <= 1", [] { r.user(12); }), 1);
}

TEST_F(ResourceTableOnTheDefinition, UserStatesMoveCountsExceptARecalledStateEqualToTheCheckPoint)
{
    // Check point: channel 1 ON, everything else OFF (factory values).
    const struct {
        const char* what;
        int recall;
        uint32_t state;
        // The setters number their users differently: waveforms by row (5 is math 2), measurements
        // by their own number (4 is row 15), the histogram by 0 for row 20.
        std::function<void(uint32_t, Resources&)> set;
        int row;
        // Each row starts with a count of 1. In a recall channel 1 ON equals the check point and
        // leaves 1, while OFF differs and gives 0. Outside a recall ON always adds, giving 2.
        int countAfter;
    } cases[] = {
        {"channel 1 ON in a recall", 1, kOn, [](uint32_t s, Resources& r) { set_CH_Math_Ref_UserState(s, 0, &r.counters, r.states); }, 0, 1},
        {"channel 1 ON outside", 0, kOn, [](uint32_t s, Resources& r) { set_CH_Math_Ref_UserState(s, 0, &r.counters, r.states); }, 0, 2},
        {"channel 1 OFF in a recall", 1, kOff, [](uint32_t s, Resources& r) { set_CH_Math_Ref_UserState(s, 0, &r.counters, r.states); }, 0, 0},
        {"math 2 OFF in a recall", 1, kOff, [](uint32_t s, Resources& r) { set_CH_Math_Ref_UserState(s, 5, &r.counters, r.states); }, 5, 1},
        {"measurement 4 OFF in a recall", 1, kOff, [](uint32_t s, Resources& r) { set_Meas_UserState(s, 4, &r.counters, r.states); }, 15, 1},
        {"measurement 4 ON in a recall", 1, kOn, [](uint32_t s, Resources& r) { set_Meas_UserState(s, 4, &r.counters, r.states); }, 15, 2},
        {"histogram OFF in a recall", 1, kOff, [](uint32_t s, Resources& r) { set_Histo_UserState(s, 0, &r.counters, r.states); }, 20, 1},
        {"histogram OFF outside", 0, kOff, [](uint32_t s, Resources& r) { set_Histo_UserState(s, 0, &r.counters, r.states); }, 20, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Resources r;
        // Without this holder, the cases that switch a user off would take the count below zero
        // and stop the task.
        activateSource(c.row, &r.counters, r.states);   // one user already holds the row
        begin();
        RecallInProgress = static_cast<unsigned char>(c.recall);
        ASSERT_TRUE(inTask([&] { c.set(c.state, r); }));
        RecallInProgress = 0;
        // Only the local arrays are compared, so nothing needs committing.
        end(false);
        EXPECT_EQ(r.count(c.row), c.countAfter);
        EXPECT_EQ(r.states[c.row], c.countAfter > 0 ? 1 : 0);
    }
}

TEST_F(ResourceTableOnTheDefinition, UndefinedReferenceIsRefusedExceptInARecall)
{
    const struct {
        const char* what;
        uint32_t defined;
        int16_t state;
        int recall;
        int32_t result;
    } cases[] = {
        {"undefined, switched on", kWfmUndefined, 1, 0, 1},
        {"undefined, switched on in a recall", kWfmUndefined, 1, 1, 0},
        {"undefined, switched off", kWfmUndefined, 0, 0, 0},
        {"defined, switched on", kWfmDefined, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int16_t states[RESOURCE_ACTIVATION_ROWS] = {};
        // Row 10 is reference 3, whose defined flag is element 2, the row minus 8.
        states[10] = c.state;
        begin();
        work(kRefDefined, c.defined, 2);
        // Set just around the call, because the flag is global and changes how later calls behave.
        RecallInProgress = static_cast<unsigned char>(c.recall);
        int32_t result = -1;
        ASSERT_TRUE(inTask([&] { result = setRefActivationState(10, states); }));
        RecallInProgress = 0;
        // A refusal rolls the transaction back, as a failed constraint would require, and end()
        // also delivers the error counted below.
        end(result == 0);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(errors.count(74), c.result == 1 ? 1u : 0u);
    }
}

TEST_F(ResourceTableOnTheDefinition, MathSwitchedOnNeedsADefinitionAndNoFastRaster)
{
    const struct {
        const char* what;
        uint32_t zvh;
        bool defined;
        int32_t result;
        // The error reported with the refusal; 0 means that none may be reported.
        uint32_t error;
    } cases[] = {
        {"in the fast-raster mode", kOn, true, 1, 62},
        {"without a definition", kOff, false, 1, 63},
        {"defined", kOff, true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Resources r;
        r.cell(0, 0) = 1;   // math 1 reads channel 1 and reference 2
        r.cell(9, 0) = 1;
        begin();
        // The mode is written in the working view, so the activation call sees it before a commit.
        work(kZvhMode, c.zvh);
        if (c.defined)
            defineMath(0);
        // The state is on before the call, and the refused cases check that no source was taken
        // and nothing was queued in spite of it.
        r.states[4] = 1;
        int32_t result = -1;
        ASSERT_TRUE(inTask([&] { result = r.math(4); }));
        end(result == 0);
        EXPECT_EQ(result, c.result);
        if (c.error != 0)
            EXPECT_EQ(errors.count(c.error), 1u);
        else
            EXPECT_TRUE(errors.empty());
        EXPECT_EQ(r.count(0), c.result == 0 ? 1 : 0);
        EXPECT_EQ(r.count(9), c.result == 0 ? 1 : 0);
        // Reference 2 has no user of its own here, so it becomes active purely as a source of math
        // 1.
        EXPECT_EQ(r.states[9], c.result == 0 ? 1 : 0);
        EXPECT_EQ(r.queued(4), c.result == 0);
    }
}

TEST_F(ResourceTableOnTheDefinition, MathSwitchedOffReleasesItsSourcesCountsAndForgetsItsTemporaries)
{
    Resources r;
    r.cell(0, 0) = 1;
    r.cell(5, 0) = 1;   // math 1 reads channel 1 and math 2
    // A count of 3 is left behind on purpose, so that the zero at the end shows it was cleared by
    // switching off.
    setResourceTableForTempMathBytes(r.table.data, 0, 3);
    begin();
    defineMath(0);
    r.states[4] = 1;
    ASSERT_TRUE(inTask([&] { EXPECT_EQ(r.math(4), 0); }));
    EXPECT_EQ(r.count(5), 1);
    EXPECT_EQ(r.states[5], 1) << "math 2 becomes active as a source";

    // The cells stay as they are; the release reads them again to find which rows to let go.
    r.states[4] = 0;
    ASSERT_TRUE(inTask([&] { EXPECT_EQ(r.math(4), 0); }));
    end(true);
    EXPECT_EQ(r.count(0), 0);
    EXPECT_EQ(r.count(5), 0);
    EXPECT_EQ(r.states[0], 0);
    EXPECT_EQ(r.states[5], 0);
    // Math 2 became inactive too, but only by losing its last holder, so just math 1 is counted.
    EXPECT_EQ(r.deactivated(), 1);
    EXPECT_EQ(getResourceTableForTempMathBytes(r.table.data, 0), 0u);
}

TEST_F(ResourceTableOnTheDefinition, RecalledActivationEqualToTheCheckPointChangesNothing)
{
    Resources r;
    // The cell says that math 1 reads channel 2 although its count is 0, so a release carried out
    // by mistake would show as a count below zero.
    r.cell(1, 0) = 1;
    begin();
    RecallInProgress = 1;
    r.states[4] = 0;   // math 1 is inactive at the check point too
    ASSERT_TRUE(inTask([&] { EXPECT_EQ(r.math(4), 0); }));
    r.states[12] = 0;
    ASSERT_TRUE(inTask([&] { EXPECT_EQ(r.user(12), 0); }));
    RecallInProgress = 0;
    end(false);
    EXPECT_EQ(r.deactivated(), 0);
    EXPECT_EQ(r.count(1), 0) << "no count fell below zero";
}

// Cascades -------------------------------------------------------------------

// Math 1 reads channel 2; measurement 3 reads math 1; every user is on and holds
// what it reads.
struct MathOnChannelTwo : Resources {
    // Needs an open transaction with a definition for math 1, since switching the math on is
    // refused otherwise. The caller passes the task runner so that these calls run as constraints
    // do.
    explicit MathOnChannelTwo(std::function<void(std::function<void()>)> run)
    {
        cell(1, 0) = 1;
        // Row 4 is math 1 and column 6 measurement 3; only the low nibble is set, so it is read
        // once.
        cell(4, 6) = 0x01;
        wfm[1] = wfm[4] = kOn;
        meas[3] = kOn;
        types[3] = kMeasRise;
        // Each user first gets its own state and then the call that takes its sources. That leaves
        // channel 2 and math 1 with two holders each: their own user and one reader.
        run([this] {
            set_CH_Math_Ref_UserState(kOn, 1, &counters, states);
            set_CH_Math_Ref_UserState(kOn, 4, &counters, states);
            EXPECT_EQ(math(4), 0);
            set_Meas_UserState(kOn, 3, &counters, states);
            EXPECT_EQ(user(14), 0);
        });
    }
};

TEST_F(ResourceTableOnTheDefinition, ChannelSwitchedOffTakesTheMeasurementOffBeforeTheMath)
{
    begin();
    // Must come before the arrays are built, because their constructor already switches math 1 on.
    defineMath(0);
    auto run = [this](std::function<void()> f) { ASSERT_TRUE(inTask(std::move(f))); };
    MathOnChannelTwo r(run);
    ASSERT_EQ(r.count(1), 2);
    ASSERT_EQ(r.count(4), 2);
    // The range covers all four channels; those already off are passed over without harm to the
    // counts.
    run([&] { r.chans(0, 3); });
    end(true);
    // The measurement holds math 1 and math 1 holds channel 2, so the counts reach zero only if
    // both readers go off as well.
    EXPECT_EQ(r.wfm[1], kOff);
    EXPECT_EQ(r.meas[3], kOff);
    EXPECT_EQ(r.types[3], kMeasNone);
    EXPECT_EQ(r.wfm[4], kOff);
    for (int row : {1, 4, 14}) {
        EXPECT_EQ(r.count(row), 0) << row;
        EXPECT_EQ(r.states[row], 0) << row;
    }
    // The channel itself is not in this number.
    EXPECT_EQ(r.deactivated(), 2) << "the measurement and the math";
}

TEST_F(ResourceTableOnTheDefinition, AllMathAndTheHistogramGoOffWithTheirReadersButNotColumnsThirteenToSeventeen)
{
    auto run = [this](std::function<void()> f) { ASSERT_TRUE(inTask(std::move(f))); };
    begin();
    defineMath(0);
    {
        MathOnChannelTwo r(run);
        // Column 13 belongs to row 21, whose user is not switched off by a cascade.
        r.cell(4, 13) = 1;   // mask counting reads math 1 too
        r.states[21] = 1;
        run([&] { EXPECT_EQ(r.user(21), 0); });
        // Its own user, measurement 3 and mask counting.
        ASSERT_EQ(r.count(4), 3);
        run([&] { r.allMath(); });
        EXPECT_EQ(r.wfm[4], kOff);
        EXPECT_EQ(r.meas[3], kOff);
        EXPECT_EQ(r.types[3], kMeasNone);
        EXPECT_EQ(r.states[21], 1) << "mask counting stays on";
        // The own user and the measurement are gone, one reader is left. Since math 1 therefore
        // stays active, it also keeps its hold on channel 2 next to that channel's own user.
        EXPECT_EQ(r.count(4), 1) << "and holds math 1";
        EXPECT_EQ(r.states[4], 1);
        EXPECT_EQ(r.count(1), 2) << "which still holds channel 2";
        EXPECT_EQ(r.count(14), 0);
    }
    {
        // A second set of arrays starts empty within the same transaction.
        Resources r;
        r.cell(0, 12) = 1;    // the histogram reads channel 1
        r.cell(20, 7) = 1;    // measurement 4 reads the histogram
        r.histo[0] = kOn;
        r.meas[4] = kOn;
        r.types[4] = kMeasRise;
        run([&] {
            set_Histo_UserState(kOn, 0, &r.counters, r.states);
            EXPECT_EQ(r.user(20), 0);
            set_Meas_UserState(kOn, 4, &r.counters, r.states);
            EXPECT_EQ(r.user(15), 0);
        });
        // Its own user and measurement 4.
        ASSERT_EQ(r.count(20), 2);
        run([&] { r.allHisto(); });
        EXPECT_EQ(r.histo[0], kOff);
        EXPECT_EQ(r.meas[4], kOff);
        EXPECT_EQ(r.types[4], kMeasNone);
        // Channel 1 was held by the histogram alone, so it goes inactive with it.
        for (int row : {0, 15, 20}) {
            EXPECT_EQ(r.count(row), 0) << row;
            EXPECT_EQ(r.states[row], 0) << row;
        }
        // Measurement 4 and the histogram.
        EXPECT_EQ(r.deactivated(), 2);
    }
    end(false);
}

// Rows 21-25 and the dumps ----------------------------------------------------

TEST_F(ResourceTableOnTheDefinition, LastUserColumnHoldsItsRowsAndItsStateLivesAtElementTwentyFive)
{
    // The working table, counters and states as the constraints get them.
    auto load = [this](Resources& r) {
        // Blocks are copied into the fixed buffers and then freed, so the arrays stay valid after
        // the read.
        dbmsBlock b{0, nullptr};
        ASSERT_EQ(store->dbmsGetCurrentValue(kWorking, kResourceTable, &b, -1), 0);
        std::memcpy(r.tableBytes.data(), b.data, static_cast<size_t>(b.length));
        r.table.length = b.length;
        std::free(b.data);
        b = dbmsBlock{0, nullptr};
        ASSERT_EQ(store->dbmsGetCurrentValue(kWorking, kCounters, &b, -1), 0);
        std::memcpy(r.counterBytes.data(), b.data, static_cast<size_t>(b.length));
        r.counters.length = b.length;
        std::free(b.data);
        // The states are an ordinary array parameter and are read element by element, unlike the
        // two blocks.
        for (int k = 0; k < RESOURCE_ACTIVATION_ROWS; ++k)
            ASSERT_EQ(store->dbmsGetCurrentValue(kWorking, kActivationState, &r.states[k], k), 0);
    };
    // The activation calls change only the local arrays, so the result has to be written back
    // before the commit to become visible.
    auto storeBack = [this](Resources& r) {
        EXPECT_EQ(store->dbmsSetCurrentValue(kWorking, kResourceTable, &r.table, -1), 0);
        EXPECT_EQ(store->dbmsSetCurrentValue(kWorking, kCounters, &r.counters, -1), 0);
        for (int k = 0; k < RESOURCE_ACTIVATION_ROWS; ++k)
            work(kActivationState, r.states[k], k);
    };
    auto blockByte = [this](uint32_t id, int offset) {
        dbmsBlock b{0, nullptr};
        EXPECT_EQ(store->dbmsGetCurrentValue(36, id, &b, -1), 0);
        // -1 cannot be a byte, so an offset past the block fails the comparison.
        const int v = offset < b.length ? b.data[offset] : -1;
        std::free(b.data);
        return v;
    };

    begin();
    {
        Resources r;
        ASSERT_NO_FATAL_FAILURE(load(r));
        r.cell(1, 17) = 1;   // the last user reads channel 2
        r.states[25] = 1;
        ASSERT_TRUE(inTask([&] { EXPECT_EQ(r.user(25), 0); }));
        storeBack(r);
    }
    // Committed before the slot is saved, so that the slot contains the last user as active.
    end(true, 1);
    EXPECT_EQ(value<int16_t>(kActivationState, 25), 1);
    EXPECT_EQ(value<int16_t>(kActivationState, 1), 1);
    EXPECT_EQ(blockByte(kCounters, 1), 1);
    EXPECT_EQ(blockByte(kResourceTable, 1 * 18 + 17), 1);
    ASSERT_EQ(store->dbmsSaveSetupSlot(1), 0);

    begin();
    {
        Resources r;
        ASSERT_NO_FATAL_FAILURE(load(r));
        r.states[25] = 0;
        ASSERT_TRUE(inTask([&] { EXPECT_EQ(r.user(25), 0); }));
        // Channel 2 is released in the local arrays and written back, but the rollback leaves the
        // committed values as they were.
        EXPECT_EQ(r.count(1), 0);
        storeBack(r);
    }
    end(false);
    EXPECT_EQ(value<int16_t>(kActivationState, 25), 1) << "rolled back";
    EXPECT_EQ(blockByte(kCounters, 1), 1);

    begin();
    // Switches only the state off, so that the recall has a difference to undo.
    work(kActivationState, static_cast<int16_t>(0), 25);
    end(true);
    EXPECT_EQ(value<int16_t>(kActivationState, 25), 0);

    begin();
    // The flag covers the recall itself and is cleared before the commit.
    RecallInProgress = 1;
    ASSERT_EQ(store->dbmsRecallSetupSlot(1), 0);
    RecallInProgress = 0;
    end(true);
    EXPECT_EQ(value<int16_t>(kActivationState, 25), 1) << "recalled with the set-up";
}

TEST_F(ResourceTableOnTheDefinition, DumpShowsTheWorkingTableAndTheCheckPointTable)
{
    begin();
    // Written only in the working view, so the two halves of the dump must differ in the state of
    // math 1.
    work(kActivationState, static_cast<int16_t>(1), 4);
    std::vector<std::string> lines;
    {
        fwtest::LogCapture log;
        // Without arrays the call takes all values from the store.
        ASSERT_TRUE(inTask([] { dumpCurrentandCkptResource(nullptr, nullptr, nullptr, nullptr); }));
        lines = log.lines();
    }
    end(false);
    // Returns the number of lines when the text is not found; a search started from that value
    // returns it again, so the assertions after a nested search catch both.
    auto find = [&](const std::string& text, size_t from) {
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos)
                return i;
        return lines.size();
    };
    const size_t fresh = find("\tNew State", 0), checkpoint = find("\tCheck Point State", 0);
    ASSERT_LT(fresh, lines.size());
    ASSERT_LT(checkpoint, lines.size());
    ASSERT_LT(fresh, checkpoint);
    const size_t workingMath1 = find(" Math1", fresh), checkpointMath1 = find(" Math1", checkpoint);
    // Both halves contain a Math1 line, so the first one found must lie before the second heading
    // to belong to the working half.
    ASSERT_LT(workingMath1, checkpoint);
    ASSERT_LT(checkpointMath1, lines.size());
    // Count 0 and state 1, the uncommitted value; the check point below still shows 0.
    EXPECT_NE(lines[workingMath1].find("   0     1\n"), std::string::npos) << lines[workingMath1];
    EXPECT_NE(lines[checkpointMath1].find("   0     0\n"), std::string::npos) << lines[checkpointMath1];
    const size_t checkpointCh1 = find("   CH1", checkpoint);
    ASSERT_LT(checkpointCh1, lines.size());
    EXPECT_NE(lines[checkpointCh1].find("   1     1\n"), std::string::npos) << lines[checkpointCh1];

    uint8_t table[RESOURCE_TABLE_BYTES] = {};
    lines.clear();
    {
        fwtest::LogCapture log;
        ASSERT_TRUE(inTask([&] { dumpCurrentandCkptResource(table, nullptr, nullptr, nullptr); }));
        lines = log.lines();
    }
    const size_t givenCh1 = find("   CH1", 0);
    ASSERT_LT(givenCh1, lines.size());
    EXPECT_NE(lines[givenCh1].find("   ?   ?"), std::string::npos) << "arrays not given";
    const size_t ckptCh1 = find("   CH1", find("\tCheck Point State", 0));
    ASSERT_LT(ckptCh1, lines.size());
    // The check-point half still shows the stored count 1, but a ? for the state when a table is
    // given without states.
    EXPECT_NE(lines[ckptCh1].find("   1     ?"), std::string::npos) << lines[ckptCh1];
}

// Random transactions --------------------------------------------------------

// What must hold between transactions: every count is the number of active users
// holding the row (own user state, and each active column's reads, one per
// nibble), and rows 0-20 are active exactly while held.
void expectCountsAreHolders(Resources& r, const std::string& where)
{
    for (int row = 0; row < RESOURCE_ACTIVATION_ROWS; ++row) {
        int holders = 0;
        if (row < 12)
            holders += r.wfm[row] == kOn;
        else if (row < 20)
            holders += r.meas[row - 11] == kOn;
        else if (row == 20)
            holders += r.histo[0] == kOn;
        for (int c = 0; c < FIRST_Column_Size; ++c) {
            // The reads of an inactive user are still in the table but hold nothing.
            if (r.states[resourceTableColumnToRow(c)] == 0)
                continue;
            const uint8_t v = r.cell(row, c);
            // Adds both nibbles, so 0x11 counts as two holders.
            holders += (v & 0x0F) + (v >> 4);
        }
        ASSERT_EQ(r.count(row), holders) << where << ", row " << row;
        // Rows 21-25 are switched directly through their state and have no user state that counts,
        // so their state can be 1 with a count of 0.
        if (row <= 20) {
            ASSERT_EQ(r.states[row], holders > 0 ? 1 : 0) << where << ", row " << row;
        }
    }
}

TEST_F(ResourceTableOnTheDefinition, RandomTransactionsNeverAssertAndKeepCountsEqualToHolders)
{
    const unsigned seed = std::random_device{}();
    // The seed appears in each failure message, so a failing sequence can be repeated by putting
    // it in by hand.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };

    Resources r, saved;
    // Compared with the states to find the rows whose change has not been applied yet.
    bool held[RESOURCE_ACTIVATION_ROWS] = {};   // users whose reads are held
    bool savedHeld[RESOURCE_ACTIVATION_ROWS] = {};
    uint32_t handles[4];
    for (uint32_t& h : handles) {
        h = tokenStackRegister(new MathMeasTokenStack());
        ASSERT_NE(h, 0u);
        stacks.push_back(h);
    }
    // The run is limited by time, so the number of transactions varies from one machine to
    // another.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int transactions = 0, refused = 0;
    while (std::chrono::steady_clock::now() < until) {
        // The store can roll back only its own values; the arrays and the held flags need their
        // own copy.
        saved = r;
        std::memcpy(savedHeld, held, sizeof held);
        begin();
        // The mode is on in about one of eight transactions and a definition is absent in one of
        // three per math, which makes switching math on fail now and then.
        work(kZvhMode, pick(8) == 0 ? kOn : kOff);
        for (int m = 0; m < 4; ++m) {
            work(kMathTokenStack, pick(3) == 0 ? 0 : static_cast<int32_t>(handles[m]), m);
        }
        int32_t failed = 0;
        bool stopped = !inTask([&] {
            // The constraints of the definition: users switched on and off apply the
            // activation of each row that changed until nothing moves.
            auto settle = [&] {
                // Another pass is needed when a row activates one already passed: math 2 in row 5
                // may make math 1 in row 4 active as its source.
                for (bool moved = true; moved && failed == 0;) {
                    moved = false;
                    for (int row = 4; row < RESOURCE_ACTIVATION_ROWS && failed == 0; ++row) {
                        // References read nothing, so there is nothing to apply for them; channels
                        // are left out by starting at row 4.
                        if (row >= 8 && row < 12)
                            continue;
                        if ((r.states[row] != 0) == held[row])
                            continue;
                        // Marked before the call, because the call can itself change the states of
                        // other rows.
                        held[row] = r.states[row] != 0;
                        failed = row < 8 ? r.math(row) : r.user(row);
                        moved = true;
                    }
                }
            };
            for (int step = pick(4) + 1; step > 0 && failed == 0; --step) {
                const int what = pick(10);
                switch (what) {
                case 0: case 1: {   // a waveform's user state
                    const int row = pick(12);
                    const uint32_t s = pick(2) ? kOn : kOff;
                    // The setter counts each call, so repeating ON would add a second hold for the
                    // same user.
                    if (r.wfm[row] != s) {
                        r.wfm[row] = s;
                        set_CH_Math_Ref_UserState(s, row, &r.counters, r.states);
                    }
                    break;
                }
                case 2: {   // a measurement's display state
                    const int k = pick(8) + 1;
                    const uint32_t s = pick(2) ? kOn : kOff;
                    if (r.meas[k] != s) {
                        r.meas[k] = s;
                        set_Meas_UserState(s, k, &r.counters, r.states);
                    }
                    break;
                }
                case 3:   // the histogram
                    // When the histogram is on it is switched off without a further draw; when it
                    // is off it goes on half the time.
                    if (pick(2) && r.histo[0] != kOn) {
                        r.histo[0] = kOn;
                        set_Histo_UserState(kOn, 0, &r.counters, r.states);
                    } else if (r.histo[0] == kOn) {
                        r.histo[0] = kOff;
                        set_Histo_UserState(kOff, 0, &r.counters, r.states);
                    }
                    break;
                case 4: {   // new sources or a new definition of an inactive user
                    const int column = pick(FIRST_Column_Size);
                    const int row = resourceTableColumnToRow(column);
                    // Releasing reads the column again, so changing it while its sources are held
                    // would release rows that were never taken.
                    if (r.states[row] != 0 || held[row])
                        break;
                    // Clears the readable rows and leaves the temporary count in rows 26-28.
                    for (int i = 0; i < 26; ++i)
                        r.cell(i, column) = 0;
                    if (column >= 4 && column < 12) {
                        const int sources[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 20};
                        r.cell(sources[pick(13)], column) |= 0x01;
                        // Both draws may give the same row, which produces the 0x11 case.
                        r.cell(sources[pick(13)], column) |= 0x10;
                    } else {
                        // Math reads channels, references and lower math; the histogram
                        // reads a waveform.
                        const int reads = pick(3) + 1;
                        for (int n = 0; n < reads; ++n) {
                            int source = pick(12);
                            // Math that read itself or a higher math could form a ring whose
                            // members keep each other active. For column 1, row 5 gives 5 - 4 = 1
                            // and is replaced by channel 1.
                            if (column < 4 && source >= 4 && source < 8 && source - 4 >= column)
                                source = 0;
                            r.cell(source, column) = 1;
                        }
                    }
                    break;
                }
                case 5:
                    r.chans(pick(2), 2 + pick(2));
                    break;
                case 6:
                    r.allMath();
                    break;
                case 7:
                    r.allHisto();
                    break;
                case 8: {   // a user of columns 13-17, switched by its own constraint
                    const int row = 21 + pick(5);
                    // Only the state is toggled; settle() then takes or releases the sources.
                    r.states[row] = r.states[row] != 0 ? 0 : 1;
                    break;
                }
                default:
                    r.turnOff(pick(21));
                    break;
                }
                // Cases 5, 6, 7 and 9 are cascades. Without this update settle() would see their
                // rows as changed and release the same sources a second time.
                if (what >= 5 && what != 8) {
                    // A cascade releases what it switched off itself.
                    for (int row = 0; row < RESOURCE_ACTIVATION_ROWS; ++row)
                        held[row] = r.states[row] != 0;
                }
                settle();
            }
        });
        ASSERT_FALSE(stopped) << "transaction " << transactions << " stopped";
        // A refusal is an expected outcome: the arrays go back to the saved copy and the store is
        // rolled back, so both sides agree again.
        if (failed != 0) {
            ++refused;
            r = saved;
            std::memcpy(held, savedHeld, sizeof held);
        }
        end(failed == 0);
        ++transactions;
        // The check ends only its own function when it fails, so it is wrapped to end the loop as
        // well.
        ASSERT_NO_FATAL_FAILURE(expectCountsAreHolders(r, "transaction " + std::to_string(transactions)));
    }
    EXPECT_GT(transactions, 20);
    // Guards against a run in which the refusal path was never taken.
    EXPECT_GT(refused, 0) << "refusals were tried";
}

}  // namespace resource_table_test
