// The six library classes: which measurement each accepts, as one table over
// classes and names; a refused name answered NaN with 14 while a class that
// offers it measures; the pulse map's whole-gate crossing search answered
// from the list with the caller's polarity left alone.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "measurements/mathmeas_NRZ_measurements.h"
#include "measurements/meas_library.h"
#include "measurements/tests/meas_record_fixture.h"
#include "measurements/tests/pixmap_oracle.h"

namespace {

using meastest::measure;
using meastest::PixelMap;
using meastest::Record;

enum Cls { VYT, VNRZ, VRZ, PYT, PNRZ, PRZ, CLASSES };
const char* const kClassNames[CLASSES] = {"vector YT", "vector NRZ", "vector RZ", "pixel-map YT", "pixel-map NRZ",
                                          "pixel-map RZ"};

// One row of acceptance: the names and, per class, whether it offers them.
struct Row {
    std::vector<MathMeas_MeasName> names;
    bool accepts[CLASSES];
};

std::vector<MathMeas_MeasName> maskCounts()
{
    std::vector<MathMeas_MeasName> v{MEAS_MASKTOTALS};
    for (int n = MEAS_MASKCOUNT1; n <= MEAS_MASKCOUNT16; ++n)
        v.push_back(static_cast<MathMeas_MeasName>(n));
    return v;
}

std::vector<Row> acceptance()
{
    std::vector<MathMeas_MeasName> everywhere = {
        MEAS_NONE, MEAS_MIN, MEAS_MAX, MEAS_PEAKTOPEAK, MEAS_MID, MEAS_HIGH, MEAS_LOW, MEAS_AMPLITUDE, MEAS_HREF,
        MEAS_MREF, MEAS_LREF, MEAS_AREA, MEAS_ENERGY, MEAS_POVERSHOOT, MEAS_NOVERSHOOT, MEAS_PWIDTH, MEAS_NWIDTH,
        MEAS_PERIOD, MEAS_FREQUENCY, MEAS_MEAN, MEAS_RMS, MEAS_ACRMS, MEAS_MEANDBM, MEAS_refAmplitude,
        MEAS_REFLEVEL, MEAS_refHigh, MEAS_refLow, MEAS_GAIN, MEAS_STARTGATE, MEAS_ENDGATE};
    for (MathMeas_MeasName n : maskCounts())
        everywhere.push_back(n);
    return {
        {everywhere, {true, true, true, true, true, true}},
        {{MEAS_CROSS, MEAS_NCROSS, MEAS_PCROSS, MEAS_MCROSS1, MEAS_MCROSS2, MEAS_MCROSS3, MEAS_MCROSSX,
          MEAS_STARTCYCLE, MEAS_ENDCYCLE, MEAS_RISE, MEAS_FALL, MEAS_BURSTWIDTH, MEAS_PDUTY, MEAS_NDUTY, MEAS_CMEAN,
          MEAS_CRMS, MEAS_CAREA, MEAS_CENERGY, MEAS_DELAY, MEAS_PHASE, MEAS_PTOP, MEAS_pTopMean, MEAS_pTopMode,
          MEAS_pTopMax, MEAS_pTopSigma, MEAS_PBASE, MEAS_pBaseMean, MEAS_pBaseMode, MEAS_pBaseMin, MEAS_pBaseSigma,
          MEAS_EXTINCTIONRATIO, MEAS_EXTINCTIONPERCENT, MEAS_EXTINCTIONDB, MEAS_OMA},
         {true, false, false, true, true, true}},
        {{MEAS_QFACTOR, MEAS_PKPK_NOISE, MEAS_RMS_NOISE, MEAS_SNR, MEAS_NPTS_NOISE, MEAS_PKPK_JITTER,
          MEAS_RMS_JITTER, MEAS_NPTS_JITTER, MEAS_sixSigmaJitter},
         {false, false, false, true, true, true}},
        {{MEAS_EYE_HEIGHT, MEAS_EYE_WIDTH, MEAS_eyeOpenFactor, MEAS_pCross1Mean, MEAS_pCross1Sigma,
          MEAS_tCross1Mean, MEAS_tCross1Sigma, MEAS_tCross1PkPk, MEAS_tCross1Npts, MEAS_tCross2Mean,
          MEAS_tCross2Sigma, MEAS_tCross2PkPk, MEAS_tCross2Npts, MEAS_bitInterval, MEAS_bitRate, MEAS_pHiBit,
          MEAS_pLoBit, MEAS_VECP},
         {false, false, false, false, true, true}},
        {{MEAS_CROSSING_PERCENT, MEAS_DCD_TIME}, {false, false, false, false, true, false}},
        {{MEAS_suppressionRatio, MEAS_suppressionRatiodB, MEAS_suppressionRatioPct, MEAS_pulseSym},
         {false, false, false, false, false, true}},
        {{MEAS_AOPT, MEAS_AOPTDBM}, {true, true, true, true, false, false}},
        {{MEAS_TMIN, MEAS_TMAX, MEAS_HITS, MEAS_WAVEFORMS, MEAS_MEDIAN, MEAS_PEAKHITS, MEAS_SIGMA1, MEAS_SIGMA2,
          MEAS_SIGMA3, MEAS_STDDEV},
         {false, false, false, false, false, false}},
    };
}

// A step record for the vector classes, a pulse map (rising at 150 and 450,
// falling at 350) for the pixel-map ones.
class LibraryClasses : public ::testing::Test {
protected:
    LibraryClasses() : record(step())
    {
        // Levels a row thick, so that they have a spread.
        for (int t = 0; t < 50; ++t)
            for (int c = 0; c < 500; ++c)
                ++map.at(c, (c < 150 || (c >= 350 && c < 450) ? 60 : 140) + t % 2);
        env.setGating(mathenv::ON);
        env.setStartGate(0.0);
        env.setEndGate(1.0);
    }
    static std::vector<double> step()
    {
        std::vector<double> v(1000);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = i < 300 ? 0.0 : i < 320 ? (i - 300) / 20.0 : i < 700 ? 1.0 : 0.0;
        return v;
    }
    // The libraries come from a partition (null: the system's).
    static std::unique_ptr<Measurements> hold(Measurements* m) { return std::unique_ptr<Measurements>(m); }
    std::unique_ptr<Measurements> make(Cls c)
    {
        env.qmlSrcGet(0).init();
        Conversions_Strategy* v = record.conversion.get();
        Conversions_Strategy* p = map.s.get();
        switch (c) {
        case VYT: return hold(new (nullptr) VectorYT_Measurements(v, &env, &manager, nullptr));
        case VNRZ: return hold(new (nullptr) VectorNRZ_Measurements(v, &env, &manager, nullptr));
        case VRZ: return hold(new (nullptr) VectorRZ_Measurements(v, &env, &manager, nullptr));
        case PYT: return hold(new (nullptr) PixmapYT_Measurements(p, &env, &manager, nullptr));
        case PNRZ: return hold(new (nullptr) PixmapNRZ_Measurements(p, &env, &manager, nullptr));
        default: return hold(new (nullptr) PixmapRZ_Measurements(p, &env, &manager, nullptr));
        }
    }
    MathMeas_Environment env;
    MathMeas_Environment_Manager manager;
    Record<double> record;
    PixelMap map;
};

TEST_F(LibraryClasses, AcceptanceByClass)
{
    const int signal[CLASSES] = {0, 1, 2, 0, 1, 2};
    for (int c = 0; c < CLASSES; ++c) {
        std::unique_ptr<Measurements> lib = make(static_cast<Cls>(c));
        EXPECT_EQ(lib->getSignalType(), signal[c]) << kClassNames[c];
        const MeasurementSet& set = lib->getMeasurementSet();
        for (const Row& row : acceptance())
            for (MathMeas_MeasName n : row.names)
                EXPECT_EQ(set.has(n), row.accepts[c]) << kClassNames[c] << ", name " << n;
        // Every object of a class answers with the one set of its class.
        EXPECT_EQ(&make(static_cast<Cls>(c))->getMeasurementSet(), &set) << kClassNames[c];
    }
}

// Refused: NaN with 14 from the list's request; offered: measured.
TEST_F(LibraryClasses, RefusedAndMeasured)
{
    struct Case {
        Cls cls;
        MathMeas_MeasName name;
        bool measured;
    } cases[] = {
        {VYT, MEAS_RISE, true},          {VNRZ, MEAS_RISE, false},        {VRZ, MEAS_RISE, false},
        {PYT, MEAS_QFACTOR, true},       {PYT, MEAS_EYE_HEIGHT, false},   {PYT, MEAS_DCD_TIME, false},
        {PRZ, MEAS_DCD_TIME, false},     {PYT, MEAS_pulseSym, false},     {PNRZ, MEAS_pulseSym, false},
    };
    for (const Case& c : cases) {
        env.setSignalType(static_cast<uint32_t>(c.cls % 3));
        std::unique_ptr<Measurements> lib = make(c.cls);
        Qual q;
        const double v = measure(*lib, c.name, q);
        if (c.measured) {
            EXPECT_FALSE(qualIsError(q)) << kClassNames[c.cls] << " " << c.name << ": " << q;
            EXPECT_FALSE(std::isnan(v)) << kClassNames[c.cls] << " " << c.name;
        } else {
            EXPECT_EQ(q, QUAL_NO_WAVEFORM) << kClassNames[c.cls] << " " << c.name;
            EXPECT_TRUE(std::isnan(v)) << kClassNames[c.cls] << " " << c.name;
        }
    }
    // The step's 10-90 % rise: 16 samples of 1 ms.
    env.setSignalType(0);
    std::unique_ptr<Measurements> yt = make(VYT);
    Qual q;
    EXPECT_NEAR(measure(*yt, MEAS_RISE, q), 16e-3, 1e-4);
}

// A whole-gate search at the mid reference once the second mid crossing is
// known answers from the list and leaves the caller's polarity as it was.
TEST_F(LibraryClasses, PulseMapWholeGateSearchFromTheList)
{
    env.setSignalType(0);
    std::unique_ptr<Measurements> lib = make(PYT);
    Qual q;
    // The map's own crossings.
    EXPECT_NEAR(measure(*lib, MEAS_MCROSS1, q), 149.5, 1);
    EXPECT_EQ(lib->getCross1Polarity(), '+');
    EXPECT_NEAR(measure(*lib, MEAS_MCROSS2, q), 349.5, 1);
    const double mref = lib->fetchMeasValues(MEAS_MREF);
    lib->setMeasurement(MEAS_MCROSS1, 11.0, QUAL_GOOD);
    lib->setMeasurement(MEAS_MCROSS2, 22.0, QUAL_LOW_RESOLUTION);
    struct Case {
        char asked;
        double at;
        Qual qual;
    } cases[] = {{'?', 11.0, QUAL_GOOD}, {'+', 11.0, QUAL_GOOD}, {'-', 22.0, QUAL_LOW_RESOLUTION}};
    for (const Case& c : cases) {
        char polarity = c.asked;
        EXPECT_EQ(lib->genxcross(&polarity, mref, 0.0, 499.0, 1, QUAL_GOOD, &q), c.at) << c.asked;
        EXPECT_EQ(q, c.qual) << c.asked;
        EXPECT_EQ(polarity, c.asked);
    }
    // Backward, the surrogate searches: the last edge, rising.
    char polarity = '?';
    EXPECT_NEAR(lib->genxcross(&polarity, mref, 0.0, 499.0, -1, QUAL_GOOD, &q), 449.5, 1);
    EXPECT_EQ(polarity, '+');
    // Rise is the surrogate's: a vertical edge, under the two samples an edge
    // needs.
    EXPECT_LT(measure(*lib, MEAS_RISE, q), 2e-9);
    EXPECT_EQ(q, QUAL_LOW_RESOLUTION);
}

}  // namespace
