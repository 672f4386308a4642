// The learn string and branch queries over a small command table: which
// commands take part, the order of suffix combinations, relative response
// headers, and how failures and a device clear end the walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "memory_driver_srun.h"
#include "processor_run.h"
#include "remote/parser/arguments/measure_dto.h"
#include "remote/parser/stub_driver_srun.h"
#include "remote/parser/arguments/nrf_dto.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/header_srun.h"
#include "remote/parser/iab_srun.h"
#include "remote/parser/parse_tree_srun.h"
#include "remote/parser/pt_error_srun.h"
#include "run_in_task.h"

namespace {

using parsertest::MemoryDriverSrun;

// ---- the table's functions

std::vector<std::string> queried;          // headers the query actions saw
MemoryDriverSrun* clearingDriver = nullptr;
int clearAfterQueries = 0;                 // a device clear arrives after this many
BoolSrun selectDelta = FalseSrun;

std::string textOf(const HeaderSrun* header)
{
    char text[256] = {};
    return header->asString(text, sizeof text) != nullptr ? text : "?";
}

// Answers 10 x the first keyword's suffix + the last keyword's suffix.
void valueQuery(CPSrun*, DTOListSrun*, DTOListSrun* results, GenericDriverSrun*, HeaderSrun* header,
                ParseStatusSrun& status)
{
    queried.push_back(textOf(header));
    status.setSuccess();
    auto* value = new NrfDTO(10.0 * header->suffix(0) + header->suffix(header->numKeywords() - 1),
                             IntegerOutputSrun);
    value->makeDynamic();
    results->add(value, status);
    if (clearingDriver != nullptr && static_cast<int>(queried.size()) == clearAfterQueries)
        clearingDriver->inject(DCLMsgSrun);
}

// Succeeds without a value (a setting the action cannot name).
void silentQuery(CPSrun*, DTOListSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun* header, ParseStatusSrun& status)
{
    queried.push_back(textOf(header));
    status.setSuccess();
}

void failingQuery(CPSrun*, DTOListSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun* header,
                  ParseStatusSrun& status)
{
    queried.push_back(textOf(header));
    status.setError(222, "Data out of range", nullptr);
}

void setAction(CPSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun& status)
{
    status.setSuccess();
}

DTO* makeNumber(const GrammarWordSrun*, CPSrun*, char, int)
{
    auto* n = new NrfDTO;
    n->makeDynamic();
    return n;
}
const GrammarWordSrun numberGrammar[] = {reinterpret_cast<GrammarWordSrun>("d"),
                                         reinterpret_cast<GrammarWordSrun>(&makeNumber)};

// Two palettes, numbered 2 and 4.
void paletteSuffixes(HeaderSrun* header, int32_t& countOrIndex, BoolSrun first, ParseStatusSrun& status)
{
    status.setSuccess();
    if (first == TrueSrun)
        countOrIndex = 2;
    else
        header->keyword(header->numKeywords() - 1)->setSuffix(static_cast<uint32_t>(2 * countOrIndex));
}

void failsAtSecondIndex(HeaderSrun* header, int32_t& countOrIndex, BoolSrun first, ParseStatusSrun& status)
{
    status.setSuccess();
    if (first == TrueSrun)
        countOrIndex = 3;
    else if (countOrIndex == 2)
        status.setError(222, "Data out of range", nullptr);
    else
        header->keyword(header->numKeywords() - 1)->setSuffix(static_cast<uint32_t>(countOrIndex));
}

void failsAtCount(HeaderSrun*, int32_t&, BoolSrun, ParseStatusSrun& status)
{
    status.setError(224, "Illegal parameter value", nullptr);
}

BoolSrun deltaSelector(HeaderSrun*, CPSrun*) { return selectDelta; }

// *LRN?: the processor writes the units itself.
void learnQuery(CPSrun* cp, DTOListSrun*, DTOListSrun*, GenericDriverSrun* driver, HeaderSrun* header,
                ParseStatusSrun& status)
{
    cp->doStarLRN(header, driver, status);
    cp->answerSent = 1;
}

DTO* makeMeasurement(const GrammarWordSrun*, CPSrun*, char, int)
{
    auto* m = new MeasureDTO;
    m->makeDynamic();
    return m;
}
const GrammarWordSrun measurementGrammar[] = {reinterpret_cast<GrammarWordSrun>("d"),
                                              reinterpret_cast<GrammarWordSrun>(&makeMeasurement)};

// Answers the number of function parameters and the first source's channel.
void measurementQuery(CPSrun*, DTOListSrun* args, DTOListSrun* results, GenericDriverSrun*, HeaderSrun*,
                      ParseStatusSrun& status)
{
    status.setSuccess();
    MeasureDTO* m = args->fetch(0)->asMeasureDTO();
    int first[4], firstCount = 4, second[4], secondCount = 0;
    m->getParameter(FirstSourceListSrun, 0)->asChannelListDTO()->getChannelRange(0, first, firstCount, second,
                                                                                   secondCount);
    auto* value = new NrfDTO(10.0 * m->numDTOs(FunctionParametersSrun) + first[0], IntegerOutputSrun);
    value->makeDynamic();
    results->add(value, status);
}

// ---- records: the mask word, then one word per present attribute in order

std::deque<std::vector<uint32_t>> records;

const uint32_t* record(std::initializer_list<std::pair<int, uint32_t>> attributes,
                       std::initializer_list<int> flags = {})
{
    std::vector<uint32_t> words(1, 0);
    for (const auto& [bit, word] : attributes) {
        words[0] |= 1u << bit;
        words.push_back(word);
    }
    for (int bit : flags)
        words[0] |= 1u << bit;
    records.push_back(words);
    return records.back().data();
}

uint32_t h(const void* p) { return iabHandleSrun(p); }
template <typename F>
uint32_t f(F fn)
{
    return iabFunctionHandleSrun(fn);
}

const uint32_t* setAndQuery() { return record({{IAB_CA_SRUN, f(&setAction)}, {IAB_QA_SRUN, f(&valueQuery)}}); }
const uint32_t* queryOnly() { return record({{IAB_QA_SRUN, f(&valueQuery)}}); }

struct Command {
    const char* header;
    const uint32_t* record;
};

// The table the walks are shown on, in loading order.
std::vector<Command> fullTable()
{
    return {
        {":ALPHa", setAndQuery()},
        {":CH4:SCAle", setAndQuery()},
        {":CH4:POSition", setAndQuery()},
        {":CH4:REF3", setAndQuery()},
        // The query takes an argument: in neither walk.
        {":CH4:OFFSet", record({{IAB_QDTO_SRUN, h(numberGrammar)},
                                {IAB_CA_SRUN, f(&setAction)},
                                {IAB_QA_SRUN, f(&valueQuery)}})},
        {":CH4:LABel", queryOnly()},   // branch queries only
        {":CH4:RESET", record({{IAB_CA_SRUN, f(&setAction)}})},
        {":DISPlay[:MAIn]:INTensity", setAndQuery()},
        {":DISPlay:PALette4", record({{IAB_CA_SRUN, f(&setAction)},
                                      {IAB_QA_SRUN, f(&valueQuery)},
                                      {IAB_HSG_SRUN, f(&paletteSuffixes)}})},
        {":FLAGs:BETA", record({{IAB_CA_SRUN, f(&setAction)}, {IAB_QA_SRUN, f(&valueQuery)}},
                               {IAB_BQ_VALUE_SRUN, IAB_LRN_FIXED_SRUN})},
        // Query only, yet in the learn string (and out of branch queries) by its bits.
        // Answers nothing: no unit in the learn string.
        {":FLAGs:ZETA", record({{IAB_CA_SRUN, f(&setAction)}, {IAB_QA_SRUN, f(&silentQuery)}}, {IAB_BQ_FIXED_SRUN})},
        {":FLAGs:GAMMa",
         record({{IAB_QA_SRUN, f(&valueQuery)}}, {IAB_BQ_FIXED_SRUN, IAB_LRN_FIXED_SRUN, IAB_LRN_VALUE_SRUN})},
        {":FLAGs:DELTa", record({{IAB_CA_SRUN, f(&setAction)},
                                 {IAB_QA_SRUN, f(&valueQuery)},
                                 {IAB_BQ_SRUN, f(&deltaSelector)},
                                 {IAB_LRN_SRUN, f(&deltaSelector)}})},
        {":EMPTy:SETonly", record({{IAB_CA_SRUN, f(&setAction)}})},
        {"*ESE", record({{IAB_CA_SRUN, f(&setAction)}, {IAB_QA_SRUN, f(&valueQuery)}}, {IAB_LRN_FIXED_SRUN})},
        {"*IDN", queryOnly()},
        {"*LRN", record({{IAB_QA_SRUN, f(&learnQuery)}})},
        {":MEASure:VALue", record({{IAB_QDTO_SRUN, h(measurementGrammar)}, {IAB_QA_SRUN, f(&measurementQuery)}})},
    };
}

struct Walk {
    std::string bytes;
    std::vector<MsgTypeSrun> controls;
    ParseStatusSrun::State state = ParseStatusSrun::SuccessSrun;
    int code = 0;   // -1: a driver event
    std::string detail;
    bool answered = false;
    bool pendingAfter = false;
};

enum class What { Learn, BranchQuery };

struct Options {
    What what = What::Learn;
    int headerFlag = 1;
    int verboseFlag = 1;
    // Branch query: the path of keywords to the node, and whether the node's
    // keyword was typed (its suffix fixed) or made by the system.
    std::vector<const char*> path;
    uint32_t suffix = 0;
    bool typed = true;
    int clearAfter = 0;
};

void runWalk(const std::vector<Command>& table, const Options& o, Walk& result)
{
                  ParseTreeSrun tree;
                  PTErrorSrun error;
                  for (const Command& c : table)
                      ASSERT_TRUE(tree.addCommand(c.header, c.record, INHERIT_CRR_SRUN, 1, &error)) << c.header;
                  CPSrun cp(&tree, 0, nullptr, nullptr, 0, 0);
                  cp.headerFlag = o.headerFlag;
                  cp.verboseFlag = o.verboseFlag;
                  MemoryDriverSrun driver;
                  clearingDriver = o.clearAfter > 0 ? &driver : nullptr;
                  clearAfterQueries = o.clearAfter;
                  ParseStatusSrun status;
                  if (o.what == What::Learn) {
                      cp.doStarLRN(nullptr, &driver, status);
                  } else {
                      HeaderSrun header;
                      ParseTreeNodeSrun* node = tree.getRoot();
                      for (size_t i = 0; i < o.path.size(); ++i) {
                          const bool last = i + 1 == o.path.size();
                          KeywordSrun k(o.path[i], last ? o.suffix : 0);
                          k.setSystemCreated(last && !o.typed ? TrueSrun : FalseSrun);
                          header.add(k);
                          node = node->findVisSubNodeMatching(k);
                          ASSERT_NE(node, nullptr) << o.path[i];
                      }
                      header.setAbsolute(TrueSrun);
                      header.setQuery(TrueSrun);
                      cp.resetLearnHeader();
                      result.answered = node->doBranchQuery(&cp, &header, &driver, status) == TrueSrun;
                  }
                  clearingDriver = nullptr;
                  result.bytes = driver.bytes();
                  // The terminator and ready signals; free requests do not matter here.
                  for (MsgTypeSrun type : driver.controls())
                      if (type != FreeObjMsgSrun)
                          result.controls.push_back(type);
                  result.state = status.state();
                  if (status.isEvent())
                      result.code = -1;
                  else if (status.isError())
                      result.code = status.errorCode();
                  if (status.isError() && status.secondaryString() != nullptr)
                      result.detail = status.secondaryString();
                  result.pendingAfter = cp.responsePending == TrueSrun;
}

Walk walk(const std::vector<Command>& table, const Options& o)
{
    Walk result;
    queried.clear();
    EXPECT_EQ(fwtest::runInTaskState([&] { runWalk(table, o, result); }), 0) << "the walk stopped its task";
    return result;
}

std::string channels(const char* (*unit)(int ch))
{
    std::string out;
    for (int ch = 1; ch <= 4; ++ch)
        out += unit(ch);
    return out;
}

TEST(LearnString, OneMessageOfRelativeHeadersOverTheTakingPartCommands)
{
    const std::vector<Command> table = fullTable();
    static char buf[4][128];
    const std::string channelsLong = channels([](int ch) -> const char* {
        std::snprintf(buf[ch - 1], sizeof buf[0], ";:CH%d:SCALE %d1;POSITION %d1;REF1 %d1;REF2 %d2;REF3 %d3", ch,
                      ch, ch, ch, ch, ch);
        return buf[ch - 1];
    });
    const std::string expected =
        ":ALPHA 11" + channelsLong + ";:DISPLAY:MAIN:INTENSITY 11;:DISPLAY:PALETTE2 12;PALETTE4 14;:FLAGS:GAMMA 11";

    for (int headerFlag : {1, 0}) {
        SCOPED_TRACE(headerFlag);
        Options o;
        o.headerFlag = headerFlag;   // the learn string always carries headers
        const Walk w = walk(table, o);
        EXPECT_EQ(w.state, ParseStatusSrun::SuccessSrun);
        EXPECT_EQ(w.bytes, expected);
        EXPECT_TRUE(w.pendingAfter) << "the terminator is the processor's, at the message end";
        EXPECT_TRUE(w.controls.empty());
    }
    // The query actions see the full header with the suffixes of the unit.
    EXPECT_EQ(queried.front(), "ALPHA");
    EXPECT_EQ(queried[1], "CH1:SCALE");
    EXPECT_EQ(queried[5], "CH1:REF3");
    // ZETA took part but answered nothing, so it has no unit.
    EXPECT_NE(std::find(queried.begin(), queried.end(), "FLAGS:ZETA"), queried.end());

    // Short forms: an optional keyword at suffix 1 vanishes, which changes the
    // shared path of the next header.
    Options brief;
    brief.verboseFlag = 0;
    const std::string channelsShort = channels([](int ch) -> const char* {
        std::snprintf(buf[ch - 1], sizeof buf[0], ";:CH%d:SCA %d1;POS %d1;REF1 %d1;REF2 %d2;REF3 %d3", ch, ch, ch,
                      ch, ch, ch);
        return buf[ch - 1];
    });
    EXPECT_EQ(walk(table, brief).bytes,
              ":ALPH 11" + channelsShort + ";:DISP:INT 11;PAL2 12;PAL4 14;:FLAG:GAMM 11");

    // A learn selector decides by itself.
    selectDelta = TrueSrun;
    EXPECT_EQ(walk(table, Options{}).bytes, expected + ";DELTA 11");
    selectDelta = FalseSrun;
}

TEST(LearnString, FailuresStopTheWalk)
{
    struct Row {
        const char* name;
        std::vector<Command> table;
        int code;
        const char* detail;
        const char* bytes;
    } rows[] = {
        {"failing query",
         {{":ALPHa", setAndQuery()},
          {":BETA", record({{IAB_CA_SRUN, f(&setAction)}, {IAB_QA_SRUN, f(&failingQuery)}})},
          {":GAMMa", setAndQuery()}},
         222, "*LRN query failed", ":ALPHA 11"},
        {"generator fails at an index",
         {{":KEY9", record({{IAB_CA_SRUN, f(&setAction)},
                            {IAB_QA_SRUN, f(&valueQuery)},
                            {IAB_HSG_SRUN, f(&failsAtSecondIndex)}})},
          {":GAMMa", setAndQuery()}},
         286, "Internal header suffix error", ":KEY1 11"},
        {"generator fails at the count",
         {{":ALPHa", setAndQuery()},
          {":KEY9", record({{IAB_CA_SRUN, f(&setAction)},
                            {IAB_QA_SRUN, f(&valueQuery)},
                            {IAB_HSG_SRUN, f(&failsAtCount)}})},
          {":GAMMa", setAndQuery()}},
         224, "Illegal parameter value", ":ALPHA 11"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const Walk w = walk(r.table, Options{});
        EXPECT_EQ(w.state, ParseStatusSrun::ErrorSrun);
        EXPECT_EQ(w.code, r.code);
        EXPECT_EQ(w.detail, r.detail);
        EXPECT_EQ(w.bytes, r.bytes);
        for (const std::string& q : queried)
            EXPECT_NE(q, "GAMMA") << "the walk went on";
    }
}

TEST(LearnString, ADeviceClearEndsTheAnswerAndReadiesTheProcessor)
{
    Options o;
    o.clearAfter = 3;
    const Walk w = walk({{":CH4:SCAle", setAndQuery()}, {":ALPHa", setAndQuery()}}, o);
    EXPECT_EQ(w.code, -1);
    EXPECT_EQ(w.bytes, ":CH1:SCALE 11;:CH2:SCALE 21;:CH3:SCALE 31");
    EXPECT_EQ(queried.size(), 3u);
    EXPECT_EQ(w.controls, (std::vector<MsgTypeSrun>{RMTMsgSrun, ParserIsReadyMsgSrun}));
    EXPECT_FALSE(w.pendingAfter);
}

TEST(BranchQuery, AnswersTheCommandsBelowTheNode)
{
    const std::vector<Command> table = fullTable();
    struct Row {
        const char* name;
        std::vector<const char*> path;
        uint32_t suffix;
        bool typed;
        int headerFlag;
        bool answered;
        const char* bytes;
    } rows[] = {
        {"named channel", {"CH"}, 2, true, 1, true,
         ":CH2:SCALE 21;POSITION 21;REF1 21;REF2 22;REF3 23;LABEL 21"},
        {"headers off", {"CH"}, 2, true, 0, true, "21;21;21;22;23;21"},
        {"every channel", {"CH"}, 0, false, 0, true,
         "11;11;11;12;13;11;21;21;21;22;23;21;31;31;31;32;33;31;41;41;41;42;43;41"},
        {"optional level and generator", {"DISPLAY"}, 0, true, 1, true,
         ":DISPLAY:MAIN:INTENSITY 11;:DISPLAY:PALETTE2 12;PALETTE4 14"},
        {"record bits", {"FLAGS"}, 0, true, 1, true, ":FLAGS:BETA 11"},
        {"nothing takes part", {"EMPTY"}, 0, true, 1, false, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Options o;
        o.what = What::BranchQuery;
        o.path = r.path;
        o.suffix = r.suffix;
        o.typed = r.typed;
        o.headerFlag = r.headerFlag;
        const Walk w = walk(table, o);
        EXPECT_EQ(w.state, ParseStatusSrun::SuccessSrun);
        EXPECT_EQ(w.answered, r.answered);
        EXPECT_EQ(w.bytes, r.bytes);
    }

    selectDelta = TrueSrun;
    Options o;
    o.what = What::BranchQuery;
    o.path = {"FLAGS"};
    EXPECT_EQ(walk(table, o).bytes, ":FLAGS:BETA 11;DELTA 11");
    selectDelta = FalseSrun;

    // A failing query stops a branch query with its own detail.
    const Walk failed = walk({{":GRP:ALPHa", setAndQuery()},
                              {":GRP:BETA", record({{IAB_QA_SRUN, f(&failingQuery)}})},
                              {":GRP:GAMMa", setAndQuery()}},
                             o = Options{What::BranchQuery, 1, 1, {"GRP"}});
    EXPECT_EQ(failed.code, 222);
    EXPECT_EQ(failed.detail, "Branch query failed");
    EXPECT_EQ(failed.bytes, ":GRP:ALPHA 11");
}

TEST(StandardSuffixGenerator, CountsAndSetsTheSystemMadeSuffixesLastFastest)
{
    EXPECT_EQ(fwtest::runInTaskState([] {
                  ParseTreeSrun tree;
                  PTErrorSrun error;
                  ASSERT_TRUE(tree.addCommand(":MATH2:REF3", setAndQuery(), INHERIT_CRR_SRUN, 1, &error));
                  const CanonicalHeaderDefSrun* def = tree.getRoot()->subnode(0)->subnode(0)->getIAB()->headerDef();

                  auto combinations = [def](HeaderSrun header) {
                      ParseStatusSrun status;
                      int32_t count = 0;
                      CPSrun::standardHSG(nullptr, def, &header, count, TrueSrun, status);
                      EXPECT_TRUE(status.isSuccess());
                      std::string out;
                      for (int32_t i = 1; i <= count; ++i) {
                          int32_t index = i;
                          CPSrun::standardHSG(nullptr, def, &header, index, FalseSrun, status);
                          out += std::to_string(header.suffix(0)) + std::to_string(header.suffix(1)) + " ";
                      }
                      return out;
                  };
                  HeaderSrun all;   // every keyword made by the system
                  def->buildCanonicalHeader(all, HeaderSrun(), TrueSrun);
                  EXPECT_EQ(combinations(all), "11 12 13 21 22 23 ");

                  HeaderSrun fixed = all;   // the walk fixed MATH2
                  fixed.keyword(0)->setSuffix(2);
                  fixed.keyword(0)->setSystemCreated(FalseSrun);
                  EXPECT_EQ(combinations(fixed), "21 22 23 ");
              }),
              0);
}

TEST(Processor, AnswersLearnAndBranchQueriesAndMeasurementQueries)
{
    ParseTreeSrun tree;
    PTErrorSrun error;
    for (const Command& c : fullTable())
        ASSERT_TRUE(tree.addCommand(c.header, c.record, INHERIT_CRR_SRUN, 1, &error)) << c.header;
    CPSrun cp(&tree, 0, nullptr, nullptr, 0, 0);
    StubDriverSrun primary;
    struct Row {
        const char* input;
        int headerFlag;
        const char* output;
        std::vector<int32_t> events;
    } rows[] = {
        {":CH2?\n", 1, ":CH2:SCALE 21;POSITION 21;REF1 21;REF2 22;REF3 23;LABEL 21\\n\\&EOI\n", {}},
        {":CH3?;:ALPHA?\n", 0, "31;31;31;32;33;31;11\\n\\&EOI\n", {}},
        {":EMPTY?\n", 1, "", {100}},
        {":HEADER OFF;*LRN?\n", 0, nullptr, {113}},   // no HEADER here: the message stops
        {"*LRN?\n", 0, nullptr, {}},
        // The measurement argument is not echoed with the header.
        {":MEAS:VAL? (1,2),(@3)\n", 1, ":MEASURE:VALUE 23\\n\\&EOI\n", {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.input);
        cp.headerFlag = r.headerFlag;
        const parsertest::ProcessorRun run = parsertest::runThroughProcessor(cp, &primary, r.input);
        EXPECT_EQ(run.events, r.events);
        if (r.output != nullptr) {
            EXPECT_EQ(run.output, r.output);
        }
    }
    // The learn string through the processor: headers although they are off.
    const parsertest::ProcessorRun learn = parsertest::runThroughProcessor(cp, &primary, "*LRN?\n");
    EXPECT_EQ(learn.output.rfind(":ALPHA 11;:CH1:SCALE 11;POSITION 11;", 0), 0u) << learn.output;
    EXPECT_NE(learn.output.find(";PALETTE4 14;:FLAGS:GAMMA 11\\n"), std::string::npos) << learn.output;
}

TEST(Processor, ADeviceClearDuringTheLearnStringLeavesItReadyForTheNextMessage)
{
    queried.clear();
    std::string bytes;
    std::vector<MsgTypeSrun> controls;
    std::vector<int32_t> events;
    EXPECT_EQ(fwtest::runInTaskState([&] {
                  ParseTreeSrun tree;
                  PTErrorSrun error;
                  const Command table[] = {{":CH4:SCAle", setAndQuery()},
                                           {":ALPHa", setAndQuery()},
                                           {"*LRN", record({{IAB_QA_SRUN, f(&learnQuery)}})}};
                  for (const Command& c : table)
                      ASSERT_TRUE(tree.addCommand(c.header, c.record, INHERIT_CRR_SRUN, 1, &error)) << c.header;
                  CPSrun cp(&tree, 0, nullptr, nullptr, 0, 0);
                  MemoryDriverSrun driver;
                  clearingDriver = &driver;
                  clearAfterQueries = 3;
                  driver.input("*LRN?\n:ALPHA?\n");
                  cp.startup(&driver, 1);
                  clearingDriver = nullptr;
                  bytes = driver.bytes();
                  for (MsgTypeSrun type : driver.controls())
                      if (type == RMTMsgSrun)
                          controls.push_back(type);
                  EEInfoSrun info;
                  cp.getStatusHandler()->syncQueueSESR(&driver);
                  for (cp.getStatusHandler()->getEvent(info, &driver); info.errorCode() != kEventQueueEmpty;
                       cp.getStatusHandler()->getEvent(info, &driver))
                      events.push_back(info.errorCode());
              }),
              0);
    // The learn string ends at the clear with its terminator; the next message is answered.
    EXPECT_EQ(bytes, ":CH1:SCALE 11;:CH2:SCALE 21;:CH3:SCALE 31:ALPHA 11");
    EXPECT_EQ(controls.size(), 2u);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(queried.size(), 4u);
}

}  // namespace
