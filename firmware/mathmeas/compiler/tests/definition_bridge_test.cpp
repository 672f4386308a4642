// Definitions of math, measurements, the histogram, immediate and snapshot
// measurements, the code-generation order and the compile pass, on the
// instrument's own definition with the measurement libraries built.
#include "mathmeas/compiler/definition_bridge.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "definition_store_fixture.h"
#include "mathmeas/compiler/code_gen_order.h"
#include "mathmeas/compiler/mathmeas_constraint_utils.h"
#include "mathmeas/compiler/mathmeas_db_headers.h"
#include "mathmeas/compiler/mathmeas_libraries.h"
#include "mathmeas/compiler/mathmeas_status.h"
#include "mathmeas/compiler/mathmeas_token_stack_handles.h"
#include "mathmeas/compiler/mathmeas_tokens.h"
#include "mathmeas/compiler/ref_in_math.h"
#include "mathmeas/compiler/resource_table.h"
#include "mathmeas/runtime/math_program_handles.h"
#include "mathmeas/runtime/math_rtl_data.h"
#include "paramdb/dbms_mem_cleanup.h"
#include <fstream>
#include <map>
#include <sstream>
#include "run_in_task.h"
#include "mvl_test_paths.h"


namespace definition_bridge_test {

// Builds the libraries once, before the first test of the program runs. GoogleTest takes ownership
// of the environment and deletes it, so nothing here may; the pointer below exists to make the
// registration happen during static initialization.
class BuiltLibraries : public ::testing::Environment {
public:
    void SetUp() override { MathMeasCreateTheMathandMeasurementLibraries(); }
};
::testing::Environment* const built = ::testing::AddGlobalTestEnvironment(new BuiltLibraries);

constexpr size_t kTmgrStackBytes = 120000;
constexpr uint32_t kWorking = 40;

constexpr uint32_t kCh1 = 0x00448004u, kCh2 = 0x0044C004u, kMath1 = 0x00484004u, kRef1 = 0x004A0004u;
constexpr uint32_t kRise = 0x0025C084u, kDelay = 0x004EC084u, kPhase = 0x00514084u, kGain = 0x006F0084u;
constexpr uint32_t kMeasHistogram = 0x004F0004u, kHistoHoriz = 0x00570004u, kHistoVert = 0x0066C004u;
constexpr uint32_t kStart = 0x002B4004u, kStartComm = 0x011BC004u;

// The activation state has one element per resource row. Type and sources have one per measurement
// number, where 0 is the immediate measurement and number m sits in row 11 + m and column 3 + m.
constexpr uint32_t kActivationState = 0x00C14050u, kMeasType = 0x00778270u;
constexpr uint32_t kMeasSource1 = 0x0042C070u, kMeasSource2 = 0x00430070u;
constexpr uint32_t kHistogramFunction = 0x00A90070u, kHistoSource = 0x00AA00F0u;

// Joins all errors as message@position; for the text of a failed expectation.
std::string errorsOf(const MathMeasStatus& status)
{
    std::string out;
    for (uint16_t i = 0; i < status.MathMeasFetchErrorCount(); ++i)
        out += std::string(status.MathMeasFetchErrorMessage(i)) + "@" +
               std::to_string(status.MathMeasFetchErrorPosition(i)) + ";";
    return out;
}

// The enumerators a parameter's list names in the definition's source.
std::vector<uint32_t> enumListOf(const std::string& param)
{
    // Reads the file line by line: an enum line gives a name and its hexadecimal id, a param line
    // may carry a comma-separated list of such names. A file that cannot be opened yields an empty
    // result, which callers have to check.
    std::ifstream in(MVL_DBDEF_PATH);
    std::map<std::string, uint32_t> ids;
    std::string names, line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind, name, id;
        words >> kind >> name >> id;
        if (kind == "enum")
            ids[name] = static_cast<uint32_t>(std::stoul(id, nullptr, 16));
        if (kind == "param" && name == param) {
            // The key " list=" is six characters long, so the names start at at + 6. When no space
            // follows them, find returns npos and substr cuts the oversized length at the end of
            // the line.
            const size_t at = line.find(" list=");
            names = line.substr(at + 6, line.find(' ', at + 6) - at - 6);
        }
    }
    std::vector<uint32_t> out;
    std::istringstream list(names);
    // Names are resolved after the whole file has been read, so an enum line may stand after the
    // param that uses it. A name without an enum line makes at() throw.
    for (std::string n; std::getline(list, n, ',');)
        out.push_back(ids.at(n));
    return out;
}

// The working arrays a constraint hands over.
struct Working {
    uint8_t table[RESOURCE_TABLE_BYTES] = {};
    uint8_t counterBytes[32] = {};
    // Points into counterBytes of the same object, which is why the struct needs its own copy
    // operations.
    dbmsBlock counters{RESOURCE_ACTIVATION_ROWS, counterBytes};
    Working() = default;
    Working(const Working& o) { *this = o; }
    // Copies every array and aims the counter block at this object's own bytes; a memberwise copy
    // would leave it pointing into the source. A new member has to be added here too, or saving
    // and restoring a Working loses it. Token stacks and programs are copied as handles, not
    // duplicated.
    Working& operator=(const Working& o)
    {
        std::memcpy(table, o.table, sizeof table);
        std::memcpy(counterBytes, o.counterBytes, sizeof counterBytes);
        counters = dbmsBlock{o.counters.length, counterBytes};
        std::memcpy(order, o.order, sizeof order);
        std::memcpy(states, o.states, sizeof states);
        std::memcpy(mathStacks, o.mathStacks, sizeof mathStacks);
        std::memcpy(mathPrograms, o.mathPrograms, sizeof mathPrograms);
        std::memcpy(measStacks, o.measStacks, sizeof measStacks);
        std::memcpy(measPrograms, o.measPrograms, sizeof measPrograms);
        histogramProgram = o.histogramProgram;
        return *this;
    }
    uint8_t order[CODE_GEN_ORDER_SIZE] = {};
    int16_t states[RESOURCE_ACTIVATION_ROWS] = {};
    // Handles, with 0 for none. Maths are indexed from 0, so MATH1 is entry 0, row 4 and column 0.
    // Measurements use their number, entry 0 being the immediate one.
    int32_t mathStacks[4] = {}, mathPrograms[4] = {};
    int32_t measStacks[9] = {}, measPrograms[9] = {};
    int32_t histogramProgram = 0;

    // The row is the resource read, the column the user reading it. For a measurement the low
    // nibble stands for source 1 and the high nibble for source 2.
    uint8_t& cell(int row, int column) { return table[row * FIRST_Column_Size + column]; }
    // The queued rows in the order they would compile, without the second number of each pair.
    std::vector<int> rows() const
    {
        uint8_t pairs[63][2];
        const int n = codeGenOrderPairs(order, pairs, 63);
        std::vector<int> out;
        for (int i = 0; i < n; ++i)
            out.push_back(pairs[i][0]);
        return out;
    }
};

// Runs each test inside an open transaction on a real definition store, with w as the arrays a
// constraint would pass. Tests write committed values through work() and restart(), then call the
// functions under test through inTmgr(). At the end every token stack and program must have been
// freed, which the counts taken in SetUp() prove.
class DefinitionBridge : public deftest::DefinitionStoreTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openDefinition());
        collectErrors();
        RecallInProgress = 0;
        // Taken before the test makes anything; TearDown() compares with these and not with zero,
        // so objects from elsewhere do not disturb the check.
        stacksBefore = tokenStackCount();
        programsBefore = mathProgramCount();
        ASSERT_EQ(store->dbmsBegin(kAccess, &transId), 0);
        open = true;
    }
    void TearDown() override
    {
        // Committed, the arrays hold what the database keeps.
        if (open)
            end(true);
        // These loops must come after the commit: it frees the replaced objects, and what the
        // arrays still name is then left for the fixture to destroy. Destroying earlier would free
        // objects the cleanup may still hold.
        for (int32_t h : w.mathStacks)
            tokenStackDestroy(static_cast<uint32_t>(h));
        for (int32_t h : w.measStacks)
            tokenStackDestroy(static_cast<uint32_t>(h));
        for (int32_t h : w.mathPrograms)
            mathProgramDestroy(static_cast<uint32_t>(h));
        for (int32_t h : w.measPrograms)
            mathProgramDestroy(static_cast<uint32_t>(h));
        mathProgramDestroy(static_cast<uint32_t>(w.histogramProgram));
        EXPECT_EQ(tokenStackCount(), stacksBefore) << "every token stack freed once";
        EXPECT_EQ(mathProgramCount(), programsBefore) << "every program freed once";
        closeDefinition();
    }
    // Ends the transaction as the constraint manager does: a commit frees what
    // was replaced, a refusal what was made.
    void end(bool commit)
    {
        // The cleanup lists are worked off before the store ends the transaction. Errors posted
        // during it are delivered last, in either case.
        if (commit) {
            executeOldAllocatedMemoryCleanup();
            EXPECT_EQ(store->dbmsCommit(kAccess, transId, 0), 0);
        } else {
            executeNewAllocatedMemoryCleanup();
            EXPECT_EQ(store->dbmsRollback(kAccess, transId), 0);
        }
        open = false;
        reporter->distributeErrors(kAccess);
    }
    // Commits and opens a new transaction, so that values written with work() become the check
    // point the functions compare against. Errors collected so far are dropped.
    void restart()
    {
        if (open)
            end(true);
        errors.clear();
        ASSERT_EQ(store->dbmsBegin(kAccess, &transId), 0);
        open = true;
    }
    template <typename T>
    void work(uint32_t id, T v, int32_t elem = -1)
    {
        // The store receives the bare address of v, so T must have the parameter's own width. An
        // activation state therefore has to be an int16_t, never a plain 1. Element -1 is used for
        // parameters that are not arrays.
        EXPECT_EQ(store->dbmsSetCurrentValue(kWorking, id, &v, elem), 0) << std::hex << id;
    }
    // Both the working state and the check point's, as after a committed switch.
    void committedActive(int row, int16_t state)
    {
        w.states[row] = state;
        work(kActivationState, state, row);
    }
    // Runs fn as "tmgr" runs constraints; false when an assertion stopped it.
    static bool inTmgr(const std::function<void()>& fn)
    {
        return fwtest::runInTaskState(fn, 60000, kTmgrStackBytes, "tmgr") == 0;
    }
    // Runs one compile pass over w.order. The result is 0 on success and 1 on refusal; it stays -1
    // if an assertion ended the task before the call returned.
    int32_t compile(MathMeasStatus* status)
    {
        MathMeasDBptrs pointers{};
        int32_t passes = 1, result = -1;
        EXPECT_TRUE(inTmgr([&] {
            result = compileInCodeGenOrder(w.table, status, &pointers, w.order, &passes, w.states, w.mathStacks,
                                           w.mathPrograms, w.measStacks, w.measPrograms, &w.histogramProgram);
        }));
        return result;
    }
    // Defines the math with the zero-based index: math(1, ...) sets MATH2, which is row 5 and
    // column 1.
    int32_t math(int index, const char* text, MathMeasStatus* status)
    {
        int32_t result = -1;
        EXPECT_TRUE(inTmgr([&] {
            result = newMathString(index, text, &w.mathStacks[index], status, w.order, w.table, &w.counters,
                                   w.states);
        }));
        return result;
    }

    Working w;
    int32_t transId = 0;
    bool open = false;
    int32_t stacksBefore = 0, programsBefore = 0;
};

// ---- Math definitions

TEST_F(DefinitionBridge, MathReadingItselfIsRefusedAtTheDefinitionsFirstCharacter)
{
    MathMeasStatus status;
    // Index 1 is MATH2 itself, so the definition reads its own result.
    EXPECT_EQ(math(1, "MATH2+CH1", &status), 1);
    ASSERT_TRUE(status.MathMeasIsError());
    EXPECT_STREQ(status.MathMeasFetchErrorMessage(0), "A Math may not be used in its own definition");
    // The constraint reports the position less "MATH", the number and "=".
    EXPECT_EQ(status.MathMeasFetchErrorPosition(0) - 2 - 4, 0);
    EXPECT_EQ(w.mathStacks[1], 0) << "no token stack is kept";
    end(false);
}

TEST_F(DefinitionBridge, MathDefinitionHoldsItsSourcesAndQueuesItsRowWhenActive)
{
    committedActive(0, 1);
    committedActive(1, 1);
    // Row 5 is the math being defined; its state alone decides whether the definition queues it.
    w.states[5] = 1;
    MathMeasStatus status;
    ASSERT_EQ(math(1, "CH1+CH2*MATH1", &status), 0) << errorsOf(status);
    EXPECT_NE(tokenStackFind(static_cast<uint32_t>(w.mathStacks[1])), nullptr);
    EXPECT_EQ(w.cell(0, 1), 1);
    EXPECT_EQ(w.cell(1, 1), 1);
    EXPECT_EQ(w.cell(4, 1), 1);
    EXPECT_EQ(w.cell(2, 1), 0);
    EXPECT_EQ(w.counterBytes[0], 1);
    // Math 1 is not active, yet its counter rises: the counter tells how many users hold a
    // resource, not whether it is switched on.
    EXPECT_EQ(w.counterBytes[4], 1) << "math 1 is held by math 2";
    EXPECT_EQ(w.rows(), std::vector<int>{5});

    // A new definition releases the old sources; the old stack goes on commit.
    const int32_t first = w.mathStacks[1];
    // Column 1 drops channel 1 and keeps channel 2. The replaced stack was made in this same
    // transaction and is freed by the commit all the same.
    ASSERT_EQ(math(1, "CH2", &status), 0) << errorsOf(status);
    EXPECT_EQ(w.cell(0, 1), 0);
    EXPECT_EQ(w.cell(1, 1), 1);
    end(true);
    EXPECT_EQ(tokenStackFind(static_cast<uint32_t>(first)), nullptr);
    EXPECT_NE(tokenStackFind(static_cast<uint32_t>(w.mathStacks[1])), nullptr);
}

TEST_F(DefinitionBridge, BlankMathHasNoTokenStackAndCompilesToTheEmptyDefinitionRefusal)
{
    MathMeasStatus status;
    // Blank text is accepted as a definition and leaves handle 0. The refusal comes later, when
    // the active row is compiled.
    ASSERT_EQ(math(0, "   ", &status), 0);
    EXPECT_EQ(w.mathStacks[0], 0);
    w.states[4] = 1;
    may_addToCodeGenQueueOrStack(w.order, 4, 1);
    EXPECT_EQ(compile(&status), 1);
    reporter->distributeErrors(kAccess);
    EXPECT_EQ(errors, std::set<uint32_t>{63});
    EXPECT_STREQ(status.MathMeasFetchErrorMessage(0), "This math has an empty DEFINE string");
}

TEST_F(DefinitionBridge, SwitchingOnAMathWhoseDefinitionIsBlankIsRefusedWith63)
{
    const struct {
        const char* text;
        int32_t result;
        std::set<uint32_t> errors;
    } cases[] = {{"  ", 1, {63}}, {"CH1", 0, {}}};
    for (const auto& c : cases) {
        restart();
        MathMeasStatus status;
        ASSERT_EQ(math(0, c.text, &status), 0) << c.text;
        // setMathActivationState is not given the token stack handles, so the new handle has to be
        // written to the database for it to find.
        work(static_cast<uint32_t>(0x00C0C054u), w.mathStacks[0], 0);   // mathWfmMgr_tokenStackPtr
        w.states[4] = 1;
        uint8_t orderBytes[256] = {}, deactivationBytes[4] = {};
        dbmsBlock order{0, orderBytes}, deactivations{2, deactivationBytes}, table{RESOURCE_TABLE_BYTES, w.table};
        int32_t result = -1;
        // Switches on row 4, which is math 1. For the blank text handle 0 was stored, so the call
        // fails before anything is compiled.
        EXPECT_TRUE(inTmgr(
            [&] { result = setMathActivationState(4, &deactivations, &order, &table, &w.counters, w.states, 1); }));
        EXPECT_EQ(result, c.result) << c.text;
        reporter->distributeErrors(kAccess);
        EXPECT_EQ(errors, c.errors) << c.text;
        // Leaves the row inactive for the next case's definition.
        w.states[4] = 0;
    }
}

TEST_F(DefinitionBridge, OverlongMathStatementIsRefusedNotAFault)
{
    MathMeasStatus status;
    // "MATH1=" takes six characters, so 268 digits make a statement of 274, the longest accepted,
    // and 269 digits make 275. The longer one must come back as an error in the status; math()
    // itself checks that no assertion fired.
    const std::string longest(274 - 6, '1'), over(275 - 6, '1');
    EXPECT_EQ(math(0, longest.c_str(), &status), 0) << errorsOf(status);
    MathMeasStatus refused;
    EXPECT_EQ(math(0, over.c_str(), &refused), 1);
    EXPECT_TRUE(refused.MathMeasIsError());
}

// ---- Measurement definitions

TEST_F(DefinitionBridge, MeasurementFromAClientsTextCompilesAndAnOverlongOneIsRefused)
{
    const std::string over(100 - 6, 'A');   // "meas1=" and the text: 100 characters
    const struct {
        std::string text;
        bool compiles;
    } cases[] = {{"RISE(ch1)", true}, {"RISE(ch1", false}, {over, false}};
    // The second text lacks its closing parenthesis, the third is too long by the prefix and text
    // together. A refused text must leave the program handle at 0 and put an error in the status.
    for (const auto& c : cases) {
        int32_t program = 0, result = -1;
        MathMeasStatus status;
        MathMeasDBptrs pointers{};
        EXPECT_TRUE(inTmgr(
            [&] { result = buildMeasExpressionFromString(1, c.text.c_str(), &program, &status, &pointers); }));
        EXPECT_EQ(result, c.compiles ? 0 : 1) << c.text << errorsOf(status);
        EXPECT_EQ(program != 0, c.compiles) << c.text;
        EXPECT_EQ(status.MathMeasIsError(), !c.compiles) << c.text;
        // The program is not entered in w, so TearDown() would not destroy it and its count would
        // be off.
        mathProgramDestroy(static_cast<uint32_t>(program));
    }
}


TEST_F(DefinitionBridge, TypeNamesAreTheCompilersSpellingsWithTwoSourcesForDelayPhaseAndGain)
{
    const struct {
        uint32_t type;
        const char* name;
        bool two;
    } cases[] = {
        {0x00228084u, "MEXIMUM", false}, {0x00230084u, "MENIMUM", false}, {0x006E4084u, "DISTDUty", false},
        {kRise, "RISE", false},          {kDelay, "DELAY", true},         {kPhase, "PHASE", true},
        {kGain, "GAIN", true},           {0x006D4084u, "UNDEFINED", false},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected answer, so the check fails if the function leaves
        // the flag untouched.
        bool two = !c.two;
        EXPECT_STREQ(buildMeasType(c.type, &two), c.name);
        EXPECT_EQ(two, c.two) << c.name;
    }
}

TEST_F(DefinitionBridge, EveryEnumeratorOfTheDefinitionsListsMapsWithoutAFault)
{
    const struct {
        const char* param;
        bool type;
    } lists[] = {{"measMgr_type", true},
                 {"measMgr_source1", false},
                 {"measMgr_source2", false},
                 {"histogram_source", false}};
    for (const auto& l : lists) {
        std::vector<uint32_t> values = enumListOf(l.param);
        ASSERT_FALSE(values.empty()) << l.param;
        // One task walks the whole list, so an enumerator the mapping does not know shows up as a
        // stopped task for that parameter.
        EXPECT_TRUE(inTmgr([&] {
            for (uint32_t v : values) {
                bool two = false;
                int32_t row = -1;
                // Working space handed to buildSourceAndRow for the name it returns.
                char buffer[16];
                if (l.type)
                    EXPECT_NE(std::string(buildMeasType(v, &two)), "") << std::hex << v;
                else
                    EXPECT_NE(std::string(buildSourceAndRow(v, &row, buffer)), "") << std::hex << v;
            }
        })) << l.param;
    }
}

TEST_F(DefinitionBridge, MeasurementStatementsParseAndTypesNoLibraryHoldsAreRefusedWith69)
{
    int32_t result = -1;
    EXPECT_TRUE(inTmgr([&] {
        // Delay takes two sources, so the resulting stack has to name both channels. They are
        // compared as a set because their sequence does not matter here.
        result = newMeasType(5, kDelay, kCh1, kCh2, &w.measStacks[5], w.order, w.table, &w.counters, w.states);
    }));
    ASSERT_EQ(result, 0);
    MathMeasTokenStack* stack = tokenStackFind(static_cast<uint32_t>(w.measStacks[5]));
    ASSERT_NE(stack, nullptr);
    WfmSlotIdType ids[32] = {};
    ASSERT_EQ(stack->MathMeasFetchSourcesIds(ids), 2);
    EXPECT_EQ(std::set<WfmSlotIdType>(ids, ids + 2), (std::set<WfmSlotIdType>{1, 2})) << "channels 1 and 2";

    // Enumerators that are valid measurement types but have no entry in the built libraries, so a
    // definition with them is refused instead of stopped by an assertion.
    const uint32_t unheld[] = {0x00BE4084u, 0x0070C084u, 0x00710084u, 0x00714084u, 0x00718084u,
                               0x0071C084u, 0x00720084u, 0x00724084u, 0x00728084u};
    for (uint32_t type : unheld) {
        // Errors gather over calls; without clearing them here a later type could pass on the 69
        // of an earlier one.
        errors.clear();
        const int32_t kept = w.measStacks[3];
        EXPECT_TRUE(inTmgr([&] {
            result = newMeasType(3, type, kCh1, kCh2, &w.measStacks[3], w.order, w.table, &w.counters, w.states);
        }));
        EXPECT_EQ(result, 1) << std::hex << type;
        reporter->distributeErrors(kAccess);
        EXPECT_EQ(errors, std::set<uint32_t>{69}) << std::hex << type;
        EXPECT_EQ(w.measStacks[3], kept) << "the previous definition stays";
    }
}

TEST_F(DefinitionBridge, TypeAndSourceChangesMoveTheSourceNibbles)
{
    // Measurement 2 (row 13, column 5) active on rise of channel 1, committed.
    work(kMeasType, kRise, 2);
    work(kMeasSource1, kCh1, 2);
    work(kMeasSource2, kCh2, 2);
    committedActive(0, 1);
    committedActive(1, 1);
    committedActive(13, 1);
    // The low nibble is source 1. Channel 1 is held once, which the counter has to match.
    w.cell(0, 5) = 0x01;
    w.counterBytes[0] = 1;
    restart();
    // Calls newMeasType for measurement 2 and expects success; the expectation sits inside the
    // task because that is where the result is produced.
    auto type = [&](uint32_t t, uint32_t s1, uint32_t s2) {
        EXPECT_TRUE(inTmgr([&] {
            EXPECT_EQ(newMeasType(2, t, s1, s2, &w.measStacks[2], w.order, w.table, &w.counters, w.states), 0);
        }));
    };
    // The sources stay the same, but a delay reads source 2 and a rise does not. Channel 2 is
    // therefore taken into the high nibble, 0x10, and its counter goes from 0 to 1.
    type(kDelay, kCh1, kCh2);
    EXPECT_EQ(w.cell(1, 5), 0x10);
    EXPECT_EQ(w.counterBytes[1], 1) << "source 2 activated";
    EXPECT_EQ(w.rows(), std::vector<int>{13});
    // Commits the delay, so that the way back to a rise finds a type with two sources in the check
    // point. Without it there would be no source 2 to release.
    work(kMeasType, kDelay, 2);
    restart();
    type(kRise, kCh1, kCh2);
    EXPECT_EQ(w.cell(1, 5), 0x00);
    EXPECT_EQ(w.counterBytes[1], 0) << "the check point's source 2 released";
    work(kMeasType, kRise, 2);
    restart();

    // Source 2 of a rise changes nothing.
    const std::vector<uint8_t> before(w.table, w.table + RESOURCE_TABLE_BYTES);
    EXPECT_TRUE(inTmgr([&] {
        EXPECT_EQ(newMeasSource2(2, kRise, kCh1, kCh2, &w.measStacks[2], w.order, w.table, &w.counters, w.states), 0);
    }));
    EXPECT_EQ(std::vector<uint8_t>(w.table, w.table + RESOURCE_TABLE_BYTES), before);

    // Both sources on channel 1, then source 1 to channel 2.
    work(kMeasType, kDelay, 2);
    work(kMeasSource2, kCh1, 2);
    // Both nibbles name channel 1, so the same measurement holds it twice and the counter is 2.
    w.cell(0, 5) = 0x11;
    w.counterBytes[0] = 2;
    restart();
    EXPECT_TRUE(inTmgr([&] {
        // Moves source 1 alone: row 0 goes from 0x11 to 0x10 and row 1 from 0x00 to 0x01. Each
        // channel then has one hold, where there were two and none.
        EXPECT_EQ(newMeasSource1(2, kDelay, kCh2, kCh1, &w.measStacks[2], w.order, w.table, &w.counters, w.states),
                  0);
    }));
    EXPECT_EQ(w.cell(0, 5), 0x10);
    EXPECT_EQ(w.cell(1, 5), 0x01);
    EXPECT_EQ(w.counterBytes[0], 1);
    EXPECT_EQ(w.counterBytes[1], 1);
}

TEST_F(DefinitionBridge, HistogramFunctionQueuesTheHistogramAndTheMeasurementsReadingIt)
{
    // Row 15 is measurement 4, which reads the histogram. Row 16, measurement 5, is active as well
    // but reads channel 1 and must stay out of the order.
    w.states[20] = 1;
    w.states[15] = 1;
    work(kMeasSource1, kMeasHistogram, 4);
    work(kMeasSource1, kCh1, 5);
    w.states[16] = 1;
    EXPECT_TRUE(inTmgr([&] { newHistoFunction(kHistoVert, w.states, w.order); }));
    EXPECT_EQ(w.rows(), (std::vector<int>{15, 20})) << "a stack: the measurement compiles first";
}

TEST_F(DefinitionBridge, NewSourceOfTheHistogramOrAColumn13To17UserMovesItsCell)
{
    // For these users the column is the row less 8: 20 gives 12, 21 gives 13 and 25 gives 17.
    const struct {
        int row, column;
    } users[] = {{20, 12}, {21, 13}, {25, 17}};
    for (const auto& u : users) {
        restart();
        // Channel 1 is held once by this user, and the user's row is committed as active before
        // the source changes.
        w.cell(0, u.column) = 1;
        w.counterBytes[0] = 1;
        committedActive(u.row, 1);
        restart();
        // The order still has the row queued by the previous case.
        std::memset(w.order, 0, sizeof w.order);
        EXPECT_TRUE(inTmgr([&] {
            // The new source comes before the old one in the arguments.
            new_Histo_ZizIR_MaskC_Source(u.row, kCh2, kCh1, w.order, w.table, &w.counters, w.states);
        }));
        EXPECT_EQ(w.cell(0, u.column), 0) << "row " << u.row;
        EXPECT_EQ(w.cell(1, u.column), 1) << "row " << u.row;
        EXPECT_EQ(w.counterBytes[0], 0) << "the old source released";
        EXPECT_EQ(w.counterBytes[1], 1) << "the new one held";
        EXPECT_EQ(w.rows(), std::vector<int>{u.row});
        // Takes back the hold on channel 2 and switches the row off, so the next user starts from
        // an empty table.
        w.cell(1, u.column) = 0;
        w.counterBytes[1] = 0;
        committedActive(u.row, 0);
    }
}

TEST_F(DefinitionBridge, ImmediateDelayWithSource2OffPostsReferenceErrorAndQueuesNothing)
{
    // Element 0 is the immediate measurement; for the activation states below, elements 0 and 1
    // are the rows of channels 1 and 2.
    work(kMeasType, kDelay, 0);
    work(kMeasSource1, kCh1, 0);
    work(kMeasSource2, kCh2, 0);
    work(kActivationState, int16_t{1}, 0);
    // Source 2 is off, which matters just as long as the type reads it. The change to a rise
    // further down makes the same states acceptable.
    work(kActivationState, int16_t{0}, 1);
    int32_t result = -1;
    EXPECT_TRUE(inTmgr([&] { result = prepareForImmedMeas(w.order); }));
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(w.rows().empty());
    reporter->distributeErrors(kAccess);
    EXPECT_EQ(errors, std::set<uint32_t>{102});

    work(kMeasType, kRise, 0);
    errors.clear();
    EXPECT_TRUE(inTmgr([&] { result = prepareForImmedMeas(w.order); }));
    EXPECT_EQ(result, 0);
    // The immediate measurement is queued under a row number of its own and not under one of the
    // table's rows.
    EXPECT_EQ(w.rows(), std::vector<int>{CODE_GEN_IMMEDIATE_ROW});
}

TEST_F(DefinitionBridge, SnapshotOnAnInactiveSourceFillsEveryResultWithNoValue)
{
    // Channel 2 is the snapshot's source, and its row is switched off.
    work(kActivationState, int16_t{0}, 1);
    std::vector<uint8_t> results(MEAS_SNAPSHOT_RECORDS * MEAS_SNAPSHOT_RECORD_BYTES, 0);
    int32_t program = 0, result = -1;
    EXPECT_TRUE(inTmgr([&] { result = setupForMeasSnapshot(kStartComm, results.data(), kCh2, &program); }));
    EXPECT_EQ(result, 1);
    // The chosen type is recorded even though the snapshot itself is refused.
    EXPECT_EQ(measSnapshotType, kStartComm);
    for (int i = 0; i < MEAS_SNAPSHOT_RECORDS; ++i) {
        double v = 0;
        // Each record begins with its value as a double. It is copied out because the byte buffer
        // gives no guarantee of alignment for one at these offsets.
        std::memcpy(&v, results.data() + i * MEAS_SNAPSHOT_RECORD_BYTES, sizeof v);
        EXPECT_EQ(v, 9.9e37) << i;
    }
    reporter->distributeErrors(kAccess);
    EXPECT_EQ(errors, std::set<uint32_t>{102});
    EXPECT_EQ(program, 0);
}

TEST_F(DefinitionBridge, SnapshotTablesFollowTheirMeasurementsAndUnits)
{
    EXPECT_EQ(number_of_snapshot_meas, 23);
    EXPECT_EQ(number_of_comm_snapshot_meas, 23);
    EXPECT_EQ(SnapshotControl[3].measurement, MEAS_RISE);
    EXPECT_EQ(SnapshotControl[3].units, SNAP_UNITS_HORIZONTAL);
    EXPECT_EQ(SnapshotControl[11].units, SNAP_UNITS_VERT_HORZ);
    EXPECT_EQ(SnapshotControl[12].units, SNAP_UNITS_HERTZ);
    EXPECT_EQ(CommSnapshotControl[11].units, SNAP_UNITS_DB);
    EXPECT_EQ(CommSnapshotControl[16].measurement, MEAS_NONE);
    // Every entry must be a type with a single source, since a snapshot is given just one. The
    // flag starts as true so that leaving it unset is noticed.
    for (const MeasSnapshotEntry& e : SnapshotControl) {
        bool two = true;
        EXPECT_NE(std::string(buildMeasType(e.type, &two)), "");
        EXPECT_FALSE(two);
    }
}

// ---- The order and the compile pass

TEST_F(DefinitionBridge, StackCompilesFromItsLastPairAndQueueFromItsFirst)
{
    committedActive(0, 1);
    MathMeasStatus status;
    ASSERT_EQ(math(0, "CH1", &status), 0);
    // Both maths read channel 1 and not each other, so either sequence can compile.
    ASSERT_EQ(math(1, "CH1*2", &status), 0);
    w.states[4] = w.states[5] = 1;
    for (bool stack : {true, false}) {
        std::memset(w.order, 0, sizeof w.order);
        if (stack) {
            // Pushed in the order 5, 4, the stack compiles 4 first and ends with math 2, index 1.
            // Queued in the same order, 5 goes first and the pass ends with math 1, index 0.
            addToCodeGenStack(w.order, 5, 1);
            addToCodeGenStack(w.order, 4, 1);
        } else {
            addToCodeGenQueue(w.order, 5, 1);
            addToCodeGenQueue(w.order, 4, 1);
        }
        EXPECT_EQ(w.rows(), stack ? (std::vector<int>{4, 5}) : (std::vector<int>{5, 4}));
        // The last math compiled is the one the global names.
        MathMeasStatus s;
        // The second round replaces the programs of the first within one transaction; the commit
        // at the end frees those.
        EXPECT_EQ(compile(&s), 0) << errorsOf(s);
        EXPECT_EQ(mathmeas_idx_of_math_being_compiled, stack ? 1 : 0);
        EXPECT_EQ(w.order[0], 0) << "the pass empties the order";
        EXPECT_NE(mathProgramFind(static_cast<uint32_t>(w.mathPrograms[0])), nullptr);
        EXPECT_NE(mathProgramFind(static_cast<uint32_t>(w.mathPrograms[1])), nullptr);
    }
    end(true);
}

TEST_F(DefinitionBridge, MathsReadingEachOtherFailWith99BeforeAnythingCompiles)
{
    // The cells are set directly: column 0 reads row 5 and column 1 reads row 4, which closes the
    // loop. Queuing one of the two maths is enough for the check to find it.
    w.cell(5, 0) = 1;   // math 1 reads math 2
    w.cell(4, 1) = 1;   // and math 2 math 1
    w.states[4] = w.states[5] = 1;
    may_addToCodeGenQueueOrStack(w.order, 4, 1);
    MathMeasStatus status;
    EXPECT_EQ(compile(&status), 1);
    reporter->distributeErrors(kAccess);
    EXPECT_EQ(errors, std::set<uint32_t>{99});
    EXPECT_EQ(w.mathPrograms[0], 0);
    EXPECT_NE(w.order[0], 0) << "nothing ran";
    // An inactive math breaks the loop, although both cells are still set.
    w.states[5] = 0;
    EXPECT_TRUE(inTmgr([&] { EXPECT_EQ(circularDependencyCheck(w.table, w.states), 0); }));
}

TEST_F(DefinitionBridge, FailedMathPostsTheSemanticErrorAndFreesWhatItMade)
{
    // More operators than a code block holds: the analysis refuses it without a
    // code of its own.
    std::string alternating = "1";
    // Starts at one character and grows by two while it fits into 268, ending at 267 characters
    // with 133 plus signs. The length is within the statement limit, so the text still parses and
    // fails in the compile pass.
    while (alternating.size() + 2 <= 274 - 6)
        alternating += "+1";
    MathMeasStatus parsed;
    ASSERT_EQ(math(0, alternating.c_str(), &parsed), 0) << errorsOf(parsed);
    w.states[4] = 1;
    may_addToCodeGenQueueOrStack(w.order, 4, 1);
    // Taken right before the pass, so the comparison shows that the refused program is destroyed
    // at once, without waiting for the transaction to end.
    const int32_t programs = mathProgramCount();
    MathMeasStatus status;
    EXPECT_EQ(compile(&status), 1);
    reporter->distributeErrors(kAccess);
    EXPECT_EQ(errors, std::set<uint32_t>{65});
    EXPECT_TRUE(status.MathMeasIsError());
    EXPECT_EQ(w.mathPrograms[0], 0) << "no program stored";
    EXPECT_EQ(mathProgramCount(), programs) << "the refused program is gone";
}

TEST_F(DefinitionBridge, ImmediateMeasurementCompilesWithoutAnActivationState)
{
    committedActive(0, 1);
    int32_t result = -1;
    EXPECT_TRUE(inTmgr([&] {
        // Measurement 0 has no row in the activation states, so nothing is switched on for it
        // here; only its source channel is active.
        result = newMeasType(0, kRise, kCh1, kCh1, &w.measStacks[0], w.order, w.table, &w.counters, w.states);
    }));
    ASSERT_EQ(result, 0);
    may_addToCodeGenQueueOrStack(w.order, CODE_GEN_IMMEDIATE_ROW, 1);
    MathMeasStatus status;
    EXPECT_EQ(compile(&status), 0) << errorsOf(status);
    EXPECT_NE(mathProgramFind(static_cast<uint32_t>(w.measPrograms[0])), nullptr);
    end(true);
}

TEST_F(DefinitionBridge, HistogramCompilesItsStatementFromItsSourceAndFunction)
{
    // The histogram has no text or token stack of its own in w. Its statement is put together from
    // these two parameters during the pass.
    work(kHistoSource, kCh1);
    work(kHistogramFunction, kHistoHoriz);
    committedActive(0, 1);
    w.states[20] = 1;
    may_addToCodeGenQueueOrStack(w.order, 20, 1);
    MathMeasStatus status;
    EXPECT_EQ(compile(&status), 0) << errorsOf(status);
    MathMeas_RTL_Data* program = mathProgramFind(static_cast<uint32_t>(w.histogramProgram));
    ASSERT_NE(program, nullptr);
    ASSERT_GE(program->MathMeas_FetchNumberOfSources(), 1);
    // Sources are numbered from 1, so channel 1 is 1 here and row 0 in the table.
    EXPECT_EQ(program->MathMeas_FetchSources(0), 1u) << "channel 1";

    // A committed program is not handed over as old: the next pass keeps it
    // alive until its own transaction commits.
    end(true);
    restart();
    const int32_t committed = w.histogramProgram;
    // Stores the program's handle in the database and commits it, so the next pass meets a program
    // that belongs to the check point.
    work(static_cast<uint32_t>(0x00B94054u), committed);
    restart();
    may_addToCodeGenQueueOrStack(w.order, 20, 1);
    MathMeasStatus again;
    EXPECT_EQ(compile(&again), 0) << errorsOf(again);
    // The rollback frees the program made by the second pass and must leave the committed one
    // alone.
    end(false);
    EXPECT_NE(mathProgramFind(static_cast<uint32_t>(committed)), nullptr) << "the committed one stays";
    EXPECT_EQ(mathProgramFind(static_cast<uint32_t>(w.histogramProgram)), nullptr) << "the refused one went";
    // Puts the surviving handle back, as a rollback would, so that TearDown() destroys the live
    // program and not the one already gone.
    w.histogramProgram = committed;
}

TEST_F(DefinitionBridge, RefInMathFollowsOtherMathsAndKillListNamesStoppedExecutors)
{
    MathMeasStatus status;
    committedActive(0, 1);
    // MATH2 reads reference 1 directly and MATH1 reaches it through MATH2.
    ASSERT_EQ(math(1, "REF1-CH1", &status), 0) << errorsOf(status);
    ASSERT_EQ(math(0, "MATH2+1", &status), 0) << errorsOf(status);
    dbmsBlock table{RESOURCE_TABLE_BYTES, w.table};
    // Numbers here are the table row plus 1: 5 is math 1, 6 math 2, 7 math 3, 9 reference 1 and 10
    // reference 2. The first expectation holds only if the search goes on from math 1 into math 2.
    EXPECT_TRUE(isRefInMathExpression(5, 9, &table));
    EXPECT_TRUE(isRefInMathExpression(6, 9, &table));
    EXPECT_FALSE(isRefInMathExpression(5, 10, &table));
    EXPECT_FALSE(isRefInMathExpression(7, 9, &table));

    int16_t before[RESOURCE_ACTIVATION_ROWS] = {}, after[RESOURCE_ACTIVATION_ROWS] = {};
    // Row 6 was active before and is not afterwards, so its executor has to be on the list.
    before[6] = 1;
    uint8_t bytes[MATH_KILL_BLOCK_BYTES] = {};
    dbmsBlock kills{0, bytes};
    calculateKillRequests(&kills, after, before);
    // The block is read high byte first: a two-byte count of 1, then at byte 4 a four-byte entry
    // holding row 6 plus 1, which is 7.
    EXPECT_EQ(bytes[0] << 8 | bytes[1], 1);
    EXPECT_EQ(bytes[4] << 24 | bytes[5] << 16 | bytes[6] << 8 | bytes[7], 7);
}

}  // namespace definition_bridge_test

namespace definition_bridge_test {

// Random definitions, measurement types and sources, users switched on and off,
// compiled in committed and refused transactions: no assertion, and every token
// stack and program is freed exactly once (the counts of live ones match what
// the kept values hold).
TEST_F(DefinitionBridge, FuzzedDefinitionsNeverAssertAndFreeEverythingOnce)
{
    // Valid definitions stand beside malformed, blank and self-reading ones, so both outcomes
    // occur often.
    const char* texts[] = {"CH1",       "CH1+CH2",  "CH1+",        "MATH2*2", "MATH1-REF1", "   ",
                           "REF2/CH3",  "(CH4",     "MATH3+MATH4", "2*CH2",   "MATH4",      ""};
    const std::vector<uint32_t> types = enumListOf("measMgr_type");
    const std::vector<uint32_t> sources = enumListOf("measMgr_source1");
    // A fixed seed makes the sequence of choices the same in each run; how far it gets depends on
    // the speed of the machine, as the loop ends by time.
    std::mt19937 random(185);
    // Channels and references are active throughout; the rounds below switch only maths and
    // measurements 1 to 4.
    for (int row : {0, 1, 2, 3, 8, 9, 10, 11})
        committedActive(row, 1);
    for (uint8_t& c : w.counterBytes)
        c = 60;   // room for every user the rounds may add
    restart();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int rounds = 0;
    while (std::chrono::steady_clock::now() < until) {
        ++rounds;
        // Holds all handles and counts from before the round. This depends on Working's own copy
        // operations for the counter block.
        const Working saved = w;
        for (int row : {4, 5, 6, 7, 12, 13, 14, 15}) {
            // One row in four draws a new state, on or off. Every row's state is written to the
            // store anyway, so a rollback earlier on cannot leave it different from w.
            if (random() % 4 == 0)
                w.states[row] = static_cast<int16_t>(random() % 2);
            work(kActivationState, w.states[row], row);
        }
        bool refused = false;
        const int steps = 1 + static_cast<int>(random() % 4);
        // Stops at the first refusal, as the transaction is then lost anyway.
        for (int s = 0; s < steps && !refused; ++s) {
            if (random() % 2 == 0) {
                MathMeasStatus status;
                refused = math(static_cast<int>(random() % 4), texts[random() % std::size(texts)], &status) != 0;
            } else {
                const int m = 1 + static_cast<int>(random() % 4);
                const uint32_t type = types[random() % types.size()];
                // Draws from the first twelve entries of the source list, which must be at least
                // that long.
                const uint32_t s1 = sources[random() % 12], s2 = sources[random() % 12];
                int32_t result = -1;
                EXPECT_TRUE(inTmgr([&] {
                    result = newMeasType(m, type, s1, s2, &w.measStacks[m], w.order, w.table, &w.counters, w.states);
                })) << std::hex << type;
                refused = result != 0;
            }
        }
        if (!refused && w.order[0] != 0) {
            MathMeasStatus status;
            refused = compile(&status) != 0;
        }
        // About a third of the accepted rounds are rolled back too, so that objects from
        // successful calls go through the refusal cleanup as well.
        const bool commit = !refused && random() % 3 != 0;
        if (commit) {
            end(true);
        } else {
            // The rollback comes before the restore: it frees what the round made, and saved then
            // brings back the handles that are still alive.
            end(false);
            w = saved;   // the refused transaction restores every value
        }
        // An order left from a round that ended without a compile pass must not run into the next
        // one.
        std::memset(w.order, 0, sizeof w.order);
        errors.clear();
        ASSERT_EQ(store->dbmsBegin(kAccess, &transId), 0);
        open = true;
        // Every nonzero handle must stand for exactly one live token stack. More live stacks than
        // handles would be a leak, fewer a stack freed while still in use.
        int32_t kept = 0;
        for (int32_t h : w.mathStacks)
            kept += h != 0;
        for (int32_t h : w.measStacks)
            kept += h != 0;
        // Stops at the first round whose count is off, while its number still points to the cause.
        ASSERT_EQ(tokenStackCount() - stacksBefore, kept) << "round " << rounds;
        // The histogram is never compiled here, but its handle is counted so that the sum covers
        // every program w can hold.
        int32_t programs = w.histogramProgram != 0;
        for (int32_t h : w.mathPrograms)
            programs += h != 0;
        for (int32_t h : w.measPrograms)
            programs += h != 0;
        ASSERT_EQ(mathProgramCount() - programsBefore, programs) << "round " << rounds;
    }
    // Guards against a run so slow that the loop proved next to nothing.
    EXPECT_GT(rounds, 1);
}

}  // namespace definition_bridge_test
