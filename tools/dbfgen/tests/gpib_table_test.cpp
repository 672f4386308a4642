// A command group's table as dbfgen compiles it: the rows, bindings and grammars it
// writes, the identifiers header, and the rows its check refuses with group and
// header named.
#include <gtest/gtest.h>

#include <string>

#include "dbf_gpib_table.h"

namespace {

// Compiles command tables written in Markdown form and compares pieces of the generated C++ text,
// so its spacing and initialiser order are pinned too. Three inputs are joined: this definition
// gives identifiers, types and factory values, the keyword rows give the remote spelling of
// enumerators, and the table binds headers to parameters. Accepted tables are checked through the
// text they yield, refused ones through the whole error message. The type in a message is bits 2-6
// of the identifier, so a_count, 0x00008054, is type 21.
const char* kDefinition = "enum ON 0x00268004\nenum OFF 0x00264004\nenum RUNx 0x00300004\nenum STOPx 0x00304004\n"
                          "param a_mode 0x00004070 enum list=OFF,ON\n"
                          "param a_count 0x00008054 long value=1 min=0 max=9 res=1\n"
                          "param a_name 0x0000C068 string maxlen=127 value=\"\"\n"
                          "param a_data 0x0001006C block maxlen=64\n"
                          "param a_level 0x0001405C float value=0.0 min=-1.0 max=1.0 res=0.0 units=\"V\"\n"
                          "param a_knob 0x00018070 enum elems=2 list=OFF,ON\n"
                          "param a_run 0x0001C070 enum list=RUNx,STOPx\n";
// Keywords belong to a parameter, not to an enumerator: OFF is spelled NORMal for a_mode and OFF
// for a_knob.
const char* kKeywordRows = "a_mode 0x00004070 NORMal=OFF FAST=ON\n"
                           "a_knob 0x00018070 OFF=OFF ON=ON\n"
                           "a_run 0x0001C070 RUN=RUNx STOP=STOPx\n";

const char* kHead = "group demo gpibDemoCmds 1\n| Header | Set argument | Query response | Parameter | Binding |\n"
                    "|---|---|---|---|---|\n";

// The definition and keyword rows have defaults, so that a test can vary the table alone. The name
// demo.tbl set here is what the errors begin with.
bool compile(const std::string& table, DbfGpibTableOutput& out, std::string& error,
             const char* definition = kDefinition, const char* keywordRows = kKeywordRows)
{
    DbfGpibTableInput in;
    in.definition = definition;
    in.definitionName = "def";
    in.keywordRows = keywordRows;
    in.keywordRowsName = "rows";
    in.table = table;
    in.tableName = "demo.tbl";
    return dbfGpibTable(in, out, error);
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A row's index, counted from zero, numbers its kSetArgs and kBinding objects, which ties the
// expected text below to the table rows.
TEST(DbfgenGpibTable, RowsBindingsAndGrammars)
{
    // Five rows mix binding kinds, flags and argument forms. The escaped bar separates
    // alternatives inside a cell without ending the cell, and ids STOPx asks for an identifier
    // that no row names.
    const std::string table =
        "# a comment\ngroup demo gpibDemoCmds 5\nids STOPx\n"
        "| Header | Set argument | Query response | Parameter | Binding |\n|---|---|---|---|---|\n"
        "| :DEMo:MODe | NORMal=`OFF` \\| FAST=`ON` | keyword | `a_mode` | enum; —; own; no BQ |\n"
        "| :DEMo:KNOB2 | Boolean | 0 or 1 | `a_knob` | on/off; KNOB−1; flush |\n"
        "| :DEMo:CH?:COUNt | NRf, [NRf]… | NR1 | a_count | action `demoSet` / simple; —; ch 1-4; no LRN |\n"
        "| :DEMo:STATE | NRf \\| enumeration RUN \\| STOP | — | `a_run` | action `demoState` (own); gate+flush |\n"
        "| :DEMo:SOUrce | enumeration on `EnumsChMath`: NORMal=`OFF`, NRf array (max 100) \\| curve block (chunk 1024) | "
        "keyword | `a_mode` | action `demoSource` / enum; — |\n";
    DbfGpibTableOutput out;
    std::string error;
    ASSERT_TRUE(compile(table, out, error)) << error;
    const std::string& cpp = out.cpp;
    // Keyword lists, programs and leaves.
    EXPECT_TRUE(contains(cpp, "{\"NORMal\", \"FAST\", nullptr}")) << cpp;
    // Row 2's sequence and row 3's choice both have two leaves, so only the program string keeps
    // the two structures apart.
    EXPECT_TRUE(contains(cpp, "{\"Q2dORd\", kSetArgs2Leaves, 2}")) << cpp;
    EXPECT_TRUE(contains(cpp, "{\"A2dd\", kSetArgs3Leaves, 2}")) << cpp;
    // A shared list by its pointer's address, and the sized leaves.
    EXPECT_TRUE(contains(cpp, "#include \"hostlink/gpib/gpib_enums.h\"")) << cpp;
    EXPECT_TRUE(contains(cpp, "{GpibLeafKind::SharedList, 0, nullptr, &EnumsChMath},\n"
                              "    {GpibLeafKind::NrfArray, 100, nullptr, nullptr},\n"
                              "    {GpibLeafKind::CurveBlock, 1024, nullptr, nullptr},\n"))
        << cpp;
    // Row 4 nests a choice in a sequence: the shared list comes first, then either the array or
    // the curve block, which makes three leaves.
    EXPECT_TRUE(contains(cpp, "{\"Q2dA2dd\", kSetArgs4Leaves, 3}")) << cpp;
    // Constants: parameter, element (keyword index), rule, termination, ..., checks.
    EXPECT_TRUE(contains(cpp, "kBinding0 = {0x00004070u, -1, 0, 1, 0, 0, 0, -1, -1, -1, 0, nullptr}")) << cpp;
    // KNOB is keyword 1 of :DEMo:KNOB2, counting DEMo as 0, and that keyword index is the second
    // field here. The other rows take no element from a keyword and hold -1.
    EXPECT_TRUE(contains(cpp, "kBinding1 = {0x00018070u, 1, 0, 0, 0, 0, 1, -1, -1, -1, 0, nullptr}")) << cpp;
    // ch 1-4 shows in the ninth field and gate+flush, in the next constant, in the eighth; each is
    // -1 when its flag is absent.
    EXPECT_TRUE(contains(cpp, "kBinding2 = {0x00008054u, -1, 0, 0, 0, 0, 0, -1, 1, -1, 0, nullptr}")) << cpp;
    EXPECT_TRUE(contains(cpp, "kBinding3 = {0x0001C070u, -1, 0, 0, 0, 0, 0, 1, -1, -1, 0, nullptr}")) << cpp;
    // Rows: functions by kind, checks, generators and membership bits.
    EXPECT_TRUE(contains(cpp, "{\":DEMo:MODe\", &kSetArgs0, nullptr, &gpibEnumSetBinding<&kBinding0>, "
                              "&gpibEnumGetBinding<&kBinding0>, nullptr, nullptr, nullptr, nullptr, 0x48000u}"))
        << cpp;
    // The last field combines two choices. This row excludes itself from nothing and has 0x50000;
    // no BQ above turns 0x10000 into 0x8000, giving 0x48000, and no LRN below turns 0x40000 into
    // 0x20000, giving 0x30000. flush supplies gpibTerminateBatch.
    EXPECT_TRUE(contains(cpp, "&gpibOnOffGetBinding<&kBinding1>, nullptr, &gpibTerminateBatch, nullptr, nullptr, "
                              "0x50000u}"))
        << cpp;
    // The hand-written set is named directly, while the simple query is a template instance over
    // kBinding2. ch 1-4 adds both a generator and a check, instantiated on the same constants.
    EXPECT_TRUE(contains(cpp, "&demoSet, &gpibSimpleGetBinding<&kBinding2>, &gpibChannelGeneratorBinding<&kBinding2>, "
                              "&gpibCheckBinding<&kBinding2>, nullptr, nullptr, 0x30000u}"))
        << cpp;
    // Neither form is generic here, yet the row still needs kBinding3, because gate+flush is done
    // by a check instantiated on it.
    EXPECT_TRUE(contains(cpp, "&demoState, nullptr, nullptr, &gpibCheckBinding<&kBinding3>")) << cpp;
    EXPECT_TRUE(contains(cpp, "void demoSet(CPSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun&);"));
    EXPECT_TRUE(contains(cpp, "const GpibCmdTable gpibDemoCmdsTable = {\"demo\", kRows, 5};"));
    EXPECT_TRUE(contains(cpp, "gpibLoadCmdTable(gpibDemoCmdsTable, tree, package, error);"));
    // The identifiers the table names, and those asked for.
    EXPECT_TRUE(contains(out.header, "namespace demoIds {")) << out.header;
    // a_mode and ON are exported because rows name them, STOPx because the ids line asks for it.
    EXPECT_TRUE(contains(out.header, "constexpr uint32_t a_mode = 0x00004070u;"));
    EXPECT_TRUE(contains(out.header, "constexpr uint32_t ON = 0x00268004u;"));
    EXPECT_TRUE(contains(out.header, "constexpr uint32_t STOPx = 0x00304004u;"));
    EXPECT_TRUE(contains(out.header, "extern const GpibCmdTable gpibDemoCmdsTable;"));
}

// A set that writes one parameter and a query that reads another: each form is
// checked against its own parameter, and each form has a binding of its parameter.
TEST(DbfgenGpibTable, SetAndQueryOfTwoParameters)
{
    DbfGpibTableOutput out;
    std::string error;
    ASSERT_TRUE(compile(std::string(kHead) +
                            "| :X | NORMal=`OFF` | keyword | set `a_mode`, query `a_knob` | enum; — |\n",
                        out, error))
        << error;
    // One row gives two constants, kBinding0 for the parameter the set writes and kBindingQ0 for
    // the one the query reads. A single constant would make one form use the wrong parameter.
    EXPECT_TRUE(contains(out.cpp, "kBinding0 = {0x00004070u, -1, 0, 0, 0, 0, 0, -1, -1, -1, 0, nullptr}")) << out.cpp;
    EXPECT_TRUE(contains(out.cpp, "kBindingQ0 = {0x00018070u, -1, 0, 0, 0, 0, 0, -1, -1, -1, 0, nullptr}")) << out.cpp;
    EXPECT_TRUE(contains(out.cpp, "&gpibEnumSetBinding<&kBinding0>, &gpibEnumGetBinding<&kBindingQ0>")) << out.cpp;
    EXPECT_TRUE(contains(out.header, "constexpr uint32_t a_knob = 0x00018070u;"));
    // The set half is valid here. The refusal comes from the query half, whose parameter is a
    // string, and the message names that parameter.
    EXPECT_FALSE(compile(std::string(kHead) + "| :X | NORMal=`OFF` | keyword | set `a_mode`, query `a_name` | enum; — |\n",
                         out, error));
    EXPECT_EQ(error, "demo.tbl:4: demo :X: enumeration does not fit a_name (type 26)");
    // Joining two parameters with "and" does not say which one is set and which is queried, so a
    // generic binding has no single parameter to use.
    EXPECT_FALSE(compile(std::string(kHead) + "| :X | NRf | NR1 | `a_count` and `a_level` | simple; — |\n", out, error));
    EXPECT_EQ(error, "demo.tbl:4: demo :X: a generic binding needs one parameter");
}

// A repeated number array is one pooled object that the repetition fills; a
// single one, or another repeated kind, is built fresh.
TEST(DbfgenGpibTable, RepeatedNumberArrayIsThePooledObject)
{
    // Three plain dots mark repetition here, where the first table uses the ellipsis character;
    // both are accepted. The first row combines array and repetition while the others have only
    // one of the two, so the three programs below differ.
    const std::string table =
        "group demo gpibDemoCmds 3\n"
        "| Header | Set argument | Query response | Parameter | Binding |\n|---|---|---|---|---|\n"
        "| :DEMo:PTS | NRf array (max 100)... | — | — | action `demoPts` |\n"
        "| :DEMo:ONE | NRf array (max 8) | — | — | action `demoOne` |\n"
        "| :DEMo:MANY | NRf... | — | — | action `demoMany` |\n";
    DbfGpibTableOutput out;
    std::string error;
    ASSERT_TRUE(compile(table, out, error)) << error;
    EXPECT_TRUE(contains(out.cpp, "{\"Rs\", kSetArgs0Leaves, 1}")) << out.cpp;
    EXPECT_TRUE(contains(out.cpp, "{\"d\", kSetArgs1Leaves, 1}")) << out.cpp;
    EXPECT_TRUE(contains(out.cpp, "{\"Rd\", kSetArgs2Leaves, 1}")) << out.cpp;
}

TEST(DbfgenGpibTable, CheckRefusesNamingGroupAndHeader)
{
    // Each case is one row appended to kHead. header is the name expected in the message and
    // defaults to :X; the ch 1-4 case overrides it because its row has a CH? keyword.
    struct Case {
        const char* row;
        const char* message;
        const char* header = ":X";
    } cases[] = {
        {"| :X | NRf | NR1 | `a_none` | simple; — |", "no parameter a_none in the definition"},
        {"| :X | string (max 256) | string | `a_count` | simple; — |", "a string does not fit a_count (type 21)"},
        {"| :X | NRf | NR1 | `a_name` | simple; — |", "NRf does not fit a_name (type 26)"},
        {"| :X | block (max 276 bytes) | block | `a_name` | simple; — |", "a block does not fit a_name (type 26)"},
        {"| :X | NORMal=`OFF` | keyword | `a_level` | enum; — |", "enumeration does not fit a_level (type 23)"},
        {"| :X | Boolean | 0 or 1 | `a_level` | on/off; — |", "on/off does not fit a_level (type 23)"},
        {"| :X | — | string | `a_name` | units; — |", "units do not fit a_name (type 26)"},
        {"| :X | SLOW=`ON` | keyword | `a_mode` | enum; — |", "no keyword row SLOW=ON for a_mode"},
        {"| :X | FAST=`OFF` | keyword | `a_mode` | enum; — |", "the keyword row of FAST for a_mode names ON, not OFF"},
        {"| :X | SLOW | keyword | `a_mode` | enum; — |", "no keyword row SLOW for a_mode"},
        {"| :X | — | keyword: SLOW=`ON` | `a_mode` | enum; — |", "no keyword row SLOW=ON for a_mode"},
        {"| :X | NRf | NR1 | `a_count` | simple; —; gate; gate+flush |", "gate and gate+flush together"},
        {"| :X | NRf | NR1 | `a_count` | simple; —; flush; flush |", "the flag flush is given twice"},
        {"| :CH?:X1 | NRf | NR1 | `a_count` | simple; —; ch 1-4; suffix=1 |",
         "ch 1-4 and suffix= together: a record has one header-string generator", ":CH?:X1"},
        {"| :X | NRf | NR1 | `a_count` | simple; —; no BQ; branch-query membership f |",
         "no BQ and a branch-query membership function together"},
        {"| :X | — | NR1 | `a_count` | simple; —; own |", "own needs a set bound by enum, simple or on/off"},
        {"| :X | NRf | NR1 | `a_count` | simple; —; loud |", "unknown flag 'loud'"},
        {"| :X | NRf | NR1 | `a_count` | action `f` |", "one action for two forms: write action `set` / `query`"},
        {"| :X | text (max 5) | — | — | action `f` |", "an argument kind is missing in text (max 5)"},
        {"| :X | string | — | — | action `f` |", "string needs (max N) in string"},
        {"| :X | NRf | NR1 | `a_count` | simple; CH−1 |", "the header has no keyword CH"},
        {"| :X | NRf | NR1 | `a_count` | fancy; — |", "unknown binding 'fancy'"},
    };
    for (const Case& c : cases) {
        DbfGpibTableOutput out;
        std::string error;
        EXPECT_FALSE(compile(std::string(kHead) + c.row + "\n", out, error)) << c.row;
        // Equality on the whole message also pins its order: table and line, group, header, then
        // the reason.
        EXPECT_EQ(std::string("demo.tbl:4: demo ") + c.header + ": " + c.message, error) << c.row;
        // A refused table leaves the C++ text empty, so there is no half-made output to write.
        EXPECT_TRUE(out.cpp.empty());
    }
}

// An enumeration query answers the keyword of the stored enumerator, and a value no
// keyword row names with an event: a factory value without a row would leave a fresh
// instrument answering with that event.
TEST(DbfgenGpibTable, EnumQueryNeedsAKeywordForEveryFactoryValue)
{
    // OFF is a_tick's factory value and XONLYx is an allowed value of a_style, but neither has a
    // keyword row below. The check looks at factory values only, so an enum query of a_tick is
    // refused and one of a_style accepted.
    const char* definition = "enum ON 0x00268004\nenum OFF 0x00264004\nenum LONGx 0x00300004\n"
                             "enum SHORTx 0x00304004\nenum XONLYx 0x00308004\n"
                             "param a_tick 0x00004070 enum list=OFF,LONGx,SHORTx value=OFF\n"
                             "param a_style 0x00008070 enum list=LONGx,SHORTx,XONLYx value=LONGx\n"
                             "param a_pair 0x0000C070 enum elems=2 list=LONGx,SHORTx,XONLYx value=LONGx,XONLYx\n";
    const char* rows = "a_tick 0x00004070 LONG=LONGx SHORT=SHORTx\n"
                       "a_style 0x00008070 LONG=LONGx SHORT=SHORTx\n";
    struct Case {
        const char* row;
        const char* message;   // nullptr: accepted
    } cases[] = {
        {"| :X | LONG=`LONGx` \\| SHORT=`SHORTx` | keyword | `a_tick` | enum; — |",
         "the query answers a_tick, whose factory value OFF has no keyword row"},
        {"| :X | LONG=`LONGx` | keyword | set `a_style`, query `a_tick` | enum; — |",
         "the query answers a_tick, whose factory value OFF has no keyword row"},
        // No row can waive a value: the flag that did is gone.
        {"| :X | — | keyword | `a_tick` | enum; —; no keyword for OFF |", "unknown flag 'no keyword for OFF'"},
        {"| :X | — | keyword | `a_style` | enum; —; no keyword for XONLYx |",
         "unknown flag 'no keyword for XONLYx'"},
        // Accepted: the factory value has a keyword; XONLYx, which the list offers
        // without one, is answered by the event.
        {"| :X | — | keyword | `a_style` | enum; — |", nullptr},
        {"| :X | LONG=`LONGx` | keyword | set `a_tick`, query `a_style` | enum; — |", nullptr},
        // A query of its own action is not checked: its keywords are its own.
        {"| :X | — | keyword | `a_tick` | action `tickGet` |", nullptr},
        // A set alone answers nothing.
        {"| :X | LONG=`LONGx` | — | `a_tick` | enum; — |", nullptr},
    };
    for (const Case& c : cases) {
        DbfGpibTableOutput out;
        std::string error;
        const bool ok = compile(std::string(kHead) + c.row + "\n", out, error, definition, rows);
        if (c.message == nullptr) {
            EXPECT_TRUE(ok) << c.row << ": " << error;
            continue;
        }
        EXPECT_FALSE(ok) << c.row;
        EXPECT_EQ(std::string("demo.tbl:4: demo :X: ") + c.message, error) << c.row;
        EXPECT_TRUE(out.cpp.empty());
    }
    // Every element's factory value counts.
    DbfGpibTableOutput out;
    std::string error;
    // LONGx, the first element's factory value, has a keyword row and XONLYx, the second's, has
    // none, so looking at the first value alone would miss it. The shared rows do not cover
    // a_pair, so its own are passed in.
    EXPECT_FALSE(compile(std::string(kHead) + "| :X | — | keyword | `a_pair` | enum; =1 |\n", out, error, definition,
                         "a_pair 0x0000C070 LONG=LONGx SHORT=SHORTx\n"));
    EXPECT_EQ("demo.tbl:4: demo :X: the query answers a_pair, whose factory value XONLYx has no keyword row", error);
}

TEST(DbfgenGpibTable, TableLevelRefusals)
{
    DbfGpibTableOutput out;
    std::string error;
    const std::string row = "| :X | NRf | NR1 | `a_count` | simple; — |\n";
    // The count can be judged only after the last row, so this error names the table and group but
    // no line.
    EXPECT_FALSE(compile("group demo gpibDemoCmds 2\n" + row, out, error));
    EXPECT_EQ("demo.tbl: demo: 1 headers, the group line says 2", error);
    // :X and :x differ only in case and count as the same header. The repeat is reported at its
    // own line, before the two rows are compared with the group's count of 1.
    EXPECT_FALSE(compile(std::string(kHead) + row + "| :x | NRf | NR1 | `a_count` | simple; — |\n", out, error));
    EXPECT_EQ("demo.tbl:5: demo :x: the header is in the table twice", error);
    EXPECT_FALSE(compile(row, out, error));
    EXPECT_EQ("demo.tbl:1: the group line comes before the rows", error);
    // An unknown name on the ids line is refused at that line, with the group but no header in the
    // message.
    EXPECT_FALSE(compile("group demo gpibDemoCmds 1\nids NOSUCH\n" + row, out, error));
    EXPECT_EQ("demo.tbl:2: demo: no parameter or enumerator NOSUCH in the definition", error);
}

// Older names made from earlier rows, a query bound to a parameter of its own,
// and a hand-written header generator.
TEST(DbfgenGpibTable, TwinsOwnQueryParameterAndGenerator)
{
    // The count of 8 includes the twins: five written rows plus :M, :M:RUN and :M:CH?, with :M:OLD
    // skipped. The twins take indices 4 to 6, so :Z, the fifth written row, has index 7 and uses
    // kBinding7 and kSetArgs7.
    const std::string table =
        "group demo gpibDemoCmds 8\n"
        "| Header | Set argument | Query response | Parameter | Binding |\n|---|---|---|---|---|\n"
        "| :A | NORMal=`OFF` | — | `a_mode` | enum; —; own |\n"
        "| :A:RUN | RUN=`RUNx` | keyword: FAST=`ON` | `a_run` / `a_mode` | enum; — |\n"
        "| :A:CH? | NRf | NR1 | `a_count` | simple; —; header check demoCheck; header generator demoSuffixes |\n"
        "| :A:OLD | NRf | NR1 | `a_count` | simple; — |\n"
        "twins :A :M skip :M:OLD plain :M\n"
        "| :Z | NRf | NR1 | `a_count` | simple; — |\n";
    DbfGpibTableOutput out;
    std::string error;
    ASSERT_TRUE(compile(table, out, error)) << error;
    const std::string& cpp = out.cpp;
    // The set writes a_run, the query reads a_mode.
    EXPECT_TRUE(contains(cpp, "kBinding1 = {0x0001C070u,")) << cpp;
    EXPECT_TRUE(contains(cpp, "kBindingQ1 = {0x00004070u,")) << cpp;
    EXPECT_TRUE(contains(cpp, "&gpibEnumSetBinding<&kBinding1>, &gpibEnumGetBinding<&kBindingQ1>")) << cpp;
    // A hand-written generator has to be declared in the generated file, and it fills the row slot
    // that ch 1-4 fills in the first test.
    EXPECT_TRUE(contains(cpp, "void demoSuffixes(HeaderSrun*, int32_t&, BoolSrun, ParseStatusSrun&);")) << cpp;
    EXPECT_TRUE(contains(cpp, "{\":A:CH?\", &kSetArgs2, nullptr, &gpibSimpleSetBinding<&kBinding2>, "
                              "&gpibSimpleGetBinding<&kBinding2>, &demoSuffixes, &demoCheck, nullptr, nullptr, "
                              "0x50000u}"))
        << cpp;
    // Twins in load order after their rows: bound alike, the plain one keeps its
    // flags, the others leave branch queries and the learn string; none of :M:OLD.
    // A twin shares its row's constants and arguments, so its functions are the same.
    EXPECT_TRUE(contains(cpp, "{\":M\", &kSetArgs0, nullptr, &gpibEnumSetBinding<&kBinding0>, nullptr, nullptr, "
                              "nullptr, nullptr, nullptr, 0x50000u}"))
        << cpp;
    // The twin of :A:RUN uses kBinding1 and kBindingQ1 unchanged. It is not listed as plain, so
    // 0x50000 becomes 0x28000, which leaves it out of both branch queries and the learn string.
    EXPECT_TRUE(contains(cpp, "{\":M:RUN\", &kSetArgs1, nullptr, &gpibEnumSetBinding<&kBinding1>, "
                              "&gpibEnumGetBinding<&kBindingQ1>, nullptr, nullptr, nullptr, nullptr, 0x28000u}"))
        << cpp;
    // Index 4 is the twin :M, which reuses kBinding0, so no constant carries that number.
    EXPECT_FALSE(contains(cpp, "kBinding4")) << cpp;
    EXPECT_TRUE(contains(cpp, "&demoSuffixes, &demoCheck, nullptr, nullptr, 0x28000u}")) << cpp;
    EXPECT_FALSE(contains(cpp, ":M:OLD")) << cpp;
    EXPECT_TRUE(contains(cpp, "{\":Z\", &kSetArgs7, nullptr, &gpibSimpleSetBinding<&kBinding7>")) << cpp;

    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"twins :A :M:N", "demo.tbl:5: demo: twins: :A and :M:N differ in their number of keywords"},
        {"twins :A :M skip :M:NONE", "demo.tbl:5: demo :M: twins: :M:NONE is not a twin of a row"},
        {"twins :A :A", "demo.tbl:5: demo: twins: :A is in the table twice"},
        {"twins :A", "demo.tbl:5: demo: twins FROM TO [skip H,...] [plain H,...] expected"},
    };
    for (const Case& c : cases) {
        const std::string bad = "group demo gpibDemoCmds 2\n"
                                "| Header | Set argument | Query response | Parameter | Binding |\n|---|---|---|---|---|\n"
                                "| :A | NRf | NR1 | `a_count` | simple; — |\n" +
                                std::string(c.line) + "\n";
        EXPECT_FALSE(compile(bad, out, error)) << c.line;
        EXPECT_EQ(c.message, error) << c.line;
    }
    // The hand-written generator and ch 1-4 would both claim the one generator slot, so the row is
    // refused instead of one of them being dropped.
    EXPECT_FALSE(compile(std::string(kHead) +
                             "| :CH?:X | NRf | NR1 | `a_count` | simple; —; ch 1-4; header generator g |\n",
                         out, error));
    EXPECT_EQ("demo.tbl:4: demo :CH?:X: a header generator with ch 1-4 or suffix=: a record has one header-string "
              "generator",
              error);
}

}  // namespace
