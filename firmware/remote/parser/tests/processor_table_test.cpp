// The command processor over an in-memory driver and a small table of its own:
// responses of a message, the compound-header path, the unit errors, aliases,
// driver events and the two mends (values after a full array, echoed arguments).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hostlink/drivers/mepe.h"
#include "remote/commands/gpib_misc.h"
#include "remote/parser/alias_srun.h"
#include "remote/parser/arguments/arb_ascii_dto.h"
#include "remote/parser/arguments/char_dto.h"
#include "remote/parser/arguments/enum_dto.h"
#include "remote/parser/arguments/nrf_array_dto.h"
#include "remote/parser/arguments/numeric_dto.h"
#include "remote/parser/arguments/string_dto.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/header_srun.h"
#include "remote/parser/iab_srun.h"
#include "remote/parser/parse_tree_srun.h"
#include "remote/parser/status_handler_srun.h"
#include "remote/parser/tests/memory_driver_srun.h"

namespace {

using parsertest::MemoryDriverSrun;

std::vector<std::string> ran;   // the set actions run, in order

DTO* makeNumber(const GrammarWordSrun*, CPSrun*, char, int) { return new NumericDTO(); }

// An argument with no output form, as a measurement: writing it breaks a contract.
class NoOutputFormDTO : public NumericDTO {
public:
    MeasureDTO* asMeasureDTO() override { return reinterpret_cast<MeasureDTO*>(this); }
    void dtoFormatter(DriverSrun*, ParseStatusSrun&) override { SYS_ASSERT(!"no output form"); }
};
DTO* makeNoOutputForm(const GrammarWordSrun*, CPSrun*, char, int) { return new NoOutputFormDTO(); }
DTO* makeArray(const GrammarWordSrun*, CPSrun*, char, int) { return new NrfArrayDTO(2, IntegerOutputSrun); }
DTO* makeWord(const GrammarWordSrun*, CPSrun*, char, int) { return new EnumDTO("ON", "OFF"); }
DTO* makeString(const GrammarWordSrun*, CPSrun*, char, int) { return new StringBufDTO(16, TrueSrun); }

GrammarWordSrun word(DTOFactorySrun f) { return reinterpret_cast<GrammarWordSrun>(f); }
GrammarWordSrun text(const char* program) { return reinterpret_cast<GrammarWordSrun>(program); }

const GrammarWordSrun oneNumber[] = {text("d"), word(&makeNumber)};
const GrammarWordSrun measured[] = {text("d"), word(&makeNoOutputForm)};
const GrammarWordSrun numbers[] = {text("Rd"), word(&makeNumber)};
const GrammarWordSrun array[] = {text("Rs"), word(&makeArray)};
const GrammarWordSrun wordOrString[] = {text("A2dd"), word(&makeWord), word(&makeString)};

NumericDTO* number(double v)
{
    auto* n = new NumericDTO(v, IntegerOutputSrun);
    n->makeDynamic();
    return n;
}

// Set: notes the header and its argument count.
void setAction(CPSrun*, DTOListSrun* args, GenericDriverSrun*, HeaderSrun* header, ParseStatusSrun& status)
{
    char t[128] = {};
    header->asString(t, sizeof t);
    ran.push_back(std::string(t) + "/" + std::to_string(args->size()));
    status.setSuccess();
}

// Query: the header's first suffix times 10 plus the keyword count.
void queryAction(CPSrun*, DTOListSrun*, DTOListSrun* results, GenericDriverSrun*, HeaderSrun* header,
                 ParseStatusSrun& status)
{
    const int n = header->numKeywords();
    results->add(number(header->suffix(0) * 10 + n));
    status.setSuccess();
}

void zeroQuery(CPSrun*, DTOListSrun*, DTOListSrun* results, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun& status)
{
    results->add(number(0));
    status.setSuccess();
}

void oneQuery(CPSrun*, DTOListSrun*, DTOListSrun* results, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun& status)
{
    results->add(number(1));
    status.setSuccess();
}

void arbitraryQuery(CPSrun*, DTOListSrun*, DTOListSrun* results, GenericDriverSrun*, HeaderSrun*,
                    ParseStatusSrun& status)
{
    auto* a = new ArbAsciiDTO("ID");
    a->makeDynamic();
    results->add(a);
    status.setSuccess();
}

// A response lent to the driver: busy until its free request comes back.
void lentQuery(CPSrun*, DTOListSrun*, DTOListSrun* results, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun& status)
{
    auto* c = new CharDTO("LENT");
    c->makeDynamic();
    results->add(c);
    status.setSuccess();
}

void executionError(CPSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun& status)
{
    status.setError(222, "Data out of range", nullptr);
}

void failingQuery(CPSrun*, DTOListSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun& status)
{
    status.setError(222, "Data out of range", nullptr);
}

void coupled(ParseStatusSrun& status, BoolSrun) { status.setSuccess(); }

// Writes its own response and says so.
void selfAnswering(CPSrun* cp, DTOListSrun*, DTOListSrun* results, GenericDriverSrun* driver, HeaderSrun* header,
                   ParseStatusSrun& status)
{
    DTOListSrun own;
    own.add(number(42));
    cp->outputHeaderAndParameters(header, nullptr, &own, driver, status, FalseSrun);
    cp->answerSent = 1;
    (void)results;
}

const uint32_t CA = iabFunctionHandleSrun(&setAction);
const uint32_t QA = iabFunctionHandleSrun(&queryAction);
constexpr uint32_t bit(int n) { return 1u << n; }

struct Table {
    ParseTreeSrun tree;
    std::vector<std::vector<uint32_t>> records;

    void add(const char* header, std::vector<uint32_t> words)
    {
        records.push_back(std::move(words));
        PTErrorSrun error;
        ASSERT_TRUE(tree.addCommand(header, records.back().data(), INHERIT_CRR_SRUN, 1, &error)) << header;
    }

    Table()
    {
        records.reserve(32);
        const uint32_t num = iabHandleSrun(oneNumber);
        add(":CH4:SCAle", {bit(1) | bit(3) | bit(5), num, CA, QA});
        add(":CH4:POSition", {bit(1) | bit(3) | bit(5), num, CA, QA});
        add(":ACQuire:MODe", {bit(3) | bit(5), CA, QA});
        add("*TST", {bit(5), iabFunctionHandleSrun(&zeroQuery)});
        add("*OPC", {bit(3) | bit(5), CA, iabFunctionHandleSrun(&oneQuery)});
        add(":NOARG", {bit(3), CA});
        add(":ONE", {bit(1) | bit(3) | bit(2) | bit(5), num, num, CA, QA});
        add(":LIST", {bit(1) | bit(3), iabHandleSrun(numbers), CA});
        add(":ARRay", {bit(1) | bit(3), iabHandleSrun(array), CA});
        add(":QONLY", {bit(5), QA});
        add(":COUPled", {bit(3) | bit(7), CA, iabFunctionHandleSrun(&coupled)});
        add(":ALTernative", {bit(1) | bit(3), iabHandleSrun(wordOrString), CA});
        add(":EXEcution", {bit(3), iabFunctionHandleSrun(&executionError)});
        add(":ARBitrary", {bit(5), iabFunctionHandleSrun(&arbitraryQuery)});
        add(":SELF", {bit(5), iabFunctionHandleSrun(&selfAnswering)});
        add(":LENT", {bit(5), iabFunctionHandleSrun(&lentQuery)});
        add(":MEASure", {bit(2) | bit(5), iabHandleSrun(measured), QA});
        add(":QFAIL", {bit(5), iabFunctionHandleSrun(&failingQuery)});
    }
};

struct Outcome {
    std::string out;              // response bytes, "|" for each response terminator
    std::vector<int32_t> events;  // queued codes, oldest first
};

// Runs input through a fresh processor to the end of the input.
Outcome run(CPSrun& cp, MemoryDriverSrun& driver)
{
    cp.startup(&driver, 1);
    Outcome r;
    for (const MemoryDriverSrun::Output& o : driver.output())
        r.out += o.type == RMTMsgSrun ? std::string("|") : o.bytes;
    EEInfoSrun info;
    StatusHandlerSrun* h = cp.getStatusHandler();
    h->syncQueueSESR(&driver);
    for (h->getEvent(info, &driver); info.errorCode() != kEventQueueEmpty; h->getEvent(info, &driver))
        r.events.push_back(info.errorCode());
    return r;
}

Outcome run(Table& t, const std::string& input, int verbose = 1, int header = 1)
{
    MemoryDriverSrun driver;
    driver.input(input);
    CPSrun cp(&t.tree, 0, nullptr, nullptr, FalseSrun, 0);
    cp.verboseFlag = verbose;
    cp.headerFlag = header;
    return run(cp, driver);
}

TEST(ProcessorTable, ResponsesOfAMessageShareOneTerminatorAndFollowThePath)
{
    Table t;
    struct Case {
        const char* input;
        int verbose;
        std::string out;
        std::vector<int32_t> events;
    } cases[] = {
        // Common queries: no header, parts joined by ";", one terminator.
        {"*TST?;*OPC?\n", 1, "0;1|", {}},
        // A relative header continues the previous one's path.
        {":CH1:SCAle?;POSition?\n", 1, ":CH1:SCALE 12;:CH1:POSITION 12|", {}},
        {":CH1:SCAle?;:POSition?\n", 1, ":CH1:SCALE 12|", {113}},
        // Short forms of the full path, suffix shown.
        {":CH2:SCAle?;POSition?\n", 0, ":CH2:SCA 22;:CH2:POS 22|", {}},
        {":CH5:SCAle?\n", 1, "", {113}},
        {"CH4:SCA?\n:ACQ:MOD?\n", 1, ":CH4:SCALE 42|:ACQUIRE:MODE 12|", {}},
        // A response written by its action is not written again.
        {":SELF?;*TST?\n", 1, ":SELF 42;0|", {}},
        // With headers on a query's arguments follow its header.
        {":ONE? 7\n", 1, ":ONE 7.0000,11|", {}},
        {":MEAS? 7\n", 1, ":MEASURE 11|", {}},   // an argument without output form is not echoed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const Outcome r = run(t, c.input, c.verbose);
        // The last terminator waits for the next message, which never comes.
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.events, c.events);
    }
    EXPECT_EQ(run(t, ":ONE? 7;*TST?\n", 1, 0).out, "11;0|") << "headers off: nothing echoed";
}

TEST(ProcessorTable, UnitErrorsSkipTheRestOfTheirMessageUnlessTheyComeFromAnAction)
{
    Table t;
    struct Case {
        const char* input;
        ErrorCodeSrun code;
        const char* detail;
    } cases[] = {
        {":NOARG ,", 103, "Illegal comma detected"},
        {":ONE 1,", 108, "Too many parameters"},
        {":LIST 1,2,", 103, "Unexpected comma found"},
        {":LIST 1,2, \"a\"", 108, "Unexpected character found"},
        {":NOARG ~", 101, "Unexpected character found"},
        {":NOARG?", 100, "Query not allowed"},
        {":QONLY 1", 100, "Command not allowed"},
        {":COUPled", 200, "Too many coupled commands"},
        {":ALT 5", 104, "No Alternate Data Types Succeeded"},
        {":ARB?;*OPC?", 440, "No further parameters allowed following output of arbitrary data"},
        // A value past a full array, the last one or not, is refused.
        {":ARR 1,2,3", 100, "Too much data"},
        {":ARR 1,2,3,4", 100, "Too much data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        ran.clear();
        MemoryDriverSrun driver;
        driver.input(std::string(c.input) + "\n:NOARG\n");
        CPSrun cp(&t.tree, 0, nullptr, nullptr, FalseSrun, 0);
        cp.startup(&driver, 1);
        StatusHandlerSrun* h = cp.getStatusHandler();
        h->syncQueueSESR(&driver);
        EEInfoSrun info;
        h->getEvent(info, &driver);
        EXPECT_EQ(info.errorCode(), c.code);
        ASSERT_NE(info.secondaryString(), nullptr);
        EXPECT_STREQ(info.secondaryString(), c.detail);
        h->getEvent(info, &driver);
        EXPECT_EQ(info.errorCode(), kEventQueueEmpty);
        // The next message runs.
        EXPECT_EQ(ran, std::vector<std::string>{"NOARG/0"});
    }
    // A parse error skips the rest of its message; an execution error does not.
    ran.clear();
    EXPECT_EQ(run(t, ":ONE 1,;:NOARG\n:NOARG\n").events, std::vector<int32_t>{108});
    EXPECT_EQ(ran, std::vector<std::string>{"NOARG/0"});
    ran.clear();
    const Outcome r = run(t, ":EXE;:NOARG;*OPC?\n");
    EXPECT_EQ(r.events, std::vector<int32_t>{222});
    EXPECT_EQ(ran, std::vector<std::string>{"NOARG/0"});
    EXPECT_EQ(r.out, "1|");
    // The array took its two values.
    ran.clear();
    EXPECT_TRUE(run(t, ":ARR 1,2\n").events.empty());
    EXPECT_EQ(ran, std::vector<std::string>{"ARRAY/2"});   // one object, twice
}

TEST(ProcessorTable, AliasesExpandIntoTheMessageAndAreBounded)
{
    Table t;
    auto runAliases = [&](const std::string& input, int flag, std::string* out = nullptr) {
        ran.clear();
        MemoryDriverSrun driver;
        driver.input(input);
        CPSrun cp(&t.tree, 0, nullptr, nullptr, flag, 0);
        ParseStatusSrun st;
        const char* defs[][2] = {{"TWO", "*TST?;:NOARG"}, {"SELFREF", ":NOARG;SELFREF"}, {"BAD", ":NOSUCH"}};
        for (auto& d : defs) {
            cp.getAliases()->addAlias(d[0], static_cast<int>(std::strlen(d[0])), d[1],
                                      static_cast<int>(std::strlen(d[1])), &t.tree, st);
            EXPECT_TRUE(st.isSuccess());
        }
        Outcome r = run(cp, driver);
        if (out != nullptr)
            *out = r.out;
        return r.events;
    };
    std::string out;
    EXPECT_TRUE(runAliases("*OPC?;TWO;*OPC?\n", TrueSrun, &out).empty());
    EXPECT_EQ(out, "1;0;1|") << "the body's responses join the message's";
    EXPECT_EQ(ran, std::vector<std::string>{"NOARG/0"});
    EXPECT_EQ(runAliases("TWO?\n", TrueSrun), std::vector<int32_t>{113});
    EXPECT_EQ(runAliases("TWO 1\n", TrueSrun), std::vector<int32_t>{108});
    EXPECT_EQ(runAliases(":CH1:SCA 1;TWO\n", TrueSrun), std::vector<int32_t>{113}) << "relative after \";\"";
    EXPECT_EQ(runAliases("TWO\n", FalseSrun), std::vector<int32_t>{113}) << "flag clear";
    EXPECT_EQ(runAliases("BAD\n", TrueSrun), std::vector<int32_t>{2271});
    EXPECT_EQ(runAliases("SELFREF\n", TrueSrun), std::vector<int32_t>{2276});
    EXPECT_EQ(ran.size(), 10u) << "ten expansions, the eleventh refused";
}

TEST(ProcessorTable, DriverEventsFollowTheEventTable)
{
    Table t;
    struct Case {
        MsgTypeSrun event;
        std::vector<int32_t> codes;
        std::string out;   // of "*OPC?\n" read after the event
    } cases[] = {
        {INTMsgSrun, {410}, "1|"},
        {UNTMsgSrun, {420}, "1|"},
        {DLKMsgSrun, {430}, "1|"},
        {UNTIndefMsgSrun, {440}, ""},   // resynchronised: the message is skipped
        {DCLMsgSrun, {}, "1|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        MemoryDriverSrun driver;
        driver.inject(c.event);
        driver.input("*OPC?\n");
        CPSrun cp(&t.tree, 0, nullptr, nullptr, FalseSrun, 0);
        const Outcome r = run(cp, driver);
        EXPECT_EQ(r.events, c.codes);
        EXPECT_EQ(r.out, c.out);
    }

    // RST clears the alias flag and the trigger text.
    {
        MemoryDriverSrun driver;
        std::strcpy(GpibMisc_ddtCmd, "*TST?");
        driver.inject(RSTMsgSrun);
        CPSrun cp(&t.tree, 0, nullptr, nullptr, TrueSrun, 0);
        EXPECT_TRUE(run(cp, driver).events.empty());
        EXPECT_EQ(cp.aliasFlag, 0);
        EXPECT_EQ(GpibMisc_ddtCmd[0], '\0');
    }

    // A GET between messages runs the trigger text and ends its response; inside
    // a message it is 105 and the rest, later GETs included, is discarded.
    std::strcpy(GpibMisc_ddtCmd, "*TST?");
    {
        MemoryDriverSrun driver;
        driver.input("*OPC?\n");
        driver.inputMsg(GETMsgSrun);
        driver.input("*OPC?;");
        driver.inputMsg(GETMsgSrun);
        driver.input("*OPC?;");
        driver.inputMsg(GETMsgSrun);
        driver.input("*OPC?\n*TST?\n");
        CPSrun cp(&t.tree, 0, nullptr, nullptr, FalseSrun, 0);
        const Outcome r = run(cp, driver);
        // What was answered before the GET in a message stays; the rest is discarded.
        EXPECT_EQ(r.out, "1|0|1|0|");
        EXPECT_EQ(r.events, std::vector<int32_t>{105});
    }
    std::memset(GpibMisc_ddtCmd, 0, kDdtCmdSize);
}

// The processor's signals drive a channel's message exchange: a query that answered
// leaves a response to read, which the next message interrupts when it is not read;
// a query that failed before answering leaves nothing to read, as a command.
TEST(ProcessorTable, OnlyAQueryThatAnsweredLeavesAResponseForTheNextMessageToInterrupt)
{
    class ExchangeDriver : public MemoryDriverSrun {
    public:
        void signalMEPLSrun(MEPLSignalSrun signal) override
        {
            MemoryDriverSrun::signalMEPLSrun(signal);
            mepe.MEPESetInputAvail(0);   // one message: nothing follows it
            const Mepe_Errors e = mepe.MEPESignal(signal == ValidQuerySignalSrun ? MepeVALID_QUERY : MepeEOM_PARSED);
            EXPECT_EQ(e, MepeNO_MEPE_ERROR) << "the processor's own signal";
        }
        Mepe mepe;
    };
    Table t;
    struct Case {
        const char* input;
        bool read;   // the controller reads before it sends the next message
        std::vector<int32_t> events;
        Mepe_Errors error;   // of the read or the next message
    } cases[] = {
        {":QONLY?\n", false, {}, MepeINTERRUPTED},
        {":QONLY?\n", true, {}, MepeNO_MEPE_ERROR},
        {":SELF?\n", false, {}, MepeINTERRUPTED},   // answered by its action
        {":QFAIL?\n", false, {222}, MepeNO_MEPE_ERROR},
        {":QFAIL?\n", true, {222}, MepeUNTERMINATED},   // nothing is coming
        {":QFAIL?;:QONLY?\n", false, {222}, MepeINTERRUPTED},   // the second one answered
        {":QONLY?;:QFAIL?\n", false, {222}, MepeINTERRUPTED},
        {":QONLY?;:QFAIL?\n", true, {222}, MepeNO_MEPE_ERROR},
        {":NOARG\n", false, {}, MepeNO_MEPE_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.input) + (c.read ? " read" : " unread"));
        ExchangeDriver driver;
        ASSERT_EQ(driver.mepe.MEPESignal(MepeNEW_DATA), MepeNO_MEPE_ERROR);
        driver.input(c.input);
        CPSrun cp(&t.tree, 0, nullptr, nullptr, FalseSrun, 0);
        const Outcome r = run(cp, driver);
        EXPECT_EQ(r.events, c.events);
        Mepe_Errors error = MepeNO_MEPE_ERROR;
        if (c.read) {
            // Addressed to talk; the terminator goes out when one was written.
            error = driver.mepe.MEPESignal(MepeBRQ);
            if (!r.out.empty() && r.out.back() == '|') {
                EXPECT_EQ(driver.mepe.MEPESignal(MepeRMT_SENT), MepeNO_MEPE_ERROR);
            }
        }
        const Mepe_Errors next = driver.mepe.MEPESignal(MepeNEW_DATA);
        EXPECT_EQ(error != MepeNO_MEPE_ERROR ? error : next, c.error);
    }
}

TEST(ProcessorTable, LentResponsesOfALongMessageNeverFillThePendingOutputRing)
{
    Table t;
    // 150 lent responses in one message, an output of 32 entries and a slow
    // reader: the processor takes back free requests between units, so the
    // 100-entry ring of objects waiting for them never fills (that would assert).
    MemoryDriverSrun driver(MemoryDriverSrun::Writer::Task, 1);
    driver.outputCapacity = 32;
    std::string message;
    for (int i = 0; i < 150; ++i)
        message += i == 0 ? ":LENT?" : ";:LENT?";
    driver.input(message + "\n");
    CPSrun cp(&t.tree, 0, nullptr, nullptr, FalseSrun, 0);
    cp.startup(&driver, 1);
    driver.waitUntilWritten();
    EXPECT_EQ(driver.maxQueued, 32) << "the output was the bound";
    std::string expected;
    for (int i = 0; i < 150; ++i)
        expected += i == 0 ? ":LENT LENT" : ";:LENT LENT";
    EXPECT_EQ(driver.bytes(), expected);
    EXPECT_EQ(cp.getCPDTOList()->size(), 0);
}

}  // namespace
