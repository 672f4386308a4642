// Argument grammars run against a driver's input with the tests' own kinds:
// sequences, optional and repeated elements, alternatives and the separator
// rules; the argument list, the processor's object pool and the object set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_driver_srun.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/dto_node_helper_srun.h"
#include "remote/parser/dto_pool_srun.h"
#include "remote/parser/dto_set_srun.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "test_dto_kinds.h"

using parsertest::MemoryDriverSrun;
using namespace dtotest;

namespace {

Counts* current = nullptr;

DTO* makeNumber(const GrammarWordSrun*, CPSrun*, char, int)
{
    ++current->made;
    return new NumberKind(current);
}

DTO* makeWord(const GrammarWordSrun*, CPSrun*, char, int)
{
    ++current->made;
    return new WordKind(current);
}

const GrammarWordSrun N = reinterpret_cast<GrammarWordSrun>(&makeNumber);
const GrammarWordSrun W = reinterpret_cast<GrammarWordSrun>(&makeWord);

GrammarWordSrun text(const char* grammar) { return reinterpret_cast<GrammarWordSrun>(grammar); }

// A processor without a tree whose pool holds the vector's "s" objects.
struct Fixture {
    explicit Fixture(std::vector<GrammarWordSrun> words) : vector(std::move(words))
    {
        current = &counts;
        DTONodeHelperSrun::buildDTOPool(vector.data(), cp.getDTOPool());
    }
    ~Fixture()
    {
        arguments.clear();
        cp.getCPDTOList()->freeDTOs();
        current = nullptr;
    }
    // Runs the grammar on input; the arguments' texts joined by ",".
    std::string run(const std::string& input, MsgTypeSrun inject = NoMsgSrun)
    {
        driver.input(input);
        if (inject != NoMsgSrun)
            driver.inject(inject);
        DTONodeHelperSrun::parse(vector.data(), &cp, &driver, &arguments, status);
        std::string s;
        for (int i = 0; i < arguments.size(); ++i)
            s += (i > 0 ? "," : "") + static_cast<CountingDTO*>(arguments.fetch(i))->text;
        return s;
    }

    Counts counts;
    std::vector<GrammarWordSrun> vector;
    CPSrun cp{nullptr, 0, nullptr, nullptr, FalseSrun, 0};
    MemoryDriverSrun driver;
    DTOListSrun arguments;
    ParseStatusSrun status;
};

TEST(ArgumentGrammar, TableOfGrammarsInputsAndOutcomes)
{
    enum Outcome { Success, Failure, Error, Event };
    struct Row {
        std::vector<GrammarWordSrun> vector;
        const char* input;
        Outcome outcome;
        int code;
        const char* detail;
        const char* arguments;
        int separatorState;
        char next;   // what the input holds afterwards
        MsgTypeSrun inject = NoMsgSrun;
    } rows[] = {
        {{text("Q3ddOd"), N, N, N}, "1,2\n", Success, 0, nullptr, "1,2", 0, '\n'},
        {{text("Q3ddOd"), N, N, N}, "1 , 2 ,3\n", Success, 0, nullptr, "1,2,3", 0, '\n'},
        {{text("Q3ddOd"), N, N, N}, "1\n", Error, 109, "Comma not found", "1", 0, '\n'},
        {{text("Q3ddOd"), N, N, N}, "1;", Error, 109, "Comma not found", "1", 0, ';'},
        {{text("Q3ddOd"), N, N, N}, "1 2\n", Error, 121, "Unexpected input following numeric data", "", 1, '2'},
        {{text("A2dd"), N, N}, "xyz\n", Failure, 104, "No Alternate Data Types Succeeded", "", 1, 'x'},
        {{text("A2dd"), W, N}, "5\n", Success, 0, nullptr, "5", 0, '\n'},
        {{text("A2dd"), W, N}, "abc;", Success, 0, nullptr, "abc", 0, ';'},
        {{text("d"), N}, "\n", Failure, 109, "Unexpected termination detected", "", 1, '\n'},
        {{text("Q2dd"), N, N}, "1,;", Error, 109, "Unexpected termination detected", "1", 3, ';'},
        {{text("d"), N}, "]\n", Error, 101, "Unexpected character found", "", 1, ']'},
        {{text("d"), N}, "1x\n", Error, 121, "Unexpected input following numeric data", "", 1, 'x'},
        {{text("d"), N}, "1\n", Event, 0, nullptr, "", 1, '1', DCLMsgSrun},
        // An absent optional element: its missing comma is no error.
        {{text("Q2dOd"), N, N}, "1;", Success, 0, nullptr, "1", 0, ';'},
        // A repeated element must appear once: a missing comma is 102.
        {{text("Q2dRd"), N, N}, "1;", Error, 102, "Missing separator", "1", 0, ';'},
        {{text("Q2dRd"), N, N}, "1,2,3;", Success, 0, nullptr, "1,2,3", 0, ';'},
        {{text("Rs"), N}, "1, 2, 3,\n", Success, 0, nullptr, "3,3,3", 3, '\n'},   // one object
        {{text("Q3dA2ddRQ2dA2dd"), N, W, N, N, W, N}, "1,a,2,b,3,4\n", Success, 0, nullptr, "1,a,2,b,3,4", 0,
         '\n'},
        {{text("A2dQ2dOQ2dOd"), W, N, N, N}, "1,2,3,4\n", Success, 0, nullptr, "1,2,3", 0, ','},
        {{text("A2dQ2dOQ2dOd"), W, N, N, N}, "on;", Success, 0, nullptr, "on", 0, ';'},
    };
    for (Row& r : rows) {
        SCOPED_TRACE(std::string(reinterpret_cast<const char*>(r.vector[0])) + " <- " + r.input);
        Fixture f(r.vector);
        EXPECT_EQ(f.run(r.input, r.inject), r.arguments);
        switch (r.outcome) {
        case Success: EXPECT_TRUE(f.status.isSuccess()); break;
        case Failure: EXPECT_TRUE(f.status.isFailure()); break;
        case Error: EXPECT_TRUE(f.status.isError()); break;
        case Event:
            EXPECT_TRUE(f.status.isEvent());
            EXPECT_EQ(f.status.eventCode(), r.inject);
            break;
        }
        if (r.code != 0) {
            EXPECT_EQ(f.status.type(), EEI_ERROR_SRUN);
            if (f.status.type() == EEI_ERROR_SRUN) {
                EXPECT_EQ(f.status.errorCode(), r.code);
                EXPECT_STREQ(f.status.secondaryString(), r.detail);
            }
        }
        EXPECT_EQ(f.cp.separatorState, r.separatorState);
        if (r.next != 0) {
            EXPECT_TRUE(f.driver.peek().isChar(r.next)) << "next: " << f.driver.peek().getType();
        }
        EXPECT_EQ(f.cp.suppressFlag, FalseSrun);
        f.arguments.clear();
        f.cp.getCPDTOList()->freeDTOs();
        EXPECT_EQ(f.counts.deleted, f.counts.made - f.cp.getDTOPool()->size())
            << "every object made for this use is released";
    }
}

TEST(ArgumentGrammar, ASharedObjectRepeatedIsInitialisedOnceTerminatedOnceAndReleasedOnce)
{
    Fixture f({text("Rs"), N});
    auto* shared = static_cast<NumberKind*>(f.cp.getDTOPool()->lookup(&f.vector[1]));
    EXPECT_EQ(f.run("1,2,3\n"), "3,3,3") << "one object, three times in the list";
    EXPECT_TRUE(f.status.isSuccess());
    EXPECT_EQ(shared->values, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(f.arguments.size(), 3);
    EXPECT_EQ(f.arguments.fetch(0), shared);
    EXPECT_EQ(f.counts.initialized, 1);
    EXPECT_EQ(f.counts.terminated, 1);
    EXPECT_EQ(f.cp.getCPDTOList()->size(), 1);
    EXPECT_EQ(shared->isBusy(), TrueSrun);
    f.arguments.clear();
    f.cp.getCPDTOList()->freeDTOs();
    EXPECT_EQ(f.counts.freed, 1);
    EXPECT_EQ(shared->isBusy(), FalseSrun);
    EXPECT_EQ(shared->lockCount(), 0);
    EXPECT_TRUE(shared->isStatic());
}

TEST(ArgumentGrammar, AnObjectThatTakesNoFurtherValueEndsTheRepetitionAndSuppressesTheTail)
{
    Fixture f({text("Rs"), N});
    static_cast<NumberKind*>(f.cp.getDTOPool()->lookup(&f.vector[1]))->limit = 2;
    EXPECT_EQ(f.run("1,2,3,4\n"), "3,3,3");
    EXPECT_EQ(static_cast<NumberKind*>(f.arguments.fetch(0))->values, (std::vector<int>{1, 2}));
    EXPECT_TRUE(f.status.isSuccess());
    EXPECT_EQ(f.cp.suppressFlag, TrueSrun);
    EXPECT_EQ(f.counts.terminated, 0) << "the repetition stops without ending its objects";
    EXPECT_TRUE(f.driver.peek().isChar(','));
}

TEST(ArgumentGrammar, The257thArgumentIsTooManyParameters)
{
    for (int n : {256, 257}) {
        SCOPED_TRACE(n);
        Fixture f({text("Rd"), N});
        std::string input;
        for (int i = 0; i < n; ++i)
            input += (i > 0 ? "," : "") + std::to_string(i % 10);
        f.run(input + "\n");
        EXPECT_EQ(f.arguments.size(), 256);
        if (n == 256) {
            EXPECT_TRUE(f.status.isSuccess());
        } else {
            EXPECT_TRUE(f.status.isErrorType(100));
            EXPECT_STREQ(f.status.secondaryString(), "Too many parameters");
        }
    }
}

TEST(ArgumentList, RemovesFirstOccurrencesBuildsUniqueListsAndReleasesEachObjectOnce)
{
    Counts counts;
    current = &counts;
    auto* a = new NumberKind(&counts);
    auto* b = new NumberKind(&counts);
    a->makeDynamic();
    b->makeDynamic();
    DTOListSrun list;
    list.add(a);
    list.add(b);
    list.add(a);
    EXPECT_EQ(list.isEntered(b), TrueSrun);
    DTO* unique[MAX_DTO_LIST_SIZE_SRUN];
    EXPECT_EQ(list.buildUniqueList(unique), 2);
    EXPECT_EQ(unique[0], a);
    EXPECT_EQ(unique[1], b);
    DTOListSrun other;
    other.createUniqueList(list);
    EXPECT_EQ(other.size(), 2);
    other.clear();
    list.remove(a);
    EXPECT_EQ(list.fetch(0), b);
    EXPECT_EQ(list.fetch(1), a);
    EXPECT_EQ(list.fetch(2), nullptr);
    list.add(a);
    list.selfCheck();
    list.freeDTOs();
    EXPECT_EQ(counts.freed, 2);
    EXPECT_EQ(counts.deleted, 2);
    EXPECT_EQ(list.size(), 0);
    current = nullptr;
}

TEST(ArgumentPool, OneObjectPerSharedSlotPerUseLookupFindsTheFirstAndTheArraysGrowBy16)
{
    Counts counts;
    current = &counts;
    GrammarWordSrun shared[] = {text("Q3sdA2ss"), N, N, N, N};
    GrammarWordSrun repeated[] = {text("Rs"), W};
    {
        DTOPoolSrun pool;
        EXPECT_EQ(pool.capacity(), 16);
        DTONodeHelperSrun::buildDTOPool(shared, &pool);   // two records use it
        DTONodeHelperSrun::buildDTOPool(shared, &pool);
        DTONodeHelperSrun::buildDTOPool(repeated, &pool);
        EXPECT_EQ(pool.size(), 7);
        EXPECT_EQ(counts.made, 7);
        DTO* first = pool.lookup(&shared[1]);
        EXPECT_NE(first, pool.lookup(&shared[3]));
        EXPECT_TRUE(first->isStatic());
        EXPECT_EQ(pool.lookup(&repeated[1])->classType(), enumDTO);
        for (int i = 0; i < 4; ++i)
            DTONodeHelperSrun::buildDTOPool(shared, &pool);
        EXPECT_EQ(pool.size(), 19);
        EXPECT_EQ(pool.capacity(), 32);
        EXPECT_EQ(pool.lookup(&shared[1]), first) << "the first entry of the slot";
        pool.selfCheck();
    }
    EXPECT_EQ(counts.deleted, 19);
    current = nullptr;
}

TEST(ArgumentGrammar, MovePastSkipsAnElementWithItsSlots)
{
    struct Row {
        const char* grammar;
        int chars;
        int slots;
    } rows[] = {{"d", 1, 1},          {"Q3ddOd", 6, 3},  {"A2dRs", 5, 2},  {"Q3dA2ddRQ2dA2dd", 15, 6},
                {"A2dQ2dOQ2dOd", 12, 4}, {"SdsQ2dd", 3, 2}, {"Q12dddddddddddd", 15, 12}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.grammar);
        const char* cursor = r.grammar;
        int slot = 1;
        DTONodeHelperSrun::movePast(cursor, slot);
        EXPECT_EQ(cursor - r.grammar, r.chars);
        EXPECT_EQ(slot, 1 + r.slots);
    }
}

TEST(ArgumentSet, HandsOutTheFirstFreeObjectOfAClass)
{
    Counts counts;
    {
        DTOSetSrun set(3);
        auto* n1 = new NumberKind(&counts);
        auto* w = new WordKind(&counts);
        auto* n2 = new NumberKind(&counts);
        set.add(0, n1);
        set.add(1, w);
        set.add(2, n2);
        EXPECT_EQ(set.getDto(numericDTO), n1);
        EXPECT_EQ(set.getDto(numericDTO), n2);
        EXPECT_EQ(set.getDto(numericDTO), nullptr);
        EXPECT_EQ(set.getDto(blockDTO), nullptr);
        set.returnDto(n1);
        EXPECT_EQ(set.getDto(numericDTO), n1);
        EXPECT_EQ(set.getDto(enumDTO), w);
        set.reset();
        EXPECT_EQ(set.getDto(numericDTO), n1);
        set.setTypes(StaticStorageSrun);
        EXPECT_TRUE(w->isStatic() && n1->isStatic() && n2->isStatic());
        set.setTypes(PredefinedStorageSrun);
        EXPECT_TRUE(w->isPredefined());
        set.selfCheck();
    }
    EXPECT_EQ(counts.deleted, 3);
}

}  // namespace
