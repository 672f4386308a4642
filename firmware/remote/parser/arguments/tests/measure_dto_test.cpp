// The measurement argument: its parameter lists, the shared entry objects and
// its source channel lists.
#include <gtest/gtest.h>

#include <string>

#include "parse_helpers.h"
#include "remote/parser/arguments/char_dto.h"
#include "remote/parser/arguments/measure_dto.h"
#include "remote/parser/arguments/nrf_dto.h"

using namespace argtest;

namespace {

// Parses whole measurement arguments into one MeasureDTO and turns what it holds into short
// strings for comparison. parseInput supplies the status and the unread input, then describe
// fetches the entries of each kind through hasParameter, numDTOs and getParameter. Each row
// therefore shows both how the input was divided among the kinds and where reading stopped.
constexpr auto S = ParseStatusSrun::SuccessSrun;
constexpr auto E = ParseStatusSrun::ErrorSrun;

// The entries of one kind as "1,ABC", "-" when the kind was not given, and a
// source list as its internal text.
std::string describe(MeasureDTO& m, MeasureParameterSrun kind)
{
    if (!m.hasParameter(kind))
        return "-";
    // Relies on the order of MeasureParameterSrun: the source list kinds lie at or above
    // FirstSourceListSrun, the parameter kinds below it.
    if (kind >= FirstSourceListSrun) {
        EXPECT_EQ(m.numDTOs(kind), 1);
        ChannelListDTO* list = m.getParameter(kind, 0)->asChannelListDTO();
        EXPECT_NE(list, nullptr);
        // The EXPECT above does not leave the function, so a null list must be caught again here.
        return list != nullptr ? list->text() : "?";
    }
    std::string out;
    for (int i = 0; i < m.numDTOs(kind); ++i) {
        DTO* entry = m.getParameter(kind, i);
        if (i > 0)
            out += ",";
        // The casts tell the entry types apart by returning null for the wrong one. Numbers are
        // shown as integers.
        if (NrfDTO* n = entry->asNrfDTO())
            out += std::to_string(n->convertToLong());
        else if (CharDTO* c = entry->asCharDTO())
            out += c->value();
    }
    return out;
}

TEST(MeasureDTO, ParameterListsAndSources)
{
    struct Row {
        const char* input;
        ParseStatusSrun::State state;
        int code;
        const char* detail;
        // Parameter lists are assigned from the end: a single list is the function, two are
        // fundamental and function, and three add presentation in front. Failing rows hold nullptr
        // here and in the next four fields.
        const char* presentation;
        const char* fundamental;
        const char* function;
        const char* source1;
        const char* source2;
        // A third source list is no error; it stays unread as ",(@3)". The fifth number and the
        // third letter are refused before being consumed, even when spread over several lists:
        // (1,2),(3,4,5) leaves "5)".
        const char* rest;
    } rows[] = {
        {"(1,2),(3),(4)", S, 0, "", "1,2", "3", "4", "-", "-", "|"},
        {"5,ABC", S, 0, "", "-", "-", "5,ABC", "-", "-", "|"},
        {"(1),(@1),(@2)", S, 0, "", "-", "-", "1", "C1", "C2", "|"},
        {"(@1)", S, 0, "", "-", "-", "-", "C1", "-", "|"},
        {"(1),(2)", S, 0, "", "-", "1", "2", "-", "-", "|"},
        {" ( 1 , A ) , ( B ) , 2 , (@3:4);X", S, 0, "", "1,A", "B", "2", "C3:4", "-", ";X|"},
        {"1,2,(@1),(@2),(@3)", S, 0, "", "-", "-", "1,2", "C1", "C2", ",(@3)|"},
        {"(1,2,3,4,A,B)", E, 102, "Parameters exceeded memory", nullptr, nullptr, nullptr, nullptr, nullptr,
         "B)|"},
        {"(1,2),(3,4,5)", E, 104, "Unrecognized measurement data", nullptr, nullptr, nullptr, nullptr, nullptr,
         "5)|"},
        {"(A),(B),(C)", E, 104, "Unrecognized measurement data", nullptr, nullptr, nullptr, nullptr, nullptr,
         "C)|"},
        {"(1", E, 102, "Expected ')'", nullptr, nullptr, nullptr, nullptr, nullptr, "|"},
        {"(1),(@1;", E, 171, "Expected ',' or ')'", nullptr, nullptr, nullptr, nullptr, nullptr, ";|"},
        {"#", E, 104, "Unrecognized measurement data", nullptr, nullptr, nullptr, nullptr, nullptr, "#|"},
    };
    MeasureDTO m;   // one object for all rows: each parse starts afresh
    for (const Row& r : rows) {
        SCOPED_TRACE(r.input);
        const Outcome o = parseInput(m, r.input);
        EXPECT_EQ(o.state, r.state);
        EXPECT_EQ(o.code, r.code);
        EXPECT_EQ(o.detail, r.detail);
        EXPECT_EQ(o.rest, r.rest);
        // Must come before the comparisons below, because comparing a std::string with the nullptr
        // of a failing row is undefined.
        if (r.state != S)
            continue;
        EXPECT_EQ(describe(m, PresentationParametersSrun), r.presentation);
        EXPECT_EQ(describe(m, FundamentalParametersSrun), r.fundamental);
        EXPECT_EQ(describe(m, FunctionParametersSrun), r.function);
        EXPECT_EQ(describe(m, FirstSourceListSrun), r.source1);
        EXPECT_EQ(describe(m, SecondSourceListSrun), r.source2);
    }
}

}  // namespace
