// Keyword elements: case-blind prefix matching and where it leaves the position,
// recognising a token along a list, numbers, the factories' lists, the function
// and APPLY-function elements, and the pointer owner's three ways of release.
#include "mathmeas/compiler/mathmeas_elements.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "mathmeas/compiler/mathmeas_function_elements.h"
#include "mathmeas/compiler/mathmeas_pointers.h"
#include "mathmeas/compiler/mathmeas_semantic_analyzer.h"
#include "mathmeas/compiler/mathmeas_tokens.h"
#include "memPartLib.h"
#include "run_in_task.h"

namespace element_test {

// Runs the keyword elements and the pointer owner on small inputs and compares what they return,
// where they leave the position and what they log. Elements are built directly or through
// factories, then linked into lists that a parse call walks from the head, moving a caller's
// position and filling a caller's token on a match. The analyzer double stores each element handed
// to it, which makes registration visible. The pointer tests share one file-level list of released
// pointers, so it has to be cleared before a count starts. A release that asserts is run in a task
// of its own, because the assertion stops that task.
class RecordingAnalyzer : public MathMeasSemanticAnalyzer {
public:
    RecordingAnalyzer() : MathMeasSemanticAnalyzer("RECORDING", nullptr, nullptr) {}
    void MathMeasGenerateExpectedHeader(MathMeasTokenStackElem*, MathMeasTokenStack*,
                                        MathMeasTokenStackCharacteristics*, MathMeasStatus*) override
    {
    }
    MathMeasSemanticAnalyzer* mathmeasSemanticAnalysis(MathMeasTokenStackElem*, MathMeasTokenStack*,
                                                       MathMeas_Environment_Manager*,
                                                       MathMeasTokenStackCharacteristics*, MathMeasStatus*) override
    {
        return nullptr;
    }
    // Stores the bare pointer in call order, with no check for duplicates, so a test can compare
    // the vector with the order of its own factory calls.
    void MathMeasSetParentElement(MathMeasElement* element) override { elements.push_back(element); }
    std::vector<MathMeasElement*> elements;
};

// Analyzers live until power-off, as the libraries' do; kept where the leak
// checker still finds them at exit.
RecordingAnalyzer* keptAnalyzers[8];
int keptAnalyzerCount = 0;

RecordingAnalyzer& newAnalyzer()
{
    RecordingAnalyzer* analyzer = new RecordingAnalyzer;
    // The bound protects the array: a ninth analyzer would still be returned and usable, but not
    // kept here.
    if (keptAnalyzerCount < 8)
        keptAnalyzers[keptAnalyzerCount++] = analyzer;
    return *analyzer;
}

struct MatchCase {
    const char* terminal;
    const char* text;
    uint16_t start;
    bool matches;
    // Compared only where matches is true; the 0 in the refused rows is a filler.
    uint16_t after;   // the position after a match
};

TEST(MathMeasElements, KeywordsMatchCaseBlindByPrefixAndLeaveThePositionBehindThem)
{
    // Blanks count towards the position: " ch1" gives one blank plus three letters, so 4. Starting
    // at 4 in "CH1+ch2" gives 7. An empty terminal matches everywhere, even at the end of the
    // text, yet still skips blanks, so two blanks move it from 0 to 2.
    const MatchCase cases[] = {
        {"CH1", " ch1", 0, true, 4},
        {"CH1", "Ch1", 0, true, 3},
        {"CH1", "CH1", 0, true, 3},
        {"CH1", "\t\n CH1+CH2", 0, true, 6},
        // No word boundary: the parser refuses the "0" that is left.
        {"CH1", "CH10", 0, true, 3},
        {"CH2", "CH1+ch2", 4, true, 7},
        {"CH1", "CH2", 0, false, 0},
        {"CH1", "1+CH", 2, false, 0},
        {"CH1", "C", 0, false, 0},
        {"CH1", "", 0, false, 0},
        {"CH1", "   ", 0, false, 0},
        // Only a to z fold: "{" is not "[".
        {"A[", "a{", 0, false, 0},
        {"", "CH1", 0, true, 0},
        {"", "CH1", 3, true, 3},
        {"", "  ", 0, true, 2},
        {"", "", 0, true, 0},
    };
    for (const MatchCase& c : cases) {
        MathMeasElement element(c.terminal, "LIB", nullptr, nullptr);
        // The parser moves the position through the pointer, so each row works on its own copy of
        // the start.
        uint16_t pos = c.start;
        EXPECT_EQ(element.mathmeasParse(c.text, &pos), c.matches) << c.terminal << " in \"" << c.text << "\"";
        if (c.matches) {
            EXPECT_EQ(pos, c.after) << c.terminal << " in \"" << c.text << "\"";
        }
    }
    // Recognising compares whole names and takes no position, unlike the prefix match above. A
    // null library name is accepted and handed back as null.
    MathMeasElement element("CH1", nullptr, nullptr, nullptr);
    EXPECT_TRUE(element.MathMeasRecognizeThisTerminal("CH1"));
    EXPECT_FALSE(element.MathMeasRecognizeThisTerminal("ch1")) << "exact, case-sensitive";
    EXPECT_FALSE(element.MathMeasRecognizeThisTerminal("CH10"));
    EXPECT_EQ(element.mathmeasFetchLibraryName(), nullptr);
}

TEST(MathMeasElements, ALaterElementIsTriedFirstAndTheMatchFillsTheToken)
{
    RecordingAnalyzer& analyzer = newAnalyzer();
    MathMeasOperandElementFactory operands;
    MathMeasOperandElement* ch1 = operands.MathMeasAddElement("CH1", "LIB", &analyzer, 1);
    // Order matters here: CH10 is added after CH1 and is therefore tried before it. The other way
    // round, CH1 would match the first three characters of "CH10" and leave the "0". It has no
    // analyzer, so the recorded list below skips it.
    MathMeasOperandElement* ch10 = operands.MathMeasAddElement("CH10", "LIB", nullptr, 10);
    MathMeasOperandElement* math1 = operands.MathMeasAddElement("MATH1", "LIB", &analyzer, 5);
    EXPECT_EQ(operands.MathMeasFetchLastElement(), math1);
    EXPECT_EQ(analyzer.elements, (std::vector<MathMeasElement*>{ch1, math1})) << "each element joins its analyzers";
    EXPECT_EQ(math1->MathMeasFetchSlotIdType(), 5);
    EXPECT_STREQ(ch10->MathMeasFetchOperandName(), "CH10");

    // The last element added is the head of the list, so the search goes MATH1, CH10, CH1.
    MathMeasElement* head = operands.MathMeasFetchLastElement();
    MathMeasToken token;
    uint16_t pos = 0;
    EXPECT_EQ(head->MathMeasSyntaxParser("CH10", &pos, &token), ch10);
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(token.pelmElement, ch10);
    EXPECT_STREQ(token.pcTerminal, "CH10");
    // The position has to be set back before each search, since a match has moved it. In " ch1*2"
    // CH10 fails at the "*", then CH1 matches and leaves 1 + 3 = 4.
    pos = 0;
    EXPECT_EQ(head->MathMeasSyntaxParser(" ch1*2", &pos, &token), ch1);
    EXPECT_EQ(pos, 4);
    pos = 0;
    EXPECT_EQ(head->MathMeasSyntaxParser("REF1", &pos, &token), nullptr);
    // The token still names the element of the search before, so a caller must go by the returned
    // pointer and not by the token.
    EXPECT_EQ(token.pelmElement, ch1) << "a failed search leaves the token";

    MathMeasOperatorElementFactory operators;
    MathMeasOperatorElement* plus = operators.MathMeasAddElement("+", "LIB", nullptr, 3);
    // The operators form a list of their own, and a match also copies the element's precedence
    // into the token, here 3.
    pos = 0;
    EXPECT_EQ(plus->MathMeasSyntaxParser("+CH1", &pos, &token), plus);
    EXPECT_EQ(token.sPrecedence, 3);
    EXPECT_EQ(plus->mathmeasGetPrecidence(), 3);
    EXPECT_STREQ(plus->MathMeasFetchOperatorName(), "+");

    MathMeasUserConstElementFactory constants;
    MathMeasUserConstElement* k2 = constants.MathMeasAddElement("K2", "LIB", nullptr, 2);
    EXPECT_EQ(k2->MathMeasFetchUserConstId(), 2);
    EXPECT_STREQ(k2->MathMeasFetchOperandName(), "K2");
}

struct NumberCase {
    const char* text;
    bool number;
    double value;
    uint16_t after;
};

TEST(MathMeasElements, TheScalerReadsDecimalNumbersAndPassesEveryOtherTextOn)
{
    // The list is built from its tail, since each constructor takes the next element. The empty
    // terminal at the end matches any text, so a text that the scaler and CH1 both refuse ends
    // there instead of returning null.
    MathMeasIteratorElement anything("", "LIB", nullptr, nullptr);
    MathMeasOperandElement ch1("CH1", "LIB", nullptr, 1, &anything);
    MathMeasScalerElement scaler("LIB", nullptr, &ch1);
    // The position counts blanks and sign: "  7*CH1" stops at 3, before the "*", and "+1E-2" uses
    // all five characters. A refused row's last two values are not compared.
    const NumberCase cases[] = {
        {"1e3", true, 1000.0, 3},
        {"-2.5", true, -2.5, 4},
        {"  7*CH1", true, 7.0, 3},
        {".5", true, 0.5, 2},
        {"5.", true, 5.0, 2},
        {"+1E-2", true, 0.01, 5},
        {"1e", true, 1.0, 1},   // no exponent digits: the "e" stays
        // What the host's strtod reads beyond a decimal number is no number here.
        {"inf", false, 0, 0},
        {"-INFINITY", false, 0, 0},
        {"nan", false, 0, 0},
        {"0x10", false, 0, 0},
        {"-", false, 0, 0},
    };
    for (const NumberCase& c : cases) {
        // A new token for each row keeps an earlier number from showing up in a refused row, where
        // the value must be 0.0.
        MathMeasToken token;
        uint16_t pos = 0;
        MathMeasElement* found = scaler.MathMeasSyntaxParser(c.text, &pos, &token);
        if (c.number) {
            EXPECT_EQ(found, &scaler) << c.text;
            EXPECT_DOUBLE_EQ(token.dValue, c.value) << c.text;
            EXPECT_EQ(pos, c.after) << c.text;
            EXPECT_EQ(token.pelmElement, &scaler);
        } else {
            EXPECT_EQ(found, &anything) << c.text;
            EXPECT_EQ(token.dValue, 0.0) << c.text;
        }
    }
    MathMeasToken token;
    uint16_t pos = 0;
    // With the catch-all last, CH1 gets its turn first; the scaler passes the text on with the
    // position still at the start.
    EXPECT_EQ(scaler.MathMeasSyntaxParser("CH1", &pos, &token), &ch1);
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(scaler.MathMeasFetchSlotIdType(), 0);
    EXPECT_EQ(scaler.mathmeasFetchTerminal(), nullptr);
}

TEST(MathMeasElements, TheDisplaysWriteTheTerminalAndTheLinks)
{
    RecordingAnalyzer& analyzer = newAnalyzer();
    MathMeasElement next("CH2", "LIB", nullptr, nullptr);
    MathMeasElement element("CH1", "LIB", &analyzer, &next);
    MathMeasScalerElement scaler("LIB", nullptr, nullptr);
    // The display appends to what the buffer holds, so the buffer must start as a terminated
    // string with room left. The scaler adds nothing to it.
    char buffer[32] = "MATH1=";
    element.MathMeasElementDisplay(buffer);
    scaler.MathMeasElementDisplay(buffer);
    EXPECT_STREQ(buffer, "MATH1=CH1");

    fwtest::LogCapture log;
    element.MathMeasElementDisplay();
    scaler.MathMeasElementDisplay();
    char links[96];
    // The addresses differ from run to run, so the expected line is built from the real ones, in
    // hex without a prefix.
    std::snprintf(links, sizeof links, "   ELEMENT SEMANTIC ANALYZIER - %lx, NEXT - %lx",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&analyzer)),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&next)));
    EXPECT_EQ(log.count("   ELEMENT NAME - CH1, LIB  - LIB"), 1);
    EXPECT_EQ(log.count(links), 1);
    EXPECT_EQ(log.count("SCALER"), 1);
}

TEST(MathMeasFunctionElements, TheListReadsBackwardsAndAnApplyElementKeepsItsCode)
{
    RecordingAnalyzer& analyzer = newAnalyzer();
    MathMeasFunctionElementFactory functions;
    MathMeasFunctionElement* a = functions.MathMeasAddElement("A", "LIB", &analyzer);
    MathMeasFunctionElement* b = functions.MathMeasAddElement("B", "LIB", &analyzer);
    MathMeasFunctionElement* c = functions.MathMeasAddElement("C", "LIB", &analyzer);
    std::string order;
    // The cast down from the base type holds because this factory puts nothing but function
    // elements in its list.
    for (MathMeasElement* e = functions.MathMeasFetchLastElement(); e != nullptr; e = e->mathmeasFetchNext())
        order += static_cast<MathMeasFunctionElement*>(e)->MathMeasFetchFunctionName();
    EXPECT_EQ(order, "CBA");
    EXPECT_EQ(analyzer.elements, (std::vector<MathMeasElement*>{a, b, c}));
    MathMeasToken token;
    uint16_t pos = 0;
    // C and B fail on the first letter; A matches "a" without regard to case and would leave
    // "(CH1)" for the parser.
    EXPECT_EQ(c->MathMeasSyntaxParser("a(CH1)", &pos, &token), a) << "tried from C to A";

    MathMeasApplyFunctionElementFactory applies;
    const char keyword[] = "HLMETHOD";
    applies.MathMeasAddElement(keyword, "LIB", nullptr, static_cast<MathMeasApplyFunctionEnum>(5));
    MathMeasApplyFunctionElement* skew =
        applies.MathMeasAddElement("SKEW", "LIB", nullptr, static_cast<MathMeasApplyFunctionEnum>(11));
    // SKEW was added last, so its next link leads to HLMETHOD, whose own return value was not
    // kept.
    auto* hl = static_cast<MathMeasApplyFunctionElement*>(skew->mathmeasFetchNext());
    EXPECT_EQ(hl->MathMeasFetchApplyFunctionCode(), 5);
    EXPECT_EQ(skew->MathMeasFetchApplyFunctionCode(), 11);
    EXPECT_STREQ(hl->MathMeasFetchFunctionName(), "HLMETHOD");
    // Compares addresses, not text: the names are equal, but the element must not depend on the
    // caller's array staying alive.
    EXPECT_NE(hl->MathMeasFetchFunctionName(), keyword) << "the element keeps a copy";
}

// ---- The pointer owner

std::vector<void*> released;
// Only records the pointer and frees nothing, which lets the test hand over addresses of local
// variables.
void recordRelease(void* p) { released.push_back(p); }

TEST(MathMeasPointers, EachWayReleasesOnceAndANullPointerToReleaseStopsTheTask)
{
    int object = 0, other = 0;
    released.clear();
    {
        MathMeas_Pointers owner(&object, nullptr, recordRelease);
        EXPECT_EQ(owner.fetchPointer(), &object);
    }
    EXPECT_EQ(released, std::vector<void*>{&object});
    released.clear();
    {
        MathMeas_Pointers owner(&object, nullptr, recordRelease);
        // Replacing the pointer does not release the old one: only the address of other is
        // recorded when the owner goes, so whoever resets stays responsible for the old object.
        owner.resetPointer(&other);
    }
    EXPECT_EQ(released, std::vector<void*>{&other}) << "the new pointer goes the old pointer's way";

    static char pool[4096];
    PART_ID partition = memPartCreate(pool, sizeof pool);
    ASSERT_NE(partition, nullptr);
    void* block = memPartAlloc(partition, 64);
    ASSERT_NE(block, nullptr);
    MEM_PART_STATS stats;
    {
        MathMeas_Pointers owner;
        // With a partition and no release function, the block goes back to that partition when the
        // owner goes. The count of 1 inside the scope shows that taking the pointer over frees
        // nothing yet.
        owner.setPointer(block, partition, nullptr);
        ASSERT_EQ(memPartInfoGet(partition, &stats), OK);
        EXPECT_EQ(stats.numBlocksAlloc, 1u);
    }
    ASSERT_EQ(memPartInfoGet(partition, &stats), OK);
    EXPECT_EQ(stats.numBlocksAlloc, 0u) << "freed to its partition";
    {
        MathMeas_Pointers owner(nullptr, nullptr, nullptr);
        *owner.fetchPointerAddress() = std::malloc(16);   // freed with free, or the leak check reports it
        EXPECT_NE(owner.fetchPointer(), nullptr);
    }
    { MathMeas_Pointers nothing; }
    // The one entry is left from the reset above. The partition, the free and the empty owner all
    // bypass the release function.
    EXPECT_TRUE(released.size() == 1);

    const char* text = "Assertion failed: pvPointer != __null, file mathmeas/mathmeas_pointers";
    // Owners the stopped tasks leave behind stay reachable here.
    static MathMeas_Pointers* stuck[2];
    // A null pointer is accepted only when neither a release function nor a partition is given.
    // The assertion stops the task inside the delete, so the owner is stored in the static array
    // before the delete begins.
    for (const std::function<void()>& release : std::vector<std::function<void()>>{
             [] { delete (stuck[0] = new MathMeas_Pointers(nullptr, nullptr, recordRelease)); },
             [&] { delete (stuck[1] = new MathMeas_Pointers(nullptr, partition, nullptr)); }}) {
        fwtest::LogCapture log;
        EXPECT_EQ(fwtest::runInTaskState(release), 1);
        EXPECT_EQ(log.count(text), 1);
    }
    EXPECT_TRUE(released.size() == 1) << "nothing released for a null pointer";
    // Comes last because the second release above still captures the partition.
    memPartDelete(partition);
}

}  // namespace element_test
