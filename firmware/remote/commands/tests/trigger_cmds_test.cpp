// The trigger groups on the harness: the A and B trigger with the older
// :TRIGger:MAIn and :TRIGger:DELay names, the serial, video and communication
// trigger groups. Keyword pairs against the enumeration tables, the derived
// delay-by answer, batching of the SETLevel and preset sets, suffix checks, bit
// rates as whole numbers, the video field over its two settings, and stored
// values no keyword stands for.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "command_group_test.h"
#include "hostlink/gpib/gpib_enums.h"
#include "remote/commands/comm_ids.h"
#include "remote/commands/gpib_cmd_groups.h"
#include "remote/commands/gpib_cmd_table.h"
#include "remote/commands/trigger_ids.h"
#include "remote/commands/triggerSerial_ids.h"
#include "remote/commands/triggerVideo_ids.h"
#include "remote/parser/enum_list_srun.h"

namespace {

// GoogleTest builds a new fixture object for each TEST_F, so a test here sets up what it needs
// itself. The tests drive the harness in two ways: h.send and ask go through the command parser,
// while h.put writes a parameter directly and so can store values that no command accepts.
class TriggerCmds : public cmdtest::CommandGroupTest {
protected:
    // Channel-sourced levels and thresholds keep within a range that follows the
    // channel's scale: 1 V/div leaves room for both logic families.
    void oneVoltPerDivision()
    {
        // The third argument of put is the channel index. It counts from 0, while the command
        // names count from CH1, so index 3 is CH4.
        for (int32_t channel = 0; channel < 4; ++channel)
            h.put(triggerIds::signalPathMgr_acqGain, 1, channel);
    }
};

// The absolute headers of a response of compound units (";" and relative headers
// below the previous unit's node), each with its data.
std::vector<std::string> absoluteUnits(const std::string& response)
{
    // Turns a compound answer into units that can be compared by full header. For example
    // ":TRIGGER:A:LOGIC:INPUT:CH1 HIGH;CH2 LOW" becomes that first unit unchanged, followed by
    // ":TRIGGER:A:LOGIC:INPUT:CH2 LOW".
    std::vector<std::string> out;
    // Node of the last unit that had a header, with its closing colon. Units starting with "*" and
    // empty units leave it alone, so a relative header after them still resolves against the node
    // before them.
    std::string path;
    size_t start = 0;
    // The loop ends through the break once no separator is left. An empty response therefore gives
    // one empty unit, and a trailing ";" gives an empty last unit.
    while (start <= response.size()) {
        size_t end = response.find(';', start);
        // A ";" inside a quoted string does not end a unit.
        size_t quote = response.find('"', start);
        // Looks at the quoted strings that open before the separator found so far. In X "a;b";Y
        // the first ";" is at 4 but the string closes at 6, so the separator moves to 7. A doubled
        // quote inside a string counts as a close followed at once by an open, which keeps the
        // scan inside the string.
        while (quote != std::string::npos && end != std::string::npos && quote < end) {
            const size_t close = response.find('"', quote + 1);
            // With no closing quote the separator stays where it was found, and the rest is split
            // as plain text.
            if (close == std::string::npos)
                break;
            // The string runs over the separator, so the search starts again behind its closing
            // quote. This may give npos, in which case the unit reaches to the end of the
            // response.
            if (close > end)
                end = response.find(';', close);
            quote = response.find('"', close + 1);
        }
        std::string unit = response.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!unit.empty() && unit[0] != '*') {
            if (unit[0] != ':')
                unit = path + unit;
            // A unit without data has no space; find then gives npos and substr takes the whole
            // unit as the header.
            const size_t space = unit.find(' ');
            const std::string header = unit.substr(0, space);
            // The + 1 keeps the colon, so a relative header can be appended directly:
            // ":TRIGGER:A:MODE" leaves ":TRIGGER:A:". For a header without a colon, npos + 1 wraps
            // to 0 and the path becomes empty.
            path = header.substr(0, header.rfind(':') + 1);
        }
        out.push_back(unit);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return out;
}

// Matches a complete header, either bare or followed by a space and data, so ":TRIGGER:A:MODE" is
// not satisfied by a longer word that starts alike. The comparison is case-sensitive: callers pass
// the upper-case long form, which needs headers and long keywords switched on in the answer.
bool hasHeader(const std::vector<std::string>& units, const std::string& header)
{
    for (const std::string& u : units)
        if (u == header || u.rfind(header + " ", 0) == 0)
            return true;
    return false;
}

// Matches a whole subtree, as ":TRIGGER:DELAY" also finds ":TRIGGER:DELAY:BY". That makes it the
// stricter test for absence, where hasHeader would miss the nodes below. rfind with position 0
// looks at the start of the string and nowhere else.
bool hasPrefix(const std::vector<std::string>& units, const std::string& prefix)
{
    for (const std::string& u : units)
        if (u.rfind(prefix, 0) == 0)
            return true;
    return false;
}

// A command keyword and the value stored for it. Where the spelling mixes cases, the capitals give
// the short form: NUMERic is answered as NUMER once :VERBose is off.
struct Pair {
    const char* keyword;
    uint32_t enumerator;
};

// The order of the rows matters: the keyword test compares them index by index with
// EnumsTrigCommStandards and also compares the counts. A new standard therefore goes in at the
// place it has in that list. VIDEO360 and VIDEO292M are left out because they can be answered but
// not set; the same test checks them separately.
const Pair kCommStandards[] = {
    {"E1", commIds::MASKE1}, {"DS2RATESymmetrical", commIds::MASKDS2RateSym},
    {"DS2RATECoax", commIds::MASKDS2RateCoax}, {"E2", commIds::MASKE2}, {"RATE32Mbit", commIds::MASKG703_32M},
    {"E3", commIds::MASKE3}, {"RATE97Mbit", commIds::MASKG703_97M}, {"DS1", commIds::MASKDS1},
    {"DS1A", commIds::MASKDS1A}, {"DS1C", commIds::MASKDS1C}, {"DS2", commIds::MASKDS2},
    {"DS3", commIds::MASKDS3}, {"STS1", commIds::MASKSTS1}, {"E4", commIds::MASKE4},
    {"DS4NA", commIds::MASKDS4NA}, {"STM1E", commIds::MASKSTM1E}, {"STS3", commIds::MASKSTS3},
    {"ENET1250", commIds::MASKGE125}, {"FC133", commIds::MASKFC133}, {"FC266", commIds::MASKFC266},
    {"FC531", commIds::MASKFC531}, {"FC1063", commIds::MASKFC1063}, {"FC2125", commIds::MASKFC2125},
    {"OC1", commIds::MASKOC1}, {"OC3", commIds::MASKOC3}, {"OC12", commIds::MASKOC12},
    {"OC48", commIds::MASKOC48}, {"ENET100", commIds::MASK100BT}, {"INF2_5G", commIds::MASKinf2_5G},
    {"ATAG1", commIds::MASKserialATAG1}, {"ATAG2", commIds::MASKserialATAG2},
    {"ATAG3", commIds::MASKserialATAG3}, {"FST", commIds::MASKusbFS}, {"HST", commIds::MASKusbHS},
    {"FW1394BS400B", commIds::MASK1394bS400b}, {"FW1394BS800B", commIds::MASK1394bS800b},
    {"FW1394BS1600B", commIds::MASK1394bS1600b}, {"ENETXAUI", commIds::MASKXAUI},
    {"CUSTom", commIds::TRIGcustom}, {"OC48_FEC", commIds::MASKOC48_FEC}, {"RIO_500M", commIds::MASKRIO_500M},
    {"RIO_750M", commIds::MASKRIO_750M}, {"RIO_1G", commIds::MASKRIO_1G}, {"RIO_1_5G", commIds::MASKRIO_1_5G},
    {"RIO_2G", commIds::MASKRIO_2G}, {"SFI5_2", commIds::MASKSFI5_2}, {"SFI5_3", commIds::MASKSFI5_3},
    {"PCIExpress", commIds::MASK3GIO}, {"RIO_SERIAL_1G", commIds::MASKRIO_Serial_1G},
    {"RIO_SERIAL_2G", commIds::MASKRIO_Serial_2G}, {"RIO_SERIAL_3G", commIds::MASKRIO_Serial_3G},
    {"VSROC192", commIds::MASKVSROC192}, {"TFI5_2", commIds::MASKTFI5_2}, {"TFI5_3", commIds::MASKTFI5_3},
};
// Many words are the same as in the communication list, but the values come from triggerSerialIds
// and are looked up under the serial parameter. The order follows EnumsTrigSerialStandards.
const Pair kSerialStandards[] = {
    {"FC133", triggerSerialIds::MASKFC133}, {"FC266", triggerSerialIds::MASKFC266},
    {"FC531", triggerSerialIds::MASKFC531}, {"FC1063", triggerSerialIds::MASKFC1063},
    {"OC1", triggerSerialIds::MASKOC1}, {"OC3", triggerSerialIds::MASKOC3},
    {"OC12", triggerSerialIds::MASKOC12}, {"ENET1250", triggerSerialIds::MASKGE125},
    {"FW1394BS400B", triggerSerialIds::MASK1394bS400b}, {"FW1394BS800B", triggerSerialIds::MASK1394bS800b},
    {"CUSTom", triggerSerialIds::TRIGcustom}, {"RIO_500M", triggerSerialIds::MASKRIO_500M},
    {"RIO_750M", triggerSerialIds::MASKRIO_750M}, {"RIO_1G", triggerSerialIds::MASKRIO_1G},
    {"RIO_SERIAL_1G", triggerSerialIds::MASKRIO_Serial_1G}, {"VSROC192", triggerSerialIds::MASKVSROC192},
};
// Shared by the lookup under trigMgr_videoFormat and the order check against
// EnumsTrigVideoClasses, so both the value and the position of a row count.
const Pair kVideoClasses[] = {
    {"HD1080SF24", triggerVideoIds::TRIGvideoFormat1080sf24},
    {"HD1080I50", triggerVideoIds::TRIGvideoFormat1080i50},
    {"HD1080I60", triggerVideoIds::TRIGvideoFormat1080i60},
    {"HD1080P24", triggerVideoIds::TRIGvideoFormat1080p24},
    {"HD1080P25", triggerVideoIds::TRIGvideoFormat1080p25},
    {"HD480P60", triggerVideoIds::TRIGvideoFormat480p}, {"HD720P60", triggerVideoIds::TRIGvideoFormat720p},
    {"CUSTom", triggerVideoIds::TRIGvideoFormatCustom}, {"NTSc", triggerVideoIds::TRIGvideoFormatNTSC},
    {"PAL", triggerVideoIds::TRIGvideoFormatPAL}, {"SECAM", triggerVideoIds::TRIGvideoFormatSECAM},
};

// The older :TRIGger:MAIn names in load order.
const char* const kMainNames[] = {
    ":TRIGger:MAIn", ":TRIGger:MAIn:MODe", ":TRIGger:MAIn:TYPe", ":TRIGger:MAIn:LEVel",
    ":TRIGger:MAIn:HOLDoff:ACTUal", ":TRIGger:MAIn:HOLDoff:BY", ":TRIGger:MAIn:HOLDoff:TIMe",
    ":TRIGger:MAIn:EDGE:SOUrce", ":TRIGger:MAIn:EDGE:COUPling", ":TRIGger:MAIn:EDGE:SLOpe",
    ":TRIGger:MAIn:LOGIc:CLAss", ":TRIGger:MAIn:LOGIc:FUNCtion", ":TRIGger:MAIn:LOGIc:THReshold:CH?",
    ":TRIGger:MAIn:LOGIc:INPut:CH?", ":TRIGger:MAIn:LOGIc:PATtern:INPut:CH4", ":TRIGger:MAIn:LOGIc:PATtern:WHEn",
    ":TRIGger:MAIn:LOGIc:PATtern:WHEn:LESSLimit", ":TRIGger:MAIn:LOGIc:PATtern:WHEn:MORELimit",
    ":TRIGger:MAIn:LOGIc:SETHold:CLOCk:EDGE", ":TRIGger:MAIn:LOGIc:SETHold:CLOCk:THReshold",
    ":TRIGger:MAIn:LOGIc:SETHold:CLOCk:LEVel", ":TRIGger:MAIn:LOGIc:SETHold:CLOCk:SOUrce",
    ":TRIGger:MAIn:LOGIc:SETHold:DATa:THReshold", ":TRIGger:MAIn:LOGIc:SETHold:DATa:LEVel",
    ":TRIGger:MAIn:LOGIc:SETHold:DATa:SOUrce", ":TRIGger:MAIn:LOGIc:SETHold:HOLDTime",
    ":TRIGger:MAIn:LOGIc:SETHold:SETTime", ":TRIGger:MAIn:LOGIc:STATE:INPut:CH4", ":TRIGger:MAIn:LOGIc:STATE:WHEn",
    ":TRIGger:MAIn:PULse:CLAss", ":TRIGger:MAIn:PULse:SOUrce", ":TRIGger:MAIn:PULse:GLItch:WIDth",
    ":TRIGger:MAIn:PULse:GLItch:FILTer", ":TRIGger:MAIn:PULse:GLItch:POLarity", ":TRIGger:MAIn:PULse:RUNT:POLarity",
    ":TRIGger:MAIn:PULse:RUNT:THReshold:BOTh", ":TRIGger:MAIn:PULse:RUNT:THReshold:HIGH",
    ":TRIGger:MAIn:PULse:RUNT:THReshold:LOW", ":TRIGger:MAIn:PULse:RUNT:WHEn", ":TRIGger:MAIn:PULse:RUNT:WIDth",
    ":TRIGger:MAIn:PULse:TRANsition:DELTATime", ":TRIGger:MAIn:PULse:TRANsition:POLarity",
    ":TRIGger:MAIn:PULse:TRANsition:THReshold:BOTh", ":TRIGger:MAIn:PULse:TRANsition:THReshold:HIGH",
    ":TRIGger:MAIn:PULse:TRANsition:THReshold:LOW", ":TRIGger:MAIn:PULse:TRANsition:WHEn",
    ":TRIGger:MAIn:PULse:WIDth:LOWLimit", ":TRIGger:MAIn:PULse:WIDth:HIGHLimit", ":TRIGger:MAIn:PULse:WIDth:WHEn",
    ":TRIGger:MAIn:PULse:WIDth:POLarity", ":TRIGger:MAIn:PULse:TIMEOut:POLarity", ":TRIGger:MAIn:PULse:TIMEOut:TIMe",
};

// Exact, case-sensitive search that returns a pointer into the table itself, or null when there is
// no such header. The spelling must be the mixed-case one of the table.
const GpibCmdRow* findRow(const GpibCmdTable& table, const std::string& header)
{
    for (int i = 0; i < table.count; ++i)
        if (header == table.rows[i].header)
            return &table.rows[i];
    return nullptr;
}

// The table is checked by position: the A names end at row 53, B starts at 54, STATE is row 64,
// the 52 older MAIn names fill 65 to 116, and DELay runs from 117 to 125. Inserting a row moves
// the indexes behind it, so the count, the anchors and the offset 65 have to change together.
TEST(TriggerTable, OlderMainNamesAreTheARowsBoundAlikeOutsideQueriesAndTheLearnString)
{
    const GpibCmdTable& t = gpibTriggerCmdsTable;
    // An ASSERT, because the lines below index rows up to 125 and a shorter table would be read
    // past its end.
    ASSERT_EQ(t.count, 126);
    EXPECT_STREQ(t.rows[0].header, ":TRIGger");
    EXPECT_STREQ(t.rows[53].header, ":TRIGger:A:PULse:TIMEOut:TIMe");
    EXPECT_STREQ(t.rows[54].header, ":TRIGger:B");
    EXPECT_STREQ(t.rows[64].header, ":TRIGger:STATE");
    EXPECT_STREQ(t.rows[117].header, ":TRIGger:DELay");
    EXPECT_STREQ(t.rows[125].header, ":TRIGger:DELay:EVENTS:COUNt");
    // The three names that carry a membership value of their own. Except for HOLDoff:ACTUal, the
    // other MAIn names are expected to have the default set in the loop.
    const std::set<std::string> plain = {":TRIGger:MAIn", ":TRIGger:MAIn:PULse:RUNT:THReshold:BOTh",
                                         ":TRIGger:MAIn:PULse:TRANsition:THReshold:BOTh"};
    for (size_t i = 0; i < std::size(kMainNames); ++i) {
        const GpibCmdRow& twin = t.rows[65 + i];
        SCOPED_TRACE(kMainNames[i]);
        // Stops the whole test at the first name out of order, since the rows after it would be
        // compared with the wrong twins.
        ASSERT_STREQ(twin.header, kMainNames[i]);
        // ":TRIGger:MAIn" is 13 characters long, so the remainder starts at the next colon:
        // ":TRIGger:MAIn:MODe" gives ":TRIGger:A:MODe", and the bare ":TRIGger:MAIn" gives
        // ":TRIGger:A".
        const GpibCmdRow* a = findRow(t, ":TRIGger:A" + std::string(kMainNames[i]).substr(13));
        ASSERT_NE(a, nullptr);
        // Both names must lead to the same handlers with the same arguments, so a change to an A
        // row has to be made in its MAIn twin as well. Membership is compared with fixed values
        // instead, as it may differ from that of the A row.
        EXPECT_EQ(twin.set, a->set);
        EXPECT_EQ(twin.setArgs, a->setArgs);
        EXPECT_EQ(twin.check, a->check);
        EXPECT_EQ(twin.generator, a->generator);
        EXPECT_EQ(twin.query, a->query);
        uint32_t membership = 0x28000u;   // neither branch query nor learn string
        if (plain.count(kMainNames[i]))
            membership = 0x50000u;
        else if (std::string(kMainNames[i]) == ":TRIGger:MAIn:HOLDoff:ACTUal")
            membership = 0x48000u;        // the learn string, as its A name
        EXPECT_EQ(twin.membership, membership);
    }
    // The A branch knows the glitch filter as FILTer and as TRIGIF, the older branch as FILTer
    // alone. This missing row is why the command is answered with event 113 in the glitch filter
    // test.
    EXPECT_EQ(findRow(t, ":TRIGger:MAIn:PULse:GLItch:TRIGIF"), nullptr);
}

TEST(TriggerTable, KeywordPairsAreThoseOfTheEnumerationTables)
{
    // Nothing below uses h by name; it is constructed for its effect on the tables and has to come
    // before the first lookup.
    cmdtest::GpibHarness h({gpibTriggerCmds}, 1);   // the tables are sorted as at start-up
    // Keyword to value must match exactly, while value to keyword must merely give some text. The
    // ASSERT leaves the lambda and not the test, so the remaining tables are still checked.
    auto check = [](uint32_t parameter, const Pair* pairs, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            SCOPED_TRACE(pairs[i].keyword);
            EXPECT_EQ(gpibGetEnumVal(parameter, pairs[i].keyword), static_cast<int32_t>(pairs[i].enumerator));
            const char* back = gpibGetEnumStr(parameter, pairs[i].enumerator);
            ASSERT_NE(back, nullptr);
        }
    };
    check(commIds::trigMgr_commStandard, kCommStandards, std::size(kCommStandards));
    check(triggerSerialIds::trigMgr_serialStandard, kSerialStandards, std::size(kSerialStandards));
    check(triggerVideoIds::trigMgr_videoFormat, kVideoClasses, std::size(kVideoClasses));
    // Keywords the queries answer but no set of these groups takes.
    const struct {
        // The parameter is part of the row because one word can belong to several: RANDom is
        // looked up for the requested and for the actual holdoff method, EITher for the slopes of
        // both triggers.
        uint32_t parameter;
        Pair pair;
    } answered[] = {
        {commIds::trigMgr_commStandard, {"VIDEO360", commIds::MASKVid422}},
        {commIds::trigMgr_commStandard, {"VIDEO292M", commIds::MASKVid292M}},
        {triggerIds::trigMgr_holdoffBy, {"RANDom", triggerIds::TRIGrandom}},
        {triggerIds::trigMgr_holdoffByActual, {"RANDom", triggerIds::TRIGrandom}},
        {triggerIds::trigMgr_mainSlope, {"EITher", triggerIds::TRIGeither}},
        {triggerIds::trigMgr_delaySlope, {"EITher", triggerIds::TRIGeither}},
        {triggerIds::trigMgr_delayedTriggerType, {"LOGIc", triggerIds::TRIGlogic}},
        {triggerIds::trigMgr_delayedTriggerType, {"PULse", triggerIds::TRIGpulse}},
        {triggerIds::trigMgr_actualBy, {"EVENTSTime", triggerIds::TRIGeventsTime}},
        {triggerIds::trigMgr_actualBy, {"RUNSAfter", triggerIds::TRIGafterTime}},
        {triggerIds::trigMgr_delayRequestedBy, {"EVENTSTime", triggerIds::TRIGeventsTime}},
        {triggerIds::trigMgr_delayRequestedBy, {"RUNSAfter", triggerIds::TRIGafterTime}},
    };
    // Stricter than the check above: the text found for the value must be this very keyword,
    // capitals included, since these words matter for what a query answers.
    for (const auto& a : answered) {
        SCOPED_TRACE(a.pair.keyword);
        EXPECT_EQ(gpibGetEnumVal(a.parameter, a.pair.keyword), static_cast<int32_t>(a.pair.enumerator));
        const char* back = gpibGetEnumStr(a.parameter, a.pair.enumerator);
        ASSERT_NE(back, nullptr);
        EXPECT_STREQ(back, a.pair.keyword);
    }
    // The shared lists hold the keywords in their order.
    auto listed = [](const EnumListSrun* list, const Pair* pairs, size_t n) {
        ASSERT_NE(list, nullptr);
        // The counts are compared before the words, so an extra entry in the list is noticed and
        // the loop cannot ask for an index the list does not have.
        ASSERT_EQ(list->count(), static_cast<int>(n));
        for (size_t i = 0; i < n; ++i) {
            char word[64];
            list->fetchLongEnum(static_cast<int>(i), word, sizeof word);
            // Case is ignored here; what counts is the long spelling and its position in the list.
            EXPECT_STRCASEEQ(word, pairs[i].keyword);
        }
    };
    listed(EnumsTrigCommStandards, kCommStandards, std::size(kCommStandards));
    listed(EnumsTrigSerialStandards, kSerialStandards, std::size(kSerialStandards));
    listed(EnumsTrigVideoClasses, kVideoClasses, std::size(kVideoClasses));
    // The zeros are placeholders that listed() never reads. A field choice has no single
    // enumerator, because it is stored as a trigger-on value together with a field value.
    const Pair fields[] = {{"ALLFields", 0}, {"ALLLines", 0}, {"EVEN", 0}, {"FIELD1", 0},
                           {"FIELD2", 0},    {"NUMERic", 0},  {"ODD", 0}};
    listed(EnumsTrigVideoFieldChoices, fields, std::size(fields));
}

using namespace triggerIds;

// The set writes trigMgr_holdoffBy, while the query answers from trigMgr_holdoffByActual. RANDom
// is refused with event 141 on the way in, yet it must still be readable when the actual method
// holds it.
TEST_F(TriggerCmds, HoldoffByRefusesRandomButAnswersItWhenStored)
{
    h.send(0, ":TRIGger:A:HOLDoff:BY RANDom");
    EXPECT_EQ(h.eventCodes(0), std::vector<int32_t>{141});
    EXPECT_NE(static_cast<uint32_t>(h.number(trigMgr_holdoffBy)), TRIGrandom);
    // Written directly, since no command of this group can bring this value about. The A and the
    // MAIn query then have to give the same answer.
    h.put(trigMgr_holdoffByActual, TRIGrandom);
    EXPECT_EQ(ask(":TRIGger:A:HOLDoff:BY?"), "RANDOM");
    EXPECT_EQ(ask(":TRIGger:MAIn:HOLDoff:BY?"), "RANDOM");
}

// With the delay mode on and B on, events become EVENTSTIME and time stays TIME. With the delay
// mode on and B off the answer is RUNSAFTER whatever the method. With the delay mode off the plain
// method is answered. :TRIGger:B:BY? ignores the mode and the B state and answers the method in
// all rows.
TEST_F(TriggerCmds, DelayByDerivesItsAnswerFromDelayModeBStateAndMethod)
{
    struct Case {
        uint32_t delayMode, bState, method;
        const char* delayBy;
        const char* bBy;
    } cases[] = {
        {ON, ON, TRIGdelayByEvents, "EVENTSTIME", "EVENTS"},
        {ON, ON, TRIGdelayByTime, "TIME", "TIME"},
        {ON, OFF, TRIGdelayByEvents, "RUNSAFTER", "EVENTS"},
        {ON, OFF, TRIGdelayByTime, "RUNSAFTER", "TIME"},
        {OFF, ON, TRIGdelayByEvents, "EVENTS", "EVENTS"},
        {OFF, OFF, TRIGdelayByTime, "TIME", "TIME"},
        {OFF, ON, TRIGdelayByTime, "TIME", "TIME"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delayBy);
        h.put(tposMgr_mainDelayMode, c.delayMode);
        h.put(trigMgr_delayedState, c.bState);
        h.put(trigMgr_actualBy, c.method);
        // Confirms that the method survived the writes before asking, so that a wrong answer can
        // be blamed on the derivation and not on the set-up.
        ASSERT_EQ(static_cast<uint32_t>(h.number(trigMgr_actualBy)), c.method);
        EXPECT_EQ(ask(":TRIGger:DELay:BY?"), c.delayBy);
        EXPECT_EQ(ask(":TRIGger:B:BY?"), c.bBy);
    }
    // Short keywords when long ones are off.
    h.send(0, ":VERBose OFF");
    // The last row left the delay mode off and the method at time, so the long answer TIME
    // shortens to TIM. Reordering the rows would change this expectation.
    EXPECT_EQ(ask(":TRIGger:DELay:BY?"), "TIM");
    EXPECT_TRUE(h.events(0).empty());
}

TEST_F(TriggerCmds, OnlyTheDelayNameTakesTheDerivedMethods)
{
    // EVENTSTime is a known word but not one this header takes, hence 141 and not 113. The B state
    // must still be off afterwards, which shows that the refusal had no side effect.
    h.send(0, ":TRIGger:B:BY EVENTSTime");
    EXPECT_EQ(h.eventCodes(0), std::vector<int32_t>{141});
    EXPECT_EQ(static_cast<uint32_t>(h.number(trigMgr_delayedState)), OFF);
    // The trigger manager folds the two derived methods into a method, the B
    // trigger on and the events flag: what it made shows what was written.
    h.send(0, ":TRIGger:DELay:BY EVENTSTime");
    EXPECT_EQ(static_cast<uint32_t>(h.number(trigMgr_delayRequestedBy)), TRIGdelayByEvents);
    EXPECT_EQ(static_cast<uint32_t>(h.number(trigMgr_delayedState)), ON);
    EXPECT_EQ(static_cast<uint32_t>(h.number(trigMgr_mainRequestedBy)), ON);
    // Needed for the query below: with the delay mode off, the same method and B state would be
    // answered as plain EVENTS.
    h.put(tposMgr_mainDelayMode, ON);
    EXPECT_EQ(ask(":TRIGger:DELay:BY?"), "EVENTSTIME");
    // RUNSAfter folds into the time method with the events flag off, the opposite of what
    // EVENTSTime left behind, so both checks show a real change.
    h.send(0, ":TRIGger:DELay:BY RUNSAfter");
    EXPECT_EQ(static_cast<uint32_t>(h.number(trigMgr_delayRequestedBy)), TRIGdelayByTime);
    EXPECT_EQ(static_cast<uint32_t>(h.number(trigMgr_mainRequestedBy)), OFF);
    // The plain method is taken under the B name too and reaches the same requested-method
    // parameter as the DELay name.
    h.send(0, ":TRIGger:B:BY EVENTS");
    EXPECT_EQ(static_cast<uint32_t>(h.number(trigMgr_delayRequestedBy)), TRIGdelayByEvents);
    EXPECT_TRUE(h.events(0).empty());
}

// Counts the transactions per message. SETLevel makes two: the pending holdoff time goes out
// first, then the level action on its own. FORCe travels in the same transaction as the holdoff
// time. A preset or a video field writes two settings and must still count as one.
TEST_F(TriggerCmds, SetLevelGoesAtOnceAfterEarlierSetsWhileForceAndPresetsJoinTheBatch)
{
    oneVoltPerDivision();
    struct Case {
        const char* message;
        int transactions;
    } cases[] = {
        {":TRIGger:A:HOLDoff:TIMe 2E-6;:TRIGger:A SETLevel", 2},
        {":TRIGger:A:HOLDoff:TIMe 2E-6;:TRIGger:B SETLevel", 2},
        {":TRIGger:A:HOLDoff:TIMe 2E-6;:TRIGger:DELay SETLevel", 2},
        {":TRIGger:A:HOLDoff:TIMe 2E-6;:TRIGger:MAIn SETLevel", 2},
        {":TRIGger:A:HOLDoff:TIMe 2E-6;:TRIGger FORCe", 1},
        {":TRIGger:A:PULse:RUNT:THReshold:BOTh TTL", 1},
        {":TRIGger:A:PULse:TRANsition:THReshold:BOTh ECL", 1},
        {":TRIGger:A:VIDeo:FIELD ALLLines", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The counter runs on through the whole test, so each case is measured as a difference.
        const int before = h.transactions(0);
        EXPECT_EQ(h.send(0, c.message), "");
        EXPECT_EQ(h.transactions(0) - before, c.transactions);
        EXPECT_TRUE(h.events(0).empty());
    }
    // The cases write different parameters, so the results can be read together after the loop.
    // The tolerance is tighter here because the value is only 2E-6; with 1E-6 a holdoff of 1.5E-6
    // would pass.
    EXPECT_NEAR(h.real(trigMgr_holdoffRequestedTime), 2E-6, 1E-12);
    // TTL sets the pair 2.0 and 0.8 V for the runt thresholds, ECL sets -1.1 and -1.5 V for the
    // transition thresholds. The 1 V/div scale set at the start gives these values room.
    EXPECT_NEAR(h.real(trigMgr_UIruntHighThreshold), 2.0, 1E-6);
    EXPECT_NEAR(h.real(trigMgr_UIruntLowThreshold), 0.8, 1E-6);
    EXPECT_NEAR(h.real(trigMgr_UItransitionHighThreshold), -1.1, 1E-6);
    EXPECT_NEAR(h.real(trigMgr_UItransitionLowThreshold), -1.5, 1E-6);
    EXPECT_EQ(static_cast<uint32_t>(h.number(triggerVideoIds::trigMgr_videoTriggerOn)),
              triggerVideoIds::TRIGvideoOnLineAll);
    EXPECT_EQ(static_cast<uint32_t>(h.number(triggerVideoIds::trigMgr_triggerVideoOnField)),
              triggerVideoIds::TRIGvideoOnFieldAll);
    // With batching off the two settings still travel together.
    h.setBatching(0, false);
    // The count must be one even now: two would mean that the trigger-on value and the field were
    // sent separately, with a half-changed state between them.
    const int before = h.transactions(0);
    h.send(0, ":TRIGger:A:VIDeo:FIELD FIELD2");
    EXPECT_EQ(h.transactions(0) - before, 1);
    EXPECT_EQ(ask(":TRIGger:A:VIDeo:FIELD?"), "EVEN");
}

TEST_F(TriggerCmds, GlitchFilterHasTwoNamesAndNoOlderTrigIf)
{
    h.send(0, ":TRIGger:MAIn:PULse:GLItch:TRIGIF REJect");
    EXPECT_EQ(h.eventCodes(0), std::vector<int32_t>{113});
    // The expected value alternates between reject and accept, so the second and third message
    // have to change what the one before stored.
    struct Case {
        const char* message;
        uint32_t stored;
    } cases[] = {
        {":TRIGger:A:PULse:GLItch:TRIGIF REJect", TRIGglitchReject},
        {":TRIGger:A:PULse:GLItch:FILTer ACCept", TRIGglitchAccept},
        {":TRIGger:MAIn:PULse:GLItch:FILTer REJect", TRIGglitchReject},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const int before = h.transactions(0);
        h.send(0, c.message);
        EXPECT_EQ(h.transactions(0) - before, 1);
        EXPECT_EQ(static_cast<uint32_t>(h.number(trigMgr_glitchFilter)), c.stored);
        EXPECT_TRUE(h.events(0).empty());
    }
}

// CH1 to CH3 inputs are common to the logic classes and have one parameter per channel. CH4 has
// its own under PATtern, which is why the plain INPut node stops at CH3 while the thresholds go up
// to CH4.
TEST_F(TriggerCmds, LogicThresholdsAndInputsByChannelSuffix)
{
    // Two channels out of order with different values, so a suffix that is ignored or swapped
    // shows up in the stored thresholds.
    h.send(0, ":TRIGger:A:LOGIc:THReshold:CH3 0.5;:TRIGger:A:LOGIc:THReshold:CH1 -0.25");
    EXPECT_NEAR(h.real(trigMgr_UImainLogicCh3Threshold), 0.5, 1E-6);
    EXPECT_NEAR(h.real(trigMgr_UImainLogicCh1Threshold), -0.25, 1E-6);
    h.send(0, ":TRIGger:A:LOGIc:INPut:CH2 LOW;:TRIGger:MAIn:LOGIc:INPut:CH3 X;:TRIGger:A:LOGIc:INPut:CH1 HIGH");
    EXPECT_EQ(static_cast<uint32_t>(h.number(trigMgr_commonInputCh1)), TRIGinputHigh);
    EXPECT_EQ(static_cast<uint32_t>(h.number(trigMgr_commonInputCh2)), TRIGinputLow);
    EXPECT_EQ(static_cast<uint32_t>(h.number(trigMgr_commonInputCh3)), TRIGinputDontCare);
    h.send(0, ":TRIGger:A:LOGIc:PATtern:INPut:CH4 LOW");
    EXPECT_EQ(static_cast<uint32_t>(h.number(trigMgr_patternCh4Input)), TRIGinputLow);
    EXPECT_TRUE(h.events(0).empty());

    h.send(0, ":HEADER ON");
    // Depends on the three inputs set above. CH4 must not appear, and the units after the first
    // carry relative headers.
    EXPECT_EQ(ask(":TRIGger:A:LOGIc:INPut?"),
              ":TRIGGER:A:LOGIC:INPUT:CH1 HIGH;CH2 LOW;CH3 X");
    const std::string thresholds = ask(":TRIGger:A:LOGIc:THReshold?");
    // The first unit has the absolute header and the later ones are relative, so those are
    // searched for with the ";" in front.
    for (const char* ch : {":TRIGGER:A:LOGIC:THRESHOLD:CH1 ", ";CH2 ", ";CH3 ", ";CH4 "})
        EXPECT_NE(thresholds.find(ch), std::string::npos) << thresholds;
    EXPECT_EQ(thresholds.find("CH5"), std::string::npos) << thresholds;
    h.send(0, ":HEADER OFF");
    EXPECT_EQ(ask(":TRIGger:A:LOGIc:INPut:CH2?"), "LOW");

    // Two kinds of refusal. A suffix the header does not know gives 113, as for INPut:CH4.
    // THReshold accepts the suffix and then checks its range, so CH5 gives 130 with the limits in
    // the text.
    struct Case {
        const char* message;
        int32_t code;
        const char* detail;
    } cases[] = {
        {":TRIGger:A:LOGIc:INPut:CH4 HIGH", 113, "Command not found"},
        {":TRIGger:MAIn:LOGIc:INPut:CH4 HIGH", 113, "Command not found"},
        {":TRIGger:A:LOGIc:INPut:CH4?", 113, "Command not found"},
        {":TRIGger:A:LOGIc:THReshold:CH5 0.5", 130, "Channel selection must be between 1 and 4"},
        {":TRIGger:A:LOGIc:PATtern:INPut:CH3 HIGH", 113, "Command not found"},
        {":TRIGger:A:LOGIc:STATE:INPut:CH1 RISe", 113, "Command not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(h.send(0, c.message), "");
        const std::vector<cmdtest::Event> events = h.events(0);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].code, c.code);
        EXPECT_NE(events[0].detail.find(c.detail), std::string::npos) << events[0].detail;
    }
    // CH4 was never set in this test; the refused CH5 value of 0.5 must not have ended up in the
    // last valid channel.
    EXPECT_NEAR(h.real(trigMgr_UImainLogicCh4Threshold), 0.0, 1E-6);
}

// MAINTrigger and ATRIGger are two words for one stored value, and the query answers ATRIGGER for
// both.
TEST_F(TriggerCmds, BCouplingTakesMainTriggerAsATrigger)
{
    struct Case {
        const char* argument;
        uint32_t stored;
        const char* answer;
    } cases[] = {
        {"MAINTrigger", TRIGmainTrigger, "ATRIGGER"},
        {"DC", TRIGdc, "DC"},
        {"ATRIGger", TRIGmainTrigger, "ATRIGGER"},
        {"NOISErej", TRIGnoiseRej, "NOISEREJ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        h.send(0, std::string(":TRIGger:B:EDGE:COUPling ") + c.argument);
        EXPECT_EQ(static_cast<uint32_t>(h.number(trigMgr_delayActualCoupling)), c.stored);
        EXPECT_EQ(ask(":TRIGger:B:EDGE:COUPling?"), c.answer);
        // The B command has just stored the same value, so DC is written first. Without it the
        // check below would pass even if the DELay name wrote nothing.
        h.send(0, ":TRIGger:DELay:EDGE:COUPling DC;:TRIGger:DELay:EDGE:COUPling " + std::string(c.argument));
        EXPECT_EQ(static_cast<uint32_t>(h.number(trigMgr_delayActualCoupling)), c.stored);
    }
    EXPECT_TRUE(h.events(0).empty());
}

TEST_F(TriggerCmds, StateIsAnsweredButNotPartOfTheBranchQuery)
{
    h.put(trigMgr_status, TRIGready);
    EXPECT_EQ(ask(":TRIGger:STATE?"), "READY");
    // Headers are needed because absoluteUnits works on them; without headers the units would be
    // bare data.
    h.send(0, ":HEADER ON");
    const std::vector<std::string> branch = absoluteUnits(ask(":TRIGger?"));
    EXPECT_TRUE(hasHeader(branch, ":TRIGGER:A:MODE"));
    EXPECT_TRUE(hasHeader(branch, ":TRIGGER:B:EDGE:COUPLING"));
    EXPECT_TRUE(hasHeader(branch, ":TRIGGER:A:PULSE:GLITCH:TRIGIF"));
    // Where two names share a setting the branch query reports one of them: TRIGIF is present and
    // FILTER absent.
    for (const char* left : {":TRIGGER:STATE", ":TRIGGER:MAIN", ":TRIGGER:DELAY", ":TRIGGER:A:HOLDOFF:ACTUAL",
                             ":TRIGGER:A:PULSE:GLITCH:FILTER", ":TRIGGER:A:LOGIC:SETHOLD:CLOCK:LEVEL",
                             ":TRIGGER:A:LOGIC:SETHOLD:DATA:LEVEL"})
        EXPECT_FALSE(hasPrefix(branch, left)) << left;
    // The whole learn string goes into the trace, so a missing or unwanted header can be looked up
    // in the failure output.
    const std::string learnText = ask("*LRN?");
    const std::vector<std::string> learn = absoluteUnits(learnText);
    SCOPED_TRACE(learnText);
    for (const char* in : {":TRIGGER:A:MODE", ":TRIGGER:A:VIDEO:STANDARD", ":TRIGGER:A:COMMUNICATION:AMI:PULSEFORM",
                           ":TRIGGER:A:SERIAL:BITRATE", ":TRIGGER:B:EDGE:COUPLING"})
        EXPECT_TRUE(hasHeader(learn, in)) << in;
    // Of the older names only the holdoff query is a member, and the learn string
    // takes no header without a set form.
    for (const std::string& unit : learn) {
        if (unit.rfind(":TRIGGER:MAIN", 0) == 0) {
            EXPECT_EQ(unit.rfind(":TRIGGER:MAIN:HOLDOFF:ACTUAL", 0), 0u) << unit;
        }
    }
    // Prefixes, so ":TRIGGER:A:COMMUNICATION:HDB" also covers HDB3. The code names share the AMI
    // settings, and the learn string carries these under AMI.
    for (const char* left : {":TRIGGER:DELAY", ":TRIGGER:STATE", ":TRIGGER:MAIN:MODE", ":TRIGGER:MAIN:COMMUNICATION",
                             ":TRIGGER:A:VIDEO:SYSTEM", ":TRIGGER:A:COMMUNICATION:HDB",
                             ":TRIGGER:A:COMMUNICATION:B8ZS", ":TRIGGER:A:COMMUNICATION:DATASOURCE"})
        EXPECT_FALSE(hasPrefix(learn, left)) << left;
}

// On an interlaced and on a progressive format alike: a progressive format keeps a
// field trigger, so every field keyword reads back.
TEST_F(TriggerCmds, VideoFieldOverTriggerOnAndField)
{
    // A keyword maps to two settings. ALLFields, ALLLines and NUMERic have the same field value
    // and differ only in the trigger-on value. FIELD1 and FIELD2 store the same as ODD and EVEN
    // and are answered with those words.
    struct Case {
        const char* argument;
        uint32_t on, field;
        const char* answer;
    } cases[] = {
        {"FIELD1", triggerVideoIds::TRIGvideoOnField, triggerVideoIds::TRIGvideoOnFieldOdd, "ODD"},
        {"FIELD2", triggerVideoIds::TRIGvideoOnField, triggerVideoIds::TRIGvideoOnFieldEven, "EVEN"},
        {"ODD", triggerVideoIds::TRIGvideoOnField, triggerVideoIds::TRIGvideoOnFieldOdd, "ODD"},
        {"EVEN", triggerVideoIds::TRIGvideoOnField, triggerVideoIds::TRIGvideoOnFieldEven, "EVEN"},
        {"ALLFields", triggerVideoIds::TRIGvideoOnField, triggerVideoIds::TRIGvideoOnFieldAll, "ALLFIELDS"},
        {"ALLLines", triggerVideoIds::TRIGvideoOnLineAll, triggerVideoIds::TRIGvideoOnFieldAll, "ALLLINES"},
        {"NUMERic", triggerVideoIds::TRIGvideoOnLine, triggerVideoIds::TRIGvideoOnFieldAll, "NUMERIC"},
    };
    for (const char* standard : {"NTSc", "HD720P60"}) {
        h.send(0, std::string(":TRIGger:A:VIDeo:STANdard ") + standard);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(standard) + " " + c.argument);
            h.send(0, std::string(":TRIGger:A:VIDeo:FIELD ") + c.argument);
            EXPECT_EQ(static_cast<uint32_t>(h.number(triggerVideoIds::trigMgr_videoTriggerOn)), c.on);
            EXPECT_EQ(static_cast<uint32_t>(h.number(triggerVideoIds::trigMgr_triggerVideoOnField)), c.field);
            EXPECT_EQ(ask(":TRIGger:A:VIDeo:FIELD?"), c.answer);
        }
        // A field trigger set before the progressive format is chosen stays one.
        h.send(0, ":TRIGger:A:VIDeo:STANdard NTSc;:TRIGger:A:VIDeo:FIELD ALLFields");
        h.send(0, std::string(":TRIGger:A:VIDeo:STANdard ") + standard);
        EXPECT_EQ(ask(":TRIGger:A:VIDeo:FIELD?"), "ALLFIELDS") << standard;
    }
    h.send(0, ":TRIGger:A:VIDeo:FIELD NUMERic;:VERBose OFF");
    EXPECT_EQ(ask(":TRIGger:A:VIDeo:FIELD?"), "NUMER");
    // SYStem is a second name for the setting that STANdard reads. :VERBose is still off here, but
    // PAL has no shorter form.
    h.send(0, ":TRIGger:A:VIDeo:SYStem PAL");
    EXPECT_EQ(ask(":TRIGger:A:VIDeo:STANdard?"), "PAL");
    EXPECT_TRUE(h.events(0).empty());
}

// The field choices are no trigger-on values: another client's write of one is
// refused and the field query goes on answering.
TEST_F(TriggerCmds, TriggerOnHoldsNoFieldChoice)
{
    // Puts the trigger-on value at TRIGvideoOnField and the field at even, the state that each
    // refused write below has to leave in place.
    h.send(0, ":TRIGger:A:VIDeo:FIELD EVEN");
    for (uint32_t choice : {triggerVideoIds::TRIGvideoOnFieldAll, triggerVideoIds::TRIGvideoOnFieldOdd,
                            triggerVideoIds::TRIGvideoOnFieldEven}) {
        h.put(triggerVideoIds::trigMgr_videoTriggerOn, choice);
        EXPECT_EQ(static_cast<uint32_t>(h.number(triggerVideoIds::trigMgr_videoTriggerOn)),
                  triggerVideoIds::TRIGvideoOnField);
        // The second query in the message shows that the rest of it is still carried out after the
        // field answer.
        EXPECT_EQ(ask(":TRIGger:A:VIDeo:FIELD?;:TRIGger:A:VIDeo:SOUrce?"), "EVEN;CH1");
    }
    EXPECT_TRUE(h.events(0).empty());
}

// The answers must be exact integers without an exponent. 2488320000 is above 2147483647 and does
// not fit a signed 32-bit number. 1062500000 has no exact single-precision form and would come
// back as 1062499968, so neither type can carry the rate.
TEST_F(TriggerCmds, BitRatesAreWholeNumbers)
{
    h.send(0, ":TRIGger:A:COMMunication:BITRate 1.0625E9;:TRIGger:A:SERIAL:BITRate 2.48832E9");
    EXPECT_TRUE(h.events(0).empty());
    EXPECT_EQ(ask(":TRIGger:A:COMMunication:BITRate?"), "1062500000");
    EXPECT_EQ(ask(":TRIGger:MAIn:COMMunication:BITRate?"), "1062500000");
    EXPECT_EQ(ask(":TRIGger:A:SERIAL:BITRate?"), "2488320000");
}

TEST_F(TriggerCmds, CommunicationCodeNamesAndStandards)
{
    // HDB3 is one of several code names that lead to the AMI settings, here the pulse form. The
    // digit belongs to the name: HDB, HDB2 and HDB4 are unknown headers and give 113.
    h.send(0, ":TRIGger:A:COMMunication:HDB3:PULSEForm MINUSOne");
    EXPECT_EQ(static_cast<uint32_t>(h.number(commIds::trigMgr_commAmiPulseForm)), commIds::TRIGminusOne);
    EXPECT_TRUE(h.events(0).empty());
    for (const char* header : {":TRIGger:A:COMMunication:HDB2:PULSEForm PLUSOne",
                               ":TRIGger:A:COMMunication:HDB:PULSEForm PLUSOne",
                               ":TRIGger:A:COMMunication:HDB4:THReshold:HIGH 0.5"}) {
        SCOPED_TRACE(header);
        h.send(0, header);
        EXPECT_EQ(h.eventCodes(0), std::vector<int32_t>{113});
    }
    // The refused messages carried PLUSOne, so MINUSOne still being stored shows that none of them
    // got through.
    EXPECT_EQ(static_cast<uint32_t>(h.number(commIds::trigMgr_commAmiPulseForm)), commIds::TRIGminusOne);

    // B8ZS and AMI write the same upper threshold, B3ZS and HDB3 the same lower one. The second
    // value of each pair differs from the first, so each name has to do its own write.
    struct Case {
        const char* message;
        uint32_t parameter;
        double value;
    } cases[] = {
        {":TRIGger:A:COMMunication:B8ZS:THReshold:HIGH 0.5", commIds::trigMgr_UIcommAmiUpperThreshold, 0.5},
        {":TRIGger:A:COMMunication:AMI:THReshold:HIGH 0.25", commIds::trigMgr_UIcommAmiUpperThreshold, 0.25},
        {":TRIGger:A:COMMunication:B3ZS:THReshold:LOW -0.5", commIds::trigMgr_UIcommAmiLowerThreshold, -0.5},
        {":TRIGger:A:COMMunication:HDB3:THReshold:LOW -0.25", commIds::trigMgr_UIcommAmiLowerThreshold, -0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const int before = h.transactions(0);
        h.send(0, c.message);
        EXPECT_EQ(h.transactions(0) - before, 1);
        EXPECT_NEAR(h.real(c.parameter), c.value, 1E-6);
        EXPECT_TRUE(h.events(0).empty());
    }

    h.send(0, ":TRIGger:A:COMMunication:STANdard VIDEO360");
    EXPECT_EQ(h.eventCodes(0), std::vector<int32_t>{141});
    // The same value the set has just refused, now stored directly: the query still has a word for
    // it.
    h.put(commIds::trigMgr_commStandard, commIds::MASKVid422);
    EXPECT_EQ(ask(":TRIGger:A:COMMunication:STANdard?"), "VIDEO360");
    // Board 7 has no clock recovery.
    h.send(0, ":TRIGger:A:COMMunication:SOUrce:TYPe RECOVered");
    EXPECT_EQ(h.eventCodes(0), std::vector<int32_t>{141});
    // CLOCk is taken by the same header, so the 141 before it was about the value and not about
    // the command.
    h.send(0, ":TRIGger:A:COMMunication:SOUrce:TYPe CLOCk");
    EXPECT_EQ(static_cast<uint32_t>(h.number(commIds::trigMgr_commSourceType)), commIds::TRIGclock);
    EXPECT_TRUE(h.events(0).empty());
}

// A single level takes the middle of the threshold pair the same family sets elsewhere: TTL (2.0 +
// 0.8) / 2 = 1.4 and ECL (-1.1 - 1.5) / 2 = -1.3.
TEST_F(TriggerCmds, LevelsTakeLogicFamilyPresets)
{
    oneVoltPerDivision();
    h.send(0, ":TRIGger:A:EDGE:SOUrce AUXiliary");
    // Two rows read back through another name than the one that set the value: A:LEVel through
    // MAIn:LEVel, and CLOCk:LEVel through CLOCk:THReshold. Both names have to reach one parameter.
    struct Case {
        const char* set;
        const char* query;
        uint32_t parameter;
        double value;
    } cases[] = {
        {":TRIGger:A:LEVel ECL", ":TRIGger:A:LEVel?", trigMgr_UImainTriggerLevel, -1.3},
        {":TRIGger:A:LEVel TTL", ":TRIGger:MAIn:LEVel?", trigMgr_UImainTriggerLevel, 1.4},
        {":TRIGger:B:LEVel TTL", ":TRIGger:B:LEVel?", trigMgr_UIdelayedTriggerLevel, 1.4},
        {":TRIGger:A:LOGIc:SETHold:CLOCk:LEVel ECL", ":TRIGger:A:LOGIc:SETHold:CLOCk:THReshold?",
         trigMgr_UIsetHoldClockLevel, -1.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        h.send(0, c.set);
        EXPECT_NEAR(h.real(c.parameter), c.value, 1E-6);
        // Compared as a number, so the test does not depend on how the answer is formatted. stod
        // throws on text that does not start with a number, so headers must be off here.
        EXPECT_NEAR(std::stod(ask(c.query)), c.value, 1E-6);
        EXPECT_TRUE(h.events(0).empty());
    }
}

}  // namespace
