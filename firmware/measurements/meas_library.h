// The measurement library: the results list of one source, the library classes
// that compute named measurements on one record, and the choice of the class
// for a record.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "mathmeas/compiler/mathmeas_meas_names.h"
#include "measurements/mathmeas_measurement_set.h"
#include "measurements/meas_values.h"
#include "memPartLib.h"

class Conversions_Strategy;
class Mathmeas_Histogram;
class Pixmap_Conversions_Strategy;
class Statware_Histogram;
enum HistogramMode : int32_t;
struct MathMeas_Environment;
class MathMeas_Environment_Manager;
class MaskProxy;
class WfmFacade;
enum IntegrandCode : int32_t;

constexpr int32_t MATHMEAS_MEAS_NAMES = MEAS_NAMES_END;   // MEAS_NONE to MEAS_HISTBINSIZE

// One value and one quality per measurement name, with the polarity of the
// first mid crossing and the horizontal scale and offset that turn the sample
// positions among the results into times. init() clears the qualities only
// (every pass starts so): a value stays until measured again, for a
// publication after the run that measured it (the snapshots).
class MathMeas_QualMeasList {
public:
    MathMeas_QualMeasList();
    MathMeas_QualMeasList(const MathMeas_QualMeasList&) = default;
    MathMeas_QualMeasList& operator=(const MathMeas_QualMeasList&) = default;
    virtual ~MathMeas_QualMeasList() = default;

    void init();
    Qual get(int32_t name) const;
    void set(int32_t name, Qual qual);
    double value(int32_t name) const;
    void setValue(int32_t name, double value);
    void set(int32_t name, Qual qual, double value);
    // The stored value; a sample position (a name of horzIndexMeasurementList)
    // as a time.
    double getUserMeasValues(unsigned short name) const;
    // The names whose value is a sample position.
    static const MeasurementSet& horzIndexSet();

    int32_t lCross1Polarity = '?';
    double dHorzScale = 1.0;
    double dHorzOffset = 0.0;

private:
    struct Entry {
        double value;
        Qual qual;
    };
    Entry entries[MATHMEAS_MEAS_NAMES];
};

class Measurements;

// One call of a measurement object: the object, the measurement, the second
// object, the record its strategy read at the call, and the header or mask
// proxy given. The run time's tests read them back.
struct MeasurementsCall {
    enum Kind { MEASURE, WRITE_HEADER, MASK_COUNT, SET } kind;
    const Measurements* self;
    int32_t name;
    const Measurements* second;
    // The second source as it was during the call: its object goes back to the
    // run pool once the measurement is over.
    const Conversions_Strategy* secondConversion;
    int32_t secondSourceIndex;  // -1 without a second source or environment
    const MathMeas_Environment_Manager* secondManager;
    uint32_t record;
    const void* argument;
    double value;
    Qual qual = 0;  // of a result set with its quality
};

// Computes named measurements on the record of one conversion strategy with
// the settings of one environment, keeping every result in the environment's
// list of source 0 and answering from it until the list's next init. Made in a
// memory partition, whose identifier sits in the word ahead of the object.
// Operations whose algorithm this library does not have yet answer NaN with
// QUAL_NO_WAVEFORM for every result they own.
class Measurements {
public:
    static void* operator new(size_t size, PART_ID partition);
    static void operator delete(void* object);
    static void operator delete(void* object, PART_ID) { operator delete(object); }

    // shared: the environment belongs to someone else (kept at destruction);
    // a plain library made directly leaves it to its maker, the classes the
    // selection makes own it when no manager lent it.
    Measurements(Conversions_Strategy* conversion, MathMeas_Environment* environment,
                 MathMeas_Environment_Manager* manager, PART_ID partition = nullptr, unsigned char shared = 1);
    Measurements(const Measurements&) = delete;
    Measurements& operator=(const Measurements&) = delete;

    // The virtual operations keep this order: later measurement families fill
    // their places.
    virtual ~Measurements();
    // second: the second source's object of a two-source measurement, or null.
    virtual Measurements* doMeasurement(MathMeas_MeasName name, Measurements* second);
    virtual double calcMeasurement(MathMeas_MeasName name, Qual* qual, Measurements* second);
    virtual double execMeasurement(MathMeas_MeasName name, Qual* qual, Measurements* second);
    // The target label's value and qualifier into header with the running
    // statistics and the annotations, and a new acquisition counter.
    virtual void setWfmHeaderMeasurement(WfmFacade* header);
    virtual void setMeasurement(double value, MathMeas_MeasName name);
    virtual void setMeasurement(MathMeas_MeasName name, double value, Qual qual);
    virtual double fetchMeasValues(MathMeas_MeasName name);
    virtual int32_t getCross1Polarity();
    virtual double fetchUserMeasValues(MathMeas_MeasName name, int32_t source);
    virtual MathMeas_MeasName fetchTargetMeasLabel();
    virtual void setTargetMeasLabel(MathMeas_MeasName name);
    // 0 YT, 1 NRZ, 2 RZ; the plain library measures any signal: the environment's.
    virtual int32_t getSignalType();
    // Counts the hits of each mask segment of the environment on the record
    // into the proxies of head's list (made or rebuilt as the environment's
    // state asks) and stores the counts, their total, the waveforms and the
    // samples tested; answers the total.
    virtual int64_t meas_maskcount(MaskProxy& mask);
    virtual double meas_stub(MathMeas_MeasName name, Qual* qual);
    virtual double meas_none(Qual* qual);
    virtual double meas_min(Qual* qual);
    virtual double meas_max(Qual* qual);
    virtual double meas_peak2pk(Qual* qual);
    virtual double meas_mid(Qual* qual);
    virtual double meas_high(Qual* qual);
    virtual double meas_low(Qual* qual);
    virtual double meas_amplitude(Qual* qual);
    virtual double meas_href(Qual* qual);
    virtual double meas_mref(Qual* qual);
    virtual double meas_lref(Qual* qual);
    virtual double meas_cross(Qual* qual);
    virtual double meas_ncross(Qual* qual);
    virtual double meas_pcross(Qual* qual);
    virtual double meas_mcross1(Qual* qual);
    virtual double meas_mcross2(Qual* qual);
    virtual double meas_mcross3(Qual* qual);
    virtual double meas_mcrossx(Qual* qual);
    virtual double meas_startcycle(Qual* qual);
    virtual double meas_endcycle(Qual* qual);
    virtual double meas_mcross1back(Qual* qual);
    virtual double meas_rise(Qual* qual);
    virtual double meas_fall(Qual* qual);
    virtual double meas_area(Qual* qual);
    virtual double meas_energy(Qual* qual);
    virtual double meas_carea(Qual* qual);
    virtual double meas_cenergy(Qual* qual);
    // The integral of the value or its square between two fractional sample
    // positions inside the gate, in units (squared) times seconds; mask: the
    // sample kinds met.
    virtual double integral(double from, double to, IntegrandCode code, int32_t* mask, Qual* qual);
    // Plain sums of whole samples first..last (the gate's and the cycle's
    // cached for the pass); mask: the kinds met, OR-ed in.
    virtual void doSumStuff(int32_t first, int32_t last, double& sum, double& sumOfSquares, int32_t& mask);
    virtual double meas_povershoot(Qual* qual);
    virtual double meas_novershoot(Qual* qual);
    virtual double meas_burstwidth(Qual* qual);
    virtual double meas_pwidth(Qual* qual);
    virtual double meas_nwidth(Qual* qual);
    virtual double meas_period(Qual* qual);
    virtual double meas_frequency(Qual* qual);
    virtual double meas_pduty(Qual* qual);
    virtual double meas_nduty(Qual* qual);
    virtual double meas_mean(Qual* qual);
    virtual double meas_rms(Qual* qual);
    virtual double meas_acrms(Qual* qual);
    virtual double meas_cmean(Qual* qual);
    virtual double meas_crms(Qual* qual);
    virtual double meas_cacrms(Qual* qual);
    virtual double meas_meandBm(Qual* qual);
    virtual double meas_aopt(Qual* qual);
    virtual double meas_hits(Qual* qual);
    virtual double meas_waveforms(Qual* qual);
    virtual double meas_median(Qual* qual);
    virtual double meas_peakHits(Qual* qual);
    virtual double meas_sigma1(Qual* qual);
    virtual double meas_sigma2(Qual* qual);
    virtual double meas_sigma3(Qual* qual);
    virtual double meas_stdDev(Qual* qual);
    virtual double meas_eyeHeight(Qual* qual);
    virtual double meas_eyeWidth(Qual* qual);
    virtual double meas_eyeOpenFactor(Qual* qual);
    virtual double meas_crossPercent(Qual* qual);
    virtual double meas_cycleDistortion(Qual* qual);
    virtual double meas_QFactor(Qual* qual);
    virtual double meas_noise(Qual* qual);
    virtual double meas_jitter(Qual* qual);
    virtual double meas_extinctionRatio(Qual* qual);
    virtual double meas_extinctionPercent(Qual* qual);
    virtual double meas_extinctionDb(Qual* qual);
    virtual double meas_ptopbase(Qual* qual);
    virtual double meas_tCross1(Qual* qual);
    virtual double meas_tCross2(Qual* qual);
    virtual double meas_bitInterval(Qual* qual);
    virtual double meas_bitRate(Qual* qual);
    virtual double meas_refLevels(Qual* qual);
    virtual double meas_suppressionRatio(Qual* qual);
    virtual double meas_pulseSymmetry(Qual* qual);
    virtual double meas_oma(Qual* qual);
    virtual double meas_maskcount(Qual* qual);
    virtual double meas_delay(Measurements* second, Qual* qual);
    virtual double meas_gain(Measurements* second, Qual* qual);
    virtual double meas_phase(Measurements* second, Qual* qual);
    virtual double meas_vecp(Measurements* second, Qual* qual);
    virtual double meas_startgate(Qual* qual);
    // The sample kinds (1 under, 2 valid, 4 over, 8 null) the record may hold.
    virtual uint32_t possibleFancyPoints();
    virtual WfmFacade* pwfWfmFacadeGet();
    virtual const MeasurementSet& getMeasurementSet() const;
    virtual Measurements* getpmeasVectorSurrogate(unsigned char create);
    // The histogram levels of the signal (168 to 177): with force clear only
    // when this pass has none yet.
    virtual void doHistogramStuff(unsigned char force);
    virtual void doHistogramStuff(Mathmeas_Histogram& histogram);
    // The record's vertical value at a fractional sample position: the line
    // through the nearest non-null samples on either side.
    virtual double valueat(double position);
    // One reference level by the method, stored as name.
    virtual double doref(MathMeas_MeasName name, uint32_t method, double absolute, double relative, Qual* qual);
    // The count a histogram peak must reach to be trusted.
    virtual double getCriterion(Mathmeas_Histogram& histogram);
    // The sample position where the record crosses level between the sample
    // positions start and end, walking by direction (1 forward, -1 backward);
    // *polarity in: the slope asked ('+', '-' or '?'), out: the slope found.
    virtual double genxcross(char* polarity, double level, double start, double end, int32_t direction,
                             Qual levelQual, Qual* qual);
    virtual double genxcross(char polarity, double level, double start, double end, int32_t direction,
                             Qual levelQual, Qual* qual);
    // Half-width of the band a crossing must traverse, in vertical units.
    virtual double getHysteresis(Qual& q);
    // Statistics of bins first..last of a pixel histogram: count, mean, span
    // and sample deviation in units; q 0 on entry skips the cut-off test.
    virtual Qual doHistogramCharacterization(Statware_Histogram& h, int32_t flags, int32_t first, int32_t last,
                                             double& mean, double& span, double& sigma, double& count, Qual q);
    virtual Qual doHistogramCharacterization(Statware_Histogram& h, int32_t flags, int32_t first, int32_t last,
                                             double& mean, double& span, double& sigma, Qual q);
    // The vertical histogram of columns (samples) a..b between two levels,
    // characterized.
    virtual Qual doVerticalCharacterization(int32_t a, int32_t b, double level1, double level2, double& mean,
                                            double& mode, double& low, double& high, double& count);
    // The samples (columns) in which PTOP or PBASE is measured, chosen once a
    // pass and kept in the results list.
    virtual Qual getEyeMeasurementWindow(int32_t& start, int32_t& end, MathMeas_MeasName name);
    // The valley between the two populations of h nearest the level name.
    double findEyeMinima(Mathmeas_Histogram& h, MathMeas_MeasName name);

    // One rising (falling) edge between the two reference levels, the band of
    // the search running from one to the other; the positions where it crosses
    // each level and the search's qualifier.
    void dorise(double start, double end, int32_t direction, double lowLevel, Qual lowQual, double highLevel,
                Qual highQual, double& lowPosition, Qual& qual, double& highPosition, Qual& searchQual);
    void dofall(double start, double end, int32_t direction, double highLevel, Qual highQual, double lowLevel,
                Qual lowQual, double& highPosition, Qual& qual, double& lowPosition, Qual& searchQual);

    // The annotations of the target label into fMeasIndVals when header's slot
    // is the one indicated.
    void setWfmHeaderAnnotations(WfmFacade* header);
    // fMeasIndVals[index] = the value of name in the list of source (0, 1), a
    // sample position as a time; NaN when not enabled or not computed.
    void copyAnnoToGlobal(MathMeas_MeasName name, short index, long source, unsigned char enable);

    double genpcross(double level, double start, double end, int32_t direction, Qual levelQual, Qual* qual);
    double genncross(double level, double start, double end, int32_t direction, Qual levelQual, Qual* qual);
    // Where level (a sample code) lies between sample index - direction and
    // sample index; a null or out-of-range neighbour gives the other index.
    double intrplatXing(uint32_t index, double level, int32_t direction);

    // The gate as the first and last index to scan (the whole record for a
    // class without the gate names); last < first when there is none.
    void gateRange(int32_t& first, int32_t& last);
    // One pass over the gate: the extremes with their times, qualifiers and the
    // sample kinds met, all stored.
    void dominmax(double& min, double& max, Qual& minQual, Qual& maxQual);
    // Head's proxy of a mask segment (MEAS_MASKCOUNT1 to 16): rebuilt from the
    // environment's vertices, its counts restarted, when the settings or the
    // source changed; its counts restarted or the pass held on a restart
    // request; the pass held for a static source already counted.
    MaskProxy* getMaskInfo(MaskProxy& head, MathMeas_MeasName name);

    // The measurement gate as whole indices of the record (pixel-map columns).
    void getStartGateIndex(int32_t& index);
    void getEndGateIndex(int32_t& index);
    double getStartGateIndex();
    double getEndGateIndex();

    Conversions_Strategy* pconvConversionGet() const { return pconvConversion; }
    Conversions_Strategy* conversionGet() const { return pconvConversion; }
    MathMeas_Environment* environmentGet() const { return penvEnvironment; }
    MathMeas_Environment_Manager* managerGet() const { return pemEnvironmentManager; }
    PART_ID partitionGet() const { return pmpPartition; }

    // Prints "Error: <text>" and answers code (callers assert on it).
    static int measurementFatalError(const char* text, int code);
    // A name outside 0-177 reads as QUAL_SYSTEM_ERROR and NaN.
    Qual fetchMeasQuals(MathMeas_MeasName name) const;
    void setMeasQuals(int name, Qual qual);
    void setMeasValues(int name, double value);

    // The calls made from outside, kept only once a test switched the log on: on
    // the instrument several executors measure at once and nothing reads the log.
    static std::vector<MeasurementsCall>& calls();
    static void logCalls(bool on);

protected:
    // Keeps a result in the list (the operations' stores, not logged as calls).
    void store(MathMeas_MeasName name, double value, Qual qual);
    // Stores NaN with QUAL_NO_WAVEFORM for name and every result its operation
    // owns: what an operation without its algorithm answers.
    double unavailable(MathMeas_MeasName name, Qual* qual);
    // The stored result when the pass has one, else computed now.
    double obtain(MathMeas_MeasName name, Qual& qual);
    // The time of the first mid-level crossing of the slope ('?' either),
    // stored as name.
    double crossTime(char slope, MathMeas_MeasName name, Qual* qual);
    // The frame of a histogram pass: the middle level, the histogram filled
    // between the valid extremes, its bin size and the search limits. Without
    // a middle level it stores NaN under 168-171 and 177 (all of 168-177)
    // and answers false.
    bool prepareHistogram(Mathmeas_Histogram& h, bool all, double& mid, double& criterion, double& lower,
                          double& upper);
    // The top (true) or base by the environment's high-low method.
    double levelOf(bool top, Qual* qual);
    // Area or energy over the gate or the cycle, stored as name.
    double gateIntegral(IntegrandCode code, MathMeas_MeasName name, Qual* qual);
    double cycleIntegral(IntegrandCode code, MathMeas_MeasName name, Qual* qual);
    // The cycle those span and the cycle means divide by: its start and end
    // positions and its period in seconds, each with its qualifier, from
    // the results cache.
    void cycleOf(double& start, Qual& qStart, double& end, Qual& qEnd, double& period, Qual& qPeriod);
    // Overshoot over the amplitude: (peak - level) in percent, positive
    // (max, high) or negative (low, min).
    double overshoot(bool positive, Qual* qual);
    // The RMS (ac false) or AC RMS of the cycle.
    double cycleRms(bool ac, Qual* qual);
    // The mask segments' counts on conv's record into head's proxies (new hits
    // added, or replacing the old ones), stored with their total.
    double countMaskSegments(MaskProxy& head, Conversions_Strategy* conv, bool accumulate);
    // Seconds per sample of the strategy's record.
    double horzScale();
    // The time from the start crossing to the end crossing, stored as name:
    // NaN with the first failing test's qualifier when a crossing is missing
    // (endFirst: the end is tested first), the low-resolution warning under
    // minimum samples.
    double crossingInterval(MathMeas_MeasName name, double start, Qual startQual, double end, Qual endQual,
                            Qual startMissing, Qual endMissing, bool endFirst, double minimum, Qual* qual);
    // The edge of rise (true) or fall with its two reference crossings stored.
    double transition(bool rising, Qual* qual);
    // The positive (true) or negative pulse width between its mid crossings,
    // its bounds stored for the annotations.
    double pulseWidth(bool positive, Qual* qual);
    // A duty cycle from its width and the frequency, with the pulse bounds
    // stored for the annotations.
    double duty(bool positive, Qual* qual);

    unsigned char bSharedEnvironment;
    MathMeas_Environment* penvEnvironment;
    Conversions_Strategy* pconvConversion;
    MathMeas_Environment_Manager* pemEnvironmentManager;
    PART_ID pmpPartition;
    MathMeas_QualMeasList* pqmlResults;
    MathMeas_MeasName mnTargetLabel;

private:
    void record(MeasurementsCall::Kind kind, int32_t name, const Measurements* second, const void* argument,
                double value, Qual qual = 0);
};

class VectorYT_Measurements : public Measurements {
public:
    VectorYT_Measurements(Conversions_Strategy* conversion, MathMeas_Environment* environment,
                          MathMeas_Environment_Manager* manager, PART_ID partition);
    ~VectorYT_Measurements() override = default;
    int32_t getSignalType() override { return 0; }
    const MeasurementSet& getMeasurementSet() const override;
    // The names the class offers, filled by its first object.
    static MeasurementSet measurementSet;
};

class VectorNRZ_Measurements : public Measurements {
public:
    VectorNRZ_Measurements(Conversions_Strategy* conversion, MathMeas_Environment* environment,
                           MathMeas_Environment_Manager* manager, PART_ID partition);
    ~VectorNRZ_Measurements() override = default;
    int32_t getSignalType() override { return 1; }
    const MeasurementSet& getMeasurementSet() const override;
    // The names the class offers, filled by its first object.
    static MeasurementSet measurementSet;
};

class VectorRZ_Measurements : public Measurements {
public:
    VectorRZ_Measurements(Conversions_Strategy* conversion, MathMeas_Environment* environment,
                          MathMeas_Environment_Manager* manager, PART_ID partition);
    ~VectorRZ_Measurements() override = default;
    int32_t getSignalType() override { return 2; }
    const MeasurementSet& getMeasurementSet() const override;
    // The names the class offers, filled by its first object.
    static MeasurementSet measurementSet;
};

class Histogram_Measurements : public Measurements {
public:
    Histogram_Measurements(WfmFacade* histogram, Conversions_Strategy* conversion, MathMeas_Environment* environment,
                           MathMeas_Environment_Manager* manager, PART_ID partition);
    ~Histogram_Measurements() override = default;
    const MeasurementSet& getMeasurementSet() const override;
    WfmFacade* histogramGet() const { return pwfHistogram; }
    // One pass over the bins stores every result of the class; answers the hits.
    double meas_hits(Qual* qual) override;
    double meas_min(Qual* qual) override;
    double meas_max(Qual* qual) override;
    double meas_peak2pk(Qual* qual) override;
    double meas_mean(Qual* qual) override;
    double meas_waveforms(Qual* qual) override;
    double meas_median(Qual* qual) override;
    double meas_peakHits(Qual* qual) override;
    double meas_sigma1(Qual* qual) override;
    double meas_sigma2(Qual* qual) override;
    double meas_sigma3(Qual* qual) override;
    double meas_stdDev(Qual* qual) override;

protected:
    WfmFacade* pwfHistogram;

private:
    // name's stored result, the pass over the bins run first when it has not.
    double answer(MathMeas_MeasName name, Qual* qual);
};

class Pixmap_Measurements : public Measurements {
public:
    Pixmap_Measurements(Conversions_Strategy* conversion, MathMeas_Environment* environment,
                        MathMeas_Environment_Manager* manager, PART_ID partition);
    ~Pixmap_Measurements() override;
    const MeasurementSet& getMeasurementSet() const override;
    Measurements* getpmeasVectorSurrogate(unsigned char create) override;
    void doHistogramStuff(unsigned char force) override;
    using Measurements::doHistogramStuff;
    double getCriterion(Mathmeas_Histogram& histogram) override;
    // The vector levels over the pixel map's histogram.
    virtual void doHistogramStuff(Statware_Histogram& histogram);
    // The crossing statistics of an eye; the eye classes have their own.
    virtual void doEdgeCharacterization();
    // Folds the two halves of bins first..last onto each other, shift bins
    // apart; answers the synthesized edge's offset in units.
    virtual double synthesizeEdge(Statware_Histogram& h, int32_t first, int32_t last, int32_t shift);
    // Refills the surrogate's samples from the map when the acquisition moved
    // on (always with force).
    virtual Conversions_Strategy* updateVectorSurrogate(Conversions_Strategy* conv, unsigned char force);
    Qual getEyeMeasurementWindow(int32_t& start, int32_t& end, MathMeas_MeasName name) override;
    double meas_eyeHeight(Qual* qual) override;
    double meas_eyeWidth(Qual* qual) override;
    double meas_eyeOpenFactor(Qual* qual) override;
    double meas_tCross1(Qual* qual) override;
    double meas_tCross2(Qual* qual) override;
    double meas_extinctionRatio(Qual* qual) override;
    double meas_extinctionPercent(Qual* qual) override;
    double meas_extinctionDb(Qual* qual) override;
    double meas_QFactor(Qual* qual) override;
    // The top and base of an eye from its own populations; a pulse's are the
    // record's.
    double meas_high(Qual* qual) override;
    double meas_low(Qual* qual) override;
    // The vertical spread at the eye's centre, with the signal-to-noise ratio.
    double meas_noise(Qual* qual) override;
    // The horizontal spread of the mid-reference crossing (pulse and RZ maps).
    double meas_jitter(Qual* qual) override;
    double meas_bitRate(Qual* qual) override;

    // The high, mid and low crossings of an eye's edges (columns, -1 none).
    struct HML_DATA {
        int16_t sEdgeType;   // at the first mid crossing: 1 rising, 0 falling, -1 both or unknown
        int32_t lLowRise;
        int32_t lHighRise;
        int32_t lHighFall;
        int32_t lLowFall;
        int32_t lMid1;
        int32_t lMid2;
        int32_t lMid3;
        int32_t lFrom;
        bool bBothEdges;
    };
    // Band histograms: the columns whose rows v - halfBand..v + halfBand hold
    // hits, smoothed by n; k divides the peak into the search's limit.
    int32_t find1Peak(Statware_Histogram& h, int32_t lb, int32_t ub, int32_t dir, double v, double halfBand,
                      int32_t n, int32_t k, int32_t& next);
    int32_t force1Peak(Statware_Histogram& h, int32_t lb, int32_t ub, double v, double halfBand, int32_t n);
    uint64_t find2Peaks(Statware_Histogram& h, int32_t lb, int32_t ub, double v, double halfBand, int32_t n,
                        int32_t k, int32_t& p1, int32_t& p2, int32_t& next, uint64_t& floor);
    int32_t find2Peaks(Statware_Histogram& h, int32_t lb, int32_t ub, double lowValue, double highValue, int32_t n,
                       int32_t k, double& firstValue, double& secondValue);
    // The spread of the hits of columns a..b between the levels c (upper) and
    // d (lower) across the mode's bins; answers their count.
    uint64_t doJitterNoise(Statware_Histogram& h, int32_t a, int32_t b, double c, double d, HistogramMode mode,
                           double& width, double& sigma);
    // The column where an eye edge passing near the crossing column center
    // crosses level, or -1.
    int32_t findEyePeak(Statware_Histogram& h, int32_t lb, int32_t center, int32_t ub, int32_t dir, double level,
                        double halfBand, int32_t n, int32_t k);
    // The first crossing of level with the slope asked ('+', '-', '?'), or -1;
    // the slope found is written back for '?' and near the reference.
    int32_t findSlopePeak(char* slope, int32_t dir, int32_t lo, int32_t hi, double level, double reference,
                          double tolerance, double halfBand, int32_t n, int32_t k);
    void hmlCrossings(HML_DATA& d, int32_t lo, int32_t hi, double high, double mid, double low, double halfBand,
                      int32_t n, int32_t k);
    // A crossing column of the map's band histograms.
    double genxcross(char* polarity, double level, double start, double end, int32_t direction, Qual levelQual,
                     Qual* qual) override;
    using Measurements::genxcross;
    // A static or persistent map is recounted whole at each request; a live
    // one accumulates its hits.
    int64_t meas_maskcount(MaskProxy& mask) override;
    using Measurements::meas_maskcount;
    // Columns stand for samples: sums of the column means.
    double integral(double from, double to, IntegrandCode code, int32_t* mask, Qual* qual) override;
    void doSumStuff(int32_t first, int32_t last, double& sum, double& sumOfSquares, int32_t& mask) override;
    // The hit-weighted mean level of the column at position.
    double valueat(double position) override;
    Pixmap_Conversions_Strategy* pixmapConversionGet() const { return pconvPixmap; }

protected:
    // A whole-gate search at the mid reference once the pass has its second
    // mid crossing: the first or (for the other definite polarity) the second.
    bool cachedMidCrossing(char polarity, double level, double start, double end, int32_t direction,
                           double& position, Qual& qual, bool& second);

    Pixmap_Conversions_Strategy* pconvPixmap;
    unsigned char bNrzState = 0;
    Measurements* pmeasVectorSurrogate = nullptr;

private:
    double pixmapLevel(bool top, Qual* qual);
};

class PixmapYT_Measurements : public Pixmap_Measurements {
public:
    PixmapYT_Measurements(Conversions_Strategy* conversion, MathMeas_Environment* environment,
                          MathMeas_Environment_Manager* manager, PART_ID partition);
    ~PixmapYT_Measurements() override = default;
    // The crossings of a pulse map are its vector surrogate's.
    double genxcross(char* polarity, double level, double start, double end, int32_t direction, Qual levelQual,
                     Qual* qual) override;
    double genxcross(char polarity, double level, double start, double end, int32_t direction, Qual levelQual,
                     Qual* qual) override;
    int32_t getSignalType() override { return 0; }
    double meas_rise(Qual* qual) override;
    double meas_fall(Qual* qual) override;
    const MeasurementSet& getMeasurementSet() const override;
    // The names the class offers, filled by its first object.
    static MeasurementSet measurementSet;
};

class PixmapRZ_Measurements : public Pixmap_Measurements {
public:
    PixmapRZ_Measurements(Conversions_Strategy* conversion, MathMeas_Environment* environment,
                          MathMeas_Environment_Manager* manager, PART_ID partition);
    ~PixmapRZ_Measurements() override = default;
    // The surrogate's crossing, refined on the map.
    double genxcross(char* polarity, double level, double start, double end, int32_t direction, Qual levelQual,
                     Qual* qual) override;
    double genxcross(char polarity, double level, double start, double end, int32_t direction, Qual levelQual,
                     Qual* qual) override;
    int32_t getSignalType() override { return 2; }
    double meas_mcross1(Qual* qual) override;
    double meas_mcross2(Qual* qual) override;
    double meas_mcross3(Qual* qual) override;
    double meas_rise(Qual* qual) override;
    double meas_fall(Qual* qual) override;
    double meas_bitInterval(Qual* qual) override;
    // The levels of the high and low bits as the reference levels.
    double meas_refLevels(Qual* qual) override;
    double meas_suppressionRatio(Qual* qual) override;
    double meas_pulseSymmetry(Qual* qual) override;
    const MeasurementSet& getMeasurementSet() const override;
    // The names the class offers, filled by its first object.
    static MeasurementSet measurementSet;
    // The rising and falling crossings' statistics.
    void doEdgeCharacterization() override;
    // The first three mid-reference crossings and the first one's polarity.
    virtual void findMCross123();

    // The crossing column x of the surrogate confirmed on the map between its
    // neighbouring opposite edges, or x with the qualifier 8.
    double findEdge(char polarity, int32_t from, int32_t to, Qual& qual, double level, double x);

private:
    double edgeTime(bool rising, Qual* qual);
};

// Index checks: histbound gives i + 129 for -129 to 130, wfmbound i for 0 to
// last; outside, each is a fatal measurement error.
int32_t histbound(int32_t i);
int32_t wfmbound(int32_t i, int32_t last);

// A new library of the class for the strategy's record and the environment's
// signal type, from the partition (the system partition when null); null
// without a strategy or for a record no class measures.
Measurements* MathMeas_Select_Measurement_Library(Conversions_Strategy* conversion, MathMeas_Environment* environment,
                                                  MathMeas_Environment_Manager* manager, PART_ID partition);
