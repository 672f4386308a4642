#include "remote/parser/tests/test_command_table.h"

#include "remote/parser/arguments/tests/test_dto_kinds.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/header_srun.h"
#include "remote/parser/iab_srun.h"
#include "remote/parser/parse_tree_srun.h"

std::vector<std::string> testTableCalls;
int testTableObjectsMade = 0;

namespace {

dtotest::Counts counts;

DTO* makeNumber(const GrammarWordSrun*, CPSrun*, char, int)
{
    ++testTableObjectsMade;
    return new dtotest::NumberKind(&counts);
}

const GrammarWordSrun N = reinterpret_cast<GrammarWordSrun>(&makeNumber);
// One number made for the unit, or taken from the processor's pool.
const GrammarWordSrun numberGrammar[] = {reinterpret_cast<GrammarWordSrun>("d"), N};
const GrammarWordSrun sharedGrammar[] = {reinterpret_cast<GrammarWordSrun>("s"), N};
const GrammarWordSrun twoSharedGrammar[] = {reinterpret_cast<GrammarWordSrun>("Q2sOs"), N, N};

std::string describe(const char* what, HeaderSrun* header, DTOListSrun* args)
{
    std::string line = what;
    char text[256] = {};
    if (header != nullptr && header->asString(text, sizeof text) != nullptr)
        line += std::string(" ") + text;
    for (int i = 0; args != nullptr && i < args->size(); ++i)
        line += (i > 0 ? "," : " ") + static_cast<dtotest::CountingDTO*>(args->fetch(i))->text;
    return line;
}

void setAction(CPSrun*, DTOListSrun* args, GenericDriverSrun*, HeaderSrun* header, ParseStatusSrun& status)
{
    testTableCalls.push_back(describe("set", header, args));
    status.setSuccess();
}

void queryAction(CPSrun*, DTOListSrun* args, DTOListSrun*, GenericDriverSrun*, HeaderSrun* header,
                 ParseStatusSrun& status)
{
    testTableCalls.push_back(describe("query", header, args));
    status.setSuccess();
}

// Level suffixes above 3 are out of range for the trigger.
void levelSuffix(HeaderSrun* header, ParseStatusSrun& status)
{
    const int last = header->numKeywords() - 1;
    if (header->suffix(last) > 3)
        status.setError(114, nullptr, nullptr);
    else
        status.setSuccess();
}

const uint32_t G = iabHandleSrun(numberGrammar);
const uint32_t S = iabHandleSrun(sharedGrammar);
const uint32_t S2 = iabHandleSrun(twoSharedGrammar);
const uint32_t CA = iabFunctionHandleSrun(&setAction);
const uint32_t QA = iabFunctionHandleSrun(&queryAction);
const uint32_t HSV = iabFunctionHandleSrun(&levelSuffix);

// Command grammar, command and query actions; in branch queries and the learn string.
const uint32_t aliasState[] = {0x5002A, G, CA, QA};
const uint32_t aliasDefine[] = {0x0000A, S, CA};                    // set only
const uint32_t channelScale[] = {0x5002A, S, CA, QA};
const uint32_t measValue[] = {0x28020, QA};                        // query only, in neither
const uint32_t measAnnotation[] = {0x3002A, S2, CA, QA};           // not in the learn string
const uint32_t displayPersistence[] = {0x2802A, G, CA, QA};        // in neither
const uint32_t triggerLevel[] = {0x5042A, S, CA, QA, HSV};         // suffix validator
const uint32_t acquireNoop[] = {0x50010, 1};                       // a value: settable, no action
const uint32_t identify[] = {0x28020, QA};

const std::vector<TestCommandSrun> table = {
    {":ALIas[:STATE]", aliasState},
    {":ALIas:DEFine", aliasDefine},
    {":CH4:SCAle", channelScale},
    {":MEASUrement:MEAS?:VALue", measValue},
    {":MEASUrement(:ANNOTation|:INDICators)", measAnnotation},
    {":DISplay:PERSistence", displayPersistence},
    {":TRIGger[:MAIn]:LEVel?", triggerLevel},
    {":ACQuire:NOOP", acquireNoop},
    {"*IDN", identify},
};

}  // namespace

const std::vector<TestCommandSrun>& testCommandTable() { return table; }

int testTablePoolSlots()
{
    // aliasDefine 1, channelScale 1, measAnnotation 2, triggerLevel 1.
    return 5;
}

void testTableLoader(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error)
{
    for (const TestCommandSrun& c : table)
        if (!tree->addCommand(c.header, c.record, INHERIT_CRR_SRUN, package, error))
            return;
}

// Asked for again rather than read from the constants above: other files'
// static records may be built before this file's.
uint32_t testSetActionHandle() { return iabFunctionHandleSrun(&setAction); }
uint32_t testQueryActionHandle() { return iabFunctionHandleSrun(&queryAction); }
uint32_t testNumberGrammarHandle() { return iabHandleSrun(numberGrammar); }
