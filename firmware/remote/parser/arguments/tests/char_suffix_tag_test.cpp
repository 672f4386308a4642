// Character data, unit suffixes with their multiplier prefixes, and response tags.
#include <gtest/gtest.h>

#include <string>

#include "parse_helpers.h"
#include "remote/parser/arguments/char_dto.h"
#include "remote/parser/arguments/suffix_dto.h"
#include "remote/parser/arguments/tag_dto.h"
#include "remote/parser/header_srun.h"

using namespace argtest;

namespace {

constexpr auto S = ParseStatusSrun::SuccessSrun;
constexpr auto F = ParseStatusSrun::FailureSrun;
constexpr auto E = ParseStatusSrun::ErrorSrun;

TEST(CharDTO, ReadsAWordUpperCasedUpToTwelveCharacters)
{
    struct Row {
        const char* input;
        ParseStatusSrun::State state;
        int code;
        const char* detail;
        const char* value;
        const char* rest;
    } rows[] = {
        {"label_2", S, 0, "", "LABEL_2", "|"},
        {"  Ab9;x", S, 0, "", "AB9", ";x|"},
        {"ABCDEFGHIJKL", S, 0, "", "ABCDEFGHIJKL", "|"},
        {"ABCDEFGHIJKLM", E, 144, "Exceeds 12 characters", "ABCDEFGHIJKL", "M|"},
        {"2abc", F, 104, "Unrecognized character data", "", "2abc|"},
        {"", F, 104, "Unrecognized character data", "", "|"},
        {"_a", F, 104, "Unrecognized character data", "", "_a|"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.input);
        CharDTO word("OLD");
        const Outcome o = parseInput(word, r.input);
        EXPECT_EQ(o.state, r.state);
        EXPECT_EQ(o.code, r.code);
        EXPECT_EQ(o.detail, r.detail);
        EXPECT_STREQ(word.value(), r.value);
        EXPECT_EQ(o.rest, r.rest);
    }
}

TEST(CharDTO, SetValueKeepsTwelveCharactersAndTheResponseLendsTheText)
{
    CharDTO word;
    word.setValue("ABCDEFGHIJKLMNOP");
    EXPECT_STREQ(word.value(), "ABCDEFGHIJKL");
    EXPECT_EQ(responseOf(word), "ABCDEFGHIJKL");

    // A lent text keeps its object busy until the driver's free request.
    EXPECT_EQ(fwtest::runInTaskState([] {
                  parsertest::MemoryDriverSrun driver(parsertest::MemoryDriverSrun::Writer::WhenTold);
                  CharDTO lent("NAME");
                  ParseStatusSrun status;
                  lent.format(&driver, status);
                  EXPECT_TRUE(status.isSuccess());
                  EXPECT_EQ(lent.isBusy(), TrueSrun);
                  ASSERT_EQ(driver.output().size(), 1u);
                  EXPECT_FALSE(driver.output()[0].copied);
                  lent.unlock();
              }),
              0);
}

struct UnitRow {
    const char* input;
    ParseStatusSrun::State state;
    int code;
    const char* detail;
    double multiplier;
    const char* unit;   // null: none
    const char* rest;
};

void checkUnits(SuffixDTO& suffix, const UnitRow& r)
{
    SCOPED_TRACE(r.input);
    suffix.setSuffixValue(-1);
    suffix.setMultiplierValue(1.0);
    const Outcome o = parseInput(suffix, r.input);
    EXPECT_EQ(o.state, r.state);
    EXPECT_EQ(o.code, r.code);
    EXPECT_EQ(o.detail, r.detail);
    if (r.state == S) {
        EXPECT_DOUBLE_EQ(suffix.fetchMultiplier(), r.multiplier);
    }
    if (r.unit == nullptr)
        EXPECT_EQ(suffix.getSuffix(), nullptr);
    else
        EXPECT_STREQ(suffix.getSuffix(), r.unit);
    EXPECT_EQ(o.rest, r.rest);
}

TEST(SuffixDTO, UnitsWithMultiplierPrefixesOverVoltsAndHertz)
{
    SuffixDTO suffix("V", "hz");
    const UnitRow rows[] = {
        {"V", S, 0, "", 1, "V", "|"},
        {" v,", S, 0, "", 1, "V", ",|"},
        {"mV", S, 0, "", 1E-3, "V", "|"},
        {"MV", S, 0, "", 1E-3, "V", "|"},
        {"MAV", S, 0, "", 1E6, "V", "|"},
        {"UV", S, 0, "", 1E-6, "V", "|"},
        {"EXV", S, 0, "", 1E18, "V", "|"},
        {"AV", S, 0, "", 1E-18, "V", "|"},
        {"HZ", S, 0, "", 1, "HZ", "|"},
        {"KHZ", S, 0, "", 1E3, "HZ", "|"},
        {"MHZ", S, 0, "", 1E6, "HZ", "|"},
        {"mhz", S, 0, "", 1E6, "HZ", "|"},
        {"GHZ", S, 0, "", 1E9, "HZ", "|"},
        {"XV", E, 102, "Invalid Suffix Multiplier", 0, nullptr, "|"},
        {"KMV", E, 102, "Invalid Suffix Multiplier", 0, nullptr, "|"},
        {"W", E, 130, "Unrecognized suffix", 0, nullptr, "|"},
        {"VX", E, 130, "Unrecognized suffix", 0, nullptr, "|"},
        {"ABCDEFGHIJKLM", E, 134, "Too many characters in suffix", 0, nullptr, "|"},
        {"ABCDEFGHIJKV", E, 102, "Invalid Suffix Multiplier", 0, nullptr, "|"},
        {"1", F, 130, "Unrecognized suffix", 0, nullptr, "1|"},
        {"", F, 130, "Unrecognized suffix", 0, nullptr, "|"},
        {"V2", S, 0, "", 1, "V", "2|"},
    };
    for (const UnitRow& r : rows)
        checkUnits(suffix, r);
}

TEST(SuffixDTO, MegaForTheMPrefixOfOhm)
{
    SuffixDTO suffix("OHM");
    const UnitRow rows[] = {
        {"MOHM", S, 0, "", 1E6, "OHM", "|"},
        {"MAOHM", S, 0, "", 1E6, "OHM", "|"},
        {"KOHM", S, 0, "", 1E3, "OHM", "|"},
        {"OHM", S, 0, "", 1, "OHM", "|"},
    };
    for (const UnitRow& r : rows)
        checkUnits(suffix, r);
}

TEST(SuffixDTO, WritesThePrefixOfAnExactMultiplierThenTheUnit)
{
    SuffixDTO suffix("V", "HZ");
    struct Row {
        int unit;
        double multiplier;
        const char* text;
    } rows[] = {
        {0, 1E-3, "MV"}, {1, 1E6, "MAHZ"}, {0, 1, "V"},     {1, 1E3, "KHZ"},
        {0, 1E-12, "PV"}, {0, 2E3, "V"},   {-1, 1E3, "K"},  {1, 1E18, "EXHZ"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        suffix.setSuffixValue(r.unit);
        suffix.setMultiplierValue(r.multiplier);
        EXPECT_EQ(responseOf(suffix), r.text);
    }
    EXPECT_EQ(suffix.matchSuffix("hz"), TrueSrun);
    EXPECT_EQ(suffix.matchSuffix("V"), FalseSrun);
    suffix.setSuffixValue(-1);
    EXPECT_EQ(suffix.matchSuffix("HZ"), FalseSrun);
}

TEST(SuffixListSrun, SharedByItsSuffixObjectsAndDeletedWithTheLast)
{
    auto* list = new SuffixListSrun("V", "OHM", "HZ");
    EXPECT_EQ(list->matchSuffix("OHM"), 1);
    EXPECT_EQ(list->matchSuffix("A"), -1);
    EXPECT_EQ(list->isSpecial(0), FalseSrun);
    EXPECT_EQ(list->isSpecial(1), TrueSrun);
    EXPECT_EQ(list->isSpecial(2), TrueSrun);
    EXPECT_EQ(list->fetchSuffix(-1), nullptr);
    {
        SuffixDTO a(list);
        SuffixDTO b(list);
        EXPECT_EQ(list->fetchRefCount(), 3);
        list->decRefCount();   // the creator lets go: the objects keep it
        EXPECT_EQ(list->fetchRefCount(), 2);
        const UnitRow row{"KHZ", S, 0, "", 1E3, "HZ", "|"};
        checkUnits(b, row);
    }
    // The last object deleted the list: a leak or a double delete shows under the sanitizers.
}

TEST(TagDTO, NumericAndTextTags)
{
    HeaderSrun header;
    ParseStatusSrun status;
    header.parse("ACQ:MODE?", 9, status);
    ASSERT_TRUE(status.isSuccess());

    TagDTO numeric(7, TrueSrun, header);
    EXPECT_EQ(responseOf(numeric), "0:7");
    numeric.setInstrumentNumber(2);
    EXPECT_EQ(responseOf(numeric), "2:7");

    TagDTO text(7, FalseSrun, header);
    EXPECT_STREQ(text.fetchInstrumentName(), "MAIN");
    EXPECT_EQ(responseOf(text), "\"MAIN:ACQ:MODE?\"");
    EXPECT_EQ(text.isBusy(), FalseSrun) << "a copy was handed over";
    text.setInstrumentName("AUX");
    header.setQuery(FalseSrun);
    TagDTO set(1, FalseSrun, header);
    set.setInstrumentName("AUX");
    EXPECT_EQ(responseOf(set), "\"AUX:ACQ:MODE\"");

    // A name that fills the buffer still gives a closed, terminated text.
    const std::string longName(400, 'N');
    text.setInstrumentName(longName.c_str());
    const std::string out = responseOf(text);
    EXPECT_EQ(out.size(), 359u);
    EXPECT_EQ(out.front(), '"');
    EXPECT_EQ(out.back(), '"');
}

}  // namespace
