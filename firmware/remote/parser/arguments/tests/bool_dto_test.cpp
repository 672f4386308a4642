// Boolean arguments: ON, OFF and numbers, the once form, and their responses.
#include <gtest/gtest.h>

#include <string>

#include "parse_helpers.h"
#include "remote/parser/arguments/bool_dto.h"
#include "remote/parser/help_buffer_srun.h"

using namespace argtest;

namespace {

constexpr auto S = ParseStatusSrun::SuccessSrun;
constexpr auto F = ParseStatusSrun::FailureSrun;
constexpr auto E = ParseStatusSrun::ErrorSrun;

struct Row {
    const char* input;
    ParseStatusSrun::State state;
    int code;
    const char* detail;
    int value;   // 1 on, 0 off, 2 once
    const char* rest;
};

// Each row starts from the opposite value, so that a parse that stores nothing shows.
template <typename Kind>
void checkRows(Kind& object, const Row* rows, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.input);
        object.setValue(r.value == 1 ? FalseSrun : TrueSrun);
        const Outcome o = parseInput(object, r.input);
        EXPECT_EQ(o.state, r.state);
        EXPECT_EQ(o.code, r.code);
        EXPECT_EQ(o.detail, r.detail);
        EXPECT_EQ(o.rest, r.rest);
        if (r.state == S) {
            EXPECT_EQ(object.isTrue(), r.value == 1);
            EXPECT_EQ(object.isFalse(), r.value == 0);
        }
    }
}

TEST(BoolDTO, WordsAndNumbers)
{
    const Row rows[] = {
        {"ON", S, 0, "", 1, "|"},
        {"on", S, 0, "", 1, "|"},
        {" On;", S, 0, "", 1, ";|"},
        {"OFF", S, 0, "", 0, "|"},
        {"1", S, 0, "", 1, "|"},
        {"0", S, 0, "", 0, "|"},
        {"1.0", S, 0, "", 1, "|"},
        {"2", S, 0, "", 1, "|"},
        {"-1", S, 0, "", 1, "|"},
        {"1E0", S, 0, "", 1, "|"},
        {"0.49", S, 0, "", 0, "|"},
        {"0.5", S, 0, "", 1, "|"},
        {"-0.4", S, 0, "", 0, "|"},
        {"ONCE", E, 140, "Expected ON|OFF value", 0, "|"},
        {"TRUE", E, 140, "Expected ON|OFF value", 0, "|"},
        {"#H1", F, 104, "Unrecognized boolean data", 0, "#H1|"},
        {"\"ON\"", F, 104, "Unrecognized boolean data", 0, "\"ON\"|"},
        {"ABCDEFGHIJKLM", E, 144, "Exceeds 12 characters", 0, "M|"},
        {".", E, 121, "No digits encountered before or after decimal point", 0, "|"},
    };
    BoolDTO flag(FalseSrun);
    checkRows(flag, rows, std::size(rows));
}

TEST(BoolOnceDTO, TakesOnceBesidesOnAndOff)
{
    const Row rows[] = {
        {"ONCE", S, 0, "", 2, "|"},
        {"once", S, 0, "", 2, "|"},
        {"ON", S, 0, "", 1, "|"},
        {"0", S, 0, "", 0, "|"},
        {"TWICE", E, 140, "Expected ON|OFF|ONCE value", 0, "|"},
    };
    BoolOnceDTO flag(TrueSrun, FalseSrun);
    checkRows(flag, rows, std::size(rows));
    const Outcome o = parseInput(flag, "ONCE");
    ASSERT_EQ(o.state, S);
    EXPECT_TRUE(flag.isOnce());
    EXPECT_FALSE(flag.isTrue());
    EXPECT_FALSE(flag.isFalse());
    parseInput(flag, "1");
    EXPECT_FALSE(flag.isOnce()) << "a new parse clears the once flag";
}

TEST(BoolDTO, ResponsesAndHelp)
{
    BoolDTO on(TrueSrun);
    EXPECT_EQ(responseOf(on), "1");
    on.setValue(FalseSrun);
    EXPECT_EQ(responseOf(on), "0");

    BoolOnceDTO once(TrueSrun, FalseSrun);
    EXPECT_EQ(responseOf(once), "ONCE");
    once.setValue(TrueSrun);
    EXPECT_FALSE(once.isOnce());
    EXPECT_EQ(responseOf(once), "1");
    std::string text;
    once.setOnce(TrueSrun);
    once.format(text);
    EXPECT_EQ(text, "ONCE");

    HelpBufferSrun help;
    on.generateHelpString(help);
    help << ' ';
    once.generateHelpString(help);
    EXPECT_STREQ(help.getPtr(), "<Boolean> <Boolean>|ONCE");
    EXPECT_NE(once.asBoolDTO(), nullptr);
    EXPECT_EQ(on.asBoolOnceDTO(), nullptr);
}

}  // namespace
