// The keyword tree: loading headers with the conflict and combine rules, matching
// input headers, command records read through their attachments, package
// attachments, the processor's object pool and loading the GPIB groups.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "hostlink/gpib/gpib_control_layer.h"
#include "hostlink/gpib/gpib_enums.h"
#include "remote/commands/gpib_cmd_groups.h"
#include "platform/sys_assert.h"
#include "platform/tests/run_in_task.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/dto_pool_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/header_srun.h"
#include "remote/parser/iab_srun.h"
#include "remote/parser/parse_tree_srun.h"
#include "remote/parser/status_handler_srun.h"
#include "remote/parser/stream_driver_srun.h"
#include "remote/parser/stub_driver_srun.h"
#include "remote/parser/tests/processor_run.h"
#include "remote/parser/tests/test_command_table.h"

namespace {

// A query-only record: enough for the tree, which never looks inside.
const uint32_t kQueryOnly[] = {0x20, testQueryActionHandle()};

// Parses text into a header. A parse failure is reported through EXPECT, because gtest's ASSERT
// macros need a function returning void. The header comes back even then, and the caller's own
// checks run on it.
HeaderSrun parsed(const char* text)
{
    HeaderSrun h;
    ParseStatusSrun status;
    h.parseToken(text, static_cast<int>(std::strlen(text)), status);
    EXPECT_TRUE(status.isSuccess()) << text;
    return h;
}

// One header to load. It holds only a pointer to the text, so a string built at run time must
// outlive the table that uses it, as deep does below.
struct Add {
    const char* header;
    int32_t package;
    CRRSrun rule = INHERIT_CRR_SRUN;
};

// Adds the headers in order; the error code of the last one (the others must load).
PTErrSrun load(ParseTreeSrun& tree, const std::vector<Add>& adds, PTErrorSrun& error)
{
    // With an empty list the loop does not run and the caller's error comes back unchanged.
    for (size_t i = 0; i < adds.size(); ++i) {
        // Cleared before each add, so the code returned at the end belongs to the last header
        // alone.
        error.init(PT_NO_ERROR_SRUN);
        const bool ok = tree.addCommand(adds[i].header, kQueryOnly, adds[i].rule, adds[i].package, &error);
        // The return value and the error object must agree: true exactly when no error was stored.
        EXPECT_EQ(ok, !error.hasError());
        // Written as i + 1 < size() rather than i < size() - 1, which would wrap around for an
        // empty vector.
        if (i + 1 < adds.size()) {
            EXPECT_FALSE(error.hasError()) << adds[i].header << ": " << error.detail();
        }
    }
    return error.errorCode();
}

// Builds ":LEVEL0:LEVEL1" and so on to ":LEVEL13". Ten levels of 7 characters and four of 8 make
// 102 characters, so this text alone already exceeds the 100 that an error detail keeps.
std::string fourteenLevels()
{
    std::string text;
    for (int i = 0; i < 14; ++i)
        text += ":LEVEL" + std::to_string(i);
    return text;
}

// Each case loads its headers into a tree of its own. The last header must give the listed code
// and the ones before it must load, so a case with two or three headers first builds the state
// that its last one collides with.
TEST(KeywordTree, LoadingAppliesTheConflictRules)
{
    const std::string deep = fourteenLevels();
    struct Case {
        const char* what;
        std::vector<Add> adds;
        PTErrSrun code;
    } cases[] = {
        {"a default child", {{":ALIas[:STATE]", 1}}, 0},
        {"the same header from two packages", {{":X:Y", 1}, {":X:Y", 2}}, PT_BOTH_INHERIT_SRUN},
        {"the same header twice from one package", {{":X:Y", 1}, {":X:Y", 1}}, PT_PACKAGE_ID_CONFLICT_SRUN},
        {"beside an optional child", {{":A[:C]", 1}, {":A:B", 2}}, 0},
        {"ambiguous with an optional child", {{":A[:C]", 1}, {":A:B", 2}, {":A", 3}}, PT_CONFLICTING_COMMAND_SRUN},
        {"ambiguous, same package", {{":A[:C]", 1}, {":A:B", 2}, {":A", 1}}, PT_PACKAGE_ID_CONFLICT_SRUN},
        {"a command above an optional end", {{":A", 1}, {":A[:C]", 2}}, PT_CONFLICTING_COMMAND_SRUN},
        {"a keyword accepting a sibling's form", {{":MEAS", 1}, {":MEASurement", 2}}, PT_CONFLICTING_KEYWORD_SRUN},
        {"a keyword equal to a promoted one", {{":P[:Q]:R", 1}, {":P:R", 2}}, PT_CONFLICTING_PROMOTED_SRUN},
        {"a second optional child", {{":X[:A]", 1}, {":X[:B]", 2}}, PT_CONFLICTING_DEFAULTS_SRUN},
        {"14 levels", {{deep.c_str(), 1}}, PT_TOO_MANY_KWDEFS_SRUN},
        {"a malformed keyword", {{":ACQ:M$ODE", 1}}, PT_ILLEGAL_KWDEF_SRUN},
        {"a common command with more", {{"*IDN:X", 1}}, PT_ILLEGAL_KWDEF_SRUN},
    };
    for (const Case& c : cases) {
        ParseTreeSrun tree;
        PTErrorSrun error;
        EXPECT_EQ(load(tree, c.adds, error), c.code) << c.what;
        // Checked after refused adds as well: a header that is turned down must leave the tree
        // consistent.
        tree.selfCheck();
        if (c.code == 0)
            continue;
        // The detail names the package and ends in the header text, cut to 100.
        const Add& last = c.adds.back();
        // For the 14 levels, package 1 gives a prefix of 22 characters, and with the 102 of the
        // header the detail would be 124, so it is cut to 100. For ":X:Y" the whole detail is 26
        // characters and stays as it is.
        std::string detail = " - In Package " + std::to_string(last.package) + ",  at  " + last.header;
        // The min matters for short details: resize to a plain 100 would pad them with null
        // characters and the comparison would fail.
        detail.resize(std::min<size_t>(detail.size(), 100));
        EXPECT_EQ(error.detail(), detail) << c.what;
        char text[256];
        // The full message is the text of the code, the detail and a newline, written into the
        // caller's buffer. Converting to std::string makes this a comparison of contents, not of
        // pointers.
        EXPECT_EQ(std::string(error.getErrorString(text)), std::string(PTErrorSrun::codeText(c.code)) + detail + "\n");
    }
}

TEST(KeywordTree, ErrorTextsOfEveryCode)
{
    // Indexed by error code, so the order of the entries is part of the test. Codes 0 and 13, at
    // the two ends, share the fallback text.
    const char* texts[] = {
        "Unknown parse tree error (call 555-1212)",
        "Conflicting command",
        "This command has a conflicting keyword",
        "This command is conflicting with a promoted keyword",
        "Conflicting default nodes",
        "Illegal keyword definition",
        "Too many keywords in header definition",
        "System not configured for packages",
        "Can not modified a command with a FIXED CCR",
        "Both conflicting commands are specified with an INHERIT CCR rule",
        "Package conflict rule are not compatible",
        "Package ID conflicts - are you trying to load the same package twice?",
        "Too many requests occurred for loading/unloading packages",
        "Unknown parse tree error (call 555-1212)",
    };
    for (PTErrSrun code = 0; code <= 13; ++code) {
        PTErrorSrun error(code, "detail");
        char text[256];
        EXPECT_EQ(std::string(error.getErrorString(text)), std::string(texts[code]) + "detail\n") << code;
    }
    // A detail of 150 characters keeps its first 100; the limit is applied by the error object
    // itself, without a tree.
    PTErrorSrun error(PT_CONFLICTING_COMMAND_SRUN, std::string(150, 'x').c_str());
    EXPECT_EQ(std::strlen(error.detail()), 100u);
}

// Looks up each input in two ways. isMatch gives the node that the input names and sets the
// current node; match goes on to a command and fills in its canonical header. The two can differ:
// ":DIS" names a node but has no command, and ":ALIAS" stops at ALIAS while its command is the one
// of the default child STATE.
TEST(KeywordTree, MatchingFollowsDefaultChildrenAndSetsTheCurrentNode)
{
    ParseTreeSrun tree;
    PTErrorSrun error;
    tree.loadPackage(testTableLoader, 1, &error);
    ASSERT_FALSE(error.hasError()) << error.detail();
    tree.selfCheck();

    // Node keywords carry no number, canonical headers do: ":TRIG:LEV2" finds the node LEVEL and
    // the command ":TRIGGER:LEVEL2". A number left out becomes 1, as in ":TRIGGER:MAIN:LEVEL".
    // INDIC is a second name of ANNOTATION, so the canonical header shows ANNOTATION. CH5 is not
    // accepted, so nothing is found.
    struct Case {
        const char* input;
        const char* leaf;      // keyword of the node found; null: none
        const char* current;   // keyword of the current node; null: none
        const char* command;   // canonical header of the command found; null: none
    } cases[] = {
        {":ALIAS", "ALIAS", nullptr, ":ALIAS"},
        {":ALIAS:STATE", "STATE", "ALIAS", ":ALIAS:STATE"},
        {":ali:def", "DEFINE", "ALIAS", ":ALIAS:DEFINE"},
        {":TRIG:LEV2", "LEVEL", "TRIGGER", ":TRIGGER:LEVEL2"},
        {":TRIGGER:MAIN:LEVEL", "LEVEL", "MAIN", ":TRIGGER:MAIN:LEVEL1"},
        {":CH3:SCA", "SCALE", "CH", ":CH3:SCALE"},
        {":CH5:SCA", nullptr, nullptr, nullptr},
        {":MEASU:ANNOT", "ANNOTATION", "MEASUREMENT", ":MEASUREMENT:ANNOTATION"},
        {":MEASU:INDIC", "ANNOTATION", "MEASUREMENT", ":MEASUREMENT:ANNOTATION"},
        {":MEASU:MEAS12:VAL", "VALUE", "MEAS", ":MEASUREMENT:MEAS12:VALUE"},
        {":DIS", "DISPLAY", nullptr, nullptr},
        {"*IDN", "*IDN", nullptr, "*IDN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const HeaderSrun input = parsed(c.input);
        // Starts at the root so that a null afterwards is known to come from isMatch. Null is
        // expected both for a header of one keyword and for one that is not found.
        ParseTreeNodeSrun* current = tree.getRoot();
        ParseTreeNodeSrun* node = tree.isMatch(input, current);
        // An ASSERT here ends the whole test, not just this case; the trace above tells which
        // input it was.
        ASSERT_EQ(node != nullptr, c.leaf != nullptr);
        if (node != nullptr) {
            EXPECT_STREQ(node->getKWDef()->asString(), c.leaf);
        }
        // The three branches keep a null current node from being dereferenced when the case
        // expects a keyword.
        if (c.current == nullptr)
            EXPECT_EQ(current, nullptr);
        else if (current != nullptr)
            EXPECT_STREQ(current->getKWDef()->asString(), c.current);
        else
            ADD_FAILURE() << "no current node";
        HeaderSrun canonical;
        const IABSrun* iab = tree.match(input, canonical);
        ASSERT_EQ(iab != nullptr, c.command != nullptr);
        if (iab == nullptr)
            continue;
        char text[256];
        canonical.asString(text, sizeof text);
        // asString leaves out the leading colon, so it is put back for the comparison, except for
        // common commands such as "*IDN", which have none.
        EXPECT_EQ(std::string(input.isCommon() == TrueSrun ? "" : ":") + text, c.command);
    }
    HeaderSrun c1;
    HeaderSrun c2;
    // Compares pointers: both spellings must reach the same attachment, not two equal ones.
    EXPECT_EQ(tree.match(parsed(":ALIAS"), c1), tree.match(parsed(":ALIAS:STATE"), c2)) << "one command";
    // A keyword of any level, for alias labels.
    EXPECT_EQ(tree.checkForConflict("STATE"), TrueSrun);
    // Short forms count, in lower case too.
    EXPECT_EQ(tree.checkForConflict("sca"), TrueSrun);
    EXPECT_EQ(tree.checkForConflict("INDICATORS"), TrueSrun);
    // The number takes part in the check: CH2 is within the range that the tree accepts for CH,
    // CH5 is outside it and so remains free as a label.
    EXPECT_EQ(tree.checkForConflict("CH2"), TrueSrun);
    EXPECT_EQ(tree.checkForConflict("CH5"), FalseSrun);
    EXPECT_EQ(tree.checkForConflict("MYLABEL"), FalseSrun);
}

TEST(KeywordTree, TheFirstAcceptingChildWinsOverTheDefaultChild)
{
    ParseTreeSrun tree;
    PTErrorSrun error;
    // X's own child K and K under X's default child D cannot both exist (error
    // 3), so the order is shown by a child accepting what the default's child
    // would too: the input reaches the direct child first.
    ASSERT_EQ(load(tree, {{":X[:D]:KA", 1}, {":X:KB", 2}}, error), 0);
    ParseTreeNodeSrun* current = nullptr;
    EXPECT_STREQ(tree.isMatch(parsed(":X:KB"), current)->getKWDef()->asString(), "KB");
    EXPECT_STREQ(tree.isMatch(parsed(":X:KA"), current)->getKWDef()->asString(), "KA");
    // Still holds the result of the KA lookup. KA sits below the default child D, but the current
    // node is X, the last keyword above the leaf that the input really named.
    EXPECT_STREQ(current->getKWDef()->asString(), "X");
    EXPECT_EQ(tree.isMatch(parsed(":X:D:KB"), current), nullptr) << "KB is not below D";
}

// Bit n of the mask stands for attribute n, and the data words follow the mask in rising bit
// order. 0x5002A has bits 1, 3, 5, 16 and 18, so attributes 1, 3 and 5 are the words 1, 2 and 3 of
// the record, while bits 16 and 18 have no word and only steer the two kinds of query.
TEST(CommandAttachment, RecordWordsAreFoundThroughTheMask)
{
    // Bits 15 and 16 decide the branch query, 17 and 18 in the same way the learn query. The lower
    // bit alone excludes the command, the upper alone includes it by default, and neither also
    // means included by default. Both together mean included but not by default: 0x1802A has 15
    // and 16, hence true and false, and neither 17 nor 18, hence true and true.
    struct Case {
        uint32_t mask;
        bool inBranchQuery;
        bool defaultBranchQuery;
        bool inLearn;
        bool defaultLearn;
    } cases[] = {
        {0x5002A, true, true, true, true},
        {0x2802A, false, false, false, false},
        {0x3002A, true, true, false, false},
        {0x0802A, false, false, true, true},
        {0x1802A, true, false, true, true},
        {0x6002A, true, true, true, false},
    };
    // Declared outside the loop, so the address taken from the first record is also compared with
    // those of all later records.
    const uint32_t* zeroWord = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        const uint32_t record[] = {c.mask, 0x111, 0x333, 0x555};
        CommandIABSrun iab(record, INHERIT_CRR_SRUN, 1);
        EXPECT_EQ(iab.getAttribute(IAB_CDTO_SRUN), 0x111u);
        EXPECT_EQ(iab.ca(), 0x333u);
        EXPECT_EQ(iab.qa(), 0x555u);
        // The attributes up to 13 that have no bit in these masks; 1, 3 and 5 are the ones
        // present.
        for (int absent : {2, 4, 6, 7, 8, 9, 10, 11, 12, 13}) {
            EXPECT_EQ(iab.getAttribute(absent), 0u);
            if (zeroWord == nullptr)
                zeroWord = &iab.getAttribute(absent);
            EXPECT_EQ(&iab.getAttribute(absent), zeroWord) << "the shared zero word";
        }
        EXPECT_EQ(iab.hasCommandAction(nullptr), TrueSrun);
        EXPECT_EQ(iab.hasQueryAction(nullptr), TrueSrun);
        EXPECT_EQ(iab.inBranchQuery(nullptr, nullptr) == TrueSrun, c.inBranchQuery);
        EXPECT_EQ(iab.defaultBranchQuery(nullptr) == TrueSrun, c.defaultBranchQuery);
        EXPECT_EQ(iab.inStarLrn(nullptr, nullptr) == TrueSrun, c.inLearn);
        EXPECT_EQ(iab.defaultStarLrn(nullptr) == TrueSrun, c.defaultLearn);
    }
    // Attribute words after gaps: grammar (1), query action (5), validator (10).
    const uint32_t gaps[] = {0x422, 0x111, 0x555, 0xAAA};
    // The word index is one more than the number of mask bits set below the attribute. For
    // attribute 10 in 0x422, bits 1 and 5 lie below, so its word is gaps[3].
    CommandIABSrun sparse(gaps, INHERIT_CRR_SRUN, 1);
    EXPECT_EQ(sparse.getAttribute(1), 0x111u);
    EXPECT_EQ(sparse.qa(), 0x555u);
    EXPECT_EQ(sparse.hsv(), 0xAAAu);
    // Attribute 3, the command action, has no bit here. It reads as zero, which also means that
    // there is no command action.
    EXPECT_EQ(sparse.ca(), 0u);
    EXPECT_EQ(sparse.hasCommandAction(nullptr), FalseSrun);
}

TEST(CommandAttachment, AValueWithoutActionSucceedsDoingNothing)
{
    // 0x10 sets only bit 4, so the record has a value word, 7, and neither a command action word
    // nor a query action word. It still counts as having a command action, but not a query action.
    const uint32_t value[] = {0x10, 7};
    CommandIABSrun iab(value, INHERIT_CRR_SRUN, 1);
    EXPECT_EQ(iab.hasCommandAction(nullptr), TrueSrun);
    EXPECT_EQ(iab.hasQueryAction(nullptr), FalseSrun);
    // The call log is shared by the tests in this program, so entries of earlier ones must go
    // first.
    testTableCalls.clear();
    ParseStatusSrun status;
    // Puts in an error first, so that the success seen below must have been set by dispatchCA.
    status.setError(102, nullptr, nullptr);
    iab.dispatchCA(nullptr, nullptr, nullptr, nullptr, status);
    EXPECT_TRUE(status.isSuccess());
    EXPECT_TRUE(testTableCalls.empty());
}

// The reverse of reading a record: attribute a is flags[a - 1] and becomes bit a of the mask. The
// size is one word for the mask plus one for each data attribute, and 15 to 18 add none: {1, 3, 5,
// 16, 18} gives 4, {1, 2, 3, 5, 9, 10} gives 7, and no attributes still give 1.
TEST(CommandAttachment, MaskAndSizeFromAttributeFlags)
{
    struct Case {
        std::vector<int> attributes;
        uint32_t mask;
        int32_t size;
    } cases[] = {
        {{1, 3, 5, 16, 18}, 0x5002A, 4},
        {{1, 3, 5, 15, 17}, 0x2802A, 4},
        {{1, 3, 5, 16, 17}, 0x3002A, 4},
        {{5}, 0x20, 2},
        {{1, 2, 3, 5, 9, 10}, 0x62E, 7},
        {{}, 0, 1},
    };
    for (const Case& c : cases) {
        BoolSrun flags[18];
        // Set one by one, since a plain local array starts with undefined contents and maskValue
        // reads the flags.
        for (BoolSrun& f : flags)
            f = FalseSrun;
        for (int a : c.attributes)
            flags[a - 1] = TrueSrun;
        EXPECT_EQ(CommandIABSrun::maskValue(flags), c.mask);
        EXPECT_EQ(CommandIABSrun::size(flags), c.size);
    }
}

// Each body breaks one rule and must be stopped by an assertion. The bodies run through
// runInTaskState, so that the test itself goes on to the next case; a result of 1 is what a
// stopped body gives.
TEST(CommandAttachment, BrokenContractsAreAssertions)
{
    fwtest::LogCapture log;
    struct Case {
        const char* what;
        std::function<void()> body;
    } cases[] = {
        {"coupled and global",
         [] {
             BoolSrun flags[18] = {};
             // Flags count from 0 and attributes from 1, hence the - 1.
             flags[IAB_CCA_SRUN - 1] = TrueSrun;
             flags[IAB_GLOBAL_SRUN - 1] = TrueSrun;
             CommandIABSrun::maskValue(flags);
         }},
        {"a missing data word", [] { static const uint32_t r[] = {0x8, 0}; CommandIABSrun iab(r, INHERIT_CRR_SRUN, 1); }},
        {"cloning a tree", [] { ParseTreeSrun tree; tree.prepareForClone(); }},
        {"a package dispatch without a current member",
         [] {
             static const uint32_t r[] = {0x8, testSetActionHandle()};
             MultiplexIABSrun p(new CommandIABSrun(r, INHERIT_CRR_SRUN, 1),
                                new CommandIABSrun(r, MULTIPLEX_CRR_SRUN, 2));
             ParseStatusSrun status;
             const int32_t saved = activePackageId;
             // The members belong to packages 1 and 2, so with 9 active there is nobody to
             // dispatch to.
             activePackageId = 9;
             p.dispatchCA(nullptr, nullptr, nullptr, nullptr, status);
             activePackageId = saved;
         }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fwtest::runInTaskState(c.body), 1) << c.what;
}

// Records that log their package and may fail.
std::vector<int> ran;
void action1(CPSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun& s) { ran.push_back(1); s.setSuccess(); }
// The only one of the three actions that fails; the supplement test relies on its code 222 to see
// where the run ended.
void action2(CPSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun& s) { ran.push_back(2); s.setError(222, nullptr, nullptr); }
void action3(CPSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun& s) { ran.push_back(3); s.setSuccess(); }
// Mask 0x28 has bits 3 and 5: a command action word, which is the handle of the logging function,
// and a query action word.
const uint32_t record1[] = {0x28, iabFunctionHandleSrun(&action1), testQueryActionHandle()};
const uint32_t record2[] = {0x28, iabFunctionHandleSrun(&action2), testQueryActionHandle()};
const uint32_t record3[] = {0x28, iabFunctionHandleSrun(&action3), testQueryActionHandle()};
const uint32_t* const records[] = {nullptr, record1, record2, record3};

// Loads package p's record for ":COMbined" with the rule; the error code.
PTErrSrun addMember(ParseTreeSrun& tree, int p, CRRSrun rule)
{
    // Starts without an error, so the code returned is that of this one add. The package number
    // also picks the record and must be 1 to 3, as entry 0 is null.
    PTErrorSrun error;
    tree.addCommand(":COMbined", records[p], rule, p, &error);
    return error.errorCode();
}

// Tells which package answers ":COM": -1 when the header has no command, 0 when a command was
// found but no action ran, otherwise the number of the last action that ran.
int answering(ParseTreeSrun& tree)
{
    HeaderSrun canonical;
    IABSrun* iab = tree.match(parsed(":COM"), canonical);
    if (iab == nullptr)
        return -1;
    ran.clear();
    ParseStatusSrun status;
    // The processor, parameters and driver may be null because the logging actions use only the
    // status.
    iab->dispatchCA(nullptr, nullptr, nullptr, &canonical, status);
    return ran.empty() ? 0 : ran.back();
}

// Packages 1, 2 and 3 share one header and are unloaded newest first, so the answer steps back
// from 3 to 2 to 1. The first member has the INHERIT rule and goes along with the OVERRIDE of the
// later ones.
TEST(PackageAttachment, OverrideAnswersWithTheNewestMember)
{
    ParseTreeSrun tree;
    ASSERT_EQ(addMember(tree, 1, INHERIT_CRR_SRUN), 0);
    ASSERT_EQ(addMember(tree, 2, OVERRIDE_CRR_SRUN), 0);
    ASSERT_EQ(addMember(tree, 3, OVERRIDE_CRR_SRUN), 0);
    tree.selfCheck();
    EXPECT_EQ(answering(tree), 3);
    tree.unLoadPackage(3);
    EXPECT_EQ(answering(tree), 2);
    tree.unLoadPackage(2);
    EXPECT_EQ(answering(tree), 1);
    HeaderSrun canonical;
    IABSrun* left = tree.match(parsed(":COM"), canonical);
    ASSERT_NE(left, nullptr);
    // With one member left, the header holds an ordinary command attachment instead of a package
    // attachment.
    EXPECT_NE(left->asCommandIAB(), nullptr) << "a plain attachment again";
    tree.unLoadPackage(1);
    // Unloading the last member takes the command away, so the lookup fails instead of finding an
    // empty attachment.
    EXPECT_EQ(answering(tree), -1);
    tree.selfCheck();
}

TEST(PackageAttachment, SupplementRunsEveryMemberUntilOneFails)
{
    ParseTreeSrun tree;
    ASSERT_EQ(addMember(tree, 1, INHERIT_CRR_SRUN), 0);
    ASSERT_EQ(addMember(tree, 3, SUPPLEMENT_CRR_SRUN), 0);
    HeaderSrun canonical;
    IABSrun* iab = tree.match(parsed(":COM"), canonical);
    ParseStatusSrun status;
    ran.clear();
    iab->dispatchCA(nullptr, nullptr, nullptr, &canonical, status);
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    EXPECT_TRUE(status.isSuccess());

    // A second tree that includes package 2, whose action fails. Members run in the order they
    // were loaded, so package 3 comes after the failure and must be skipped.
    ParseTreeSrun failing;
    ASSERT_EQ(addMember(failing, 1, SUPPLEMENT_CRR_SRUN), 0);
    ASSERT_EQ(addMember(failing, 2, SUPPLEMENT_CRR_SRUN), 0);
    ASSERT_EQ(addMember(failing, 3, SUPPLEMENT_CRR_SRUN), 0);
    iab = failing.match(parsed(":COM"), canonical);
    ran.clear();
    // The status still holds the success of the first tree, so the 222 checked below can only come
    // from this dispatch.
    iab->dispatchCA(nullptr, nullptr, nullptr, &canonical, status);
    EXPECT_EQ(ran, (std::vector<int>{1, 2})) << "the third does not run";
    EXPECT_TRUE(status.isErrorType(222));
}

TEST(PackageAttachment, MultiplexFollowsTheActivePackageAndRulesAreChecked)
{
    ParseTreeSrun tree;
    ASSERT_EQ(addMember(tree, 1, INHERIT_CRR_SRUN), 0);
    ASSERT_EQ(addMember(tree, 3, MULTIPLEX_CRR_SRUN), 0);
    const int32_t saved = activePackageId;
    for (int active : {1, 3}) {
        activePackageId = active;
        EXPECT_EQ(answering(tree), active);
    }
    // Package 2 has no member here. The header is still found, but reports no command action,
    // which lets a caller refuse it before dispatching.
    activePackageId = 2;
    HeaderSrun canonical;
    EXPECT_EQ(tree.match(parsed(":COM"), canonical)->hasCommandAction(&canonical), FalseSrun);
    activePackageId = saved;

    // Package 2 is not yet a member, so only the rule can be the reason: OVERRIDE does not go with
    // MULTIPLEX.
    EXPECT_EQ(addMember(tree, 2, OVERRIDE_CRR_SRUN), PT_RULES_INCOMPATIBLE_SRUN);
    // Here the rule fits, but package 3 already has a member.
    EXPECT_EQ(addMember(tree, 3, MULTIPLEX_CRR_SRUN), PT_PACKAGE_ID_CONFLICT_SRUN);
    ParseTreeSrun fixed;
    ASSERT_EQ(addMember(fixed, 1, FIXED_CRR_SRUN), 0);
    // A command loaded as FIXED takes no further member, whatever rule the new one brings.
    EXPECT_EQ(addMember(fixed, 2, OVERRIDE_CRR_SRUN), PT_FIXED_CRR_SRUN);
    ParseTreeSrun mixed;
    ASSERT_EQ(addMember(mixed, 1, OVERRIDE_CRR_SRUN), 0);
    // Two explicit rules must be the same; only INHERIT adapts to the other.
    EXPECT_EQ(addMember(mixed, 2, SUPPLEMENT_CRR_SRUN), PT_RULES_INCOMPATIBLE_SRUN);
}

// Runs text through a processor over the tree; the queued event codes.
std::vector<int32_t> run(CPSrun& cp, const std::string& text)
{
    StubDriverSrun primary;
    return parsertest::runThroughProcessor(cp, &primary, text).events;
}

// Sends whole input lines through one processor and checks both the actions called and the events
// queued. The processor is kept for all cases, so an error in one line must not affect the next.
TEST(KeywordTreeProcessor, RunsTheTableThroughItsAttachments)
{
    ParseTreeSrun tree;
    PTErrorSrun error;
    tree.loadPackage(testTableLoader, 1, &error);
    ASSERT_FALSE(error.hasError());
    // Created after the package is loaded, since the object pool gets its size from the commands
    // in the tree.
    CPSrun cp(&tree, 0, nullptr, nullptr, 0, 0);
    EXPECT_EQ(cp.getDTOPool()->size(), testTablePoolSlots()) << "one pool object per s slot per use";

    // In ":ALI:DEF 2;DEF?" the second header is looked up below ALIAS, so DEF is found and the
    // event is 100 for the missing query, not an undefined header. A number out of range gives 114
    // for LEV4, but for CH5 an undefined header. NOOP as a command succeeds without a call or an
    // event.
    struct Case {
        const char* input;
        std::vector<std::string> calls;
        std::vector<int32_t> events;
    } cases[] = {
        {":ALIAS 5\n", {"set ALIAS 5"}, {}},
        {":ALIAS:STATE?\n", {"query ALIAS:STATE"}, {}},
        {":ALI:DEF 2;DEF?\n", {"set ALIAS:DEFINE 2"}, {100}},   // Query not allowed
        {":TRIG:LEV3 1\n", {"set TRIGGER:LEVEL3 1"}, {}},
        {":TRIG:LEV4 1\n", {}, {114}},
        {":ACQ:NOOP\n", {}, {}},
        {":ACQ:NOOP?\n", {}, {100}},
        {":MEASU:MEAS3:VAL?\n", {"query MEASUREMENT:MEAS3:VALUE"}, {}},
        {":MEASU:MEAS3:VAL 1\n", {}, {100}},   // Command not allowed
        {":CH5:SCA 1\n", {}, {kEventUndefinedHeader}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        testTableCalls.clear();
        EXPECT_EQ(run(cp, c.input), c.events);
        EXPECT_EQ(testTableCalls, c.calls);
    }
}

TEST(KeywordTreeProcessor, AMultiplexedHeaderRunsTheActivePackagesCommand)
{
    ParseTreeSrun tree;
    ASSERT_EQ(addMember(tree, 1, INHERIT_CRR_SRUN), 0);
    ASSERT_EQ(addMember(tree, 3, MULTIPLEX_CRR_SRUN), 0);
    CPSrun cp(&tree, 0, nullptr, nullptr, 0, 0);
    const int32_t saved = activePackageId;
    // With package 2 active the header exists but has no member to run, so the processor queues
    // event 100 and calls nothing.
    struct Case {
        int active;
        std::vector<int> ran;
        std::vector<int32_t> events;
    } cases[] = {{1, {1}, {}}, {3, {3}, {}}, {2, {}, {100}}};   // no member: no command action
    for (const Case& c : cases) {
        activePackageId = c.active;
        ran.clear();
        EXPECT_EQ(run(cp, ":COMBINED\n"), c.events) << c.active;
        EXPECT_EQ(ran, c.ran) << c.active;
    }
    activePackageId = saved;
}

TEST(KeywordTreeProcessor, ASupplementedHeaderRunsEveryMemberWhateverPackageIsActive)
{
    ParseTreeSrun tree;
    ASSERT_EQ(addMember(tree, 1, INHERIT_CRR_SRUN), 0);
    ASSERT_EQ(addMember(tree, 3, SUPPLEMENT_CRR_SRUN), 0);
    CPSrun cp(&tree, 0, nullptr, nullptr, 0, 0);
    const int32_t saved = activePackageId;
    // Package 2 is not a member of this header, yet both members run: SUPPLEMENT, unlike
    // MULTIPLEX, does not look at the active package.
    for (int active : {1, 2}) {
        activePackageId = active;
        ran.clear();
        EXPECT_EQ(run(cp, ":COMBINED\n"), std::vector<int32_t>{}) << active;
        EXPECT_EQ(ran, (std::vector<int>{1, 3})) << active;
    }
    activePackageId = saved;
}

// Conflicts with the test table in its first keyword.
void conflictingLoader(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error)
{
    // The test table already has this header under another package, and both sides use INHERIT, so
    // neither says how to combine them.
    tree->addCommand(":ALIas:DEFine", kQueryOnly, INHERIT_CRR_SRUN, package, error);
}

// Adds no command, to show that even an empty group uses up a package number.
void emptyLoader(ParseTreeSrun*, int32_t, PTErrorSrun*) {}

TEST(GpibPackages, GroupsGetConsecutiveNumbersAndAConflictStopsTheLoader)
{
    ParseTreeSrun tree;
    // The numbers come from a counter that does not start anew with each tree, so the test
    // compares with the first one instead of a fixed value.
    const int32_t first = gpibLoadPackage(&tree, testTableLoader);
    EXPECT_EQ(gpibLoadPackage(&tree, emptyLoader), first + 1);
    // Looking at the next number does not take it: the failing load below still reports first + 2.
    EXPECT_EQ(gpibPeekNextPackage(), first + 2);
    HeaderSrun canonical;
    EXPECT_EQ(tree.match(parsed(":ALIAS"), canonical)->asCommandIAB()->packageID(), first);

    fwtest::LogCapture log;
    // Stays 0 if gpibLoadPackage does not return, which the check after the run uses to show that
    // the load did not go on.
    int32_t package = 0;
    EXPECT_EQ(fwtest::runInTaskState([&] { package = gpibLoadPackage(&tree, conflictingLoader); }), 1)
        << "the loading task stops";
    EXPECT_EQ(package, 0);
    const std::string expected = "Parse Table Construction Error: "
                                 "Both conflicting commands are specified with an INHERIT CCR rule - In Package " +
                                 std::to_string(first + 2) + ",  at  :ALIas:DEFine";
    EXPECT_EQ(log.count(expected), 1);
}

}  // namespace

namespace {

TEST(GpibPackages, EveryCommandGroupLoadsIntoOneTree)
{
    using Loader = void (*)(ParseTreeSrun*, int32_t, PTErrorSrun*);
    // The position in this list sets the package number: the first group is 1 and the last is 25.
    // An error message names the group by that number.
    const Loader groups[] = {
        gpibAcquireCmds,   gpibAppMenuCmds,     gpibMiscCmds,          gpibAliasCmds,        gpibDisplayCmds,
        gpibFileSystemCmds, gpibHardcopyCmds,   gpibCaliDiagCmds,      gpibSaveRecallCmds,   gpibTriggerCmds,
        gpibTriggerSerialCmds, gpibTriggerVideoCmds, gpibCommCmds,     gpibMeasurementCmds,  gpibMathCmds,
        gpibHistogramCmds, gpibVerticalCmds,    gpibMaskCmds,          gpibMaskRecallCmds,   gpibCursorCmds,
        gpibHorizontalCmds, gpibZoomCmds,       gpibStatusErrorCmds,   gpibBackdoorCmds,     gpibWaveformCmds,
    };
    initLongEnumLists();
    ParseTreeSrun tree;
    int32_t package = 0;
    for (Loader load : groups) {
        // A new error object for each group, and EXPECT instead of ASSERT below, so that one bad
        // group does not hide the others.
        PTErrorSrun error;
        tree.loadPackage(load, ++package, &error);
        char text[256];
        // The streamed part is evaluated only when the check fails, so the buffer is filled just
        // for a failure message.
        EXPECT_FALSE(error.hasError()) << "group " << package << ": " << error.getErrorString(text);
    }
    tree.selfCheck();
    // Headers of several groups, in short and long forms, reach their commands.
    for (const char* header : {"*IDN?", ":ACQ:STATE?", ":TRIG:MAI:LEV?", ":CH3:POSITION?", ":MASK:USER:AMP?",
                               "*ESR?", ":ALLEV?"}) {
        HeaderSrun canonical;
        const IABSrun* iab = tree.match(parsed(header), canonical);
        // Must be an ASSERT, because the next line dereferences the attachment.
        ASSERT_NE(iab, nullptr) << header;
        EXPECT_EQ(iab->hasQueryAction(&canonical), TrueSrun) << header;
    }
}

}  // namespace
