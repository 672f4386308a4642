// The math group on the harness: the definition stored in a transaction of its
// own and compiled there (a refused one leaves the stored text and reports the
// compile's error), a definition longer than the setting keeps refused whole, the
// spectral settings that take a number or a keyword, the label elements after the
// channels', the position set and read through their two settings, and sets that
// join the message's batch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "command_group_test.h"
#include "remote/commands/math_ids.h"

using namespace mathIds;

namespace {

class MathCmds : public cmdtest::CommandGroupTest {
protected:
    double number(const std::string& query) { return std::strtod(ask(query).c_str(), nullptr); }
};

TEST_F(MathCmds, ADefinitionIsStoredAloneAndARefusedOneLeavesThePreviousText)
{
    h.send(0, ":SELect:CH2 ON");
    h.eventCodes(0);
    int before = h.transactions(0);
    h.send(0, ":MATH2:NUMAVg 4;:MATH2:DEFine \"CH1+CH2\"");
    // The pending average first, then the definition alone.
    EXPECT_EQ(h.transactions(0) - before, 2);
    EXPECT_EQ(h.text(mathWfmMgr_exprMath, 1), "CH1+CH2");
    EXPECT_EQ(ask(":MATH2:DEFine?"), "\"CH1+CH2\"");
    EXPECT_TRUE(h.eventCodes(0).empty());

    // Its own waveform: the compile refuses it and the transaction is rolled back;
    // the refusal reaches the channel through the error reporter.
    h.reportErrors();
    h.send(0, ":MATH2:DEFine \"MATH2*2\"");
    // 2411: the math waveform cannot be turned on due to a syntax error.
    EXPECT_EQ(h.eventCodes(0), std::vector<int32_t>{2411});
    EXPECT_EQ(ask(":MATH2:DEFine?"), "\"CH1+CH2\"");
    EXPECT_EQ(h.text(mathWfmMgr_exprMath, 1), "CH1+CH2");
}

TEST_F(MathCmds, ADefinitionLongerThanTheSettingKeepsIsRefusedWhole)
{
    h.send(0, ":MATH1:DEFine \"CH1\"");
    h.eventCodes(0);
    std::string expression = "CH1";
    while (expression.size() < 200)
        expression += "+CH1";
    const int before = h.transactions(0);
    h.send(0, ":MATH1:DEFine \"" + expression + "\"");
    const std::vector<cmdtest::Event> events = h.events(0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].code, 222);
    EXPECT_FALSE(events[0].detail.empty());
    EXPECT_EQ(h.transactions(0), before);
    EXPECT_EQ(h.text(mathWfmMgr_exprMath, 0), "CH1");
    // 127 characters are the most it keeps, and are taken.
    const std::string longest = expression.substr(0, 127);
    h.send(0, ":MATH3:DEFine \"" + longest + "\"");
    EXPECT_EQ(h.text(mathWfmMgr_exprMath, 2), longest.substr(0, 127));
}

TEST_F(MathCmds, SpectralSpanAndOffsetTakeANumberOrTheirKeyword)
{
    // The span as set goes through its setting to the span in force, which the query reads.
    const double full = h.real(spectral_freqSpan, 2);
    h.send(0, ":MATH3:SPECTral:SPAN 1E6");
    EXPECT_DOUBLE_EQ(h.real(spectral_freqSpan, 2), 1E6);
    EXPECT_DOUBLE_EQ(number(":MATH3:SPECTral:SPAN?"), 1E6);
    EXPECT_DOUBLE_EQ(h.real(spectral_freqSpan, 1), full);
    // The full span is the spectral manager's, whatever was set before.
    h.send(0, ":MATH3:SPECTral:SPAN FULl");
    const double largest = h.real(spectral_freqSpan, 2);
    EXPECT_GT(largest, 1E6);
    h.send(0, ":MATH3:SPECTral:SPAN 2E6;:MATH3:SPECTral:SPAN FULl");
    EXPECT_DOUBLE_EQ(h.real(spectral_freqSpan, 2), largest);
    h.send(0, ":MATH1:SPECTral:REFLEVELOffset 0.5");
    EXPECT_DOUBLE_EQ(h.real(spectral_refLevelOffset, 0), 0.5);
    EXPECT_DOUBLE_EQ(number(":MATH1:SPECTral:REFLEVELOffset?"), 0.5);
    h.send(0, ":MATH1:SPECTral:REFLEVELOffset DBM");
    EXPECT_TRUE(h.eventCodes(0).empty());
}

TEST_F(MathCmds, LabelsVariablesAndPositionUseTheirElements)
{
    h.send(0, ":MATH4:LABel:NAMe \"Diff\"");
    EXPECT_EQ(h.text(wfmMgr_wfmLabels, 7), "Diff");
    EXPECT_EQ(ask(":MATH4:LABel:NAMe?"), "\"Diff\"");
    h.send(0, ":MATHVAR:VAR8 3.5");
    EXPECT_DOUBLE_EQ(h.real(mathMgr_userConst, 7), 3.5);
    EXPECT_DOUBLE_EQ(number(":MATHVAR:VAR8?"), 3.5);
    h.send(0, ":MATH1:POSition 2");
    EXPECT_DOUBLE_EQ(h.real(mathMgr_vertPosition, 0), 2);
    EXPECT_DOUBLE_EQ(number(":MATH1:POSition?"), 2);
    EXPECT_TRUE(h.eventCodes(0).empty());
}

TEST_F(MathCmds, NoSetButTheDefinitionEndsTheBatch)
{
    // Each set followed by another in the same message: one transaction for both.
    for (const char* set : {":MATHVAR:VAR1 1", ":MATH1:FILTer:RISetime 1E-9", ":MATH1:FILTer:MODe SHIFted",
                            ":MATH1:NUMAVg 8", ":MATH1:SCAle 0.5", ":MATH1:POSition 1", ":MATH1:LABel:NAMe \"m\"",
                            ":MATH1:LABel:XPOS 10", ":MATH1:LABel:YPOS 20", ":MATH1:SPECTral:MAG DB",
                            ":MATH1:SPECTral:PHASE RADians", ":MATH1:SPECTral:GATEPOS 0", ":MATH1:SPECTral:GATEWIDTH 1E-6",
                            ":MATH1:SPECTral:REFLevel 1", ":MATH1:SPECTral:REFLEVELOffset 0.25",
                            ":MATH1:SPECTral:REFLEVELOffset DBM", ":MATH1:SPECTral:SPAN 2E6",
                            ":MATH1:SPECTral:SPAN FULl", ":MATH1:SPECTral:CENTER 1E6", ":MATH1:SPECTral:RESBw 1E3",
                            ":MATH1:SPECTral:WINdow HAMMing", ":MATH1:SPECTral:SUPPress -30",
                            ":MATH1:SPECTral:UNWRap ON", ":MATH1:SPECTral:LOCk ON"}) {
        SCOPED_TRACE(set);
        const double variable = h.real(mathMgr_userConst, 7) + 1;
        const int before = h.transactions(0);
        h.send(0, std::string(set) + ";:MATHVAR:VAR8 " + std::to_string(variable));
        EXPECT_EQ(h.transactions(0) - before, 1);
        EXPECT_DOUBLE_EQ(h.real(mathMgr_userConst, 7), variable);
    }
    EXPECT_EQ(ask(":MATH1:SPECTral:WINdow?"), "HAMMING");
    EXPECT_TRUE(h.eventCodes(0).empty());
}

}  // namespace
