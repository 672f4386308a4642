// Registers by name: parsing and refusing names, the cursor's order over devices,
// instances, registers and members, value names, and the shell commands that read,
// list and write registers by name. On the small test devices.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "platform/hw/rax_deferral.h"
#include "platform/hw/rax_names.h"
#include "platform/hw/rax_print.h"
#include "platform/hw/rax_shell_cmds.h"
#include "platform/hw/rax_symbol.h"
#include "platform/tests/run_in_task.h"
#include "rax_name_test_devices.h"
#include "shellSym.h"

using namespace ntest;

namespace {

// A copy of where a cursor stands. It holds strings and numbers rather than the cursor, so it can
// be kept after the cursor has moved on or been freed.
struct Position {
    std::string device;
    int instance;
    std::string reg;
    int member;
    bool operator==(const Position&) const = default;
};

// Lets gtest print a failed comparison as a register name instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Position& p)
{
    return os << p.device << "[" << p.instance << "]/" << p.reg << "[" << p.member << "]";
}

Position positionOf(const RCS* ctl)
{
    return {raxCursorDevice(ctl)->name, ctl->instance, raxCursorRegister(ctl)->name, ctl->member};
}

// Every position the name matches, in the cursor's order.
std::vector<Position> matches(const char* text)
{
    std::vector<Position> all;
    RCS* ctl = constructRCS(text);
    if (!ctl)
        return all;
    // constructRCS already stands on the first match, so the position is taken before stepping; a
    // plain while loop would lose it. A refused name returned earlier with an empty list.
    do
        all.push_back(positionOf(ctl));
    while (raxIterateToNextRegister(ctl));
    std::free(ctl);
    return all;
}

std::string captured(const std::function<void()>& fn)
{
    testing::internal::CaptureStdout();
    fn();
    return testing::internal::GetCapturedStdout();
}

// Swaps the device list for the small one and puts the board's back afterwards, as allDevices is
// global and would otherwise leak into other suites in the same program.
class RaxNames : public ::testing::Test {
protected:
    void SetUp() override { useTestDevices(); }
    void TearDown() override { useBoardDevices(); }
};

TEST_F(RaxNames, NamesParseToTheirFirstMatchAndOpenParts)
{
    // A part left out of the name sets its "all" flag, even where there is only one choice:
    // "DIG[2]/ACQSTATE" has one member and still gets RCS_ALL_MEMBERS. An instance given by name
    // has its own flag. The case "DIG[3/PAIR[1]" shows that a missing closing bracket is accepted.
    struct Case {
        const char* text;
        Position first;
        uint8_t flags;
    } cases[] = {
        {"DIG[2]/ACQSTATE", {"DIG", 2, "ACQSTATE", 0}, RCS_ALL_MEMBERS},
        {"DIG[DIGB]/MODE", {"DIG", 2, "MODE", 0}, RCS_INSTANCE_BY_NAME | RCS_ALL_MEMBERS},
        {"DIG[DIGALL]/PAIR[1]", {"DIG", 0, "PAIR", 1}, RCS_INSTANCE_BY_NAME},
        {"DIG[3/PAIR[1]", {"DIG", 3, "PAIR", 1}, 0},
        {"DIG/PAIR", {"DIG", 0, "PAIR", 0}, RCS_ALL_INSTANCES | RCS_ALL_MEMBERS},
        {"DIG", {"DIG", 0, "ACQSTATE", 0}, RCS_ALL_INSTANCES | RCS_ALL_REGISTERS | RCS_ALL_MEMBERS},
        {"DIG/", {"DIG", 0, "ACQSTATE", 0}, RCS_ALL_INSTANCES | RCS_ALL_REGISTERS | RCS_ALL_MEMBERS},
        {"", {"Attenuator", 0, "AllCoils", 0}, RCS_ALL_WILDCARDS},
        {"/Gain[2]", {"Attenuator", 0, "Gain", 2}, RCS_ALL_DEVICES | RCS_ALL_INSTANCES},
        {"Attenuator/[5]", {"Attenuator", 0, "DIAGTESTREG", 5},
         RCS_ALL_INSTANCES | RCS_ALL_REGISTERS},
        {"[2]/", {"DIG", 2, "ACQSTATE", 0}, RCS_ALL_DEVICES | RCS_ALL_REGISTERS | RCS_ALL_MEMBERS},
        {"TovarnAtten/Gain[2]", {"Attenuator", 0, "Gain", 2}, RCS_ALL_INSTANCES},
        {"TovarnPreamp/Gain", {"Preamp", 0, "Gain", 0}, RCS_ALL_INSTANCES | RCS_ALL_MEMBERS},
    };
    // With parts left open, the first match may lie well into the tables: "[2]/" passes over
    // Attenuator, which has one instance, and "Attenuator/[5]" passes over registers with four
    // members to reach DIAGTESTREG.
    for (const Case& c : cases) {
        RCS* ctl = constructRCS(c.text);
        ASSERT_NE(nullptr, ctl) << c.text;
        EXPECT_EQ(c.first, positionOf(ctl)) << c.text;
        EXPECT_EQ(c.flags, ctl->flags) << c.text;
        std::free(ctl);
    }
}

TEST_F(RaxNames, NamesOutsideTheTablesAreRefused)
{
    // This text is 16 + 200 + 2 = 218 characters long. Cut at 199, it would end among the zeros
    // and name member 0 instead of 2, so it has to be refused whole.
    std::string padded = "Attenuator/Gain[" + std::string(200, '0') + "2]";
    // At 17 + 180 + 2 = 199 characters this is as long as the longest plain name accepted below,
    // yet under the alias it is refused.
    std::string longAlias = "TovarnAtten/Gain[" + std::string(180, '0') + "2]";
    // The two large indices are chosen for 16-bit wrapping: 65538 - 65536 = 2 and 65537 - 65536 =
    // 1 would both be valid, so the range check must come before the value is narrowed.
    const char* refused[] = {
        "DIG[5]/ACQSTATE",         // one past the last instance
        "DIG[DIGD]/ACQSTATE",      // no such instance name
        "DIG[]/ACQSTATE",
        "DIG/NOPE",
        "DIG/acqstate",            // names compare byte for byte
        "DIGX/ACQSTATE",
        "dig/ACQSTATE",
        "Attenuator/Gain[4]",      // one past the last member
        "Attenuator/Gain[-1]",
        "Attenuator/Gain[ -2]",
        "Attenuator/Gain[65538]",  // would wrap to member 2 in the cursor
        "DIG[65537]/ACQSTATE",     // would wrap to instance 1
        "DIG[99999999999999999999]/ACQSTATE",
        "TovarnAttenuator/Gain",
        "[7]/",
        "/[9]",
        padded.c_str(),            // too long to hold whole: cut, it would name member 0
        longAlias.c_str(),
        nullptr,
    };
    for (const char* text : refused)
        EXPECT_EQ(nullptr, constructRCS(text)) << (text ? text : "(null)");

    // 18 is the length of the text around the zeros, 16 before and 2 after, which makes the name
    // exactly 199 characters. The leading zeros do not change the index, which is still 2.
    std::string longest = "Attenuator/Gain[" + std::string(199 - 18, '0') + "2]";
    ASSERT_EQ(199u, longest.size());
    EXPECT_EQ((std::vector<Position>{{"Attenuator", 0, "Gain", 2}}), matches(longest.c_str()));

    // With no device list a name is refused instead of a null list being walked. TearDown sets the
    // list again.
    allDevices = nullptr;   // before raxInit
    EXPECT_EQ(nullptr, constructRCS("DIG/MODE"));
}

TEST_F(RaxNames, CursorRunsMembersInnermostThenRegistersInstancesDevices)
{
    std::vector<Position> all;
    for (int i = 0; i < 5; ++i)
        for (const char* r : {"ACQSTATE", "HIDDEN", "MODE", "PAIR", "PAIR", "STATUS"})
            all.push_back({"DIG", i, r, 0});
    // PAIR was entered twice with member 0 for each instance. The second of two neighbours becomes
    // member 1, giving six positions per instance.
    for (size_t k = 0; k < all.size(); ++k)
        if (all[k].reg == "PAIR" && k > 0 && all[k - 1].reg == "PAIR")
            all[k].member = 1;
    EXPECT_EQ(all, matches("DIG/"));
    // DIGB is instance 2, so its six positions start at 2 * 6 = 12. HIDDEN is among them: the
    // cursor does not filter hidden registers, that is left to the listing commands.
    EXPECT_EQ(std::vector<Position>(all.begin() + 12, all.begin() + 18), matches("DIG[DIGB]/"));

    // DIG and SW have no Gain and are passed over without ending the walk.
    EXPECT_EQ((std::vector<Position>{{"Attenuator", 0, "Gain", 0},
                                     {"Attenuator", 0, "Gain", 1},
                                     {"Attenuator", 0, "Gain", 2},
                                     {"Attenuator", 0, "Gain", 3},
                                     {"Preamp", 0, "Gain", 0},
                                     {"Preamp", 0, "Gain", 1},
                                     {"Preamp", 0, "Gain", 2},
                                     {"Preamp", 0, "Gain", 3}}),
              matches("/Gain"));
    EXPECT_EQ((std::vector<Position>{{"DIG", 0, "MODE", 0},
                                     {"DIG", 1, "MODE", 0},
                                     {"DIG", 2, "MODE", 0},
                                     {"DIG", 3, "MODE", 0},
                                     {"DIG", 4, "MODE", 0}}),
              matches("DIG/MODE"));
    // A given member selects, in every register, only the registers that have it.
    EXPECT_EQ((std::vector<Position>{{"Attenuator", 0, "DIAGTESTREG", 5},
                                     {"SW", 0, "Bits", 5}}),
              matches("/[5]"));

    // The expected count is worked out from the tables, 20 + 6 * 5 + 12 + 10 = 72, so it follows
    // when rows are added. An empty name must reach every one of them once.
    size_t everything = 0;
    for (const RaxDevice* const* d = devices; *d; ++d) {
        size_t members = 0;
        for (int r = 0; r < (*d)->regQty; ++r)
            members += (*d)->registerTable[r].members;
        everything += members * (*d)->instanceQty;
    }
    EXPECT_EQ(everything, matches("").size());

    // Only the register comes back; the instance and member in the name have to be valid but are
    // not returned.
    EXPECT_EQ(dig(DIG_MODE), raxDbgFindRegister("DIG[DIGC]/MODE"));
    EXPECT_EQ(att(ATT_Gain), raxDbgFindRegister("TovarnAtten/Gain[3]"));
    EXPECT_EQ(nullptr, raxDbgFindRegister("DIG/NOPE"));
}

TEST_F(RaxNames, SymbolsAreWholeValueNames)
{
    // -1 means no such name. "50mV" is 6 because the empty place before it counts, yet the empty
    // string does not match that place. "5m" and "5mVx" guard against comparing only the shorter
    // length, and ACQSTATE has no names to match.
    struct Case {
        const RaxRegister* reg;
        const char* symbol;
        int32_t value;
    } cases[] = {
        {pre(PRE_Gain), "1mV", 0},  {pre(PRE_Gain), "5mV", 2},    {pre(PRE_Gain), "50mV", 6},
        {pre(PRE_Gain), "3mV", -1}, {pre(PRE_Gain), "5m", -1},    {pre(PRE_Gain), "5mVx", -1},
        {pre(PRE_Gain), "", -1},    {pre(PRE_Gain), nullptr, -1}, {dig(DIG_MODE), "AUTO", 2},
        {dig(DIG_MODE), "auto", -1}, {dig(DIG_ACQSTATE), "", -1}, {dig(DIG_ACQSTATE), "ON", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, regSettingForSymbol(c.reg, c.symbol))
            << c.reg->name << " " << (c.symbol ? c.symbol : "(null)");
}

TEST_F(RaxNames, NamesAndValuesPrintWithInstanceNamesAndValueNames)
{
    // An index is printed only where there is a choice, and by name where the instance has one.
    // DIG instance 4 has no name and falls back to its number; SW/Whole needs neither index.
    EXPECT_EQ("DIG[DIGALL]/PAIR[1]", captured([] { raxPrintName(dig(DIG_PAIR), 0, 1); }));
    EXPECT_EQ("DIG[4]/MODE", captured([] { raxPrintName(dig(DIG_MODE), 4, 0); }));
    EXPECT_EQ("Preamp/Gain[3]", captured([] { raxPrintName(pre(PRE_Gain), 0, 3); }));
    EXPECT_EQ("SW/Whole", captured([] { raxPrintName(sw(SW_Whole), 0, 0); }));
    // Decimal, hexadecimal and, if there is one, the value name. Value 5 falls on the empty place
    // in the list and is printed without a name; a negative value shows its 32-bit pattern in
    // hexadecimal.
    EXPECT_EQ(" {6 = 0x6 = 50mV} ", captured([] { raxPrintValue(pre(PRE_Gain), 6); }));
    EXPECT_EQ(" {5 = 0x5} ", captured([] { raxPrintValue(pre(PRE_Gain), 5); }));
    EXPECT_EQ(" {-3 = 0xfffffffd} ", captured([] { raxPrintValue(dig(DIG_STATUS), -3); }));
}

TEST_F(RaxNames, ReadListsAdmittedRegistersWithPendingCommits)
{
    RaxDeferredList list = nullptr;
    // Only MODE is written, but ACQSTATE shares its dirty unit and is marked as well. PAIR is
    // written with immediate commit, so nothing is pending there, and HIDDEN is left out of a
    // listing without the leading dot.
    raxWrite(dig(DIG_MODE), 2, 0, 2, &list);
    raxWrite(dig(DIG_PAIR), 2, 1, 0x81, nullptr);
    EXPECT_EQ("DIG[DIGB]/ACQSTATE: {0 = 0x0}  ::Dirty!::\n"
              "DIG[DIGB]/MODE: {2 = 0x2 = AUTO}  ::Dirty!::\n"
              "DIG[DIGB]/PAIR[0]: {0 = 0x0 = ?0} \n"
              "DIG[DIGB]/PAIR[1]: {129 = 0x81} \n"
              "DIG[DIGB]/STATUS: {23042 = 0x5a02} \n",
              captured([] { raxDbgRead("DIG[DIGB]/", 0); }));
    // Once the list is consumed, the same register is printed without the mark.
    raxConsumeDeferredList(&list);
    EXPECT_EQ("DIG[DIGB]/MODE: {2 = 0x2 = AUTO} \n", captured([] { raxDbgRead("DIG[2]/MODE", 0); }));

    // Per-member commit units are pending only for the members written.
    raxWrite(pre(PRE_Gain), 0, 1, 6, &list);
    EXPECT_EQ("Preamp/Gain[0]: {0 = 0x0 = 1mV} \n"
              "Preamp/Gain[1]: {6 = 0x6 = 50mV}  ::Dirty!::\n"
              "Preamp/Gain[2]: {0 = 0x0 = 1mV} \n"
              "Preamp/Gain[3]: {0 = 0x0 = 1mV} \n",
              captured([] { raxDbgRead("TovarnPreamp/Gain", 0); }));
    // Commits the pending Gain write so that its node goes back to the pool before the local list
    // goes out of scope.
    raxConsumeDeferredList(&list);

    // With the dot only hidden registers are listed, so member 3 of Gain and Coupling does not
    // appear.
    EXPECT_EQ("Attenuator/AllCoils[3]: {0 = 0x0} \nAttenuator/DIAGTESTREG[3]: {0 = 0x0} \n",
              captured([] { raxDbgRead(".Attenuator/[3]", 0); }));
    // The name is valid but MODE is not hidden, so the output is empty. The "No match found"
    // message is kept for names that do not parse.
    EXPECT_EQ("", captured([] { raxDbgRead(".DIG[1]/MODE", 0); }));
    EXPECT_EQ("DIG[DIGC]/STATUS: {23043 = 0x5a03} \n"
              "DIG[DIGC]/MODE:No direct reader function available.\nShadow = {0 = 0x0 = OFF} \n",
              captured([] {
                  // The second argument asks for the value from the hardware reader. STATUS has
                  // one; MODE has none, so a notice is printed and the shadow value shown instead.
                  raxDbgRead("DIG[3]/STATUS", 1);
                  raxDbgRead("DIG[3]/MODE", 1);
              }));
    EXPECT_EQ("No match found for specification 'DIG/NOPE'.\n",
              captured([] { raxDbgRead("DIG/NOPE", 0); }));
}

TEST_F(RaxNames, SettingsListValueNamesOrTheRangeOncePerRegister)
{
    // One line for each register, named by its first matching position, so PAIR appears as [0]
    // only. Where there are no value names the upper limit comes from the width: 4 bits give 0xf
    // and 32 bits give 0xffffffff.
    EXPECT_EQ("Legal settings for DIG[DIGB]/ACQSTATE:Integers from {0 .. 0xf}\n"
              "Legal settings for DIG[DIGB]/MODE:{ OFF,ON,AUTO }\n"
              "Legal settings for DIG[DIGB]/PAIR[0]:{ ?0,ONE }\n"
              "Legal settings for DIG[DIGB]/STATUS:Integers from {0 .. 0xffffffff}\n",
              captured([] { raxDbgSettings("DIG[DIGB]/"); }));
    EXPECT_EQ("Legal settings for Attenuator/Gain[2]:{ 100X,10X,1X }\n"
              "Legal settings for Preamp/Gain[2]:{ 1mV,2mV,5mV,10mV,20mV,,50mV }\n",
              captured([] { raxDbgSettings("/Gain[2]"); }));
    // The name leaves five instances open, but the register is listed once, under instance 0,
    // which is called DIGALL.
    EXPECT_EQ("Legal settings for DIG[DIGALL]/HIDDEN:Integers from {0 .. 0xffff}\n",
              captured([] { raxDbgSettings(".DIG/"); }));
    EXPECT_EQ("No match found for specification 'DIG/NOPE'.\n",
              captured([] { raxDbgSettings("DIG/NOPE"); }));
}

TEST_F(RaxNames, WriteByNameOrNumberToEveryMatch)
{
    RaxDeferredList list = nullptr;
    // The name leaves the instance open, so one call writes all five. Given a list, it only marks
    // them; the commits come when the list is consumed, from the last instance down.
    EXPECT_EQ("", captured([&] { raxDbgWrite("DIG/MODE", {"AUTO", 0}, &list); }));
    EXPECT_TRUE(commits.empty());
    raxConsumeDeferredList(&list);
    EXPECT_EQ((std::vector<std::string>{"DIG/MODE[4]", "DIG/MODE[3]", "DIG/MODE[2]", "DIG/MODE[1]",
                                        "DIG/MODE[0]"}),
              commits);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(2, raxRead(dig(DIG_MODE), i, 0));

    // Numbers of any size are numbers.
    commits.clear();
    // ACQSTATE is four bits wide, so of 0x10007 only the low 7 is kept. The null name alone
    // decides that this is a number, whatever its size.
    raxDbgWrite("DIG[DIGB]/ACQSTATE", {nullptr, 0x10007}, nullptr);
    EXPECT_EQ(7, raxRead(dig(DIG_ACQSTATE), 2, 0));
    EXPECT_EQ((std::vector<std::string>{"DIG/ACQSTATE[2]"}), commits);
    raxDbgWrite("Attenuator/AllCoils[1]", {nullptr, 9}, nullptr);   // hidden ones included
    EXPECT_EQ(9, raxRead(att(ATT_AllCoils), 0, 1));

    // Five ways to be refused: two unknown symbols, a name without a register, an unknown register
    // and a bad member index. Each prints its own message and must leave no commit behind.
    commits.clear();
    EXPECT_EQ("Symbol 'FAST' not understood by DIG[DIGA]/MODE.\n"
              "Symbol 'ON' not understood by DIG[DIGA]/ACQSTATE.\n"
              "raxDbgWrite: specific Register name required.\n"
              "Cannot find register DIG/NOPE.  Try \"raxDbgRead(devName)\"\n"
              "Cannot find register DIG[1]/MODE[-1].  Try \"raxDbgRead(devName)\"\n",
              captured([] {
                  raxDbgWrite("DIG[1]/MODE", {"FAST", 0}, nullptr);
                  // The name takes precedence when one is given: ON is refused, and the 1 beside
                  // it is not written in its place.
                  raxDbgWrite("DIG[1]/ACQSTATE", {"ON", 1}, nullptr);
                  raxDbgWrite("DIG/", {nullptr, 1}, nullptr);
                  raxDbgWrite("DIG/NOPE", {nullptr, 1}, nullptr);
                  raxDbgWrite("DIG[1]/MODE[-1]", {nullptr, 1}, nullptr);
              }));
    EXPECT_TRUE(commits.empty());
    // The values from the earlier writes are still there, 2 from AUTO and 0 in ACQSTATE, so the
    // refused calls did not touch the shadows either.
    EXPECT_EQ(2, raxRead(dig(DIG_MODE), 1, 0));
    EXPECT_EQ(0, raxRead(dig(DIG_ACQSTATE), 1, 0));
}

TEST_F(RaxNames, ShellWriteTellsSymbolsFromNumbersByType)
{
    const ShellSym* sym = shellSymFind("raxDbgWrite");
    ASSERT_NE(nullptr, sym);
    // The writes below go through this wrapper, which receives the typed shell arguments; the
    // plain address could not tell a text from a number.
    ASSERT_NE(nullptr, sym->invoke);
    static const char text[] = "TovarnPreamp/Gain[1]";
    static const char symbol[] = "20mV";
    // Builds a text argument: the pointer travels in the integer field, and only the kind marks it
    // as a string.
    auto str = [](const char* s) {
        ShellValue v;
        v.kind = ShellValue::Str;
        v.i = reinterpret_cast<intptr_t>(s);
        return v;
    };
    // Leaves the kind at its default, so the same integer field is taken as a plain number.
    auto num = [](intptr_t n) {
        ShellValue v;
        v.i = n;
        return v;
    };
    ShellValue result;
    sym->invoke(sym->address, {str(text), str(symbol)}, &result);
    EXPECT_EQ(4, raxRead(pre(PRE_Gain), 0, 1));
    // A number is written as the number, even where it could be a text's address.
    sym->invoke(sym->address, {str(text), num((reinterpret_cast<intptr_t>(symbol) & ~intptr_t{7}) | 3)}, &result);
    // The number was made from the address of the text, with its low three bits replaced by 3.
    // Gain is three bits wide, so 3 is what remains. Judging by address instead of by kind would
    // have looked up a symbol here.
    EXPECT_EQ(3, raxRead(pre(PRE_Gain), 0, 1));
    RaxDeferredList list = nullptr;
    // The third argument is the address of a deferral list. The value can be read back at once
    // because the shadow is merged straight away, and the one entry on the list shows that the
    // commit is still to come.
    sym->invoke(sym->address, {str(text), num(1), num(reinterpret_cast<intptr_t>(&list))},
                &result);
    EXPECT_EQ(1, raxRead(pre(PRE_Gain), 0, 1));
    EXPECT_EQ(1, raxDbgListCensus(list, 0));
    raxConsumeDeferredList(&list);
}

}  // namespace
