// The measurement library as the environment and its manager use it: the
// quality list of one source and the measurement object made for a source.
#pragma once
#include <cstddef>
#include <cstdint>

#include "measurements/meas_values.h"
#include "memPartLib.h"

class Conversions_Strategy;
struct MathMeas_Environment;
class MathMeas_Environment_Manager;

constexpr int32_t MATHMEAS_MEAS_NAMES = 132;   // MEAS_NONE to MEAS_ENDGATE

// The qualities of one source's measurements, one per measurement identifier;
// all 0 when made or initialised.
class MathMeas_QualMeasList {
public:
    MathMeas_QualMeasList() = default;
    MathMeas_QualMeasList(const MathMeas_QualMeasList&) = default;
    MathMeas_QualMeasList& operator=(const MathMeas_QualMeasList&) = default;
    virtual ~MathMeas_QualMeasList() = default;

    void init();
    Qual get(int32_t name) const;
    void set(int32_t name, Qual qual);

private:
    Qual quals[MATHMEAS_MEAS_NAMES] = {};
};

// A source's measurements with one environment's settings; made in a memory
// partition, whose identifier sits in the word ahead of the object.
class Measurements {
public:
    static void* operator new(size_t size, PART_ID partition);
    static void operator delete(void* object);
    static void operator delete(void* object, PART_ID) { operator delete(object); }

    Measurements(Conversions_Strategy* conversion, MathMeas_Environment* environment,
                 MathMeas_Environment_Manager* manager)
        : conversion(conversion), environment(environment), manager(manager)
    {
    }
    virtual ~Measurements() = default;
    Measurements(const Measurements&) = delete;
    Measurements& operator=(const Measurements&) = delete;

    Conversions_Strategy* conversionGet() const { return conversion; }
    MathMeas_Environment* environmentGet() const { return environment; }
    MathMeas_Environment_Manager* managerGet() const { return manager; }

private:
    Conversions_Strategy* conversion;
    MathMeas_Environment* environment;
    MathMeas_Environment_Manager* manager;
};

// A new measurement object for the strategy's waveform, from the partition (the
// system partition when null).
Measurements* MathMeas_Select_Measurement_Library(Conversions_Strategy* conversion, MathMeas_Environment* environment,
                                                  MathMeas_Environment_Manager* manager, PART_ID partition);
