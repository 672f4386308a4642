// The measurement library as the environment and its manager use it: the
// quality list of one source and the measurement object made for a source.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "measurements/meas_values.h"
#include "memPartLib.h"

class Conversions_Strategy;
struct MathMeas_Environment;
class MathMeas_Environment_Manager;
class MaskProxy;
class WfmFacade;
enum MathMeas_MeasName : int32_t;

constexpr int32_t MATHMEAS_MEAS_NAMES = 132;   // MEAS_NONE to MEAS_ENDGATE

// The qualities and values of one source's measurements, one per measurement
// identifier; qualities 0 and values NaN when made. init() clears only the
// qualities (every execution starts so): a value stays until measured again,
// for a publication after the run that measured it (the snapshots).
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
    void set(int32_t name, Qual qual, double value);

private:
    Qual quals[MATHMEAS_MEAS_NAMES] = {};
    double values[MATHMEAS_MEAS_NAMES];
};

class Measurements;

// One call of a measurement object, as the least form keeps them: the object, the
// measurement, the second object, the record its strategy read at the call, and
// the header or mask proxy given.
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

// A source's measurements with one environment's settings; made in a memory
// partition, whose identifier sits in the word ahead of the object. The least
// form measures only the extremes of the record: MEAS_MINVALID and MEAS_MAXVALID
// of the valid samples, MEAS_MIN, MEAS_MAX and PK2PK also of the clipped ones
// (with a clipping quality); any other measurement is NaN of quality 39. It
// keeps the result last measured or set, puts a measured one in the source's
// list of its environment, and records every call in one list of the process
// (the executor task is its only user).
class Measurements {
public:
    static void* operator new(size_t size, PART_ID partition);
    static void operator delete(void* object);
    static void operator delete(void* object, PART_ID) { operator delete(object); }

    Measurements(Conversions_Strategy* conversion, MathMeas_Environment* environment,
                 MathMeas_Environment_Manager* manager)
        : conversion(conversion), environment(environment), manager(manager), value(dblNAN())
    {
    }
    virtual ~Measurements() = default;
    Measurements(const Measurements&) = delete;
    Measurements& operator=(const Measurements&) = delete;

    Conversions_Strategy* conversionGet() const { return conversion; }
    MathMeas_Environment* environmentGet() const { return environment; }
    MathMeas_Environment_Manager* managerGet() const { return manager; }

    // second: the second source's object of a two-source measurement, or null.
    virtual void doMeasurement(MathMeas_MeasName name, Measurements* second);
    // NaN for a measurement other than the one last set.
    virtual double fetchMeasValues(MathMeas_MeasName name);
    virtual MathMeas_MeasName fetchTargetMeasLabel();
    virtual void setWfmHeaderMeasurement(WfmFacade* header);
    virtual int64_t meas_maskcount(MaskProxy& mask);
    virtual void setMeasurement(double value, MathMeas_MeasName name);
    // A result with its quality, kept as the one last set.
    virtual void setMeasurement(MathMeas_MeasName name, double value, Qual qual);
    // The environment's signal type: 0 for a plain waveform, eye patterns otherwise.
    virtual int32_t getSignalType();
    // The measurement gate as indices of the record (pixmap columns).
    virtual void getStartGateIndex(int32_t& index);
    virtual void getEndGateIndex(int32_t& index);
    Qual qualGet() const { return quality; }

    static std::vector<MeasurementsCall>& calls();

private:
    void record(MeasurementsCall::Kind kind, int32_t name, const Measurements* second, const void* argument,
                double value, Qual qual = 0);

    Conversions_Strategy* conversion;
    MathMeas_Environment* environment;
    MathMeas_Environment_Manager* manager;
    int32_t label = 0;
    double value;
    Qual quality = 0;
};

// A new measurement object for the strategy's waveform, from the partition (the
// system partition when null).
Measurements* MathMeas_Select_Measurement_Library(Conversions_Strategy* conversion, MathMeas_Environment* environment,
                                                  MathMeas_Environment_Manager* manager, PART_ID partition);
