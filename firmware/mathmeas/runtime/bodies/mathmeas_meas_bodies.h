// The measurement bodies as the libraries name them: one generic or dual-trace
// body per measurement identifier, the measurement assignment and the two
// snapshot bodies. Only their prototypes and capability lists are here; their
// passes keep the interface's defaults until the measurement run time fills them.
#pragma once
#include <cstdint>

#include "mathmeas/compiler/mathmeas_meas_names.h"
#include "mathmeas/runtime/mathmeas_code.h"

constexpr uint32_t MATHMEAS_MEASUREMENT_CAPABILITIES = NONTHREADED_CODE;                   // 0x80
constexpr uint32_t MATHMEAS_MEAS_ASSIGN_CAPABILITIES = NONTHREADED_REFERENCE_CODE;         // 0x100
constexpr uint32_t MATHMEAS_SNAPSHOT_CAPABILITIES =
    NONTHREADED_CODE | INITIALIZE_ON_STARTUP_CODE | TERMINATE_ON_EXIT_CODE;                 // 0x1280

// A body bound to one measurement identifier; create(name) makes another.
#define MATHMEAS_NAMED_MEAS_BODY_CLASS(Name)                                                             \
    class Name : public MathMeasTokenCodeBody {                                                          \
    public:                                                                                              \
        Name(uint32_t capabilities, MathMeas_MeasName name) : MathMeasTokenCodeBody(capabilities), eMeasName(name) {} \
        MathMeasTokenCodeBody* clone() override { return new Name(ulCapabilityList, eMeasName); }       \
        MathMeasTokenCodeBody* create(uintptr_t name) override                                          \
        {                                                                                                \
            return new Name(MATHMEAS_MEASUREMENT_CAPABILITIES, static_cast<MathMeas_MeasName>(name));   \
        }                                                                                                \
        size_t howbig() override { return sizeof(Name); }                                                \
        MathMeas_MeasName eMeasName;                                                                     \
    }

MATHMEAS_NAMED_MEAS_BODY_CLASS(MathMeasGenericMeasurement);
MATHMEAS_NAMED_MEAS_BODY_CLASS(MathMeasDualTraceMeasurement);
#undef MATHMEAS_NAMED_MEAS_BODY_CLASS

#define MATHMEAS_PLAIN_MEAS_BODY_CLASS(Name)                                                       \
    class Name : public MathMeasTokenCodeBody {                                                    \
    public:                                                                                        \
        explicit Name(uint32_t capabilities) : MathMeasTokenCodeBody(capabilities) {}              \
        MathMeasTokenCodeBody* clone() override { return new Name(ulCapabilityList); }            \
        size_t howbig() override { return sizeof(Name); }                                          \
    }

MATHMEAS_PLAIN_MEAS_BODY_CLASS(MathMeasMeasAssign);
MATHMEAS_PLAIN_MEAS_BODY_CLASS(MathMeasSnapshotMeasurement);
MATHMEAS_PLAIN_MEAS_BODY_CLASS(MathMeasCommSnapshotMeasurement);
#undef MATHMEAS_PLAIN_MEAS_BODY_CLASS

extern MathMeasTokenCodeBody* ptcbMathMeasGenericMeasurement;
extern MathMeasTokenCodeBody* ptcbMathMeasDualTraceMeasurement;
extern MathMeasTokenCodeBody* ptcbMathMeasMeasAssign;
extern MathMeasTokenCodeBody* ptcbMathMeasSnapshotMeasurement;
extern MathMeasTokenCodeBody* ptcbMathMeasCommSnapshotMeasurement;

MathMeasTokenCodeBody* MathMeasCreateGenericMeasurementCB();
MathMeasTokenCodeBody* MathMeasCreateDualTraceMeasurementCB();
MathMeasTokenCodeBody* MathMeasCreateMeasAssign();
// Both snapshot prototypes; returns the second.
MathMeasTokenCodeBody* MathMeasCreateMathMeasSnapshotMeasurementCB();
// Every measurement prototype, in that order.
void MathMeasCreateMeasTemplateCB();
