// The simulated controller's template-hit detection: a trace into a template-check
// destination draws nothing and is tested against the templates by their senses;
// the first hit of a pass latches the limit row and column and raises 0x01 or 0x02,
// every hit sets its channel's fail bit, and the next pass arms the detectors again.
#include <gtest/gtest.h>

#include <vector>

#include "dsy_sim.h"
#include "pai_sim.h"
#include "sysLib.h"

namespace {

using Words = std::vector<UINT16>;

UINT16 reg(int word) { return static_cast<UINT16>(__builtin_bswap32(sysBusRead32(DSY_SIM_BASE + 4 * word))); }
void setReg(int word, UINT16 v) { sysBusWrite32(DSY_SIM_BASE + 4 * word, __builtin_bswap32(v)); }
void portWrite(int word, UINT16 v) { sysBusWrite16(DSY_SIM_BASE + 4 * word, __builtin_bswap16(v)); }

constexpr int kCtrl = 0x75, kData = 0x76, kSense = 0x36;
constexpr int kRow0 = 0x37, kCol0 = 0x38, kRow1 = 0x39, kCol1 = 0x3A;
constexpr UINT8 kHit0 = 0x01, kHit1 = 0x02, kDone = 0x40;
enum { TCHK0 = 10, TCHK1 = 11, TCHKS01 = 12 };

// Code of a plane row at 1 row per 128 codes with code 0 on plane row 149.
UINT16 codeOf(int planeRow) { return static_cast<UINT16>((149 - planeRow) * 128); }

// A dot trace, one word a column from column `start`, into `destination`, with
// trace identifier `id` (high nibble: the channel).
void trace(int destination, UINT16 id, UINT16 start, const Words& words, bool sornel = false)
{
    setReg(0x60, static_cast<UINT16>(3 | destination << 5 | (sornel ? 1 << 9 : 0)));   // OVER, DOTYT
    setReg(0x61, id);
    setReg(0x68, 0x4000);
    setReg(0x69, 0x11);
    setReg(0x6C, 0);
    setReg(0x6D, 0);
    setReg(0x6E, start);
    setReg(0x6F, 0);
    setReg(0x70, 0);
    setReg(0x71, static_cast<UINT16>(words.size() - 1));
    setReg(0x72, 405);
    setReg(0x73, 0);
    setReg(0x21, 0);
    setReg(kCtrl, 1);
    for (UINT16 w : words)
        portWrite(kData, w);
}

// Template pixels set on plane rows first..last of a column.
void templateRun(int plane, int column, int first, int last, UINT8 value)
{
    for (int r = first; r <= last; ++r)
        dsySimSetPixel(plane, column, r, value);
}

class DsySimTemplateHit : public ::testing::Test {
protected:
    void SetUp() override
    {
        paiSimReset();
        dsySimReset();
    }
};

TEST_F(DsySimTemplateHit, FirstHitOfAPassLatchesRowColumnAndChannelAndRaisesTheSource)
{
    templateRun(DSY_SIM_TMPL0, 52, 100, 120, 0xFF);
    templateRun(DSY_SIM_TMPL0, 54, 100, 120, 0xFF);
    // Columns 50-55 at plane row 110: hits at 52 (first) and 54.
    trace(TCHK0, 0x21, 50, Words(6, codeOf(110)));
    EXPECT_EQ(kHit0 | kDone, dsySimPendingSources() & (kHit0 | kHit1 | kDone));
    EXPECT_EQ(110 | 1 << 11, reg(kRow0)) << "plane row 110, channel 3 failed";
    EXPECT_EQ(52, reg(kCol0));
    EXPECT_EQ(0, reg(kRow1));
    // A check destination draws into no plane.
    for (int p : {DSY_SIM_WFM0, DSY_SIM_WFM1, DSY_SIM_REF})
        EXPECT_EQ(0, dsySimPixel(p, 52, 110)) << p;
    EXPECT_EQ(0xFF, dsySimPixel(DSY_SIM_TMPL0, 52, 110));

    // A trace that misses raises nothing and leaves the latched words.
    dsySimWithdrawSources(0xFF);
    trace(TCHK0, 0x00, 50, Words(6, codeOf(130)));
    EXPECT_EQ(0, dsySimPendingSources() & kHit0);
    EXPECT_EQ(110 | 1 << 11, reg(kRow0));

    // The next pass is armed again: its own first hit, its own channel.
    trace(TCHK0, 0x05, 53, Words(3, codeOf(105)));
    EXPECT_EQ(kHit0, dsySimPendingSources() & kHit0);
    EXPECT_EQ(105 | 1 << 9, reg(kRow0)) << "channel 1 (identifier 0)";
    EXPECT_EQ(54, reg(kCol0));
}

TEST_F(DsySimTemplateHit, TemplatesTheirBitsAndSenses)
{
    // Template 0 is tested on bit 0x40, template 1 on bit 0x80.
    templateRun(DSY_SIM_TMPL0, 60, 200, 200, 0x80);   // not template 0's bit
    templateRun(DSY_SIM_TMPL0, 61, 200, 200, 0x40);
    templateRun(DSY_SIM_TMPL1, 60, 200, 200, 0x80);
    templateRun(DSY_SIM_TMPL1, 61, 200, 200, 0x40);   // not template 1's bit
    struct Case {
        const char* name;
        int destination;
        UINT16 sense;
        UINT8 sources;
        UINT16 col0, col1;
    } cases[] = {
        {"template 0 only", TCHK0, 0, kHit0, 61, 0},
        {"template 1 only", TCHK1, 0, kHit1, 0, 60},
        {"both templates", TCHKS01, 0, kHit0 | kHit1, 61, 60},
        // Outside the template: the first column whose pixel lacks the bit.
        {"template 0 outside", TCHK0, 1, kHit0, 60, 0},
        {"template 1 outside", TCHKS01, 2, kHit0 | kHit1, 61, 61},
    };
    for (const Case& c : cases) {
        dsySimReset();
        templateRun(DSY_SIM_TMPL0, 60, 200, 200, 0x80);
        templateRun(DSY_SIM_TMPL0, 61, 200, 200, 0x40);
        templateRun(DSY_SIM_TMPL1, 60, 200, 200, 0x80);
        templateRun(DSY_SIM_TMPL1, 61, 200, 200, 0x40);
        setReg(kSense, c.sense);
        trace(c.destination, 0x10, 60, Words(2, codeOf(200)));
        EXPECT_EQ(c.sources, dsySimPendingSources() & (kHit0 | kHit1)) << c.name;
        if (c.sources & kHit0) {
            EXPECT_EQ(c.col0, reg(kCol0)) << c.name;
            EXPECT_EQ(200 | 1 << 10, reg(kRow0)) << c.name;
        }
        if (c.sources & kHit1) {
            EXPECT_EQ(c.col1, reg(kCol1)) << c.name;
            EXPECT_EQ(200 | 1 << 10, reg(kRow1)) << c.name;
        }
    }
}

TEST_F(DsySimTemplateHit, NormalDestinationsAndIdentifiersBeyondTheChannelsSetNoHitOrFailBit)
{
    templateRun(DSY_SIM_TMPL0, 70, 0, 404, 0xFF);
    // Drawn into WFM0 over the template: no test.
    trace(0, 0x21, 70, Words(1, codeOf(150)));
    EXPECT_EQ(0, dsySimPendingSources() & kHit0);
    EXPECT_NE(0, dsySimPixel(DSY_SIM_WFM0, 70, 150));
    // A math identifier (4) hits without a channel's fail bit.
    trace(TCHK0, 0x41, 70, Words(1, codeOf(150)));
    EXPECT_EQ(kHit0, dsySimPendingSources() & kHit0);
    EXPECT_EQ(150, reg(kRow0));
}

TEST_F(DsySimTemplateHit, ASornelTraceIntoACheckDestinationIsTestedPixelByPixel)
{
    // A channel's trace keeps its Sornel type when it is sent to the check: it must
    // be tested, not accumulated into intensity counts that never reach a template.
    templateRun(DSY_SIM_TMPL0, 80, 100, 120, 0xFF);
    // Sornel rows are biased by 200, not 256: code of plane row 54 lands on row 110.
    trace(TCHK0, 0x01, 78, Words(4, codeOf(54)), true);
    EXPECT_EQ(kHit0, dsySimPendingSources() & kHit0);
    EXPECT_EQ(110 | 1 << 9, reg(kRow0));
    EXPECT_EQ(80, reg(kCol0));
    for (int p : {DSY_SIM_WFM0, DSY_SIM_WFM1, DSY_SIM_REF})
        EXPECT_EQ(0, dsySimPixel(p, 80, 110)) << p;
    // Off the template: no hit.
    dsySimWithdrawSources(0xFF);
    trace(TCHK0, 0x01, 78, Words(4, codeOf(20)), true);
    EXPECT_EQ(0, dsySimPendingSources() & kHit0);
}

}  // namespace
