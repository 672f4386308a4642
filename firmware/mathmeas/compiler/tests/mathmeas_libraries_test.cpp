// The keyword libraries as the start-up builds them: their roots and lists,
// recognition of every keyword in either case and of the keywords that begin
// with another one, and the wiring of keywords to code bodies, units and
// operand kinds, seen through hand-built statements analysed over the real
// libraries.
#include "mathmeas/compiler/mathmeas_libraries.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "mathmeas/compiler/mathmeas_code_generators.h"
#include "mathmeas/compiler/mathmeas_keyword_tables.h"
#include "mathmeas/runtime/math_rtl_data.h"
#include "mathmeas_analyzer_lexicon.h"
#include "run_in_task.h"

namespace libraries_test {

class BuiltLibraries : public ::testing::Environment {
public:
    // A global environment is set up once before the first test runs, so the tests below can use
    // the library roots without building them, and no keyword gets registered again for each test.
    void SetUp() override { MathMeasCreateTheMathandMeasurementLibraries(); }
};
::testing::Environment* const built = ::testing::AddGlobalTestEnvironment(new BuiltLibraries);

std::string lower(std::string s)
{
    // The cast to unsigned char is required: std::tolower is undefined for negative values, which
    // a plain char may hold.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The element a list recognises at the start of text, and how much it read.
MathMeasElement* recognise(MathMeasElement* root, const std::string& text, uint16_t* consumed = nullptr)
{
    MathMeasToken token;
    // The parser takes the position by reference and moves it past what it read. Starting from 0,
    // the final position is therefore the length of the keyword recognised.
    uint16_t pos = 0;
    MathMeasElement* e = root->MathMeasSyntaxParser(text.c_str(), &pos, &token);
    if (consumed != nullptr)
        *consumed = pos;
    return e;
}

// Follows the next pointers from the root. The root is the element registered last, so the result
// runs from the newest keyword back to the oldest; tests that compare an order rely on this.
std::vector<MathMeasElement*> listOf(MathMeasElement* root)
{
    std::vector<MathMeasElement*> out;
    for (MathMeasElement* e = root; e != nullptr; e = e->mathmeasFetchNext())
        out.push_back(e);
    return out;
}

// An exact, case-sensitive match on the stored spelling, unlike recognise(), which parses text in
// either case. The elements must have a keyword, since strcmp cannot take the null terminal that
// some stand-alone elements may return.
MathMeasElement* elementNamed(MathMeasElement* root, const char* keyword)
{
    for (MathMeasElement* e : listOf(root))
        if (std::strcmp(e->mathmeasFetchTerminal(), keyword) == 0)
            return e;
    return nullptr;
}

// A copy of the body the generator with this identifier makes.
std::unique_ptr<MathMeasTokenCodeBody> bodyOf(int16_t id)
{
    // The generator hands out a copy of its body and the caller owns it, hence the unique_ptr. The
    // identifier must belong to a registered generator, as the lookup's result is used at once.
    return std::unique_ptr<MathMeasTokenCodeBody>(
        MathMeasCodeGenerator::MathMeasFindCodeGeneratorWithId(id)->mathmeasCopyCode());
}

// The generators whose element is element (each measurement has its own).
std::vector<int16_t> generatorsOf(MathMeasElement* element)
{
    // Identifiers run from 0 up to the counter, so trying each of them finds all generators of an
    // element. Elements are compared by address, which keeps two keywords apart even when they
    // share a body class or a measurement name.
    std::vector<int16_t> out;
    for (uint16_t id = 0; id < MathMeasCodeGenerator::sCodeGeneratorIdCounter; ++id)
        if (MathMeasCodeGenerator::MathMeasFindCodeGeneratorWithId(static_cast<int16_t>(id))->MathMeasFetchParentElement() ==
            element)
            out.push_back(static_cast<int16_t>(id));
    return out;
}

TEST(KeywordLibraries, TheRootsAreTheElementsRegisteredLast)
{
    ASSERT_NE(popnelmMathMeasOperandLibRoot, nullptr);
    EXPECT_STREQ(popnelmMathMeasOperandLibRoot->mathmeasFetchTerminal(), "MATH_PERS_WFM_TEMP9");
    EXPECT_STREQ(pfunelmMathMeasFunctionLibRoot->mathmeasFetchTerminal(), "SPECTRALPHASE");
    EXPECT_STREQ(popnelmMathMeasUserConstLibRoot->mathmeasFetchTerminal(), "VAR8");
    EXPECT_STREQ(pfunelmMathMeasApplyFunctionLibRoot->mathmeasFetchTerminal(), "SKEW");
    EXPECT_STREQ(poprelmMathMeasOperatorLibRoot->mathmeasFetchTerminal(), "<?");
    EXPECT_STREQ(poprelmMathMeasUnaryOperatorLibRoot->mathmeasFetchTerminal(), "+");
    // The number and iterator elements are recognised by their class here, not by a keyword.
    EXPECT_NE(dynamic_cast<MathMeasScalerElement*>(popnelmMathMeasScalerLibRoot), nullptr);
    EXPECT_NE(dynamic_cast<MathMeasIteratorElement*>(pitelmMathMeasIteratorLibRoot), nullptr);

    // Every list holds its keywords once; the stand-alone elements hold none.
    const struct {
        const char* what;
        MathMeasElement* root;
        size_t size;
    } lists[] = {
        {"operands and temporaries", popnelmMathMeasOperandLibRoot, 23 + 20},
        {"user constants", popnelmMathMeasUserConstLibRoot, 8},
        {"operators", poprelmMathMeasOperatorLibRoot, 16},
        {"unary operators", poprelmMathMeasUnaryOperatorLibRoot, 2},
        {"math and measurement functions", pfunelmMathMeasFunctionLibRoot, 29 + 111},
        {"APPLY functions", pfunelmMathMeasApplyFunctionLibRoot, 14},
        {"numbers", popnelmMathMeasScalerLibRoot, 1},
        {"iterator", pitelmMathMeasIteratorLibRoot, 1},
        {"APPLY begin", pelmMathMeasApplyBegin, 1},
        {"APPLY end", pelmMathMeasApplyEnd, 1},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.what);
        ASSERT_NE(l.root, nullptr);
        const std::vector<MathMeasElement*> elements = listOf(l.root);
        EXPECT_EQ(elements.size(), l.size);
        // Counts how often a keyword appears in one list. The pre-increment gives 1 at the first
        // sight and 2 at a repeat, so a keyword registered twice fails at its second element.
        std::map<std::string, int> seen;
        for (MathMeasElement* e : elements) {
            EXPECT_STREQ(e->mathmeasFetchLibraryName(), "LIB");
            // Stand-alone elements may have no keyword at all; such an element still counts
            // towards the list's size.
            if (e->mathmeasFetchTerminal() != nullptr) {
                EXPECT_EQ(++seen[e->mathmeasFetchTerminal()], 1) << e->mathmeasFetchTerminal();
            }
        }
    }
}

TEST(KeywordLibraries, TheEmptyKeywordsMatchAnywhereWithoutReadingText)
{
    for (MathMeasElement* e : {pitelmMathMeasIteratorLibRoot, pelmMathMeasApplyBegin, pelmMathMeasApplyEnd}) {
        MathMeasToken token;
        // The parser starts in the middle of the text, at the "+" of CH1+CH2. A match that leaves
        // the position at 3 shows that nothing was read.
        uint16_t pos = 3;
        EXPECT_EQ(e->MathMeasSyntaxParser("CH1+CH2", &pos, &token), e);
        EXPECT_EQ(pos, 3);
    }
}

TEST(KeywordLibraries, EveryKeywordIsRecognisedAsItselfInEitherCase)
{
    // These are the six lists whose elements all have a keyword. The number and iterator elements
    // and the APPLY marks have no text to spell, so they are not in the loop.
    for (MathMeasElement* root : {popnelmMathMeasOperandLibRoot, popnelmMathMeasUserConstLibRoot,
                                  poprelmMathMeasOperatorLibRoot, poprelmMathMeasUnaryOperatorLibRoot,
                                  pfunelmMathMeasFunctionLibRoot, pfunelmMathMeasApplyFunctionLibRoot}) {
        for (MathMeasElement* e : listOf(root)) {
            const std::string keyword = e->mathmeasFetchTerminal();
            // RISE, for example, is tried as "RISE", "rise" and "RISE(CH1)". The third form checks
            // that reading stops at the bracket, so four characters are consumed each time.
            for (const std::string& text : {keyword, lower(keyword), keyword + "(CH1)"}) {
                uint16_t consumed = 0;
                // Comparing the element itself catches a shorter keyword of the same list winning,
                // such as PTOP for pTopMean.
                EXPECT_EQ(recognise(root, text, &consumed), e) << text;
                EXPECT_EQ(consumed, keyword.size()) << text;
            }
        }
    }
}

// Keywords that begin with another keyword of their list, and texts that are
// no keyword of their own.
TEST(KeywordLibraries, LongerKeywordsWinAndUnlistedNamesAreNotTakenForThemselves)
{
    // Parsing "<=2" has to give "<=" and consume 2 characters; "<" would leave a stray "=" behind.
    // With no longer keyword to take, the shorter one matches and the rest stays unread:
    // MATH_TEMP10 gives MATH_TEMP1 with 10 characters consumed, and VAR10 gives VAR1 with 4. CH5
    // has no listed beginning and yields null.
    const struct {
        MathMeasElement* root;
        const char* text;
        const char* recognised;   // null: nothing
    } cases[] = {
        {poprelmMathMeasOperatorLibRoot, "<=2", "<="},
        {poprelmMathMeasOperatorLibRoot, "<?2", "<?"},
        {poprelmMathMeasOperatorLibRoot, "<2", "<"},
        {poprelmMathMeasOperatorLibRoot, ">=2", ">="},
        {poprelmMathMeasOperatorLibRoot, ">?2", ">?"},
        {poprelmMathMeasOperatorLibRoot, "==2", "=="},
        {poprelmMathMeasOperatorLibRoot, "=2", "="},
        {poprelmMathMeasOperatorLibRoot, "*=CH1", "*="},
        {poprelmMathMeasOperatorLibRoot, "/=CH1", "/="},
        {poprelmMathMeasOperatorLibRoot, "!=2", "!="},
        {pfunelmMathMeasFunctionLibRoot, "sin(CH1)", "SIN"},
        {pfunelmMathMeasFunctionLibRoot, "SINH(CH1)", "SINH"},
        {pfunelmMathMeasFunctionLibRoot, "COSH(CH1)", "COSH"},
        {pfunelmMathMeasFunctionLibRoot, "tanh(CH1)", "TANH"},
        {pfunelmMathMeasFunctionLibRoot, "MEANDBM(CH1)", "MEANDBM"},
        {pfunelmMathMeasFunctionLibRoot, "MEAN(CH1)", "MEAN"},
        {pfunelmMathMeasFunctionLibRoot, "RMSJITTER(CH1)", "RMSJITTER"},
        {pfunelmMathMeasFunctionLibRoot, "RMSNOISE(CH1)", "RMSNOISE"},
        {pfunelmMathMeasFunctionLibRoot, "RMS(CH1)", "RMS"},
        {pfunelmMathMeasFunctionLibRoot, "PTOPMEAN(CH1)", "pTopMean"},
        {pfunelmMathMeasFunctionLibRoot, "ptopmode(CH1)", "pTopMode"},
        {pfunelmMathMeasFunctionLibRoot, "pTopMax(CH1)", "pTopMax"},
        {pfunelmMathMeasFunctionLibRoot, "pTopSigma(CH1)", "pTopSigma"},
        {pfunelmMathMeasFunctionLibRoot, "PTOP(CH1)", "PTOP"},
        {pfunelmMathMeasFunctionLibRoot, "pBaseMean(CH1)", "pBaseMean"},
        {pfunelmMathMeasFunctionLibRoot, "pBaseMode(CH1)", "pBaseMode"},
        {pfunelmMathMeasFunctionLibRoot, "PBASEMIN(CH1)", "pBaseMin"},
        {pfunelmMathMeasFunctionLibRoot, "pBaseSigma(CH1)", "pBaseSigma"},
        {pfunelmMathMeasFunctionLibRoot, "PBASE(CH1)", "PBASE"},
        {pfunelmMathMeasFunctionLibRoot, "pCross1Mean(CH1)", "pCross1Mean"},
        {pfunelmMathMeasFunctionLibRoot, "pcross1sigma(CH1)", "pCross1Sigma"},
        {pfunelmMathMeasFunctionLibRoot, "PCROSS(CH1)", "PCROSS"},
        {pfunelmMathMeasFunctionLibRoot, "DISTDUTY(CH1)", "DISTDUty"},
        {pfunelmMathMeasFunctionLibRoot, "AOPTPWR(CH1)", nullptr},
        {pfunelmMathMeasFunctionLibRoot, "SFREQUENCY(CH1)", nullptr},
        {popnelmMathMeasOperandLibRoot, "snapslot", "SnapSlot"},
        {popnelmMathMeasOperandLibRoot, "meas0", "MEAS0"},
        {popnelmMathMeasOperandLibRoot, "CH5", nullptr},
        {popnelmMathMeasOperandLibRoot, "MATH5", nullptr},
        {popnelmMathMeasOperandLibRoot, "REF5", nullptr},
        {popnelmMathMeasOperandLibRoot, "MATH_TEMP10", "MATH_TEMP1"},
        {popnelmMathMeasUserConstLibRoot, "VAR9", nullptr},
        {popnelmMathMeasUserConstLibRoot, "VAR10", "VAR1"},
        {poprelmMathMeasUnaryOperatorLibRoot, "-CH1", "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        uint16_t consumed = 0;
        MathMeasElement* e = recognise(c.root, c.text, &consumed);
        if (c.recognised == nullptr) {
            EXPECT_EQ(e, nullptr);
            continue;
        }
        ASSERT_NE(e, nullptr);
        // The stored spelling is expected, not the typed one: PTOPMEAN is reported as pTopMean.
        // The length read is the same in both.
        EXPECT_STREQ(e->mathmeasFetchTerminal(), c.recognised);
        EXPECT_EQ(consumed, std::strlen(c.recognised));
    }
}

TEST(KeywordLibraries, OperatorsCarryTheirPrecedence)
{
    // A higher number binds tighter: assignments 0, comparisons 7, the two selection operators 9,
    // sums 11, products 13. The map has 16 entries, the size of the operator list, so together
    // with the membership check below it accounts for the whole list.
    const std::map<std::string, int16_t> precedence = {
        {"/", 13}, {"*", 13}, {"-", 11}, {"+", 11}, {"=", 0},  {".=", 0}, {"*=", 0}, {"/=", 0},
        {"<", 7},  {"<=", 7}, {">", 7},  {">=", 7}, {"==", 7}, {"!=", 7}, {">?", 9}, {"<?", 9}};
    for (MathMeasElement* e : listOf(poprelmMathMeasOperatorLibRoot)) {
        auto* op = dynamic_cast<MathMeasOperatorElement*>(e);
        ASSERT_NE(op, nullptr);
        // Membership is asserted first because at() throws for a missing key, which would hide the
        // name of the operator concerned.
        ASSERT_EQ(precedence.count(op->mathmeasFetchTerminal()), 1u) << op->mathmeasFetchTerminal();
        EXPECT_EQ(op->mathmeasGetPrecidence(), precedence.at(op->mathmeasFetchTerminal())) << op->mathmeasFetchTerminal();
    }
    // The unary "-" and "+" are separate elements in a list of their own. They bind at 15, above
    // the products, whereas the binary signs of the same spelling have 11.
    for (MathMeasElement* e : listOf(poprelmMathMeasUnaryOperatorLibRoot))
        EXPECT_EQ(dynamic_cast<MathMeasOperatorElement*>(e)->mathmeasGetPrecidence(), 15);
}

TEST(KeywordLibraries, UserConstantsAndApplyFunctionsCarryTheirNumbers)
{
    // The identifiers count from 0 while the names count from 1, so VAR1 carries 0 and VAR8
    // carries 7.
    for (int n = 1; n <= 8; ++n) {
        const std::string name = "VAR" + std::to_string(n);
        auto* e = dynamic_cast<MathMeasUserConstElement*>(recognise(popnelmMathMeasUserConstLibRoot, name));
        ASSERT_NE(e, nullptr) << name;
        EXPECT_EQ(e->MathMeasFetchUserConstId(), n - 1) << name;
    }
    // The codes follow no list order and leave gaps, so they have to be checked by name. The map
    // has 14 entries, as many as the APPLY list has elements.
    const std::map<std::string, int32_t> codes = {{"HLMETHOD", 5}, {"REFMETHOD", 4}, {"HYSTERESIS", 19},
                                                  {"HIGHABSOLUTE", 6}, {"LOWABSOLUTE", 7}, {"HREL", 12},
                                                  {"MREL", 13}, {"LREL", 14}, {"HABS", 15},
                                                  {"MABS", 16}, {"LABS", 17}, {"STARTGATE", 9},
                                                  {"ENDGATE", 10}, {"SKEW", 11}};
    for (MathMeasElement* e : listOf(pfunelmMathMeasApplyFunctionLibRoot)) {
        auto* a = dynamic_cast<MathMeasApplyFunctionElement*>(e);
        ASSERT_NE(a, nullptr);
        ASSERT_EQ(codes.count(a->mathmeasFetchTerminal()), 1u) << a->mathmeasFetchTerminal();
        EXPECT_EQ(a->MathMeasFetchApplyFunctionCode(), codes.at(a->mathmeasFetchTerminal()));
    }
}

TEST(KeywordLibraries, OperandsNameTheirSlots)
{
    // MEAS0 and SnapSlot are two keywords for the same slot, 13, and the temporaries carry slot 0.
    // The slot alone therefore does not identify an operand.
    const std::map<std::string, WfmSlotIdType> slots = {
        {"CH1", 1},    {"CH4", 4},   {"MATH1", 5},  {"MATH4", 8},     {"MEAS1", 14},
        {"MEAS8", 21}, {"MEAS0", 13}, {"SnapSlot", 13}, {"HISTO1", 22}, {"REF1", 9},
        {"REF4", 12},  {"MATH_TEMP0", 0}, {"MATH_PERS_WFM_TEMP9", 0}};
    for (const auto& [name, slot] : slots) {
        auto* e = dynamic_cast<MathMeasOperandElement*>(recognise(popnelmMathMeasOperandLibRoot, name));
        ASSERT_NE(e, nullptr) << name;
        // Parsing returns the longest keyword found, so the name is compared as well; a shorter
        // match with the right slot would otherwise pass.
        EXPECT_STREQ(e->mathmeasFetchTerminal(), name.c_str());
        EXPECT_EQ(e->MathMeasFetchSlotIdType(), slot) << name;
    }
}

// Each measurement keyword has a generator of its own over the body bound to
// its identifier, the top analyzer of its source count and its units rule.
TEST(MeasurementFunctions, KeywordsSelectTheirMeasurementSourcesAndUnits)
{
    // Selects which class of code body a row expects. DUAL also stands for the two-source analyzer
    // in the checks at the end of the loop.
    enum Body { GENERIC, DUAL, SNAP, COMM_SNAP };
    const struct {
        const char* text;
        const char* keyword;
        MathMeas_MeasName name;
        Body body;
        const std::type_info& units;
    } cases[] = {
        {"rise", "RISE", MEAS_RISE, GENERIC, typeid(MathMeas_UseHorz_Meas_UnitsStrategy)},
        {"Rise", "RISE", MEAS_RISE, GENERIC, typeid(MathMeas_UseHorz_Meas_UnitsStrategy)},
        {"PERIOD", "PERIOD", MEAS_PERIOD, GENERIC, typeid(MathMeas_UseHorz_Meas_UnitsStrategy)},
        {"FREQUENCY", "FREQUENCY", MEAS_FREQUENCY, GENERIC, typeid(MathMeas_UseHz_Meas_UnitsStrategy)},
        {"DISTDUTY", "DISTDUty", MEAS_DCD_PERCENT, GENERIC, typeid(MathMeas_UsePercent_Meas_UnitsStrategy)},
        {"DELAY", "DELAY", MEAS_DELAY, DUAL, typeid(MathMeas_Delay_Meas_UnitsStrategy)},
        {"GAIN", "GAIN", MEAS_GAIN, DUAL, typeid(MathMeas_UseEmpty_Meas_UnitsStrategy)},
        {"PHASE", "PHASE", MEAS_PHASE, DUAL, typeid(MathMeas_UseDegrees_Meas_UnitsStrategy)},
        {"VECP", "VECP", MEAS_VECP, DUAL, typeid(MathMeas_UsedB_Meas_UnitsStrategy)},
        {"MEXIMUM", "MEXIMUM", MEAS_MAX, GENERIC, typeid(MathMeas_UseVert_Meas_UnitsStrategy)},
        {"MENIMUM", "MENIMUM", MEAS_MIN, GENERIC, typeid(MathMeas_UseVert_Meas_UnitsStrategy)},
        {"UNDEFINED", "UNDEFINED", MEAS_NONE, GENERIC, typeid(MathMeas_UseEmpty_Meas_UnitsStrategy)},
        {"AREA", "AREA", MEAS_AREA, GENERIC, typeid(MathMeas_UseVertTimesHorz_Meas_UnitsStrategy)},
        {"ENERGY", "ENERGY", MEAS_ENERGY, GENERIC, typeid(MathMeas_UseJoule_Meas_UnitsStrategy)},
        {"HITS", "HITS", MEAS_HITS, GENERIC, typeid(MathMeas_UseHits_Meas_UnitsStrategy)},
        {"WAVEFORMS", "WAVEFORMS", MEAS_WAVEFORMS, GENERIC, typeid(MathMeas_UseWfms_Meas_UnitsStrategy)},
        {"MEANDBM", "MEANDBM", MEAS_MEANDBM, GENERIC, typeid(MathMeas_UsedBm_Meas_UnitsStrategy)},
        // The extinction keywords pair ratio and decibels one way, the
        // suppression keywords the other.
        {"EXTINCTRATIO", "EXTINCTRATIO", MEAS_EXTINCTIONRATIO, GENERIC, typeid(MathMeas_UseEmpty_Meas_UnitsStrategy)},
        {"EXTINCTDB", "EXTINCTDB", MEAS_EXTINCTIONDB, GENERIC, typeid(MathMeas_UsedB_Meas_UnitsStrategy)},
        {"SUPPRESSDB", "SUPPRESSDB", MEAS_suppressionRatio, GENERIC, typeid(MathMeas_UseEmpty_Meas_UnitsStrategy)},
        {"SUPPRESSRATIO", "SUPPRESSRATIO", MEAS_suppressionRatiodB, GENERIC, typeid(MathMeas_UsedB_Meas_UnitsStrategy)},
        {"LEVCROSS", "LEVCROSS", MEAS_MREF, GENERIC, typeid(MathMeas_UseVert_Meas_UnitsStrategy)},
        {"TIMCROSS", "TIMCROSS", MEAS_tCross1Mean, GENERIC, typeid(MathMeas_UseHorz_Meas_UnitsStrategy)},
        {"tcross1mean", "tCross1Mean", MEAS_tCross1Mean, GENERIC, typeid(MathMeas_UseHorz_Meas_UnitsStrategy)},
        {"refAmplitude", "refAmplitude", MEAS_refAmplitude, GENERIC, typeid(MathMeas_UseVert_Meas_UnitsStrategy)},
        {"DoSnap", "DoSnap", MEAS_NONE, SNAP, typeid(MathMeas_UseEmpty_Meas_UnitsStrategy)},
        {"DoCommSnap", "DoCommSnap", MEAS_NONE, COMM_SNAP, typeid(MathMeas_UseEmpty_Meas_UnitsStrategy)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The bracket makes the parser meet the keyword as it stands in a formula, with more text
        // after it.
        MathMeasElement* e = recognise(pfunelmMathMeasFunctionLibRoot, std::string(c.text) + "(CH1)");
        ASSERT_NE(e, nullptr);
        EXPECT_STREQ(e->mathmeasFetchTerminal(), c.keyword);
        const std::vector<int16_t> ids = generatorsOf(e);
        // Two keywords for one measurement, such as TIMCROSS and tCross1Mean, still have an
        // element and a generator each; exactly one is expected here before its body is taken.
        ASSERT_EQ(ids.size(), 1u);
        std::unique_ptr<MathMeasTokenCodeBody> body = bodyOf(ids[0]);
        switch (c.body) {
        // The measurement name inside the body decides what is measured, since the generic class
        // is the same for many keywords. The cast is asserted before the name is read through it.
        case GENERIC: {
            auto* generic = dynamic_cast<MathMeasGenericMeasurement*>(body.get());
            ASSERT_NE(generic, nullptr);
            EXPECT_EQ(generic->eMeasName, c.name);
            EXPECT_EQ(generic->ulCapabilityListGet(), 0x80u);
            break;
        }
        case DUAL: {
            auto* dual = dynamic_cast<MathMeasDualTraceMeasurement*>(body.get());
            ASSERT_NE(dual, nullptr);
            EXPECT_EQ(dual->eMeasName, c.name);
            break;
        }
        // The snapshot bodies are compared by exact class. The name column of their rows,
        // MEAS_NONE, is not looked at.
        case SNAP: EXPECT_EQ(typeid(*body), typeid(MathMeasSnapshotMeasurement)); break;
        case COMM_SNAP: EXPECT_EQ(typeid(*body), typeid(MathMeasCommSnapshotMeasurement)); break;
        }
        // The first analyzer of the element's list is the one that checks the sources and holds
        // the units rule.
        MathMeasSemanticAnalyzer* top = e->MathMeasFetchSemanticAnalyzerList();
        const bool two = c.body == DUAL;
        EXPECT_EQ(typeid(*top), two ? typeid(MathMeasTwoSrcMeasurementFunctionSemanticAnalyzer)
                                    : typeid(MathMeasMeasurementFunctionSemanticAnalyzer));
        // typeid on a dereferenced null pointer throws, so the strategy is asserted before its
        // class is read.
        ASSERT_NE(top->MathMeasFetchUnitsStrategy(), nullptr);
        EXPECT_EQ(typeid(*top->MathMeasFetchUnitsStrategy()), c.units);
    }
}

TEST(MeasurementFunctions, OnlyFourTakeTwoSourcesAndNoneUsesWatts)
{
    std::vector<std::string> twoSources;
    // Keyed by class name and holding the first object seen of that class. A later keyword with
    // another object of the same class fails the comparison, so the test proves that the
    // strategies are shared.
    std::map<std::string, MathMeasUnitsStrategy*> shared;   // one object per strategy class
    int measurements = 0;
    for (MathMeasElement* e : listOf(pfunelmMathMeasFunctionLibRoot)) {
        MathMeasSemanticAnalyzer* top = e->MathMeasFetchSemanticAnalyzerList();
        const bool two = typeid(*top) == typeid(MathMeasTwoSrcMeasurementFunctionSemanticAnalyzer);
        // The list also holds the math functions, whose top analyzer is of neither class; they are
        // passed over and not counted.
        if (!two && typeid(*top) != typeid(MathMeasMeasurementFunctionSemanticAnalyzer))
            continue;
        ++measurements;
        if (two)
            twoSources.push_back(e->mathmeasFetchTerminal());
        MathMeasUnitsStrategy* units = top->MathMeasFetchUnitsStrategy();
        EXPECT_NE(typeid(*units), typeid(MathMeas_UseWatts_Meas_UnitsStrategy)) << e->mathmeasFetchTerminal();
        auto [it, added] = shared.emplace(typeid(*units).name(), units);
        EXPECT_EQ(it->second, units) << e->mathmeasFetchTerminal();
    }
    // Matches the 111 in the size check of the function list, where the other 29 elements are math
    // functions.
    EXPECT_EQ(measurements, 111);
    // The names come in list order, the last registered first, so a change in the order of
    // registration shows up here too.
    EXPECT_EQ(twoSources, (std::vector<std::string>{"VECP", "PHASE", "GAIN", "DELAY"}));
    EXPECT_EQ(shared.size(), 13u) << "every strategy but the watts one is used";
}

TEST(MeasurementFunctions, ASourceCountOtherThanOneOrTwoStopsTheRegistration)
{
    // The head of the list and the generator counter are noted before the attempts. Both have to
    // be unchanged afterwards, which shows that a refused registration leaves neither an element
    // nor a generator behind.
    MathMeasElement* head = pfunelmfactMathMeasFunctionFactory->MathMeasFetchLastElement();
    const uint16_t generators = MathMeasCodeGenerator::sCodeGeneratorIdCounter;
    for (uint32_t sources : {0u, 3u}) {
        SCOPED_TRACE(sources);
        fwtest::LogCapture log;
        // The refusal stops the calling task, so the call is made in a task of its own; the
        // expected 1 is the stopped state. The log is captured anew in each pass, hence one
        // message per source count.
        EXPECT_EQ(fwtest::runInTaskState([&] {
                      MathMeasNewMeasurement(MEAS_RISE, "RISETHREE", ptcbMathMeasGenericMeasurement,
                                             pusSingleFunctionUnitsStrategy, sources, nullptr);
                  }),
                  1);
        EXPECT_EQ(log.count("file mathmeas/mathmeas_libraries"), 1);
    }
    EXPECT_EQ(pfunelmfactMathMeasFunctionFactory->MathMeasFetchLastElement(), head);
    EXPECT_EQ(MathMeasCodeGenerator::sCodeGeneratorIdCounter, generators);
}

// ---- Wiring, through statements analysed over the real libraries

class Wiring : public lexicon::Analysis {
protected:
    void SetUp() override
    {
        Analysis::SetUp();
        // The lexicon's roots were set by the base; the real ones replace them
        // (the base puts back what it found, the real ones, afterwards).
        popnelmMathMeasScalerLibRoot = real_[0];
        // The indices follow the order in which real_ is filled at the end of the class: numbers,
        // operands, operators, functions, APPLY functions, iterator. A change in one place needs
        // the same change in the other.
        popnelmMathMeasOperandLibRoot = real_[1];
        poprelmMathMeasOperatorLibRoot = real_[2];
        pfunelmMathMeasFunctionLibRoot = real_[3];
        pfunelmMathMeasApplyFunctionLibRoot = real_[4];
        pitelmMathMeasIteratorLibRoot = real_[5];
    }

    // One token of a hand-written postfix statement: its type, text and number of operands. A
    // header kind other than WFMDATA_INVALID makes push() attach a ready header to the token.
    struct Word {
        MathMeasTokenType type;
        const char* text;
        uint16_t operands = 0;
        WfmDataType header = WFMDATA_INVALID;   // a further operand's header kind
    };
    static Word src(const char* t) { return {MATHMEAS_WFM_SOURCE_TOKEN, t}; }
    static Word target(const char* t) { return {MATHMEAS_TARGET_TOKEN, t}; }
    // Operands stand before their function or operator, so the token has to say how many of them
    // it takes: one for a function unless stated, two for an operator or an assignment.
    static Word fn(const char* t, uint16_t n = 1) { return {MATHMEAS_FUNCTION_TOKEN, t, n}; }
    static Word op(const char* t) { return {MATHMEAS_OPERATOR_TOKEN, t, 2}; }
    static Word assign(const char* t) { return {MATHMEAS_ASSIGNMENT_TOKEN, t, 2}; }
    static Word number(const char* t) { return {MATHMEAS_SCALER_TOKEN, t}; }
    // The end token closes a complete statement and takes the result of the assignment as its
    // single operand. Words without it are enough for the analysis, but compile() asks for a
    // program only from complete statements in these tests.
    static Word end() { return {MATHMEAS_STATEMENT_END_TOKEN, "", 1}; }
    // An operand whose header the test gives.
    static Word given(const char* t, WfmDataType kind) { return {MATHMEAS_PERSISTENT_WFM_TEMP_TOKEN, t, 0, kind}; }

    static void push(MathMeasTokenStack& stack, const std::vector<Word>& words)
    {
        for (const Word& w : words) {
            MathMeasTokenStackElem* t = tok(w.type, w.text, w.operands);
            // WFMDATA_INVALID means that no header was given, and the analysis then has to find
            // one from the keyword. Otherwise the header must be in place before the token is
            // analysed.
            if (w.header != WFMDATA_INVALID) {
                lexicon::Shape s;
                s.kind = w.header;
                t->MathMeasFetchSemanticState()->setExpectedWaveform(lexicon::make(s));
            }
            stack.MathMeasPushTok(t);
        }
    }

    // The analysis' first error ("" for none) and, per target block, the
    // body classes of its identifiers in list order.
    std::string compile(const std::vector<Word>& words, std::vector<std::vector<std::string>>* blocks = nullptr,
                        std::vector<std::vector<int16_t>>* ids = nullptr)
    {
        // Overwritten by the analysis. Should the body never run, this text fails the caller's
        // comparison instead of passing as "no error".
        std::string error = "not analysed";
        during([&](lexicon::SpectralView&) {
            MathMeasTokenStack stack;
            push(stack, words);
            MathMeasStatus status;
            error = analyse(stack, status);
            // A statement that failed is not built, and a caller that wants no blocks needs just
            // the error text.
            if (!error.empty() || blocks == nullptr)
                return;
            // Building the program takes the characteristics of the analysed stack, so the order
            // is fixed: analyse, characterise, then build.
            MathMeasTokenStackCharacteristics characteristics(&stack);
            characteristics.MathMeasCharacterizeTokenStack(&status);
            MathMeas_RTL_Data program;
            stack.MathMeasBuildRTLData(&characteristics, &program, &status);
            // A fatal assertion leaves only the lambda, not compile(). The blocks then stay empty
            // and the caller's size check or search fails as well.
            ASSERT_FALSE(status.MathMeasIsError());
            for (uint16_t b = 0; b < program.MathMeas_FetchNumberOfCodeBlocks(); ++b) {
                MathMeas_RTL_Data::CodeGenInfo* info = program.MathMeas_FetchCodeGenInfo(b);
                std::vector<std::string> names;
                std::vector<int16_t> own;
                for (uint16_t i = 0; i < info->usDepth; ++i) {
                    // The identifiers are kept beside the class names because a class can serve
                    // many keywords; the identifier leads back to the one generator and its
                    // element.
                    own.push_back(static_cast<int16_t>(info->usCodeGeneratorIds[i]));
                    names.push_back(className(own.back()));
                }
                // Results are appended, so a caller that compiles twice has to clear its vectors
                // in between.
                blocks->push_back(names);
                if (ids != nullptr)
                    ids->push_back(own);
            }
        });
        return error;
    }

    // Whether the token named got code of its own in the analysis of words.
    bool codeOf(const std::vector<Word>& words, const char* name)
    {
        // Stays false if the analysis reports an error, since the assertion inside the lambda
        // returns before the block is looked at.
        bool code = false;
        during([&](lexicon::SpectralView&) {
            MathMeasTokenStack stack;
            push(stack, words);
            MathMeasStatus status;
            ASSERT_EQ(analyse(stack, status), "");
            // The token may have no block at all, which counts as no code. Otherwise both lists
            // are added up, because a generator may sit in the threaded or the non-threaded one.
            MathMeasCodeBlock* block = state(stack, name)->MathMeasFetchCodeBlock();
            code = block != nullptr &&
                   block->fetchThreadedCodeGeneratorCount() + block->fetchNonThreadedCodeGeneratorCount() > 0;
        });
        return code;
    }

    static std::string className(int16_t id)
    {
        std::unique_ptr<MathMeasTokenCodeBody> body = bodyOf(id);
        // typeid of a reference to a polymorphic class gives the class of the object itself, not
        // of the declared base.
        const MathMeasTokenCodeBody& b = *body;
        std::string name = typeid(b).name();
        // Drop the length prefix of the mangled name.
        size_t i = 0;
        // The compiler's type name starts with the length of the class name, as in
        // "18MathMeasVectorPlus". Skipping the digits leaves the plain name that the tests write.
        while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])))
            ++i;
        return name.substr(i);
    }

private:
    // Filled when the fixture is constructed, which is before SetUp() runs and the base puts the
    // lexicon's roots in place. These are therefore the roots of the real libraries.
    MathMeasElement* real_[6] = {popnelmMathMeasScalerLibRoot,   popnelmMathMeasOperandLibRoot,
                                 poprelmMathMeasOperatorLibRoot, pfunelmMathMeasFunctionLibRoot,
                                 pfunelmMathMeasApplyFunctionLibRoot, pitelmMathMeasIteratorLibRoot};
};

TEST_F(Wiring, AMathAndAMeasurementDefinitionCompileToTheirKeywordsBodies)
{
    std::vector<std::vector<std::string>> blocks;
    std::vector<std::vector<int16_t>> ids;
    // MATH1=CH1+CH2 in postfix order: both sources, the sum, the target, the assignment and the
    // end.
    ASSERT_EQ(compile({src("CH1"), src("CH2"), op("+"), target("MATH1"), assign("="), end()}, &blocks, &ids), "");
    ASSERT_EQ(blocks.size(), 1u);
    // The code follows the tokens one for one. The target also compiles to a source body ahead of
    // its assignment, and the end token becomes the iterator.
    EXPECT_EQ(blocks[0], (std::vector<std::string>{"MathMeasGenericSource", "MathMeasGenericSource",
                                                   "MathMeasVectorPlus", "MathMeasGenericSource",
                                                   "MathMeasVectorAssign", "MathMeasIteratorMain"}));
    // The operator's identifier belongs to the "+" element.
    MathMeasElement* plus = elementNamed(poprelmMathMeasOperatorLibRoot, "+");
    // Entry 2 is the sum, after the two sources. Its class alone would not show which keyword it
    // was made for, so the parent element is compared.
    EXPECT_EQ(MathMeasCodeGenerator::MathMeasFindCodeGeneratorWithId(ids[0][2])->MathMeasFetchParentElement(), plus);

    // compile() appends, so without this the second statement's block would be found at index 1
    // and the old one checked again.
    blocks.clear();
    ids.clear();
    ASSERT_EQ(compile({src("CH1"), fn("RISE"), target("MEAS1"), assign("="), end()}, &blocks, &ids), "");
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0], (std::vector<std::string>{"MathMeasGenericSource", "MathMeasGenericMeasurement",
                                                   "MathMeasGenericSource", "MathMeasMeasAssign",
                                                   "MathMeasIteratorMain"}));
    // Entry 1 follows the single source. The generic class serves many measurements, so the name
    // inside the body shows that RISE was the one wired in.
    std::unique_ptr<MathMeasTokenCodeBody> rise = bodyOf(ids[0][1]);
    EXPECT_EQ(dynamic_cast<MathMeasGenericMeasurement&>(*rise).eMeasName, MEAS_RISE);
}

// What each operand, operator and function compiles to, or why it cannot.
TEST_F(Wiring, KeywordsProduceOnlyTheKindsTheirRowsList)
{
    const std::string kind = "This Operator cannot handle this type of Waveform";
    // A null body marks a statement that must be refused, and error then holds the message. MAX
    // appears three times because its body depends on the operand: a number, a measurement and a
    // waveform each lead to a different class.
    const struct {
        const char* what;
        std::vector<Word> words;
        const char* body;    // in the code when it compiles
        std::string error;   // "" when it compiles
    } cases[] = {
        {"MAX of a number", {number("2"), fn("MAX"), target("MATH1"), assign("="), end()}, "MathMeasConstMinMaxAvg", ""},
        {"MAX of a measurement", {src("MEAS2"), fn("MAX"), target("MEAS1"), assign("="), end()}, "MathMeasScalarMax", ""},
        {"MAX of a waveform", {src("CH1"), fn("MAX"), target("MATH1"), assign("="), end()}, "MathMeasVectorMax", ""},
        {"INV of a waveform", {src("CH1"), fn("INV"), target("MATH1"), assign("="), end()}, "MathMeasUnaryMinus", ""},
        {"VMAG passes its operand", {src("CH1"), fn("VMAG"), target("MATH1"), assign("="), end()}, "MathMeasNullOp", ""},
        {"VAR1", {{MATHMEAS_USER_CONSTANT_TOKEN, "VAR1"}, src("CH1"), op("*"), target("MATH1"), assign("="), end()},
         "MathMeasFloatUserConstantSrc", ""},
        {"MEAS0", {src("CH1"), fn("RISE"), target("MEAS0"), assign("="), end()}, "MathMeasImmediateMeasurement", ""},
        {"SnapSlot", {src("CH1"), fn("RISE"), target("SnapSlot"), assign("="), end()}, "MathMeasSnapSlotMeasurement",
         ""},
        {"UNDEFINED", {src("CH1"), fn("UNDEFINED"), target("MEAS1"), assign("="), end()}, "MathMeasGenericMeasurement", ""},
        {"a pixel map added", {given("CH1", WFMDATA_PIXMAP), given("CH2", WFMDATA_PIXMAP), op("+")}, nullptr, kind},
        {"SIN of a pixel map", {given("CH1", WFMDATA_PIXMAP), fn("SIN")}, nullptr, kind},
        {"FILTER of a number", {number("2"), fn("FILTER")}, nullptr, kind},
        {"SPECTRALMAG of a measurement", {given("MEAS1", WFMDATA_SCALAR_MEAS), fn("SPECTRALMAG")}, nullptr, kind},
        {"SPECTRALPHASE of a number", {number("2"), fn("SPECTRALPHASE")}, nullptr, kind},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::vector<std::string>> blocks;
        // The program is requested only where a body is expected. The refused rows have no target
        // or end token and are checked by their message alone.
        EXPECT_EQ(compile(c.words, c.body != nullptr ? &blocks : nullptr), c.error);
        if (c.body == nullptr)
            continue;
        // The body may be in any block of the program, so all of them are searched.
        bool found = false;
        for (const auto& b : blocks)
            for (const std::string& name : b)
                found = found || name == c.body;
        EXPECT_TRUE(found) << c.body;
    }
}

// Which kinds of operand each operand keyword takes: a kind without a leaf
// gets no code.
TEST_F(Wiring, OperandsHaveTheLeavesOfTheirGroup)
{
    // The three flags say for which kinds of header the keyword gets code. The temporary takes
    // vectors and measurements but no pixel maps, while a channel takes pixel maps but no
    // measurements.
    const struct {
        const char* name;
        bool vector, pixmap, measurement;
    } cases[] = {
        {"CH1", true, true, false},    {"REF1", true, true, false},
        {"MATH1", true, false, false}, {"MEAS1", false, false, true},
        {"MATH_PERS_WFM_TEMP0", true, false, true},
    };
    // (MEAS0 and SnapSlot are stored into only: their statements are above.)
    for (const auto& c : cases) {
        // Each keyword is tried with all three kinds, so a kind that is wrongly accepted fails
        // just as a missing one does.
        for (const auto& [kind, takes] :
             {std::pair{WFMDATA_VECTOR, c.vector}, {WFMDATA_PIXMAP, c.pixmap}, {WFMDATA_SCALAR_MEAS, c.measurement}}) {
            SCOPED_TRACE(std::string(c.name) + " of kind " + std::to_string(kind));
            // The analysis has to succeed in both cases; an operand without a leaf for its kind
            // causes no error by itself, just no code.
            EXPECT_EQ(codeOf({given(c.name, kind)}, c.name), takes);
        }
    }
    // The histogram is read as a source only, as the vector it is.
    EXPECT_TRUE(codeOf({src("HISTO1")}, "HISTO1"));
}

// The spectral rows: which spectrum each keyword's header describes and its
// vertical view (real and imaginary parts are shown as the magnitude is).
TEST_F(Wiring, SpectralFunctionsDescribeTheirSpectrum)
{
    const struct {
        const char* function;
        BaseType base;
        double viewScale;
    } cases[] = {{"SPECTRALMAG", BASE_SPECTRAL_MAG, 20.0},
                 {"SPECTRALREAL", BASE_SPECTRAL_MAG, 20.0},
                 {"SPECTRALIMAG", BASE_SPECTRAL_MAG, 20.0},
                 {"SPECTRALPHASE", BASE_SPECTRAL_PHASE, 90.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        during([&](lexicon::SpectralView& view) {
            view.doubles[{0x00688060u, 0xFFFFFFFFu}] = 1e-9;   // channel 1's sample interval
            MathMeasTokenStack stack;
            // The whole assignment is analysed, but the header read below is that of the
            // function's token, ahead of the target.
            push(stack, {src("CH1"), fn(c.function), target("MATH1"), assign("="), end()});
            MathMeasStatus status;
            ASSERT_EQ(analyse(stack, status), "");
            WfmFacade* h = state(stack, c.function)->getExpectedWaveform(false);
            ASSERT_NE(h, nullptr);
            EXPECT_EQ(h->getBaseType(0, 0), c.base);
            EXPECT_DOUBLE_EQ(h->getExplicitDimensionUserViewScale(0, 0), c.viewScale);
            EXPECT_EQ(h->getExplicitDimensionFormat(0, 0), EXPLICIT_FP32);
        });
    }
}

TEST_F(Wiring, UnitsOfFunctionsAndMeasurements)
{
    const struct {
        const char* what;
        std::vector<Word> words;
        const char* result;   // the token whose header is read
        bool scalar;
        const char* vertical;
        const char* horizontal;
    } cases[] = {
        {"INV keeps the operand's units", {src("CH1"), fn("INV")}, "INV", false, "V", "s"},
        {"EXP", {src("CH1"), fn("EXP")}, "EXP", false, "?", "s"},
        {"LN", {src("CH1"), fn("LN")}, "LN", false, "?", "s"},
        {"LOG", {src("CH1"), fn("LOG")}, "LOG", false, "?", "s"},
        {"SQRT", {src("CH1"), fn("SQRT")}, "SQRT", false, "?", "s"},
        {"SIN", {src("CH1"), fn("SIN")}, "SIN", false, "?", "s"},
        {"SINH", {src("CH1"), fn("SINH")}, "SINH", false, "?", "s"},
        {"ASIN", {src("CH1"), fn("ASIN")}, "ASIN", false, "?", "s"},
        {"COS", {src("CH1"), fn("COS")}, "COS", false, "?", "s"},
        {"COSH", {src("CH1"), fn("COSH")}, "COSH", false, "?", "s"},
        {"ACOS", {src("CH1"), fn("ACOS")}, "ACOS", false, "?", "s"},
        {"TAN", {src("CH1"), fn("TAN")}, "TAN", false, "?", "s"},
        {"TANH", {src("CH1"), fn("TANH")}, "TANH", false, "?", "s"},
        {"ATAN", {src("CH1"), fn("ATAN")}, "ATAN", false, "?", "s"},
        {"UNDEFINED has no units", {src("CH1"), fn("UNDEFINED")}, "UNDEFINED", true, "", nullptr},
        {"SUPPRESSDB has no units", {src("CH1"), fn("SUPPRESSDB")}, "SUPPRESSDB", true, "", nullptr},
        {"SUPPRESSRATIO is in dB", {src("CH1"), fn("SUPPRESSRATIO")}, "SUPPRESSRATIO", true, "dB", nullptr},
        {"FREQUENCY is in Hz", {src("CH1"), fn("FREQUENCY")}, "FREQUENCY", true, "Hz", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        during([&](lexicon::SpectralView&) {
            MathMeasTokenStack stack;
            push(stack, c.words);
            MathMeasStatus status;
            ASSERT_EQ(analyse(stack, status), "");
            WfmFacade* h = state(stack, c.result)->getExpectedWaveform(false);
            ASSERT_NE(h, nullptr);
            char units[64] = {};
            // A scalar header keeps its units in one place and is read by a getter of its own; the
            // return ends this case's lambda before the waveform getters are reached.
            if (c.scalar) {
                h->getScalarUnits(units);
                EXPECT_STREQ(units, c.vertical);
                return;
            }
            h->getExplicitDimensionUserViewUnits(units, 0, 0);
            EXPECT_STREQ(units, c.vertical);
            // The same buffer is used again, so the vertical units have to be compared before this
            // call overwrites them.
            h->getImplicitDimensionUserViewUnits(units, 0, 0);
            EXPECT_STREQ(units, c.horizontal);
        });
    }
}

// FILTER gets a float scratch record and its output after the source: the
// target itself for the whole expression, a second temporary inside one.
TEST_F(Wiring, FilterWritesThroughAFloatScratchIntoTheTargetOrAnotherTemporary)
{
    // The expected text lists the stack after the analysis. In the first row the scratch and MATH1
    // are inserted between CH1 and FILTER; in the second a second temporary takes the place of the
    // target, since FILTER's result is still needed for the sum.
    struct Case {
        const char* what;
        std::vector<Word> words;
        bool whole;
        const char* texts;
        const char* output;
        MathMeasTokenType outputType;
    } cases[] = {
        {"MATH1=FILTER(CH1)", {src("CH1"), fn("FILTER"), target("MATH1"), assign("="), end()}, true,
         "CH1 MATH_PERS_WFM_TEMP0/6 MATH1/3 FILTER MATH1 = ;", "MATH1", MATHMEAS_TARGET_TOKEN},
        {"MATH1=FILTER(CH1)+1",
         {src("CH1"), fn("FILTER"), number("1"), op("+"), target("MATH1"), assign("="), end()}, false,
         // The non-threaded result reaches the threaded "+" through the temporary between them.
         "CH1 MATH_PERS_WFM_TEMP0/6 MATH_PERS_WFM_TEMP1/6 FILTER MATH_TEMP0/5 .=/8 ;/14 MATH_TEMP0/4 1 + MATH1 = ;",
         "MATH_PERS_WFM_TEMP1",
         MATHMEAS_PERSISTENT_WFM_TEMP_TOKEN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        during([&](lexicon::SpectralView&) {
            MathMeasTokenStack stack;
            push(stack, c.words);
            // The statement is built by hand, so the test itself states whether FILTER is the
            // whole expression. This flag decides between the target and another temporary as the
            // output, and it has to be set before the analysis.
            find(stack, "FILTER")->MathMeasSetFinalResult(c.whole);
            MathMeasStatus status;
            ASSERT_EQ(analyse(stack, status), "");
            EXPECT_EQ(texts(stack), c.texts);
            MathMeasTokenStackElem* filter = find(stack, "FILTER");
            // The statement's own operand count stays 1. The scratch and the output are counted
            // apart as added operands, which makes 2.
            EXPECT_EQ(filter->MathMeasFetchOperandCount(), 1);
            EXPECT_EQ(filter->MathMeasFetchAddedOperandCount(), 2);
            MathMeasTokenStackElem* output = find(stack, c.output);
            ASSERT_NE(output, nullptr);
            // The type confirms which kind of token serves as the output: the target in the first
            // case, a persistent temporary in the second.
            EXPECT_EQ(output->MathMeasFetchTokenType(), c.outputType);
            // Scratch and output: the source's record in 32-bit floats.
            const WfmFacade* source = state(stack, "CH1")->getExpectedWaveform(false);
            // Both records need the source's length, as the filter's result has as many points as
            // its input, and both hold floats whatever the format of the source.
            for (const char* name : {"MATH_PERS_WFM_TEMP0", c.output}) {
                const WfmFacade* h = state(stack, name)->getExpectedWaveform(false);
                ASSERT_NE(h, nullptr) << name;
                EXPECT_EQ(h->getWaveformDataType(0), WFMDATA_VECTOR) << name;
                EXPECT_EQ(h->getExplicitDimensionFormat(0, 0), EXPLICIT_FP32) << name;
                EXPECT_EQ(h->getRecordLength(0, 0), source->getRecordLength(0, 0)) << name;
            }
        });
    }
    // The body runs in the non-threaded list of its block.
    std::vector<std::vector<std::string>> blocks;
    // Compiled once more down to the program, because the stack's text shows where the tokens
    // stand but not which body was placed in the code.
    ASSERT_EQ(compile({src("CH1"), fn("FILTER"), target("MATH1"), assign("="), end()}, &blocks), "");
    bool found = false;
    for (const auto& block : blocks)
        for (const std::string& name : block)
            found = found || name == "MathMeasFilter";
    EXPECT_TRUE(found);
}

}  // namespace libraries_test
