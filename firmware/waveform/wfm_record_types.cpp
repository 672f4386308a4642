#include "waveform/wfm_record_types.h"

#include <iterator>

#include "shellSym.h"

int WFM_HDR_DEBUG = 0;
SHELL_VAR(WFM_HDR_DEBUG);

namespace {

template <std::size_t N>
const char* nameIn(const char* const (&names)[N], int32_t value)
{
    return value >= 0 && static_cast<std::size_t>(value) < N ? names[value] : "NOT IN ENUMERATION";
}

const char* const kDataTypes[] = {"WFMDATA_SCALAR_MEAS", "WFMDATA_SCALAR_CONST", "WFMDATA_VECTOR",
                                  "WFMDATA_PIXMAP",      "WFMDATA_INVALID",      "WFMDATA_ZIZIR"};
const char* const kDisplayFormats[] = {"DSY_FORMAT_INVALID", "DSY_FORMAT_YT", "DSY_FORMAT_XY", "DSY_FORMAT_XYZ"};
const char* const kSweepModes[] = {"SWEEP_ROLL", "SWEEP_SAMPLE", "SWEEP_ET"};
const char* const kBaseTypes[] = {"BASE_TIME", "BASE_SPECTRAL_MAG", "BASE_SPECTRAL_PHASE"};
const char* const kDimensionTypes[] = {"DIMENSION_EXPLICIT", "DIMENSION_IMPLICIT", "DIMENSION_SCALAR"};
// EXPLICIT_INVALID_FORMAT is no usable format: its dump names it as outside.
const char* const kExpFormats[] = {"EXPLICIT_INT16",  "EXPLICIT_INT32", "EXPLICIT_UINT32",
                                   "EXPLICIT_UINT64", "EXPLICIT_FP32",  "EXPLICIT_FP64"};
const char* const kExpStorages[] = {"EXPLICIT_SAMPLE",    "EXPLICIT_MIN_MAX",   "EXPLICIT_VERT_HIST",
                                    "EXPLICIT_HOR_HIST",  "EXPLICIT_ROW_ORDER", "EXPLICIT_COLUMN_ORDER"};

const char* const kMeasNames[MEAS_NAMED_COUNT] = {
    "MEAS_NONE", "MEAS_MIN", "MEAS_MINVALID", "MEAS_TMIN", "MEAS_MAX", "MEAS_MAXVALID", "MEAS_TMAX",
    "MEAS_PEAKTOPEAK", "MEAS_MID", "MEAS_HIGH", "MEAS_LOW", "MEAS_AMPLITUDE", "MEAS_HREF", "MEAS_MREF",
    "MEAS_LREF", "MEAS_SAMPLECODE", "MEAS_CROSS", "MEAS_NCROSS", "MEAS_PCROSS", "MEAS_MCROSS1",
    "MEAS_MCROSS2", "MEAS_MCROSS3", "MEAS_MCROSSX", "MEAS_STARTCYCLE", "MEAS_ENDCYCLE", "MEAS_MCROSS1BACK",
    "MEAS_RISE", "MEAS_FALL", "MEAS_AREA", "MEAS_ENERGY", "MEAS_CAREA", "MEAS_CENERGY", "MEAS_POVERSHOOT",
    "MEAS_NOVERSHOOT", "MEAS_BURSTWIDTH", "MEAS_PWIDTH", "MEAS_NWIDTH", "MEAS_PERIOD", "MEAS_FREQUENCY",
    "MEAS_PDUTY", "MEAS_NDUTY", "MEAS_MEAN", "MEAS_RMS", "MEAS_ACRMS", "MEAS_CMEAN", "MEAS_CRMS",
    "MEAS_CACRMS", "MEAS_MEANDBM", "MEAS_AOPT", "MEAS_AOPTDBM", "MEAS_HITS", "MEAS_WAVEFORMS", "MEAS_MEDIAN",
    "MEAS_PEAKHITS", "MEAS_SIGMA1", "MEAS_SIGMA2", "MEAS_SIGMA3", "MEAS_STDDEV", "MEAS_EYE_HEIGHT",
    "MEAS_EYE_WIDTH", "MEAS_eyeOpenFactor", "MEAS_CROSSING_PERCENT", "MEAS_DCD_TIME", "MEAS_DCD_PERCENT",
    "MEAS_QFACTOR", "MEAS_PKPK_NOISE", "MEAS_RMS_NOISE", "MEAS_SNR", "MEAS_NPTS_NOISE", "MEAS_PKPK_JITTER",
    "MEAS_RMS_JITTER", "MEAS_NPTS_JITTER", "MEAS_EXTINCTIONRATIO", "MEAS_EXTINCTIONPERCENT",
    "MEAS_EXTINCTIONDB", "MEAS_pTopMean", "MEAS_pTopMode", "MEAS_pTopMax", "MEAS_pTopSigma", "MEAS_PTOP",
    "MEAS_pBaseMean", "MEAS_pBaseMode", "MEAS_pBaseMin", "MEAS_pBaseSigma", "MEAS_PBASE", "MEAS_pCross1Mean",
    "MEAS_pCross1Sigma", "MEAS_tCross1Mean", "MEAS_tCross1Sigma", "MEAS_tCross1PkPk", "MEAS_tCross1Npts",
    "MEAS_tCross2Mean", "MEAS_tCross2Sigma", "MEAS_tCross2PkPk", "MEAS_tCross2Npts", "MEAS_sixSigmaJitter",
    "MEAS_bitInterval", "MEAS_bitRate", "MEAS_refAmplitude", "MEAS_REFLEVEL", "MEAS_refHigh", "MEAS_refLow",
    "MEAS_pHiBit", "MEAS_pLoBit", "MEAS_suppressionRatio", "MEAS_suppressionRatiodB",
    "MEAS_suppressionRatioPct", "MEAS_pulseSym", "MEAS_OMA", "MEAS_MASKTOTALS", "MEAS_MASKCOUNT1",
    "MEAS_MASKCOUNT2", "MEAS_MASKCOUNT3", "MEAS_MASKCOUNT4", "MEAS_MASKCOUNT5", "MEAS_MASKCOUNT6",
    "MEAS_MASKCOUNT7", "MEAS_MASKCOUNT8", "MEAS_MASKCOUNT9", "MEAS_MASKCOUNT10", "MEAS_MASKCOUNT11",
    "MEAS_MASKCOUNT12", "MEAS_MASKCOUNT13", "MEAS_MASKCOUNT14", "MEAS_MASKCOUNT15", "MEAS_MASKCOUNT16",
    "MEAS_DELAY", "MEAS_GAIN", "MEAS_PHASE", "MEAS_VECP", "MEAS_STARTGATE", "MEAS_ENDGATE"};
static_assert(std::size(kMeasNames) == MEAS_NAMED_COUNT);

}  // namespace

const char* wfmDataTypeName(int32_t value) { return nameIn(kDataTypes, value); }
const char* displayFormatName(int32_t value) { return nameIn(kDisplayFormats, value); }
const char* sweepModeName(int32_t value) { return nameIn(kSweepModes, value); }
const char* baseTypeName(int32_t value) { return nameIn(kBaseTypes, value); }
const char* dimensionTypeName(int32_t value) { return nameIn(kDimensionTypes, value); }
const char* expFormatName(int32_t value) { return nameIn(kExpFormats, value); }
const char* expStorageName(int32_t value) { return nameIn(kExpStorages, value); }

const char* measIndexName(int index)
{
    return index >= 0 && index < MEAS_NAMED_COUNT ? kMeasNames[index] : nullptr;
}
