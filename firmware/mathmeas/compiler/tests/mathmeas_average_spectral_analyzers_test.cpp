// AVG, MIN, MAX and the spectral functions on hand-built postfix statements
// through the real semantic pass: the extra parameters they insert (names,
// types, headers, order), the spectral settings of the math being defined, the
// output length and the refusals of static sources and of an empty spectrum.
#include "mathmeas/compiler/mathmeas_average_spectral_analyzers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mathmeas_analyzer_lexicon.h"

namespace average_spectral_test {

using lexicon::Analysis;
using lexicon::SpectralView;

// Keys into the tables of the SpectralView. The span, the centre and the FFT length are stored
// under a pair of key and math element, the two charges under the key alone, as settings() below
// shows.
constexpr uint32_t kFftLength = 0x010880D4u, kSpan = 0x01090060u, kCentre = 0x01084060u, kPreCharge = 0x001A40D0u,
                   kPostCharge = 0x001A00D0u, kSampleInterval = 0x00688060u;
// Compared with the whole string analyse() returns, so it has to match the compiler's message
// letter for letter.
const char* const kTooComplex = "Expression is too complex, cannot generate code";

class AverageAndSpectralFunctions : public Analysis {
protected:
    // The settings of MATH2 (element 1; MATH1's stay the definition's) and
    // channel 1's sample interval and charges.
    static void settings(SpectralView& view, int32_t fft, double span, double centre, double interval)
    {
        // The sample interval is stored under element 0xFFFFFFFF and not under the math's index,
        // so the same entry serves the MATH2 tests and the MATH1 test further down.
        view.doubles[{kSampleInterval, 0xFFFFFFFFu}] = interval;
        // Elements count from 0, so element 1 is MATH2. A statement that assigns to MATH1 would
        // not see the values set here, which is why the tests that call settings() target MATH2.
        view.longs[{kFftLength, 1}] = fft;
        view.doubles[{kSpan, 1}] = span;
        view.doubles[{kCentre, 1}] = centre;
        // The 16 and 8 come back in the tests below as the charge points of the spectrum's header
        // and as the extra points of the math's whole record.
        view.shorts[kPreCharge] = 16;
        view.shorts[kPostCharge] = 8;
    }
    // Returns null when the stack has no semantic state for the text. Callers that use the result
    // at once would crash on that instead of failing, hence the ASSERT_NE checks in front of most
    // uses.
    static const WfmFacade* header(MathMeasTokenStack& stack, const char* text)
    {
        MathMeasSemanticState* s = state(stack, text);
        return s != nullptr ? s->getExpectedWaveform(false) : nullptr;
    }
};

TEST_F(AverageAndSpectralFunctions, AvgMinAndMaxKeepTheirResultInTheNextPersistentTemporaryOfALiveSource)
{
    for (const char* f : {"AVG", "MIN", "MAX"}) {
        SCOPED_TRACE(f);
        during([&](SpectralView&) {
            MathMeasTokenStack refused;
            // REF1 is a static source. The refusal has to be non-recoverable as well as carry the
            // right text, so both are checked.
            build(refused, {"REF1", f, "MATH1", "=", ";"});
            MathMeasStatus s1;
            EXPECT_EQ(analyse(refused, s1), "Source Wfm for Avg/Min/Max operator is not Live");
            EXPECT_TRUE(s1.MathMeasIsNonRecoverable());

            MathMeasTokenStack stack;
            // The function is used twice in one statement, so the two running results must not
            // share a temporary: the CH1 operator gets TEMP0 and the CH2 operator gets TEMP1.
            build(stack, {"CH1", f, "CH2", f, "+", "MATH1", "=", ";"});
            MathMeasStatus s2;
            ASSERT_EQ(analyse(stack, s2), "");
            const std::string F = f;
            // In these expected texts the tokens the pass inserted carry a slash and a number,
            // while the words given to build() stand bare. The temporary sits between the source
            // and its operator, because in postfix order a parameter must come before the function
            // that takes it.
            EXPECT_EQ(texts(stack), "CH1 MATH_PERS_WFM_TEMP0/6 " + F + " CH2 MATH_PERS_WFM_TEMP1/6 " + F + " + MATH1 = ;");
            for (int i = 0; i < 2; ++i) {
                MathMeasTokenStackElem* t = find(stack, f, i);
                ASSERT_NE(t, nullptr);
                // The sum of 2 together with the added count of 1 pins the function's own operand
                // count at 1: the pass must count its parameter apart from what the user wrote.
                EXPECT_EQ(t->MathMeasFetchOperandCount() + t->MathMeasFetchAddedOperandCount(), 2);
                EXPECT_EQ(t->MathMeasFetchAddedOperandCount(), 1);
            }
            // The running result is shaped like the function's result and
            // reaches its code after the source.
            const WfmFacade* running = header(stack, "MATH_PERS_WFM_TEMP0");
            ASSERT_NE(running, nullptr);
            EXPECT_EQ(running->getWaveformDataType(0), WFMDATA_VECTOR);
            EXPECT_EQ(running->getExplicitDimensionFormat(0, 0), EXPLICIT_FP32);
            // Compared with the function's own header and not with a number, so the check holds
            // whatever record length the source has.
            EXPECT_EQ(running->getRecordLength(0, 0), header(stack, f)->getRecordLength(0, 0));
            EXPECT_EQ(state(stack, "MATH_PERS_WFM_TEMP0")->fetchAddressType(), NORMAL);
        });
    }
}

TEST_F(AverageAndSpectralFunctions, AnEleventhPersistentTemporaryOfAStatementIsTooComplex)
{
    // Ten nested calls use TEMP0 to TEMP9 and just fit. The eleventh would need TEMP10 and has to
    // be refused.
    for (int nesting : {10, 11}) {
        SCOPED_TRACE(nesting);
        during([&](SpectralView&) {
            MathMeasTokenStack stack;
            std::vector<std::string> words{"CH1"};
            // In postfix a run of the same operator is nesting: after CH1, the second AVG takes
            // the result of the first, and so on.
            for (int i = 0; i < nesting; ++i)
                words.push_back("AVG");
            for (const char* w : {"MATH1", "=", ";"})
                words.push_back(w);
            build(stack, words);
            MathMeasStatus status;
            const std::string error = analyse(stack, status);
            // Checked for both depths: in the refused statement the first ten temporaries are
            // still inserted before the pass gives up, so a failed analysis leaves the stack
            // changed.
            EXPECT_EQ(find(stack, "MATH_PERS_WFM_TEMP9") != nullptr, true);
            // The search cannot hit TEMP1 by accident, because an inserted token's text goes on
            // with a slash there, as in MATH_PERS_WFM_TEMP1/6.
            EXPECT_EQ(texts(stack).find("MATH_PERS_WFM_TEMP10"), std::string::npos);
            if (nesting == 10) {
                EXPECT_EQ(error, "");
            } else {
                EXPECT_EQ(error, kTooComplex);
                EXPECT_TRUE(status.MathMeasIsNonRecoverable());
            }
        });
    }
}

TEST_F(AverageAndSpectralFunctions, ASpectrumOfTheWholeExpressionIsWrittenStraightIntoTheTarget)
{
    during([&](SpectralView& view) {
        // The bin width is 1 / (100000 * 1e-8 s) = 1000 Hz, so the span of 1e6 Hz holds 1000 bins.
        // That is the 1000 in the expected texts, and the range starts at 500e3 - 1e6 / 2 = 0 Hz.
        settings(view, 100000, 1e6, 500e3, 1e-8);
        // The two rows differ in where the output goes. With the exclamation mark on the
        // function's word, the target itself is inserted as output and the work buffer takes
        // TEMP0. Without it, the output needs TEMP0 and the work buffer moves on to TEMP1. The
        // mark is not part of the token's text afterwards.
        const struct {
            const char* what;
            std::vector<std::string> tail;   // after the source
            const char* texts;
            const char* output;   // the output token's text
            MathMeasTokenType outputType;
            const char* work;
        } cases[] = {
            {"the whole expression",
             {"SPECTRALMAG!", "MATH2", "=", ";"},
             "CH1 MATH2/3 MATH_PERS_WFM_TEMP0/6 1e-08/0 1000/0 SPECTRALMAG MATH2 = ;",
             "MATH2",
             MATHMEAS_TARGET_TOKEN,
             "MATH_PERS_WFM_TEMP0"},
            {"nested deeper",
             {"SPECTRALMAG", "#", "MATH2", "=", ";"},
             "CH1 MATH_PERS_WFM_TEMP0/6 MATH_PERS_WFM_TEMP1/6 1e-08/0 1000/0 SPECTRALMAG # MATH2 = ;",
             "MATH_PERS_WFM_TEMP0",
             MATHMEAS_PERSISTENT_WFM_TEMP_TOKEN,
             "MATH_PERS_WFM_TEMP1"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            MathMeasTokenStack stack;
            // build() appends to the stack, so the source and the tail of the case form one
            // statement.
            build(stack, {"CH1"});
            build(stack, c.tail);
            MathMeasStatus status;
            ASSERT_EQ(analyse(stack, status), "");
            EXPECT_EQ(texts(stack), c.texts);
            MathMeasTokenStackElem* spectral = find(stack, "SPECTRALMAG");
            ASSERT_NE(spectral, nullptr);
            EXPECT_EQ(spectral->MathMeasFetchOperandCount(), 1);
            // The four added operands are, in this order, the output, the work buffer, the sample
            // interval and the output length. The source stays the single operand of the
            // function's own.
            EXPECT_EQ(spectral->MathMeasFetchAddedOperandCount(), 4);
            // In the first case MATH2 stands in the stack twice, as the inserted output and as the
            // statement's own target. The inserted one comes first, and the MathMeasIsInserted
            // check below would fail on the other.
            MathMeasTokenStackElem* output = find(stack, c.output);
            ASSERT_NE(output, nullptr);
            EXPECT_EQ(output->MathMeasFetchTokenType(), c.outputType);
            EXPECT_TRUE(output->MathMeasIsInserted());

            // The work buffer: five FFT lengths of floats, one static record.
            const WfmFacade* work = header(stack, c.work);
            ASSERT_NE(work, nullptr);
            EXPECT_EQ(work->getExplicitDimensionFormat(0, 0), EXPLICIT_FP32);
            // 5 * 100000 = 500000: the buffer grows with the FFT length, not with the 1000 points
            // that are put out.
            EXPECT_EQ(work->getRecordLength(0, 0), 500000u);
            // Zero although settings() gave channel 1 charges of 16 and 8: the work buffer does
            // not take over the charges of the time base.
            EXPECT_EQ(work->getNumPreChargePoints(0, 0), 0u);
            EXPECT_EQ(work->getNumPostChargePoints(0, 0), 0u);
            EXPECT_EQ(work->getWaveformSetType(), WFMSET_SINGLE);
            EXPECT_NE(work->isWfmSetStatic(), 0u);

            // The sample interval and the output length, as numbers.
            EXPECT_DOUBLE_EQ(find(stack, "1e-08")->MathMeasFetchValue(), 1e-8);
            EXPECT_DOUBLE_EQ(find(stack, "1000")->MathMeasFetchValue(), 1000.0);
        }
        // A persistent output is a spectrum of L floats over the span.
        MathMeasTokenStack nested;
        build(nested, {"CH1", "SPECTRALMAG", "#", "MATH2", "=", ";"});
        MathMeasStatus status;
        ASSERT_EQ(analyse(nested, status), "");
        const WfmFacade* out = header(nested, "MATH_PERS_WFM_TEMP0");
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->getBaseType(0, 0), BASE_SPECTRAL_MAG);
        EXPECT_EQ(out->getExplicitDimensionFormat(0, 0), EXPLICIT_FP32);
        EXPECT_EQ(out->getRecordLength(0, 0), 1000u);
        EXPECT_EQ(out->getNumPreChargePoints(0, 0), 16u);
        EXPECT_EQ(out->getNumPostChargePoints(0, 0), 8u);
        // The spacing of the points is the bin width, 1 / (100000 * 1e-8) = 1000 Hz. The view
        // scale below is a tenth of the span, 1e6 / 10 = 1e5.
        EXPECT_DOUBLE_EQ(out->getImplicitDimensionScale(0, 0), 1000.0);
        EXPECT_DOUBLE_EQ(out->getImplicitDimensionUserViewScale(0, 0), 1e5);
        EXPECT_DOUBLE_EQ(out->getImplicitDimensionUserViewOffset(0, 0), 0.0);
        EXPECT_DOUBLE_EQ(out->getTriggerDelay(0, 0), 0.0);
    });
}

TEST_F(AverageAndSpectralFunctions, TheSpectrumsHeaderSpansTheMathsSettings)
{
    // A span of 1 MHz in 1 kHz bins: L = 1000, from 0 Hz or from 1.5 MHz.
    for (const double centre : {500e3, 2e6}) {
        SCOPED_TRACE(centre);
        // 500e3 is half of the 1 MHz span passed to settings() below, so the two numbers have to
        // change together. A centre of 2e6 gives a start of 1.5e6 Hz.
        const double start = centre - 500e3;
        during([&](SpectralView& view) {
            settings(view, 100000, 1e6, centre, 1e-8);
            // Magnitude and phase share the whole horizontal axis; their base type and the
            // vertical view scale are what tells them apart here.
            const struct {
                const char* function;
                BaseType base;
                double viewScale;
            } cases[] = {{"SPECTRALMAG", BASE_SPECTRAL_MAG, 20.0}, {"SPECTRALPHASE", BASE_SPECTRAL_PHASE, 90.0}};
            for (const auto& c : cases) {
                SCOPED_TRACE(c.function);
                MathMeasTokenStack stack;
                build(stack, {"CH1", std::string(c.function) + "!", "MATH2", "=", ";"});
                MathMeasStatus status;
                ASSERT_EQ(analyse(stack, status), "");
                const WfmFacade* h = header(stack, c.function);
                ASSERT_NE(h, nullptr);
                EXPECT_DOUBLE_EQ(h->getImplicitDimensionScale(0, 0), 1000.0);
                EXPECT_DOUBLE_EQ(h->getImplicitDimensionUserViewScale(0, 0), 100e3);
                EXPECT_DOUBLE_EQ(h->getImplicitDimensionUserViewOffset(0, 0), start);
                // Both starts fall on a whole bin (0 and 1500 bins of 1000 Hz), so here the first
                // point equals the left edge of the view. The next test has cases where the two
                // differ.
                EXPECT_DOUBLE_EQ(h->getImplicitDimensionOffset(0, 0), start);
                EXPECT_DOUBLE_EQ(h->getHorizontalReference(0, 0), 0.0);
                EXPECT_DOUBLE_EQ(h->getTriggerDelay(0, 0), start);
                EXPECT_EQ(h->getBaseType(0, 0), c.base);
                EXPECT_EQ(h->getExplicitDimensionFormat(0, 0), EXPLICIT_FP32);
                EXPECT_EQ(h->getRecordLength(0, 0), 1000u);
                EXPECT_EQ(h->getNumPreChargePoints(0, 0), 16u) << "the time base's charges";
                EXPECT_EQ(h->getNumPostChargePoints(0, 0), 8u);
                EXPECT_DOUBLE_EQ(h->getExplicitDimensionUserViewScale(0, 0), c.viewScale);
            }
        });
    }
}

TEST_F(AverageAndSpectralFunctions, TheSpectrumsAxisIsTheFftBinsTheBodyWrites)
{
    // 16000 points at 100 MS/s: bins of 6250 Hz. A span of 256 bins rounds to
    // 500 points, whose spacing stays the bin width (not span / 500); the first
    // point is the first whole bin of the range, or 0 Hz when the range would
    // start below it.
    const struct {
        const char* what;
        double span, centre;
        // 1.6e6 / 6250 = 256 bins become 500 points and 4.0e6 / 6250 = 640 bins become 500 as
        // well. Both fit rounding to the nearest multiple of 500.
        uint32_t points;
        // The bin index is rounded down. For a centre of 3.003e6 the range starts at 2.203e6 Hz,
        // which is bin 352.48, so the first point is bin 352, the same as for 3e6. For 0.5e6 the
        // range would start at -0.3e6 Hz and is moved to 0.
        double first;   // Hz
    } cases[] = {
        {"rounded up, range inside", 1.6e6, 3e6, 500, 352 * 6250.0},
        {"rounded up, range between bins", 1.6e6, 3.003e6, 500, 352 * 6250.0},
        {"range moved to 0 Hz", 1.6e6, 0.5e6, 500, 0.0},
        {"rounded down", 4.0e6, 10e6, 500, 1280 * 6250.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        during([&](SpectralView& view) {
            settings(view, 16000, c.span, c.centre, 1e-8);
            for (const char* function : {"SPECTRALMAG", "SPECTRALPHASE"}) {
                SCOPED_TRACE(function);
                MathMeasTokenStack stack;
                build(stack, {"CH1", std::string(function) + "!", "MATH2", "=", ";"});
                MathMeasStatus status;
                ASSERT_EQ(analyse(stack, status), "");
                const WfmFacade* h = header(stack, function);
                ASSERT_NE(h, nullptr);
                EXPECT_EQ(h->getRecordLength(0, 0), c.points);
                // 1 / (16000 * 1e-8) = 6250 Hz. Dividing the span by the points would give 1.6e6 /
                // 500 = 3200 Hz and label the bins with wrong frequencies.
                EXPECT_DOUBLE_EQ(h->getImplicitDimensionScale(0, 0), 6250.0);
                EXPECT_DOUBLE_EQ(h->getImplicitDimensionOffset(0, 0), c.first);
                EXPECT_DOUBLE_EQ(h->getTriggerDelay(0, 0), c.first);
                // The screen still shows the requested span.
                EXPECT_DOUBLE_EQ(h->getImplicitDimensionUserViewScale(0, 0), c.span / 10.0);
                // The view is not moved along with the data: in the case moved to 0 Hz this offset
                // stays at 0.5e6 - 0.8e6 = -0.3e6, while the first point lies at 0.
                EXPECT_DOUBLE_EQ(h->getImplicitDimensionUserViewOffset(0, 0), c.centre - c.span / 2.0);
            }
        });
    }
}

TEST_F(AverageAndSpectralFunctions, MathOnesSettingsAreReadFromTheWorkingValuesOfItsElement)
{
    during([&](SpectralView& view) {
        // Only channel 1's sample interval is the test's: MATH1's span and
        // centre are the definition's (element 0).
        view.doubles[{kSampleInterval, 0xFFFFFFFFu}] = 1e-9;
        // The expected values are read through the view instead of being repeated here, so the
        // test follows the definition when its defaults change.
        const double span = view.getDoubleAt(kSpan, 0, dbErrorAssert, 0.0);
        const double centre = view.getDoubleAt(kCentre, 0, dbErrorAssert, 0.0);
        // With a span of 0 the scale check below would merely compare 0 with 0, so a positive span
        // is required first.
        ASSERT_GT(span, 0.0);
        MathMeasTokenStack stack;
        build(stack, {"CH1", "SPECTRALMAG!", "MATH1", "=", ";"});
        MathMeasStatus status;
        const std::string error = analyse(stack, status);
        ASSERT_EQ(error, "");
        const WfmFacade* h = header(stack, "SPECTRALMAG");
        EXPECT_DOUBLE_EQ(h->getImplicitDimensionUserViewScale(0, 0), span / 10.0);
        EXPECT_DOUBLE_EQ(h->getImplicitDimensionUserViewOffset(0, 0), centre - span / 2.0);
    });
}

TEST_F(AverageAndSpectralFunctions, TheMathRecordIsTheOutputLengthAndAnEmptyOrStaticSpectrumIsRefused)
{
    // For the first row the bins are 1 / (10000 * 1e-9) = 100 kHz wide, and 500e6 / 100e3 gives
    // 5000 points, a multiple of 500 that needs no rounding.
    const struct {
        const char* what;
        int32_t fft;
        double interval, span, centre;
        uint32_t points;   // 0: refused
        const char* error;
    } cases[] = {
        {"half of the FFT", 10000, 1e-9, 500e6, 250e6, 5000, ""},
        // 100 bins of 1 MHz round down to no point: the span would be divided by 0.
        {"a span of less than half a width", 1000, 1e-9, 100e6, 250e6, 0, MATHMEAS_ERR_SPECTRAL_NO_POINTS},
        {"no sample interval", 10000, 0.0, 500e6, 250e6, 0, MATHMEAS_ERR_SPECTRAL_NO_POINTS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        during([&](SpectralView& view) {
            settings(view, c.fft, c.span, c.centre, c.interval);
            MathMeasTokenStack stack;
            build(stack, {"CH1", "SPECTRALMAG!", "MATH2", "=", ";"});
            MathMeasStatus status;
            // An EXPECT and not an ASSERT, so the status checks that follow still run and show the
            // error code when the message is wrong.
            EXPECT_EQ(analyse(stack, status), c.error);
            if (c.points == 0) {
                EXPECT_TRUE(status.MathMeasIsNonRecoverable());
                EXPECT_EQ(status.MathMeasFetchErrorCode(), 66);
            } else {
                EXPECT_EQ(status.MathMeasFetchErrorCode(), 0);
                EXPECT_EQ(header(stack, "SPECTRALMAG")->getRecordLength(0, 0), c.points);
                // The target's length includes the charges, 5000 + 16 + 8 = 5024, whereas
                // getRecordLength of the header above counts the 5000 points alone.
                EXPECT_EQ(state(stack, "")->getTargetRecordLength(0), c.points + 16 + 8) << "the math's whole record";
            }
        });
    }
    during([&](SpectralView& view) {
        // These are the settings of the first row above, which passes with CH1, so the refusal can
        // come from the static REF1 and not from the spectrum's length.
        settings(view, 10000, 500e6, 250e6, 1e-9);
        MathMeasTokenStack stack;
        build(stack, {"REF1", "SPECTRALMAG!", "MATH2", "=", ";"});
        MathMeasStatus status;
        EXPECT_EQ(analyse(stack, status), "Source Wfm for Spectral operator is not Live");
        EXPECT_TRUE(status.MathMeasIsNonRecoverable());
        EXPECT_EQ(status.MathMeasFetchErrorCode(), 66);
    });
}

}  // namespace average_spectral_test
