/*
 * Computes waveform measurements on demand and caches each result with its quality in a list owned
 * by the environment. MathMeas_Select_Measurement_Library picks a class by data, storage and
 * signal type. A request then enters at doMeasurement, which calculates only while the list still
 * says QUAL_NOTYETCOMPUTED; calcMeasurement rejects names outside the class's set, and
 * execMeasurement finds the member function through the table built from kOperations. One such
 * function may store several results, so asking for one name can settle others. Objects built on
 * the same environment share the list, so they see each other's results.
 */
#include "measurements/meas_library.h"
#include "measurements/mathmeas_NRZ_measurements.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "mathmeas/conversions/mathmeas_pixmap_conversions.h"
#include "memLib.h"
#include "waveform/wfm_facade.h"
#include "measurements/mathmeas_statcross.h"
#include "platform/log/sys_assert.h"

// The expression is evaluated in each use and its text becomes part of the message. That is why a
// negated string literal works as an unconditional failure: it is false, and #expr prints the
// string. Being a plain expression, the macro can stand before a return on the same line.
#define LIBRARY_ASSERT(expr)                                                                        \
    ((expr) ? static_cast<void>(0)                                                                  \
            : __assert("Assertion failed: " #expr ", file measurements/mathmeas_measurements, line " \
                       SYS_ASSERT_STR(__LINE__) "\n"))

// ---- Results list ----

MathMeas_QualMeasList::MathMeas_QualMeasList()
{
    // NaN is the starting value, so reading a name before anything has stored it gives NaN and not
    // a believable number.
    for (Entry& e : entries)
        e = Entry{dblNAN(), QUAL_NOTYETCOMPUTED};
    // The result is ignored on purpose: the call builds the static set now, so it exists before
    // getUserMeasValues first needs it.
    horzIndexSet();
    init();
}

// The set marks the names whose stored value is a horizontal index and not yet a time;
// getUserMeasValues consults it to decide whether to scale. The local static is built once, on the
// first call, and shared by all lists.
const MeasurementSet& MathMeas_QualMeasList::horzIndexSet()
{
    static const MeasurementSet set = [] {
        MeasurementSet s;
        s.add(horzIndexMeasurementList);
        return s;
    }();
    return set;
}

// Forgets the results by quality alone. The old numbers stay in place, as do dHorzScale and
// dHorzOffset, so after this call a value means nothing until its quality has changed from
// QUAL_NOTYETCOMPUTED.
void MathMeas_QualMeasList::init()
{
    for (Entry& e : entries)
        e.qual = QUAL_NOTYETCOMPUTED;
    // The same '?' is what Measurements::getCross1Polarity returns when there is no list, so
    // callers have one mark for an unknown polarity.
    lCross1Polarity = '?';
}

// An out-of-range name is an assertion failure here, whereas the accessors in Measurements test
// the name first and ignore it or return an error result.
Qual MathMeas_QualMeasList::get(int32_t name) const
{
    LIBRARY_ASSERT(name >= 0 && name < MATHMEAS_MEAS_NAMES);
    return entries[name].qual;
}

// Changes the quality and keeps the stored value.
void MathMeas_QualMeasList::set(int32_t name, Qual qual)
{
    LIBRARY_ASSERT(name >= 0 && name < MATHMEAS_MEAS_NAMES);
    entries[name].qual = qual;
}

double MathMeas_QualMeasList::value(int32_t name) const
{
    LIBRARY_ASSERT(name >= 0 && name < MATHMEAS_MEAS_NAMES);
    return entries[name].value;
}

// Changes the value and keeps the quality, so a name at QUAL_NOTYETCOMPUTED still counts as not
// calculated.
void MathMeas_QualMeasList::setValue(int32_t name, double v)
{
    LIBRARY_ASSERT(name >= 0 && name < MATHMEAS_MEAS_NAMES);
    entries[name].value = v;
}

void MathMeas_QualMeasList::set(int32_t name, Qual qual, double v)
{
    LIBRARY_ASSERT(name >= 0 && name < MATHMEAS_MEAS_NAMES);
    entries[name] = Entry{v, qual};
}

// Converts index results to horizontal units on the way out; the list itself keeps the raw index.
// With dHorzScale 2e-12 and dHorzOffset 1e-9, a stored index of 100 is returned as 100 * 2e-12 +
// 1e-9 = 1.2e-9. Other names are returned as stored, and NaN stays NaN through the arithmetic.
double MathMeas_QualMeasList::getUserMeasValues(unsigned short name) const
{
    const double v = value(name);
    return horzIndexSet().has(name) ? v * dHorzScale + dHorzOffset : v;
}

// ---- Allocation ----

namespace {
// One pointer-sized word ahead of the object; blocks are 16-byte aligned, so the
// object stays 8-byte aligned.
constexpr size_t kAhead = sizeof(PART_ID);
}  // namespace

// Writes the partition into the word ahead of the object, because operator delete receives only
// the object's address. With 8-byte pointers a 200-byte object takes a 208-byte block, and the
// caller gets the address 8 bytes into it. A null partition is recorded as null and means the
// system partition, here and in delete.
void* Measurements::operator new(size_t size, PART_ID partition)
{
    auto* block = static_cast<char*>(memPartAlloc(partition != nullptr ? partition : memSysPartId,
                                                  static_cast<unsigned>(size + kAhead)));
    LIBRARY_ASSERT(block != nullptr);
    *reinterpret_cast<PART_ID*>(block) = partition;
    return block + kAhead;
}

// Steps back over the hidden word to reach the address memPartAlloc returned, which is the one
// memPartFree needs. It works only for objects made by the matching operator new, since the word
// ahead must hold their partition.
void Measurements::operator delete(void* object)
{
    if (object == nullptr)
        return;
    char* block = static_cast<char*>(object) - kAhead;
    // Read before the block is freed, because the word lies inside the block. The destructor has
    // already run, but the word is outside the object and so is untouched.
    const PART_ID partition = *reinterpret_cast<PART_ID*>(block);
    memPartFree(partition != nullptr ? partition : memSysPartId, block);
}

// ---- Dispatch table ----

namespace {

using Op = double (Measurements::*)(Qual*);
using Op2 = double (Measurements::*)(Measurements*, Qual*);

// One operation: the name it answers with its own result and the names whose
// results it stores for the list (ended by MEAS_NONE, never one of them).
struct Operation {
    // The name whose value and quality the function itself returns.
    MathMeas_MeasName direct;
    Op op;
    // Used in place of op by measurements that compare two sources. Each row sets exactly one of
    // the two pointers. A row with op2 must leave the through list empty, because execMeasurement
    // runs op for through names without testing op2.
    Op2 op2;
    // Unused slots are zero-filled, and the loops stop at the first MEAS_NONE, so the ending
    // relies on MEAS_NONE being zero. The MEAS_MASKTOTALS row fills all 16 slots and has no
    // ending; there the array bound stops the loop.
    MathMeas_MeasName through[16];
};

// Rows may stand in any order, because lookups go through routes() and not by position. A function
// must store every name in its row's through list before it returns; execMeasurement asserts this
// for the name requested. To add a result to an existing function, add its name here and store it
// on every path of that function.
const Operation kOperations[] = {
    {MEAS_NONE, &Measurements::meas_none, nullptr, {}},
    {MEAS_MIN, &Measurements::meas_min, nullptr, {MEAS_MINVALID, MEAS_TMIN, MEAS_SAMPLECODE}},
    {MEAS_MAX, &Measurements::meas_max, nullptr, {MEAS_MAXVALID, MEAS_TMAX}},
    {MEAS_PEAKTOPEAK, &Measurements::meas_peak2pk, nullptr, {}},
    {MEAS_MID, &Measurements::meas_mid, nullptr, {}},
    {MEAS_HIGH, &Measurements::meas_high, nullptr, {}},
    {MEAS_LOW, &Measurements::meas_low, nullptr, {}},
    {MEAS_AMPLITUDE, &Measurements::meas_amplitude, nullptr, {}},
    {MEAS_HREF, &Measurements::meas_href, nullptr, {}},
    {MEAS_MREF, &Measurements::meas_mref, nullptr, {MEAS_pCross1Mean, MEAS_pCross1Sigma}},
    {MEAS_LREF, &Measurements::meas_lref, nullptr, {}},
    {MEAS_CROSS, &Measurements::meas_cross, nullptr, {}},
    {MEAS_NCROSS, &Measurements::meas_ncross, nullptr, {}},
    {MEAS_PCROSS, &Measurements::meas_pcross, nullptr, {}},
    {MEAS_MCROSS1, &Measurements::meas_mcross1, nullptr, {}},
    {MEAS_MCROSS2, &Measurements::meas_mcross2, nullptr, {}},
    {MEAS_MCROSS3, &Measurements::meas_mcross3, nullptr, {}},
    {MEAS_MCROSSX, &Measurements::meas_mcrossx, nullptr, {}},
    {MEAS_STARTCYCLE, &Measurements::meas_startcycle, nullptr, {}},
    {MEAS_ENDCYCLE, &Measurements::meas_endcycle, nullptr, {}},
    {MEAS_MCROSS1BACK, &Measurements::meas_mcross1back, nullptr, {}},
    {MEAS_RISE, &Measurements::meas_rise, nullptr, {}},
    {MEAS_FALL, &Measurements::meas_fall, nullptr, {}},
    {MEAS_AREA, &Measurements::meas_area, nullptr, {}},
    {MEAS_ENERGY, &Measurements::meas_energy, nullptr, {}},
    {MEAS_CAREA, &Measurements::meas_carea, nullptr, {}},
    {MEAS_CENERGY, &Measurements::meas_cenergy, nullptr, {}},
    {MEAS_POVERSHOOT, &Measurements::meas_povershoot, nullptr, {}},
    {MEAS_NOVERSHOOT, &Measurements::meas_novershoot, nullptr, {}},
    {MEAS_BURSTWIDTH, &Measurements::meas_burstwidth, nullptr, {}},
    {MEAS_PWIDTH, &Measurements::meas_pwidth, nullptr, {}},
    {MEAS_NWIDTH, &Measurements::meas_nwidth, nullptr, {}},
    {MEAS_PERIOD, &Measurements::meas_period, nullptr, {}},
    {MEAS_FREQUENCY, &Measurements::meas_frequency, nullptr, {}},
    {MEAS_PDUTY, &Measurements::meas_pduty, nullptr, {}},
    {MEAS_NDUTY, &Measurements::meas_nduty, nullptr, {}},
    {MEAS_MEAN, &Measurements::meas_mean, nullptr, {}},
    {MEAS_RMS, &Measurements::meas_rms, nullptr, {}},
    {MEAS_ACRMS, &Measurements::meas_acrms, nullptr, {}},
    {MEAS_CMEAN, &Measurements::meas_cmean, nullptr, {}},
    {MEAS_CRMS, &Measurements::meas_crms, nullptr, {}},
    {MEAS_CACRMS, &Measurements::meas_cacrms, nullptr, {}},
    {MEAS_MEANDBM, &Measurements::meas_meandBm, nullptr, {}},
    {MEAS_AOPT, &Measurements::meas_aopt, nullptr, {MEAS_AOPTDBM}},
    {MEAS_HITS, &Measurements::meas_hits, nullptr, {}},
    {MEAS_WAVEFORMS, &Measurements::meas_waveforms, nullptr, {}},
    {MEAS_MEDIAN, &Measurements::meas_median, nullptr, {}},
    {MEAS_PEAKHITS, &Measurements::meas_peakHits, nullptr, {}},
    {MEAS_SIGMA1, &Measurements::meas_sigma1, nullptr, {}},
    {MEAS_SIGMA2, &Measurements::meas_sigma2, nullptr, {}},
    {MEAS_SIGMA3, &Measurements::meas_sigma3, nullptr, {}},
    {MEAS_STDDEV, &Measurements::meas_stdDev, nullptr, {}},
    {MEAS_EYE_HEIGHT, &Measurements::meas_eyeHeight, nullptr, {}},
    {MEAS_EYE_WIDTH, &Measurements::meas_eyeWidth, nullptr, {}},
    {MEAS_eyeOpenFactor, &Measurements::meas_eyeOpenFactor, nullptr, {}},
    {MEAS_CROSSING_PERCENT, &Measurements::meas_crossPercent, nullptr, {}},
    {MEAS_DCD_TIME, &Measurements::meas_cycleDistortion, nullptr, {MEAS_DCD_PERCENT}},
    {MEAS_QFACTOR, &Measurements::meas_QFactor, nullptr, {}},
    {MEAS_PKPK_NOISE, &Measurements::meas_noise, nullptr, {MEAS_RMS_NOISE, MEAS_SNR, MEAS_NPTS_NOISE}},
    {MEAS_PKPK_JITTER, &Measurements::meas_jitter, nullptr,
     {MEAS_RMS_JITTER, MEAS_NPTS_JITTER, MEAS_sixSigmaJitter}},
    {MEAS_EXTINCTIONRATIO, &Measurements::meas_extinctionRatio, nullptr, {}},
    {MEAS_EXTINCTIONPERCENT, &Measurements::meas_extinctionPercent, nullptr, {}},
    {MEAS_EXTINCTIONDB, &Measurements::meas_extinctionDb, nullptr, {}},
    {MEAS_pTopMean, &Measurements::meas_ptopbase, nullptr,
     {MEAS_pTopMode, MEAS_pTopMax, MEAS_pTopSigma, MEAS_PTOP, MEAS_pBaseMean, MEAS_pBaseMode, MEAS_pBaseMin,
      MEAS_pBaseSigma, MEAS_PBASE}},
    {MEAS_tCross1Mean, &Measurements::meas_tCross1, nullptr, {MEAS_tCross1Sigma, MEAS_tCross1PkPk, MEAS_tCross1Npts}},
    {MEAS_tCross2Mean, &Measurements::meas_tCross2, nullptr, {MEAS_tCross2Sigma, MEAS_tCross2PkPk, MEAS_tCross2Npts}},
    {MEAS_bitInterval, &Measurements::meas_bitInterval, nullptr, {}},
    {MEAS_bitRate, &Measurements::meas_bitRate, nullptr, {}},
    {MEAS_refAmplitude, &Measurements::meas_refLevels, nullptr,
     {MEAS_REFLEVEL, MEAS_refHigh, MEAS_refLow, MEAS_pHiBit, MEAS_pLoBit}},
    {MEAS_suppressionRatio, &Measurements::meas_suppressionRatio, nullptr,
     {MEAS_suppressionRatiodB, MEAS_suppressionRatioPct}},
    {MEAS_pulseSym, &Measurements::meas_pulseSymmetry, nullptr, {}},
    {MEAS_OMA, &Measurements::meas_oma, nullptr, {}},
    {MEAS_MASKTOTALS, &Measurements::meas_maskcount, nullptr,
     {MEAS_MASKCOUNT1, MEAS_MASKCOUNT2, MEAS_MASKCOUNT3, MEAS_MASKCOUNT4, MEAS_MASKCOUNT5, MEAS_MASKCOUNT6,
      MEAS_MASKCOUNT7, MEAS_MASKCOUNT8, MEAS_MASKCOUNT9, MEAS_MASKCOUNT10, MEAS_MASKCOUNT11, MEAS_MASKCOUNT12,
      MEAS_MASKCOUNT13, MEAS_MASKCOUNT14, MEAS_MASKCOUNT15, MEAS_MASKCOUNT16}},
    {MEAS_DELAY, nullptr, &Measurements::meas_delay, {}},
    {MEAS_GAIN, nullptr, &Measurements::meas_gain, {}},
    {MEAS_PHASE, nullptr, &Measurements::meas_phase, {}},
    {MEAS_VECP, nullptr, &Measurements::meas_vecp, {}},
    {MEAS_STARTGATE, &Measurements::meas_startgate, nullptr, {MEAS_ENDGATE}},
};

// Each name's operation (an index into kOperations, -1 none) and whether the
// name is the operation's own result.
struct Route {
    // A name that no row mentions keeps -1, and execMeasurement then answers it with NaN and
    // QUAL_NO_WAVEFORM.
    int16_t operation = -1;
    bool direct = false;
};

// Inverts kOperations into an array indexed by measurement name, so dispatch needs no search.
// MEAS_MIN is in row 1, so its route is {1, true}; MEAS_TMIN is in that row's through list, so its
// route is {1, false}. The vector is built once and not changed afterwards, which keeps the
// returned pointer valid.
const Route* routes()
{
    static const std::vector<Route> table = [] {
        std::vector<Route> t(MATHMEAS_MEAS_NAMES);
        for (size_t i = 0; i < sizeof kOperations / sizeof kOperations[0]; ++i) {
            const Operation& o = kOperations[i];
            t[o.direct] = Route{static_cast<int16_t>(i), true};
            for (MathMeas_MeasName n : o.through) {
                // Without this break the zero-filled slots would overwrite the route of MEAS_NONE,
                // which row 0 has set as a direct result.
                if (n == MEAS_NONE)
                    break;
                t[n] = Route{static_cast<int16_t>(i), false};
            }
        }
        return t;
    }();
    return table.data();
}

bool validName(int32_t name) { return name >= 0 && name < MATHMEAS_MEAS_NAMES; }

}  // namespace

// ---- Construction ----

namespace {
// The sets of the base, histogram and general pixel-map classes; the other classes defined here
// keep theirs in a static member.
MeasurementSet baseSet, histogramSet, pixmapSet;

// Each class fills its set once, on its first construction.
void fillOnce(std::once_flag& flag, MeasurementSet& set, void (*fill)(MeasurementSet&))
{
    std::call_once(flag, [&] { fill(set); });
}
// One flag for each set. Two sets must not share a flag, because call_once would then fill the
// first and leave the second empty.
std::once_flag baseOnce, vectorYTOnce, vectorNRZOnce, vectorRZOnce, histogramOnce, pixmapOnce, pixmapYTOnce,
    pixmapRZOnce;
}  // namespace

// Each class's set, filled by its first object.
MeasurementSet VectorYT_Measurements::measurementSet;
MeasurementSet VectorNRZ_Measurements::measurementSet;
MeasurementSet VectorRZ_Measurements::measurementSet;
MeasurementSet PixmapYT_Measurements::measurementSet;
MeasurementSet PixmapRZ_Measurements::measurementSet;

// Attaches the object to results list 0 of the environment, so the object keeps no results of its
// own. Without an environment pqmlResults stays null, and the accessors answer with NaN or
// QUAL_SYSTEM_ERROR.
Measurements::Measurements(Conversions_Strategy* conversion, MathMeas_Environment* environment,
                           MathMeas_Environment_Manager* manager, PART_ID partition, unsigned char shared)
    : bSharedEnvironment(shared), penvEnvironment(environment), pconvConversion(conversion),
      pemEnvironmentManager(manager), pmpPartition(partition), pqmlResults(nullptr), mnTargetLabel(MEAS_NONE)
{
    fillOnce(baseOnce, baseSet, fillBaseMeasurementSet);
    if (environment != nullptr)
        pqmlResults = &environment->qmlSrcGet(0);
    if (pqmlResults != nullptr && conversion != nullptr) {
        unsigned char mode = 0;
        uint32_t rec = 0;
        // Both outputs come from one call; only the record number is used, since the horizontal
        // scale is asked for per record.
        conversion->getRecordAccessInfo(mode, rec);
        if (WfmFacade* w = conversion->getpmwWfmHeader())
            pqmlResults->dHorzScale = w->getImplicitDimensionScale(0, rec);
        // The offset is the time of index 0, the second half of the index-to-time conversion in
        // getUserMeasValues. Scale and offset are written into the shared list, so they follow the
        // object most recently built on that environment with a conversion.
        pqmlResults->dHorzOffset = conversion->getTimeAtXIndex(0.0);
    }
}

// Settles who owns the environment: a manager gets it back; without one the object deletes it,
// unless it was built as shared. The conversion is not released here and remains the business of
// whoever supplied it.
Measurements::~Measurements()
{
    if (pemEnvironmentManager != nullptr)
        pemEnvironmentManager->reclaimEnvironment(penvEnvironment);
    else if (!bSharedEnvironment && penvEnvironment != nullptr)
        delete penvEnvironment;
}

// The final 0 says the environment is not shared, so an object built without a manager deletes its
// environment when it dies. The other derived constructors here pass 0 as well.
VectorYT_Measurements::VectorYT_Measurements(Conversions_Strategy* c, MathMeas_Environment* e,
                                             MathMeas_Environment_Manager* m, PART_ID p)
    : Measurements(c, e, m, p, 0)
{
    fillOnce(vectorYTOnce, measurementSet, fillVectorYTMeasurementSet);
}
const MeasurementSet& VectorYT_Measurements::getMeasurementSet() const { return measurementSet; }

VectorNRZ_Measurements::VectorNRZ_Measurements(Conversions_Strategy* c, MathMeas_Environment* e,
                                               MathMeas_Environment_Manager* m, PART_ID p)
    : Measurements(c, e, m, p, 0)
{
    fillOnce(vectorNRZOnce, measurementSet, fillVectorEyeMeasurementSet);
}
const MeasurementSet& VectorNRZ_Measurements::getMeasurementSet() const { return measurementSet; }

// Uses the same fill function as VectorNRZ_Measurements, but with its own flag and set, so the two
// classes start with the same names and can still be changed separately.
VectorRZ_Measurements::VectorRZ_Measurements(Conversions_Strategy* c, MathMeas_Environment* e,
                                             MathMeas_Environment_Manager* m, PART_ID p)
    : Measurements(c, e, m, p, 0)
{
    fillOnce(vectorRZOnce, measurementSet, fillVectorEyeMeasurementSet);
}
const MeasurementSet& VectorRZ_Measurements::getMeasurementSet() const { return measurementSet; }

Histogram_Measurements::Histogram_Measurements(WfmFacade* histogram, Conversions_Strategy* c,
                                               MathMeas_Environment* e, MathMeas_Environment_Manager* m, PART_ID p)
    : Measurements(c, e, m, p, 0), pwfHistogram(histogram)
{
    fillOnce(histogramOnce, histogramSet, fillHistogramMeasurementSet);
}
const MeasurementSet& Histogram_Measurements::getMeasurementSet() const { return histogramSet; }

// The cast leaves pconvPixmap null when the conversion is null or is not a pixel-map conversion,
// while pconvConversion still holds the pointer as given.
Pixmap_Measurements::Pixmap_Measurements(Conversions_Strategy* c, MathMeas_Environment* e,
                                         MathMeas_Environment_Manager* m, PART_ID p)
    : Measurements(c, e, m, p, 0), pconvPixmap(dynamic_cast<Pixmap_Conversions_Strategy*>(c))
{
    fillOnce(pixmapOnce, pixmapSet, fillPixmapMeasurementSet);
}

// The surrogate is a second measurement object owned by this one. Since the base destructor does
// not release a conversion, the surrogate's is deleted here unless it is persistent.
Pixmap_Measurements::~Pixmap_Measurements()
{
    if (pmeasVectorSurrogate != nullptr) {
        // Fetched first, because the surrogate is the only way to reach its conversion. The
        // conversion is also deleted first, so the surrogate's destructor must not use it;
        // ~Measurements touches only the manager and the environment.
        Conversions_Strategy* surrogate = pmeasVectorSurrogate->pconvConversionGet();
        LIBRARY_ASSERT(surrogate != nullptr);
        if (!surrogate->isPersistent())
            delete surrogate;
        delete pmeasVectorSurrogate;
    }
}
const MeasurementSet& Pixmap_Measurements::getMeasurementSet() const { return pixmapSet; }

// The base constructors run first and fill baseSet and pixmapSet too. The sets do not add up at
// lookup, though: getMeasurementSet returns this class's set alone, so it must hold every name the
// class answers.
PixmapYT_Measurements::PixmapYT_Measurements(Conversions_Strategy* c, MathMeas_Environment* e,
                                             MathMeas_Environment_Manager* m, PART_ID p)
    : Pixmap_Measurements(c, e, m, p)
{
    fillOnce(pixmapYTOnce, measurementSet, fillPixmapYTMeasurementSet);
}
const MeasurementSet& PixmapYT_Measurements::getMeasurementSet() const { return measurementSet; }

PixmapRZ_Measurements::PixmapRZ_Measurements(Conversions_Strategy* c, MathMeas_Environment* e,
                                             MathMeas_Environment_Manager* m, PART_ID p)
    : Pixmap_Measurements(c, e, m, p)
{
    fillOnce(pixmapRZOnce, measurementSet, fillPixmapRZMeasurementSet);
}
const MeasurementSet& PixmapRZ_Measurements::getMeasurementSet() const { return measurementSet; }

const MeasurementSet& Measurements::getMeasurementSet() const { return baseSet; }

// ---- Selection ----

Measurements* MathMeas_Select_Measurement_Library(Conversions_Strategy* conversion, MathMeas_Environment* environment,
                                                  MathMeas_Environment_Manager* manager, PART_ID partition)
{
    // On success the caller gets an object to delete, and that object takes charge of the
    // environment as its destructor describes. On a null return no object was built, so the
    // environment is still the caller's.
    if (conversion == nullptr || conversion->getpmwWfmHeader() == nullptr)
        return nullptr;
    // Replaced before any object is built, so operator new and the object's own pmpPartition name
    // the same real partition.
    if (partition == nullptr)
        partition = memSysPartId;
    WfmFacade* w = conversion->getpmwWfmHeader();
    // A missing environment counts as signal type 0, which leads to the YT classes, in agreement
    // with Measurements::getSignalType.
    const uint32_t signal = environment != nullptr ? environment->getSignalType() : 0;
    const WfmDataType type = w->getWaveformDataType(0);
    if (type == WFMDATA_PIXMAP || type == WFMDATA_ZIZIR) {
        switch (signal) {
        case 0: return new (partition) PixmapYT_Measurements(conversion, environment, manager, partition);
        case 1: return new (partition) PixmapNRZ_Measurements(conversion, environment, manager, partition);
        case 2: return new (partition) PixmapRZ_Measurements(conversion, environment, manager, partition);
        default: LIBRARY_ASSERT(!"pixel map of an unknown signal type"); return nullptr;
        }
    }
    if (type == WFMDATA_SCALAR_MEAS || type == WFMDATA_SCALAR_CONST || type == WFMDATA_VECTOR) {
        // The storage type matters only for scalars and vectors: samples and min/max pairs go on
        // to the signal type, while either kind of histogram gets one class whatever the signal
        // type is.
        switch (w->getExplicitDimensionStorageType(0, 0)) {
        case EXPLICIT_SAMPLE:
        case EXPLICIT_MIN_MAX:
            switch (signal) {
            case 0: return new (partition) VectorYT_Measurements(conversion, environment, manager, partition);
            case 1: return new (partition) VectorNRZ_Measurements(conversion, environment, manager, partition);
            case 2: return new (partition) VectorRZ_Measurements(conversion, environment, manager, partition);
            default: LIBRARY_ASSERT(!"vector of an unknown signal type"); return nullptr;
            }
        case EXPLICIT_VERT_HIST:
        case EXPLICIT_HOR_HIST:
            return new (partition) Histogram_Measurements(w, conversion, environment, manager, partition);
        default: LIBRARY_ASSERT(!"unknown storage type"); return nullptr;
        }
    }
    LIBRARY_ASSERT(!"unknown data type");
    return nullptr;
}

// ---- Requests and dispatch ----

namespace {
// Atomic, so that record can test it without the lock; while logging is off, a call costs one load
// and returns.
std::atomic<bool> callLogOn{false};
std::mutex callLogLock;
}  // namespace

// Returns the live list without taking callLogLock, which record holds just for its own append.
// Read or clear the list only while no other thread is recording.
std::vector<MeasurementsCall>& Measurements::calls()
{
    static std::vector<MeasurementsCall> list;
    return list;
}

void Measurements::logCalls(bool on) { callLogOn.store(on); }

// Appends one entry to the call log. The details are collected before the lock is taken, which
// keeps the locked part down to the append. The entry is given plain pointers to the objects
// involved, and logging does not keep those objects alive.
void Measurements::record(MeasurementsCall::Kind kind, int32_t name, const Measurements* second,
                          const void* argument, double v, Qual qual)
{
    if (!callLogOn.load())
        return;
    unsigned char mode = 0;
    uint32_t rec = 0;
    if (pconvConversion != nullptr)
        pconvConversion->getRecordAccessInfo(mode, rec);
    const Conversions_Strategy* secondConversion = second ? second->conversionGet() : nullptr;
    // -1 stands for no second source: either no second object was given or it has no environment.
    const int32_t secondSource =
        second && second->environmentGet() ? second->environmentGet()->getSourceIndex() : -1;
    const MathMeas_Environment_Manager* secondManager = second ? second->managerGet() : nullptr;
    std::lock_guard<std::mutex> hold(callLogLock);
    calls().push_back(
        MeasurementsCall{kind, this, name, second, secondConversion, secondSource, secondManager, rec, argument, v, qual});
}

// The entry point for requests. It returns the object itself and not a number; the caller reads
// value and quality from the list. Any quality other than QUAL_NOTYETCOMPUTED, errors included,
// counts as an answer and is not calculated again.
Measurements* Measurements::doMeasurement(MathMeas_MeasName name, Measurements* second)
{
    // Set before any calculation, so functions further down can ask which name was originally
    // requested.
    mnTargetLabel = name;
    if (!validName(name) || pqmlResults == nullptr) {
        record(MeasurementsCall::MEASURE, name, second, nullptr, dblNAN(), QUAL_SYSTEM_ERROR);
        return this;
    }
    if (pqmlResults->get(name) == QUAL_NOTYETCOMPUTED) {
        // The constructor takes pqmlResults from the environment, so the null test above also
        // covers penvEnvironment. The base getSignalType repeats the environment's type and so
        // matches; a class that reports a different type goes to the other branch.
        if (getSignalType() == static_cast<int32_t>(penvEnvironment->getSignalType())) {
            Qual q = QUAL_NOTYETCOMPUTED;
            // The local quality is dropped, because the calculation has left both value and
            // quality in the list, where the log line below reads them.
            calcMeasurement(name, &q, second);
        } else {
            // Another class measures this signal type; it shares the environment
            // and so the results list. Without a manager or a class there is no
            // one to ask.
            Measurements* other = pemEnvironmentManager != nullptr
                                      ? pemEnvironmentManager->createMeasurement(pconvConversion, 0)
                                      : nullptr;
            if (other != nullptr) {
                // The other object logs this request too, so a delegated measurement leaves two
                // MEASURE entries: its own and the one written below.
                other->doMeasurement(name, second);
                delete other;
            } else {
                pqmlResults->set(name, QUAL_SYSTEM_ERROR, dblNAN());
            }
        }
    }
    record(MeasurementsCall::MEASURE, name, second, nullptr, pqmlResults->value(name), pqmlResults->get(name));
    return this;
}

// Filters by the class's set before dispatching. The refusal is stored, so a repeated request is
// answered from the list. Functions that need another result call this directly and not
// doMeasurement, which leaves the target label and the call log alone.
double Measurements::calcMeasurement(MathMeas_MeasName name, Qual* qual, Measurements* second)
{
    const MeasurementSet& set = getMeasurementSet();
    // A set that has not been built filters nothing and lets every name through.
    if (set.built() && !set.has(name)) {
        store(name, dblNAN(), QUAL_NO_WAVEFORM);
        *qual = QUAL_NO_WAVEFORM;
        return dblNAN();
    }
    return execMeasurement(name, qual, second);
}

double Measurements::execMeasurement(MathMeas_MeasName name, Qual* qual, Measurements* second)
{
    LIBRARY_ASSERT(validName(name));
    const Route route = routes()[name];
    // Tested before the route, because doHistogramStuff calculates this run of names as a group.
    // The test relies on the names from MEAS_HISTLOWMODE to MEAS_HISTHILORATIO being consecutive
    // in the enumeration.
    if (name >= MEAS_HISTLOWMODE && name <= MEAS_HISTHILORATIO) {
        doHistogramStuff(static_cast<unsigned char>(1));
        // The positions this class's histogram does not fill.
        if (fetchMeasQuals(name) == QUAL_NOTYETCOMPUTED)
            store(name, dblNAN(), QUAL_NO_WAVEFORM);
    } else if (route.operation < 0) {
        // A result position no operation computes: NaN unless a body stored it.
        store(name, dblNAN(), QUAL_NO_WAVEFORM);
    } else {
        const Operation& o = kOperations[route.operation];
        // A direct name takes the function's own return value and quality. For a through name the
        // function runs only for what it stores, and its quality belongs to a different result:
        // for MEAS_TMAX, meas_max reports the quality of MEAS_MAX. The quality is therefore read
        // again from the list under the requested name.
        if (route.direct)
            return o.op2 != nullptr ? (this->*o.op2)(second, qual) : (this->*o.op)(qual);
        (this->*o.op)(qual);
        LIBRARY_ASSERT(fetchMeasQuals(name) != QUAL_NOTYETCOMPUTED);
    }
    *qual = fetchMeasQuals(name);
    if (*qual == QUAL_NOTYETCOMPUTED)
        return calcMeasurement(name, qual, nullptr);
    return fetchMeasValues(name);
}

// Refuses an operation together with everything it would have stored. For MEAS_PKPK_NOISE that
// also marks MEAS_RMS_NOISE, MEAS_SNR and MEAS_NPTS_NOISE, which satisfies the assertion in
// execMeasurement when one of those was requested. The name passed must be the operation's direct
// name, since that one is marked by meas_stub.
double Measurements::unavailable(MathMeas_MeasName name, Qual* qual)
{
    const Route route = routes()[name];
    if (route.operation >= 0)
        for (MathMeas_MeasName n : kOperations[route.operation].through) {
            if (n == MEAS_NONE)
                break;
            store(n, dblNAN(), QUAL_NO_WAVEFORM);
        }
    return meas_stub(name, qual);
}

// Stores the refusal as well as returning it, so the list no longer says QUAL_NOTYETCOMPUTED and
// the next request ends there.
double Measurements::meas_stub(MathMeas_MeasName name, Qual* qual)
{
    store(name, dblNAN(), QUAL_NO_WAVEFORM);
    *qual = QUAL_NO_WAVEFORM;
    return dblNAN();
}

double Measurements::meas_none(Qual* qual) { return meas_stub(MEAS_NONE, qual); }

// ---- Results ----

void Measurements::setMeasurement(double v, MathMeas_MeasName name)
{
    // Only the value is set. If the quality is still QUAL_NOTYETCOMPUTED, a later doMeasurement
    // calculates the name and may replace this value.
    setMeasValues(name, v);
    record(MeasurementsCall::SET, name, nullptr, nullptr, v);
}

// Sets the quality too, so with any quality but QUAL_NOTYETCOMPUTED later requests return this
// value without calculating.
void Measurements::setMeasurement(MathMeas_MeasName name, double v, Qual qual)
{
    store(name, v, qual);
    record(MeasurementsCall::SET, name, nullptr, nullptr, v, qual);
}

// Does nothing without a list or with a name out of range, so measurement functions can store
// results without testing for either.
void Measurements::store(MathMeas_MeasName name, double v, Qual qual)
{
    if (pqmlResults != nullptr && validName(name))
        pqmlResults->set(name, qual, v);
}

double Measurements::fetchMeasValues(MathMeas_MeasName name)
{
    return pqmlResults != nullptr && validName(name) ? pqmlResults->value(name) : dblNAN();
}

// Without a list the answer is QUAL_SYSTEM_ERROR and not QUAL_NOTYETCOMPUTED, so callers such as
// getStartGateIndex do not start a calculation whose result could not be kept.
Qual Measurements::fetchMeasQuals(MathMeas_MeasName name) const
{
    return pqmlResults != nullptr && validName(name) ? pqmlResults->get(name) : QUAL_SYSTEM_ERROR;
}

void Measurements::setMeasQuals(int name, Qual qual)
{
    if (pqmlResults != nullptr && validName(name))
        pqmlResults->set(name, qual);
}

void Measurements::setMeasValues(int name, double v)
{
    if (pqmlResults != nullptr && validName(name))
        pqmlResults->setValue(name, v);
}

int32_t Measurements::getCross1Polarity() { return pqmlResults != nullptr ? pqmlResults->lCross1Polarity : '?'; }

// Reads either of the environment's lists, 0 or 1, with indexes converted to horizontal units. It
// does not calculate: a name nobody has requested gives whatever the list holds. The range test
// comes before the cast to unsigned short, which would wrap a negative name.
double Measurements::fetchUserMeasValues(MathMeas_MeasName name, int32_t source)
{
    if (penvEnvironment == nullptr || !validName(name) || source < 0 || source > 1)
        return dblNAN();
    return penvEnvironment->qmlSrcGet(static_cast<uint16_t>(source)).getUserMeasValues(static_cast<unsigned short>(name));
}

MathMeas_MeasName Measurements::fetchTargetMeasLabel() { return mnTargetLabel; }

void Measurements::setTargetMeasLabel(MathMeas_MeasName name) { mnTargetLabel = name; }

int32_t Measurements::getSignalType()
{
    return penvEnvironment != nullptr ? static_cast<int32_t>(penvEnvironment->getSignalType()) : 0;
}

// Prints the text and hands the code back, so a caller can report and return in one statement; it
// does not stop the program.
int Measurements::measurementFatalError(const char* text, int code)
{
    std::printf("Error: %s\n", text);
    return code;
}

WfmFacade* Measurements::pwfWfmFacadeGet()
{
    return pconvConversion != nullptr ? pconvConversion->getpmwWfmHeader() : nullptr;
}

Measurements* Measurements::getpmeasVectorSurrogate(unsigned char) { return nullptr; }

// Tells which kinds of sample to expect: 1 for clipped low, 2 for in range, 4 for clipped high.
// After dominmax has run, its stored flags give the kinds really met. Before that the conversion's
// estimate is used with 2 added, so in-range samples are assumed to be possible.
uint32_t Measurements::possibleFancyPoints()
{
    if (fetchMeasQuals(MEAS_SAMPLECODE) != QUAL_NOTYETCOMPUTED)
        return static_cast<uint32_t>(fetchMeasValues(MEAS_SAMPLECODE));
    return pconvConversion != nullptr ? static_cast<uint32_t>(pconvConversion->possibleFancyPoints()) | 2u : 2u;
}

// ---- Gate ----

double Measurements::meas_startgate(Qual* qual)
{
    double start = 0.0, end = 0.0;
    if (penvEnvironment != nullptr && pconvConversion != nullptr) {
        // The small addition keeps an index that rounding left just under a whole number from
        // losing a full step: 99.99995 becomes 100, while 99.5 still becomes 99.
        start = std::floor(penvEnvironment->getStartIndex(pconvConversion) + 0.0001);
        end = std::floor(penvEnvironment->getEndIndex(pconvConversion) + 0.0001);
    }
    // The gate may have been given in reverse; the clamping below relies on start <= end.
    if (start > end)
        std::swap(start, end);
    const double last = pconvConversion != nullptr ? pconvConversion->getHorzSize() - 1.0 : 0.0;
    // Brings the gate inside the record. With 500 samples, last is 499: a gate of -20 to 600
    // becomes 0 to 499, one of 700 to 800 becomes 499 to 499, and one wholly before the record
    // becomes 0 to 0. A gate outside the record thus shrinks to its nearest sample and is not
    // reported as an error.
    if (end <= 0.0)
        start = end = 0.0;
    else if (start < 0.0)
        start = 0.0;
    if (start >= last)
        start = end = last;
    else if (end > last)
        end = last;
    // Both ends are stored in one go, because MEAS_ENDGATE has no function of its own and is
    // routed here.
    store(MEAS_STARTGATE, start, QUAL_GOOD);
    store(MEAS_ENDGATE, end, QUAL_GOOD);
    *qual = QUAL_GOOD;
    return start;
}

// Calculates the gate on first use. In a class whose set lacks the gate names the result is NaN,
// which callers must expect.
double Measurements::getStartGateIndex()
{
    if (fetchMeasQuals(MEAS_STARTGATE) == QUAL_NOTYETCOMPUTED) {
        Qual q = QUAL_NOTYETCOMPUTED;
        calcMeasurement(MEAS_STARTGATE, &q, nullptr);
    }
    return fetchMeasValues(MEAS_STARTGATE);
}

double Measurements::getEndGateIndex()
{
    if (fetchMeasQuals(MEAS_ENDGATE) == QUAL_NOTYETCOMPUTED) {
        Qual q = QUAL_NOTYETCOMPUTED;
        calcMeasurement(MEAS_ENDGATE, &q, nullptr);
    }
    return fetchMeasValues(MEAS_ENDGATE);
}

// The cast needs a finite index; gateRange tests for that before it converts.
void Measurements::getStartGateIndex(int32_t& index) { index = static_cast<int32_t>(getStartGateIndex()); }

void Measurements::getEndGateIndex(int32_t& index) { index = static_cast<int32_t>(getEndGateIndex()); }

// ---- Extremes ----

void Measurements::gateRange(int32_t& first, int32_t& last)
{
    // 0 to -1 is the empty range: callers test last >= first, and it is what they get without a
    // conversion or samples.
    first = 0;
    last = -1;
    if (pconvConversion == nullptr || pconvConversion->getHorzSize() <= 0)
        return;
    double from = getStartGateIndex(), to = getEndGateIndex();
    // A class without the gate names (histograms) measures the whole record.
    if (!std::isfinite(from) || !std::isfinite(to)) {
        from = 0.0;
        to = pconvConversion->getHorzSize() - 1.0;
    }
    // Both ends are included, so a whole record of 500 samples is 0 to 499.
    first = static_cast<int32_t>(from);
    last = static_cast<int32_t>(to);
}

// One pass over the gate: the extremes as stored, their times and the sample
// kinds met. The minimum and maximum count clipped samples at the clip codes.
void Measurements::dominmax(double& min, double& max, Qual& minQual, Qual& maxQual)
{
    const double nan = dblNAN();
    double minCode = 1.0, maxCode = 0.0, tMin = nan, tMax = nan;
    int32_t minAt = 0, maxAt = 0, flags = 0;
    // These qualities stand if the gate range turns out to be empty, since the block below is then
    // skipped.
    Qual qMin = QUAL_INVALID_GATE, qMax = QUAL_INVALID_GATE, qMinValid = QUAL_INVALID_GATE,
         qMaxValid = QUAL_INVALID_GATE, qCode = QUAL_INVALID_GATE;
    min = max = nan;
    int32_t first = 0, last = -1;
    gateRange(first, last);
    if (last >= first) {
        // Returns the kinds of sample met, as bits: 1 clipped low, 2 in range, 4 clipped high. The
        // codes and positions are used only when at least one of these bits is set.
        flags = pconvConversion->dominmax(first, last, minCode, minAt, maxCode, maxAt);
        if ((flags & 7) == 0) {
            // With none of the three kinds present, 8 is stored as the sample code, which tells a
            // gate of nulls from an empty gate, whose code stays 0.
            flags = 8;
            qMin = qMax = qMinValid = qMaxValid = qCode = QUAL_NULL_WAVEFORM;
        } else {
            qMin = qMinValid = MinQual[flags & 15];
            qMax = qMaxValid = MaxQual[flags & 15];
            // With no in-range sample the valid extremes report the clipping instead. Flags 1 give
            // negative clipping for both, flags 4 positive clipping for both, and flags 5 negative
            // for the minimum and positive for the maximum.
            if (!(flags & 2)) {
                qMinValid = (flags & 1) ? QUAL_NEGATIVE_CLIPPING : QUAL_POSITIVE_CLIPPING;
                qMaxValid = (flags & 4) ? QUAL_POSITIVE_CLIPPING : QUAL_NEGATIVE_CLIPPING;
            }
            qCode = QUAL_GOOD;
            min = pconvConversion->samplesToUnits(minCode);
            max = pconvConversion->samplesToUnits(maxCode);
            tMin = pconvConversion->getTimeAtXIndex(minAt);
            tMax = pconvConversion->getTimeAtXIndex(maxAt);
            WfmFacade* wfm = pwfWfmFacadeGet();
            if (wfm != nullptr && wfm->getWaveformDataType(0) == WFMDATA_ZIZIR) {
                // A record drawn from pixel-map columns: its samples start half
                // the unused columns later than its time axis says.
                const auto density = static_cast<int32_t>(wfm->getImplicitDimensionUserViewPointDensity(0, 0));
                if (density != 1) {
                    constexpr int32_t kColumnsInPixmap = 500;
                    unsigned char mode = 0;
                    uint32_t record = 0;
                    pconvConversion->getRecordAccessInfo(mode, record);
                    // The column count is halved in whole numbers before it is scaled. A density
                    // of 300 gives (500 - 300) / 2 = 100 columns, or 2e-10 at a scale of 2e-12; a
                    // density of 451 gives 24 columns, not 24.5.
                    const double shift = static_cast<double>((kColumnsInPixmap - density) / 2) *
                                         wfm->getImplicitDimensionScale(0, record);
                    tMin -= shift;
                    tMax -= shift;
                }
            }
        }
    }
    // Keeps number and quality consistent: a result whose quality counts as an error is stored as
    // NaN, whatever was measured.
    const auto valueOf = [](double v, Qual q) { return qualIsError(q) ? dblNAN() : v; };
    store(MEAS_SAMPLECODE, static_cast<double>(flags), qCode);
    // The valid extremes must be stored before the switch below, which may replace min and max
    // with the clip levels.
    store(MEAS_MINVALID, valueOf(min, qMinValid), qMinValid);
    store(MEAS_MAXVALID, valueOf(max, qMaxValid), qMaxValid);
    store(MEAS_TMIN, valueOf(tMin, qMinValid), qMinValid);
    store(MEAS_TMAX, valueOf(tMax, qMaxValid), qMaxValid);
    // Only the cases without bit 2 replace anything: all low, all high, or a mixture of the two.
    // With flags 3, 6 or 7 the extremes from the pass stand. The conversion cannot be null in
    // these cases, because a nonzero flag requires a range that gateRange found through it.
    switch (flags & 7) {
    case 1: min = max = pconvConversion->samplesToUnits(pconvConversion->underSample()); break;
    case 4: min = max = pconvConversion->samplesToUnits(pconvConversion->overSample()); break;
    case 5:
        min = pconvConversion->samplesToUnits(pconvConversion->underSample());
        max = pconvConversion->samplesToUnits(pconvConversion->overSample());
        break;
    default: break;
    }
    min = valueOf(min, qMin);
    max = valueOf(max, qMax);
    store(MEAS_MIN, min, qMin);
    store(MEAS_MAX, max, qMax);
    minQual = qMin;
    maxQual = qMax;
}

// The pass stores both extremes, so a request for MEAS_MAX after MEAS_MIN is answered from the
// list without a second pass. The local quality for the maximum is dropped because it has been
// stored already.
double Measurements::meas_min(Qual* qual)
{
    double min = 0.0, max = 0.0;
    Qual qMax = QUAL_NOTYETCOMPUTED;
    dominmax(min, max, *qual, qMax);
    return min;
}

double Measurements::meas_max(Qual* qual)
{
    double min = 0.0, max = 0.0;
    Qual qMin = QUAL_NOTYETCOMPUTED;
    dominmax(min, max, qMin, *qual);
    return max;
}

// ---- Measurements of eye, histogram and pixel-map libraries only ----

#define MEAS_STUB(op, name) \
    double Measurements::op(Qual* qual) { return meas_stub(name, qual); }

// For these names marking the single result is enough, since their rows in kOperations list no
// others.
MEAS_STUB(meas_hits, MEAS_HITS)
MEAS_STUB(meas_waveforms, MEAS_WAVEFORMS)
MEAS_STUB(meas_median, MEAS_MEDIAN)
MEAS_STUB(meas_peakHits, MEAS_PEAKHITS)
MEAS_STUB(meas_sigma1, MEAS_SIGMA1)
MEAS_STUB(meas_sigma2, MEAS_SIGMA2)
MEAS_STUB(meas_sigma3, MEAS_SIGMA3)
MEAS_STUB(meas_stdDev, MEAS_STDDEV)
MEAS_STUB(meas_eyeHeight, MEAS_EYE_HEIGHT)
MEAS_STUB(meas_eyeWidth, MEAS_EYE_WIDTH)
MEAS_STUB(meas_eyeOpenFactor, MEAS_eyeOpenFactor)
MEAS_STUB(meas_crossPercent, MEAS_CROSSING_PERCENT)
MEAS_STUB(meas_QFactor, MEAS_QFACTOR)
MEAS_STUB(meas_extinctionRatio, MEAS_EXTINCTIONRATIO)
MEAS_STUB(meas_extinctionPercent, MEAS_EXTINCTIONPERCENT)
MEAS_STUB(meas_extinctionDb, MEAS_EXTINCTIONDB)
MEAS_STUB(meas_bitInterval, MEAS_bitInterval)
MEAS_STUB(meas_bitRate, MEAS_bitRate)
MEAS_STUB(meas_pulseSymmetry, MEAS_pulseSym)

// These own results of the list as well: a class whose set holds those names
// must find them stored.
double Measurements::meas_cycleDistortion(Qual* qual) { return unavailable(MEAS_DCD_TIME, qual); }
// Besides its own name this marks the RMS noise, the signal-to-noise result and the point count as
// having no waveform.
double Measurements::meas_noise(Qual* qual) { return unavailable(MEAS_PKPK_NOISE, qual); }
double Measurements::meas_jitter(Qual* qual) { return unavailable(MEAS_PKPK_JITTER, qual); }
double Measurements::meas_tCross1(Qual* qual) { return unavailable(MEAS_tCross1Mean, qual); }
double Measurements::meas_tCross2(Qual* qual) { return unavailable(MEAS_tCross2Mean, qual); }
double Measurements::meas_suppressionRatio(Qual* qual) { return unavailable(MEAS_suppressionRatio, qual); }
// The second source is ignored. A plain meas_stub is enough, because the MEAS_VECP row has no
// through names.
double Measurements::meas_vecp(Measurements*, Qual* qual) { return meas_stub(MEAS_VECP, qual); }
