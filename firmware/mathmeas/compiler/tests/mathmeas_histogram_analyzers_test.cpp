// The histogram waveform: its header templates, the histogram keyword as a
// source and as the target, and the histogram assignments on hand-built
// postfix statements through the real semantic pass.
#include "mathmeas/compiler/mathmeas_histogram_analyzers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mathmeas_analyzer_lexicon.h"
#include "waveform/wfm_curve_state.h"

namespace histogram_test {

using lexicon::Analysis;
using lexicon::lexicon;
using lexicon::Shape;
using Generators = std::vector<MathMeasTokenCodeGenerator*>;

// Takes the getter as a member pointer, so one helper can read any units text with this signature.
// The zeroed buffer has one character more than MAX_UNITS_LENGTH, for the terminator.
std::string unitsOf(void (WfmFacade::*get)(char*, unsigned short, uint32_t) const, const WfmFacade& h)
{
    char text[MAX_UNITS_LENGTH + 1] = {};
    (h.*get)(text, 0, 0);
    return text;
}

TEST(HistogramHeaders, TheTemplateIs500UnsignedPointsOfTheHistogramSlot)
{
    std::unique_ptr<WfmFacade> h(histoCreateWfmHdrTemplate());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->getWaveformDataType(0), WFMDATA_VECTOR);
    EXPECT_EQ(h->getExplicitDimensionCount(0), 1);
    EXPECT_EQ(h->getExplicitDimensionFormat(0, 0), EXPLICIT_UINT32);
    EXPECT_EQ(h->getRecordLength(0, 0), 500u);
    EXPECT_EQ(h->getNumPreChargePoints(0, 0), 0u);
    EXPECT_EQ(h->getNumPostChargePoints(0, 0), 0u);
    EXPECT_EQ(h->getExplicitDimensionStorageType(0, 0), EXPLICIT_SAMPLE);
    EXPECT_DOUBLE_EQ(h->getExplicitDimensionScale(0, 0), 1.0);
    EXPECT_DOUBLE_EQ(h->getExplicitDimensionResolution(0, 0), 1.0);
    EXPECT_DOUBLE_EQ(h->getExplicitDimensionOffset(0, 0), 0.0);
    EXPECT_DOUBLE_EQ(h->getExplicitDimensionUserViewScale(0, 0), 1.0);
    EXPECT_DOUBLE_EQ(h->getExplicitDimensionUserViewOffset(0, 0), 0.0);
    EXPECT_EQ(h->getBaseType(0, 0), BASE_TIME);
    EXPECT_EQ(h->getWfmSetSlotID(), 22);
    // Only the bits under kFieldMask are compared; whatever else the word carries is left out of
    // the test.
    EXPECT_EQ(h->getCurveState(0, 0).word & WfmCurveStateFlags::kFieldMask, WfmCurveStateFlags(2, 2, 2, 2).word);
}

TEST(HistogramHeaders, AHorizontalHistogramHas500BinsOfTimeAVerticalOne200OfTheSourcesUnits)
{
    Shape s;
    std::unique_ptr<WfmFacade> source(lexicon::make(s));
    const struct {
        ExpStorageType storage;
        uint32_t bins;
        double scale, offset;
        // The horizontal histogram spreads 500 bins over time and so reports seconds, the vertical
        // one 200 bins over the source's volts. The bin width is the implicit scale: 200 bins of
        // 0.1 V cover 20 V.
        const char* units;
    } cases[] = {{EXPLICIT_HOR_HIST, 500, 5e-10, 1.6e-8, "s"}, {EXPLICIT_VERT_HIST, 200, 0.1, 0.0, "V"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bins);
        // A new template for each case, since the call below rewrites the header in place and a
        // second pass would start from the first one's result.
        std::unique_ptr<WfmFacade> h(histoCreateWfmHdrTemplate());
        histoCreateVertOrHorzWfmHdr(h.get(), c.storage, source.get());
        EXPECT_EQ(h->getExplicitDimensionStorageType(0, 0), c.storage);
        // The template's 32-bit counts become 64-bit ones, so the curve takes 8 bytes a bin: 4000
        // for 500 bins, 1600 for 200.
        EXPECT_EQ(h->getExplicitDimensionFormat(0, 0), EXPLICIT_UINT64);
        EXPECT_EQ(h->getRecordLength(0, 0), c.bins);
        EXPECT_EQ(h->getPostChargeStopOffsetInBytes(0, 0) - h->getCurvePreChargeOffsetInBytes(0, 0), 8 * c.bins);
        EXPECT_DOUBLE_EQ(h->getImplicitDimensionScale(0, 0), c.scale);
        EXPECT_DOUBLE_EQ(h->getImplicitDimensionUserViewScale(0, 0), c.scale);
        EXPECT_DOUBLE_EQ(h->getImplicitDimensionOffset(0, 0), c.offset);
        // The view offset stays 0 even for the horizontal histogram, whose own offset is 1.6e-8.
        EXPECT_DOUBLE_EQ(h->getImplicitDimensionUserViewOffset(0, 0), 0.0);
        EXPECT_EQ(unitsOf(&WfmFacade::getImplicitDimensionUnits, *h), c.units);
    }
}

class HistogramAssignments : public Analysis {
protected:
    // The header is put in the token's semantic state before the analysis, so a test can choose
    // the kind, source and static flag of the expression without relying on a keyword's own
    // header.
    static MathMeasTokenStackElem* operand(const char* name, const Shape& s)
    {
        MathMeasTokenStackElem* t = tok(MATHMEAS_PERSISTENT_WFM_TEMP_TOKEN, name);
        t->MathMeasFetchSemanticState()->setExpectedWaveform(lexicon::make(s));
        return t;
    }
};

TEST_F(HistogramAssignments, TheHistogramKeywordComesFromTheDatabaseAsASourceAndIsANewTemplateAsTheTarget)
{
    during([&](lexicon::SpectralView&) {
        MathMeasTokenStack source;
        build(source, {"HISTO"});
        MathMeasStatus s1;
        ASSERT_EQ(analyse(source, s1), "");
        const WfmFacade* h = state(source, "HISTO")->getExpectedWaveform(false);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->getWaveformSourceSlot(), 22);
        const ExpStorageType storage = h->getExplicitDimensionStorageType(0, 0);
        // The keyword alone is a source, and its header then describes whichever histogram the
        // database holds, so either orientation is accepted.
        EXPECT_TRUE(storage == EXPLICIT_VERT_HIST || storage == EXPLICIT_HOR_HIST) << storage;
        EXPECT_EQ(state(source, "HISTO")->fetchAddressType(), NORMAL);

        for (bool isStatic : {false, true}) {
            SCOPED_TRACE(isStatic ? "a static expression" : "a live expression");
            Shape s;
            s.isStatic = isStatic;
            s.source = 3;
            MathMeasTokenStack target;
            // Postfix order: the expression's operand comes first, then the target, then the
            // assignment that makes HISTO a target instead of a source.
            target.MathMeasPushTok(operand("A", s));
            build(target, {"HISTO", "*="});
            MathMeasStatus s2;
            ASSERT_EQ(analyse(target, s2), "");
            const WfmFacade* t = state(target, "HISTO")->getExpectedWaveform(false);
            ASSERT_NE(t, nullptr);
            // The target's own header stays the 500-point, 32-bit template. The conversion to
            // 64-bit bins shows in the assignment's header, which the next test reads.
            EXPECT_EQ(t->getExplicitDimensionFormat(0, 0), EXPLICIT_UINT32) << "the template";
            EXPECT_EQ(t->getRecordLength(0, 0), 500u);
            // The static flag and the source slot come from the expression on the left of the
            // target, not from the template.
            EXPECT_EQ(t->isWfmSetStatic() != 0, isStatic);
            EXPECT_EQ(t->getWaveformSourceSlot(), 3);
            // A target is reached by REFERENCE where the same keyword read as a source was NORMAL.
            EXPECT_EQ(state(target, "HISTO")->fetchAddressType(), REFERENCE);
        }
    });
}

TEST_F(HistogramAssignments, AnAssignmentAccumulatesAVectorOrAPixmapOnceAnAcquisitionInStep)
{
    lexicon::Lexicon& x = lexicon();
    Shape vector, pixmap;
    pixmap.kind = WFMDATA_PIXMAP;
    // The assignment operator selects the orientation, *= vertical and /= horizontal, while the
    // kind of the source selects the generator. The two choices are independent: a vector uses
    // histoVector both ways.
    const struct {
        const char* what;
        Shape source;
        const char* assignment;
        ExpStorageType storage;
        uint32_t bins;
        MathMeasTokenCodeGenerator* generator;
    } cases[] = {
        {"a vertical histogram of a vector", vector, "*=", EXPLICIT_VERT_HIST, 200, x.histoVector},
        {"a horizontal histogram of a vector", vector, "/=", EXPLICIT_HOR_HIST, 500, x.histoVector},
        {"a vertical histogram of a pixmap", pixmap, "*=", EXPLICIT_VERT_HIST, 200, x.histoPixmap},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        during([&](lexicon::SpectralView&) {
            MathMeasTokenStack stack;
            stack.MathMeasPushTok(operand("A", c.source));
            build(stack, {"HISTO", c.assignment, ";"});
            MathMeasStatus status;
            ASSERT_EQ(analyse(stack, status), "");
            MathMeasTokenStackElem* assignment = find(stack, c.assignment);
            ASSERT_NE(assignment, nullptr);
            MathMeasSemanticState* s = assignment->MathMeasFetchSemanticState();
            const WfmFacade* h = s->getExpectedWaveform(false);
            EXPECT_EQ(h->getExplicitDimensionStorageType(0, 0), c.storage);
            EXPECT_EQ(h->getExplicitDimensionFormat(0, 0), EXPLICIT_UINT64);
            EXPECT_EQ(h->getRecordLength(0, 0), c.bins);
            EXPECT_EQ(h->getWfmSetSlotID(), 22);
            EXPECT_EQ(s->fetchSourceReadMode(), SYNCHRONIOUS);
            EXPECT_EQ(assignment->MathMeasFetchAddedOperandCount(), 1);
            // The assignment's header has 200 bins in the vertical cases, yet the target's record
            // length is still taken from the 500-point template.
            EXPECT_EQ(s->getTargetRecordLength(0), 500u) << "the target's";
            ASSERT_EQ(stack.MathMeasFetchCodeBlockCount(), 1);
            // The list asked for is the non-threaded one. Its order matters: both sources come
            // before the accumulation that uses them, and the iterator closes the block.
            EXPECT_EQ(list(stack.MathMeasFetchCodeBlock(0), false),
                      (Generators{x.source, x.source, c.generator, x.iterate}))
                << "the target's code, the source's, the accumulation";
        });
    }
}

TEST_F(HistogramAssignments, AScalarIsRefusedAndAFailedPlacementLeavesTheReadMode)
{
    during([&](lexicon::SpectralView&) {
        MathMeasTokenStack scalar;
        build(scalar, {"2", "HISTO", "*=", ";"});
        MathMeasStatus s1;
        // A number has no record to count into bins, so the analysis ends with an error it cannot
        // recover from.
        EXPECT_EQ(analyse(scalar, s1), "Invalid assignment to a Histogram waveform");
        EXPECT_TRUE(s1.MathMeasIsNonRecoverable());

        // Threaded code offers the accumulation no list it can join.
        MathMeasTokenStack threaded;
        build(threaded, {"CH1", "@", "HISTO", "*=", ";"});
        MathMeasSemanticState* s = state(threaded, "*=");
        // The mode is saved before the analysis, because a refused placement must leave it as it
        // was. The last check keeps the comparison meaningful: had the mode been SYNCHRONIOUS from
        // the start, equality would prove nothing.
        const uint16_t before = s->fetchSourceReadMode();
        MathMeasStatus s2;
        EXPECT_NE(analyse(threaded, s2), "");
        EXPECT_TRUE(s2.MathMeasIsNonRecoverable());
        EXPECT_EQ(s->fetchSourceReadMode(), before);
        EXPECT_NE(before, SYNCHRONIOUS);
    });
}

}  // namespace histogram_test
