// Keyword definitions and the keywords and headers of input: what a definition
// accepts, definition errors, conflicts, header limits and errors, merging,
// writing and the canonical forms.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "remote/parser/arguments/tests/test_dto_kinds.h"
#include "remote/parser/buffer_stream_srun.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/dto_node_helper_srun.h"
#include "remote/parser/dto_pool_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/header_srun.h"
#include "remote/parser/help_buffer_srun.h"
#include "remote/parser/kw_def_srun.h"
#include "remote/parser/tests/memory_driver_srun.h"

namespace {

using parsertest::MemoryDriverSrun;

// One definition parsed from a header definition text of one level.
std::unique_ptr<HeaderDefSrun> defs(const std::string& text, PTErrorSrun& error)
{
    auto h = std::make_unique<HeaderDefSrun>();
    h->init(text.c_str(), error);
    return h;
}

KeywordSrun keyword(const std::string& text)
{
    KeywordSrun k;
    ParseStatusSrun status;
    k.parse(text.c_str(), static_cast<int>(text.size()), status);
    EXPECT_EQ(status.state(), ParseStatusSrun::SuccessSrun) << text;
    return k;
}

std::string detail(const ParseStatusSrun& s) { return s.secondaryString() != nullptr ? s.secondaryString() : ""; }

TEST(KeywordDefinition, AcceptsTheFormsAndSuffixesItDefines)
{
    struct Case {
        const char* definition;
        const char* input;
        bool accepted;
    } cases[] = {
        {":CH4", "CH", true},           {":CH4", "CH1", true},
        {":CH4", "CH4", true},          {":CH4", "CH0", false},
        {":CH4", "CH5", false},         {":STDdev?", "STDDEV7", true},
        {":STDdev?", "STD", true},      {":STDdev?", "ST", false},
        {":FOO", "FOO", true},          {":FOO", "FOO1", true},
        {":FOO", "FOO2", false},
        // Any form from the short form (the upper-case part) to the long form.
        {":MEASurement", "MEAS", true},  {":MEASurement", "MEASU", true},
        {":MEASurement", "MEASUREMENT", true}, {":MEASurement", "MEA", false},
        {":MEASurement", "MEASUREMENTS", false}, {":MEASurement", "MEASX", false},
        {":MEASUrement", "MEASU", true}, {":MEASUrement", "MEASUREMENT", true},
        {":MEASUrement", "MEAS", false}, {":MEASUrement", "MEASUREMENTS", false},
        {"(:FIRst|:SECond)", "SEC", true},
        {"(:FIRst|:SECond)", "FIRST", true}, {"(:FIRst|:SECond)", "THIRD", false},
        {"*IDN", "*IDN", true},
    };
    for (const Case& c : cases) {
        PTErrorSrun error;
        auto h = defs(c.definition, error);
        ASSERT_FALSE(error.hasError()) << c.definition;
        ASSERT_EQ(h->size(), 1);
        EXPECT_EQ((*h)[0]->isMatch(keyword(c.input)) == TrueSrun, c.accepted) << c.definition << " " << c.input;
    }
}

TEST(KeywordDefinition, ParsesTheFormsOfTheTableText)
{
    struct Case {
        const char* text;
        const char* longForm;
        const char* shortForm;
        uint32_t suffixMax;
        bool hasSuffix, indefinite, optional;
    } cases[] = {
        {":MEASUrement", "MEASUREMENT", "MEASU", 1, false, false, false},
        {":CH4", "CH", "CH", 4, true, false, false},
        {":MEAS8", "MEAS", "MEAS", 8, true, false, false},
        {":STDdev?", "STDDEV", "STD", 1, false, true, false},
        {"[:STATE]", "STATE", "STATE", 1, false, false, true},
        {":A2Bc", "A2BC", "A2B", 1, false, false, false},   // digits inside the upper-case part
        {":AB2cd3", "AB2CD", "AB", 3, true, false, false},
        {":CH0", "CH", "CH", 1, true, false, false},
        {":TRIG_LEVel", "TRIG_LEVEL", "TRIG_LEV", 1, false, false, false},
    };
    for (const Case& c : cases) {
        PTErrorSrun error;
        auto h = defs(c.text, error);
        ASSERT_FALSE(error.hasError()) << c.text;
        const KWDefSrun& d = *(*h)[0];
        char form[32];
        d.longForm(form, sizeof form);
        EXPECT_STREQ(form, c.longForm) << c.text;
        d.shortForm(form, sizeof form);
        EXPECT_STREQ(form, c.shortForm) << c.text;
        EXPECT_EQ(d.suffixRange(), c.suffixMax) << c.text;
        EXPECT_EQ(d.hasSuffix() == TrueSrun, c.hasSuffix) << c.text;
        EXPECT_EQ(d.hasIndefSuffix() == TrueSrun, c.indefinite) << c.text;
        EXPECT_EQ(d.isDefault() == TrueSrun, c.optional) << c.text;
    }
    char tiny[3];
    PTErrorSrun error;
    auto h = defs(":MEASUrement", error);
    (*h)[0]->longForm(tiny, sizeof tiny);
    EXPECT_STREQ(tiny, "ME") << "cut to the buffer";
}

std::string alternatives(int n)
{
    std::string text = "(:A0a";
    for (int i = 1; i <= n; ++i)
        text += "|:B" + std::string(1, static_cast<char>('A' + i)) + "x";
    return text + ")";
}

std::string levels(int n)
{
    std::string text;
    for (int i = 0; i < n; ++i)
        text += ":K" + std::string(1, static_cast<char>('A' + i));
    return text;
}

TEST(HeaderDefinition, RefusesMalformedTextsWithCodeAndPosition)
{
    struct Case {
        std::string text;
        int32_t code;   // 0: accepted
    } cases[] = {
        {":ME$AS", 5},
        {":ABcD", 5},                 // upper case after lower case
        {":CH4?", 5},                 // "?" after digits
        {"[:STATE", 5},               // no "]"
        {":ACQ:*IDN", 5},             // a common keyword after the first position
        {"*IDN:X", 5},
        {"ACQ", 5},                   // no introducer
        {":ABCDEFGHIJKLMNOPQRSTU", 5},   // 21 characters
        {":ABCDEFGHIJKLMNOPQRST", 0},
        {alternatives(10), 0},
        {alternatives(11), 5},
        {"(:A|:B", 5},
        {"(:A|B)", 5},
        {levels(13), 0},
        {levels(14), 6},
        {":ALIas[:STATE]", 0},
        {":MEASUrement(:ANNOTation|:INDICators)", 0},
    };
    for (const Case& c : cases) {
        PTErrorSrun error;
        HeaderDefSrun h;
        const BoolSrun ok = h.init(c.text.c_str(), error);
        EXPECT_EQ(ok == TrueSrun, c.code == 0) << c.text;
        EXPECT_EQ(error.errorCode(), c.code) << c.text;
    }
    PTErrorSrun error;
    HeaderDefSrun h;
    h.init(":ACQ:M$ODE", error);
    EXPECT_STREQ(error.detail(), ":ACQ:M$^ODE") << "the part read, then the part not read";
    char text[256];
    EXPECT_STREQ(error.getErrorString(text), "Illegal keyword definition:ACQ:M$^ODE\n");

    h.init(":ALIas[:STATE]", error);
    EXPECT_EQ(h.minSize(), 1);
    EXPECT_TRUE(h.isEndVisibleFromLevel(1) == TrueSrun);
    EXPECT_FALSE(h.isEndVisibleFromLevel(0) == TrueSrun);
}

TEST(KeywordDefinition, ConflictsAndEquality)
{
    auto one = [](const char* text) {
        PTErrorSrun error;
        auto h = defs(text, error);
        EXPECT_FALSE(error.hasError()) << text;
        return h;
    };
    struct Case {
        const char* a;
        const char* b;
        bool equal, conflicting;
    } cases[] = {
        {":MEASurement", ":MEAS", false, true},
        {":MEASurement", ":MEASurement", true, false},
        {":MEASurement", ":MEASUrement", false, true},
        {":CH", ":CHANnel", false, false},
        {":CH4", ":CH2", false, true},
        {"(:FIRst|:SECond)", "(:FIRst|:SECond)", true, false},
        {"(:FIRst|:SECond)", "(:SECond|:FIRst)", false, true},
        {"(:FIRst|:SECond)", "(:FIRst|:THIrd)", false, true},
        {"(:FIRst|:SECond)", ":SEConds", false, true},
        {"(:FIRst|:SECond)", ":THIrd", false, false},
        {":FIRst", "(:FIRst|:SECond)", false, true},
    };
    for (const Case& c : cases) {
        auto a = one(c.a);
        auto b = one(c.b);
        EXPECT_EQ((*a)[0]->isEqual(*(*b)[0]) == TrueSrun, c.equal) << c.a << " " << c.b;
        EXPECT_EQ((*a)[0]->isConflictingWith(*(*b)[0]) == TrueSrun, c.conflicting) << c.a << " " << c.b;
    }
    // A clone is equal to its original, alternatives included.
    auto original = one("(:FIRst|:SECond)");
    AliasedKWDefSrun clone;
    clone.ROMClone((*original)[0]);
    EXPECT_TRUE(clone.isEqual(*(*original)[0]) == TrueSrun);
    EXPECT_TRUE(clone.isMatch(keyword("SECOND")) == TrueSrun);
}

TEST(Keyword, LengthAndSuffixLimits)
{
    struct Case {
        std::string text;
        int32_t code;
        const char* detail;
        const char* stored;
        uint32_t suffix;
        bool present;
    } cases[] = {
        {std::string(21, 'A'), 112, "Keyword exceeds 12 characters", "", 0, false},
        {std::string(20, 'A'), 0, "", "AAAAAAAAAAAAAAAAAAAA", 1, false},
        {std::string(13, 'B'), 0, "", "BBBBBBBBBBBBB", 1, false},
        {"CH1234567", 112, "Suffix too long", "", 0, false},
        {"CH123456", 0, "", "CH", 123456, true},
        {"meas2", 0, "", "MEAS", 2, true},
        {"CH0", 0, "", "CH", 0, true},
        {"1ABC", 102, "Illegal leading character in keyword", "", 0, false},
        {"AB-C", 102, "Illegal character in keyword", "", 0, false},
    };
    for (const Case& c : cases) {
        BufferStreamSrun stream(c.text.c_str());
        KeywordSrun k;
        ParseStatusSrun status;
        k.parse(stream, status);
        if (c.code != 0) {
            EXPECT_TRUE(status.isError()) << c.text;
            EXPECT_EQ(status.errorCode(), c.code) << c.text;
            EXPECT_EQ(detail(status), c.detail) << c.text;
            continue;
        }
        ASSERT_EQ(status.state(), ParseStatusSrun::SuccessSrun) << c.text << " " << detail(status);
        EXPECT_STREQ(k.text(), c.stored);
        EXPECT_EQ(k.getSuffix(), c.suffix) << c.text;
        EXPECT_EQ(k.hasSuffix() == TrueSrun, c.present) << c.text;
        EXPECT_FALSE(k.systemCreated() == TrueSrun) << "typed, not made from a definition";
    }
    char form[8];
    EXPECT_STREQ(keyword("CH12").getUpperCaseForm(form, sizeof form), "CH12");
    EXPECT_EQ(keyword("MEASUREMENT").getUpperCaseForm(form, sizeof form), nullptr) << "does not fit";
    EXPECT_TRUE(keyword("CH").isEqualTo(keyword("CH")) == TrueSrun);
    EXPECT_TRUE(keyword("CH1").isEqualTo(keyword("CH")) == TrueSrun) << "the default suffix is 1";
    EXPECT_FALSE(keyword("CH2").isEqualTo(keyword("CH")) == TrueSrun);
}

TEST(Keyword, EnumerationWordsFromTheDriver)
{
    struct Case {
        std::string input;
        ParseStatusSrun::State state;
        int32_t code;
        const char* detail;
        const char* stored;
        char left;   // the next character left in the input
    } cases[] = {
        {"  sample,", ParseStatusSrun::SuccessSrun, 0, "", "SAMPLE", ','},
        {"ch2_b3;", ParseStatusSrun::SuccessSrun, 0, "", "CH2_B", ';'},
        {std::string(20, 'x') + " ", ParseStatusSrun::SuccessSrun, 0, "", "XXXXXXXXXXXXXXXXXXXX", ' '},
        {std::string(21, 'x') + " ", ParseStatusSrun::ErrorSrun, 144, "Exceeds 12 characters", "", 0},
        {"1ABC", ParseStatusSrun::FailureSrun, 104, "Unrecognized character data", "", '1'},
        {"\"ABC\"", ParseStatusSrun::FailureSrun, 104, "Unrecognized character data", "", '"'},
    };
    for (const Case& c : cases) {
        MemoryDriverSrun driver;
        driver.input(c.input, true);
        KeywordSrun k;
        ParseStatusSrun status;
        k.parseEnum(&driver, status);
        EXPECT_EQ(status.state(), c.state) << c.input;
        if (c.state != ParseStatusSrun::SuccessSrun) {
            EXPECT_EQ(status.errorCode(), c.code) << c.input;
            EXPECT_EQ(detail(status), c.detail) << c.input;
        } else {
            EXPECT_STREQ(k.text(), c.stored) << c.input;
        }
        if (c.left != 0) {
            EXPECT_TRUE(driver.peek().isChar(c.left)) << c.input;
        }
    }
    // A terminator is no word either; a device clear becomes the status and is consumed.
    MemoryDriverSrun terminated;
    terminated.input("\n");
    KeywordSrun k;
    ParseStatusSrun status;
    k.parseEnum(&terminated, status);
    EXPECT_EQ(status.state(), ParseStatusSrun::FailureSrun);
    MemoryDriverSrun cleared;
    cleared.inject(DCLMsgSrun);
    cleared.input("ABC");
    k.parseEnum(&cleared, status);
    EXPECT_EQ(status.state(), ParseStatusSrun::ErrorSrun);
    EXPECT_EQ(status.type(), EEI_EVENT_SRUN);
    EXPECT_TRUE(cleared.peek().isChar('A')) << "the event was consumed";
}

TEST(Keyword, ReadDirectlyFromTheDriver)
{
    struct Case {
        const char* input;
        int32_t code;   // 0: parses
        const char* detail;
        const char* stored;
        char left;
    } cases[] = {
        {"label12 ", 0, "", "LABEL", ' '},
        {"ab:cd", 0, "", "AB", ':'},
        {"ab?", 0, "", "AB", '?'},
        {":ab", 102, "Illegal header", "", ':'},
        {" ab", 102, "Illegal header", "", ' '},
        {";", 102, "Illegal header", "", ';'},
        {"9ab", 102, "Illegal leading character in keyword", "", '9'},
        {"a-b", 102, "Illegal character in keyword", "", 0},
    };
    for (const Case& c : cases) {
        MemoryDriverSrun driver;
        driver.input(c.input, true);
        KeywordSrun k;
        ParseStatusSrun status;
        k.parse(&driver, status);
        if (c.code == 0) {
            ASSERT_EQ(status.state(), ParseStatusSrun::SuccessSrun) << c.input << " " << detail(status);
            EXPECT_STREQ(k.text(), c.stored) << c.input;
        } else {
            EXPECT_EQ(status.errorCode(), c.code) << c.input;
            EXPECT_EQ(detail(status), c.detail) << c.input;
        }
        if (c.left != 0) {
            EXPECT_TRUE(driver.peek().isChar(c.left)) << c.input;
        }
    }
    // An event before the keyword is the status and is consumed; one after it
    // ends the keyword and stays in the input.
    MemoryDriverSrun before;
    before.inject(DCLMsgSrun);
    before.input("AB");
    KeywordSrun k;
    ParseStatusSrun status;
    k.parse(&before, status);
    EXPECT_TRUE(status.isEvent());
    EXPECT_TRUE(before.peek().isChar('A'));
    MemoryDriverSrun after;
    after.input("AB");
    after.inputMsg(GETMsgSrun);
    k.parse(&after, status);
    EXPECT_EQ(status.state(), ParseStatusSrun::SuccessSrun);
    EXPECT_STREQ(k.text(), "AB");
    EXPECT_EQ(after.peek().getType(), GETMsgSrun);
}

struct HeaderCase {
    std::string input;
    int32_t code;   // 0: parses
    const char* detail;
};

TEST(Header, ParsesFromTheDriverWithItsLimitsAndErrors)
{
    const std::string long99 = ":" + std::string(19, 'A') + ":" + std::string(19, 'B') + ":" + std::string(19, 'C') +
                               ":" + std::string(19, 'D') + ":" + std::string(18, 'E');
    ASSERT_EQ(long99.size(), 99u);
    HeaderCase cases[] = {
        {long99 + " 1", 0, ""},
        {long99 + "F 1", 112, "Command header too long"},
        {":ACQ:MODE:?", 110, "Illegal character in header"},
        {":ACQ:", 110, "Illegal trailing colon on header"},
        {"*IDN:X", 110, "Colons are not allowed in common commands"},
        {"*IDN?X", 110, "Illegal character in header"},
        {levels(14), 110, "Too many keywords in header"},
        {levels(13), 0, ""},
        {"1ABC", 110, "Illegal leading character"},
        {":ACQ$", 110, "Illegal character in header"},
        {":ACQ::MODE", 102, "Illegal header"},
        {":ACQ:MODE?X", 110, "Illegal character in header"},
        {":A" + std::string(21, 'B'), 112, "Keyword exceeds 12 characters"},
        {":CH1234567", 112, "Suffix too long"},
    };
    for (const HeaderCase& c : cases) {
        MemoryDriverSrun driver;
        driver.input(c.input + "\n");
        HeaderSrun h;
        ParseStatusSrun status;
        h.parse(&driver, status);
        if (c.code == 0) {
            EXPECT_EQ(status.state(), ParseStatusSrun::SuccessSrun) << c.input << " " << detail(status);
        } else {
            EXPECT_TRUE(status.isError()) << c.input;
            EXPECT_EQ(status.errorCode(), c.code) << c.input;
            EXPECT_EQ(detail(status), c.detail) << c.input;
        }
    }
}

TEST(Header, KeepsFlagsKeywordsAndTheInputAfterIt)
{
    MemoryDriverSrun driver;
    driver.input(":acq:mode? sample\n");
    HeaderSrun h;
    ParseStatusSrun status;
    h.parse(&driver, status);
    ASSERT_EQ(status.state(), ParseStatusSrun::SuccessSrun);
    EXPECT_TRUE(h.isAbsolute() == TrueSrun && h.isQuery() == TrueSrun && h.isCommon() == FalseSrun);
    ASSERT_EQ(h.numKeywords(), 2);
    EXPECT_STREQ(h.keyword(1)->text(), "MODE");
    EXPECT_TRUE(driver.peek().isChar(' ')) << "the separator stays";

    MemoryDriverSrun common;
    common.input("*idn?;");
    h.parse(&common, status);
    ASSERT_EQ(status.state(), ParseStatusSrun::SuccessSrun);
    EXPECT_TRUE(h.isCommon() == TrueSrun && h.isQuery() == TrueSrun);
    EXPECT_STREQ(h.keyword(0)->text(), "*IDN");

    // A device clear after the token is the status and is consumed.
    MemoryDriverSrun cleared;
    cleared.input(":ACQ");
    cleared.inputMsg(DCLMsgSrun);
    cleared.input("X");
    h.parse(&cleared, status);
    EXPECT_EQ(status.state(), ParseStatusSrun::ErrorSrun);
    EXPECT_EQ(status.type(), EEI_EVENT_SRUN);
    EXPECT_TRUE(cleared.peek().isChar('X'));
}

HeaderSrun header(const std::string& text)
{
    HeaderSrun h;
    ParseStatusSrun status;
    h.parseToken(text.c_str(), static_cast<int>(text.size()), status);
    EXPECT_EQ(status.state(), ParseStatusSrun::SuccessSrun) << text;
    return h;
}

std::string written(const HeaderSrun& h)
{
    MemoryDriverSrun driver;
    h.format(&driver);
    return driver.bytes();
}

TEST(Header, MergesIntoThePathAndWritesItself)
{
    HeaderSrun path = header(":CH2:SCALE");
    path.merge(header("POSITION?"));
    EXPECT_EQ(written(path), ":CH2:POSITION");
    EXPECT_TRUE(path.isQuery() == TrueSrun && path.isAbsolute() == TrueSrun);

    HeaderSrun single = header("ACQ");
    single.merge(header("MODE"));
    EXPECT_EQ(written(single), "MODE") << "a one-keyword path is replaced";
    HeaderSrun unchanged = header(":CH2:SCALE");
    unchanged.merge(HeaderSrun());
    EXPECT_EQ(written(unchanged), ":CH2:SCALE");

    EXPECT_EQ(written(header("ch:pos")), "CH:POS") << "no colon when relative, no suffix when none typed";
    char text[64];
    EXPECT_STREQ(header(":CH1:POS").asString(text, sizeof text), "CH1:POS");
    EXPECT_EQ(header(":CH1:POS").asString(text, 5), nullptr);
    HeaderSrun stripped = header(":CH3:REF2");
    EXPECT_TRUE(stripped.hasSuffixes() == TrueSrun);
    stripped.stripSuffixes();
    EXPECT_FALSE(stripped.hasSuffixes() == TrueSrun);
    EXPECT_EQ(written(stripped), ":CH:REF");
}

// A chain of tree nodes for one command, as the keyword tree hangs it.
struct Chain {
    explicit Chain(const char* text)
    {
        PTErrorSrun error;
        HeaderDefSrun defs;
        EXPECT_TRUE(defs.init(text, error) == TrueSrun) << text;
        ParseTreeNodeSrun* parent = &root;
        for (int i = 0; i < defs.size(); ++i) {
            KWDefSrun* copy = defs[i]->isAliasedKWDef() == TrueSrun ? new AliasedKWDefSrun : new KWDefSrun;
            copy->ROMClone(defs[i]);
            nodes.push_back(std::make_unique<ParseTreeNodeSrun>(copy, parent));
            parent = nodes.back().get();
        }
    }
    const ParseTreeNodeSrun* leaf() const { return nodes.back().get(); }
    ParseTreeNodeSrun root{nullptr, nullptr};
    std::vector<std::unique_ptr<ParseTreeNodeSrun>> nodes;
};

TEST(CanonicalHeader, LongAndShortForms)
{
    struct Case {
        const char* definition;
        const char* input;   // "" for none
        bool longForm;
        const char* expected;
    } cases[] = {
        {":ACQuire:MODe", "acq:mode", true, "ACQUIRE:MODE"},
        {":ACQuire:MODe", "ACQUIRE:MOD", false, "ACQ:MOD"},
        {":CH4:SCAle", "CH2:SCA", true, "CH2:SCALE"},
        {":CH4:SCAle", "CH:SCA", false, "CH1:SCA"},   // a suffixed keyword shows its suffix
        {":CH?:SCAle", "CH0:SCA", true, "CH0:SCALE"},  // left for the action's range check
        {":SENSe[:CH4]:FREQuency", "SENS:CH:FREQ", false, "SENS:FREQ"},
        {":SENSe[:CH4]:FREQuency", "SENS:CH2:FREQ", false, "SENS:CH2:FREQ"},
        {":SENSe[:CH4]:FREQuency", "SENS:CH:FREQ", true, "SENSE:CH1:FREQUENCY"},
        {":SENSe[:CH4]:FREQuency", "SENS:FREQ", true, "SENSE:FREQUENCY"},
        {":SENSe[:CH4]:FREQuency", "SENS:FREQ", false, "SENS:CH:FREQ"},
        // A left-out optional level uses up its keyword: the next level keeps its suffix.
        {"[:SENSe]:CH4", "SENS:CH2", false, "CH2"},
        {":MEASurement(:ANNOTation|:INDICators)", "MEAS:INDIC", true, "MEASUREMENT:ANNOTATION"},
        {":ALIas[:STATE]", "", true, "ALIAS:STATE"},
        {":ALIas[:STATE]", "", false, "ALI"},
        {"*IDN", "*IDN", false, "*IDN"},
    };
    for (const Case& c : cases) {
        Chain chain(c.definition);
        CanonicalHeaderDefSrun def(chain.leaf());
        HeaderSrun out;
        const HeaderSrun in = c.input[0] != '\0' ? header(c.input) : HeaderSrun();
        def.buildCanonicalHeader(out, in, c.longForm ? TrueSrun : FalseSrun);
        char text[128];
        ASSERT_NE(out.asString(text, sizeof text), nullptr);
        EXPECT_STREQ(text, c.expected) << c.definition << " " << c.input;
    }
    Chain common("*IDN");
    CanonicalHeaderDefSrun idn(common.leaf());
    EXPECT_TRUE(idn.isCommonCmd() == TrueSrun);
    HeaderSrun out;
    idn.buildCanonicalHeader(out, HeaderSrun(), TrueSrun);
    EXPECT_TRUE(out.isCommon() == TrueSrun);
    Chain indefinite(":MEASUrement:STDdev?");
    EXPECT_TRUE(CanonicalHeaderDefSrun(indefinite.leaf()).hasIndefSuffix() == TrueSrun);
    EXPECT_EQ(CanonicalHeaderDefSrun(indefinite.leaf()).size(), 2);
}

TEST(CanonicalHeader, HelpForms)
{
    struct Case {
        const char* definition;
        const char* input;
        bool flag;
        const char* expected;
    } cases[] = {
        {":MEASUrement", "", false, ":MEASUrement"},
        {":CH4:SCAle", "CH2:SCA", false, ":CH2:SCAle"},
        {":CH4:SCAle", "", false, ":CH[1]:SCAle"},
        {":CH4:SCAle", "", true, ":CH[4]:SCAle"},
        {":STDdev?", "", true, ":STDdev[?]"},
        {":ALIas[:STATE]", "", false, ":ALIas[:STATE]"},
        {"(:FIRst|:SECond)", "", false, ":FIRst | :SECond"},
        {"(:FIRst|:SECond)", "SEC", false, ":SECond"},
        {"*IDN", "", false, "*IDN"},
    };
    for (const Case& c : cases) {
        Chain chain(c.definition);
        HelpBufferSrun help;
        const HeaderSrun in = c.input[0] != '\0' ? header(c.input) : HeaderSrun();
        CanonicalHeaderDefSrun(chain.leaf()).generateString(in, help, c.flag ? TrueSrun : FalseSrun);
        EXPECT_STREQ(help.getPtr(), c.expected) << c.definition << " " << c.input;
    }
}

dtotest::Counts poolCounts;

DTO* makePooled(const GrammarWordSrun*, CPSrun*, char, int)
{
    ++poolCounts.made;
    return new dtotest::NumberKind(&poolCounts);
}

TEST(KeywordTree, AProcessorsPoolHoldsTheSharedObjectsOfEveryRecordsGrammars)
{
    const GrammarWordSrun factory = reinterpret_cast<GrammarWordSrun>(&makePooled);
    const GrammarWordSrun one[] = {reinterpret_cast<GrammarWordSrun>("s"), factory};
    const GrammarWordSrun two[] = {reinterpret_cast<GrammarWordSrun>("Q2ss"), factory, factory};
    const GrammarWordSrun own[] = {reinterpret_cast<GrammarWordSrun>("d"), factory};
    auto record = [](const char* definition, const GrammarWordSrun* set, const GrammarWordSrun* query) {
        CommandRecordSrun r;
        r.definition = definition;
        r.set = [](CPSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun& s) { s.setSuccess(); };
        r.setGrammar = set;
        r.queryGrammar = query;
        return r;
    };
    ParseTreeSrun tree;
    ASSERT_TRUE(tree.addCommand(record("ACQuire:MODe", one, two)));
    ASSERT_TRUE(tree.addCommand(record("CH<x>:POSition", one, own)));
    ASSERT_TRUE(tree.addCommand(record("*CLS", nullptr, nullptr)));
    poolCounts = {};
    {
        CPSrun cp(&tree, 0, nullptr, nullptr, 0, 0);
        // One object per "s" for each use of a vector; "d" objects are made per unit.
        EXPECT_EQ(cp.getDTOPool()->size(), 4);
        EXPECT_EQ(poolCounts.made, 4);
        EXPECT_NE(cp.getDTOPool()->lookup(&two[1]), nullptr);
        EXPECT_NE(cp.getDTOPool()->lookup(&two[1]), cp.getDTOPool()->lookup(&two[2]));
    }
    EXPECT_EQ(poolCounts.deleted, 4) << "the processor's pool goes with it";
}

}  // namespace
