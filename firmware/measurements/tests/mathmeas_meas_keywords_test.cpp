// The measurement language's keywords select the measurement names they are
// documented with, the two snapshot keywords apart.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "mathmeas/compiler/mathmeas_keyword_tables.h"

namespace {

// Checks the keyword table in both directions against a list written out by hand. Each listed
// keyword must occur in exactly one table row and select the listed value, and each row that
// selects a single measurement must be listed. The values are plain numbers, so renumbering the
// enumerators fails here, and a new keyword needs an entry in the list as well as in the table.
struct Binding {
    const char* keyword;
    int name;
};

// Keyword and name value, in name order; a name may have two keywords.
const Binding bindings[] = {
    {"UNDEFINED", 0}, {"MENIMUM", 1}, {"TMIN", 3}, {"MEXIMUM", 4}, {"TMAX", 6}, {"PK2PK", 7}, {"MID", 8},
    {"HIGH", 9}, {"LOW", 10}, {"AMPLITUDE", 11}, {"HREF", 12}, {"MREF", 13}, {"LEVCROSS", 13}, {"LREF", 14},
    {"CROSS", 16}, {"NCROSS", 17}, {"PCROSS", 18}, {"MCROSS1", 19}, {"MCROSS2", 20}, {"MCROSS3", 21},
    {"MCROSSX", 22}, {"STARTCYCLE", 23}, {"ENDCYCLE", 24}, {"RISE", 26}, {"FALL", 27}, {"AREA", 28},
    {"ENERGY", 29}, {"CAREA", 30}, {"CENERGY", 31}, {"POVERSHOOT", 32}, {"NOVERSHOOT", 33}, {"BURST", 34},
    {"PWIDTH", 35}, {"NWIDTH", 36}, {"PERIOD", 37}, {"FREQUENCY", 38}, {"PDUTY", 39}, {"NDUTY", 40},
    {"MEAN", 41}, {"RMS", 42}, {"ACRMS", 43}, {"CMEAN", 44}, {"CRMS", 45}, {"MEANDBM", 47}, {"HITS", 50},
    {"WAVEFORMS", 51}, {"MEDIAN", 52}, {"PEAKHITS", 53}, {"SIGMA1", 54}, {"SIGMA2", 55}, {"SIGMA3", 56},
    {"STDDEV", 57}, {"EYEHEIGHT", 58}, {"EYEWIDTH", 59}, {"EYEOFACTOR", 60}, {"PCTCROSS", 61},
    {"DISTDUty", 63}, {"QFACTOR", 64}, {"PKPKNOISE", 65}, {"RMSNOISE", 66}, {"SNRATIO", 67},
    {"NPTSNOISE", 68}, {"PKPKJITTER", 69}, {"RMSJITTER", 70}, {"NPTSJITTER", 71}, {"EXTINCTRATIO", 72},
    {"EXTINCTPCT", 73}, {"EXTINCTDB", 74}, {"pTopMean", 75}, {"pTopMode", 76}, {"pTopMax", 77},
    {"pTopSigma", 78}, {"PTOP", 79}, {"pBaseMean", 80}, {"pBaseMode", 81}, {"pBaseMin", 82},
    {"pBaseSigma", 83}, {"PBASE", 84}, {"pCross1Mean", 85}, {"pCross1Sigma", 86}, {"tCross1Mean", 87},
    {"TIMCROSS", 87}, {"tCross1Sigma", 88}, {"tCross1PkPk", 89}, {"tCross1Npts", 90}, {"tCross2Mean", 91},
    {"tCross2Sigma", 92}, {"tCross2PkPk", 93}, {"tCross2Npts", 94}, {"SIXSIGMAJIT", 95}, {"BITTIME", 96},
    {"BITRATE", 97}, {"refAmplitude", 98}, {"REFLEVEL", 99}, {"refHigh", 100}, {"refLow", 101},
    {"pHiBit", 102}, {"pLoBit", 103}, {"SUPPRESSDB", 104}, {"SUPPRESSRATIO", 105}, {"SUPPRESSPCT", 106},
    {"PULSESYM", 107}, {"OMA", 108}, {"DELAY", 126}, {"GAIN", 127}, {"PHASE", 128}, {"VECP", 129},
    {"startGate", 130}, {"endGate", 131},
};

TEST(MeasurementKeywords, EveryKeywordSelectsItsName)
{
    // Strings rather than pointers, so that the lookup in the second pass compares text.
    std::set<std::string> documented;
    for (const Binding& b : bindings) {
        documented.insert(b.keyword);
        // Counting instead of stopping at the first match catches a keyword entered twice as well
        // as a missing one. Two keywords for one value are fine: MREF and LEVCROSS both select 13.
        int found = 0;
        for (const MathMeasMeasurementRow& row : MATHMEAS_MEASUREMENT_ROWS)
            if (std::strcmp(row.keyword, b.keyword) == 0) {
                // The match is case-sensitive, so mixed-case keywords such as pTopMean must be
                // spelled identically in both tables.
                ++found;
                EXPECT_EQ(static_cast<int>(row.measurement), b.name) << b.keyword;
            }
        EXPECT_EQ(found, 1) << b.keyword;
    }
    // The reverse pass finds rows that the list does not know.
    for (const MathMeasMeasurementRow& row : MATHMEAS_MEASUREMENT_ROWS) {
        if (row.measurement == MATHMEAS_NO_MEAS_NAME)
            continue;  // snapshot keywords run no single measurement
        EXPECT_TRUE(documented.count(row.keyword)) << row.keyword;
        // The end gate, 131, is the highest value a keyword may select; names above it have no
        // keyword.
        EXPECT_LE(static_cast<int>(row.measurement), MEAS_ENDGATE) << row.keyword;
    }
}

}  // namespace
