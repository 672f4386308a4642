// The measurement bodies as the libraries name them: one generic or dual-trace
// body per measurement identifier, the measurement assignment and the two
// snapshot bodies, which run a fixed table of measurements on one source and
// publish all results at once on the immediate up-data queue.
#pragma once
#include <cstdint>

#include "mathmeas/compiler/mathmeas_meas_names.h"
#include "mathmeas/runtime/mathmeas_code.h"

constexpr uint32_t MATHMEAS_MEASUREMENT_CAPABILITIES = NONTHREADED_CODE;                   // 0x80
constexpr uint32_t MATHMEAS_MEAS_ASSIGN_CAPABILITIES = NONTHREADED_REFERENCE_CODE;         // 0x100
constexpr uint32_t MATHMEAS_SNAPSHOT_CAPABILITIES =
    NONTHREADED_CODE | INITIALIZE_ON_STARTUP_CODE | TERMINATE_ON_EXIT_CODE;                 // 0x1280

class SnipletContext;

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
        SnipletContext& scNonThreaded(SnipletContext& context) override;                                 \
        MathMeas_MeasName eMeasName;                                                                     \
    }

MATHMEAS_NAMED_MEAS_BODY_CLASS(MathMeasGenericMeasurement);
MATHMEAS_NAMED_MEAS_BODY_CLASS(MathMeasDualTraceMeasurement);
#undef MATHMEAS_NAMED_MEAS_BODY_CLASS

// Pops the target (pushed last), then the result, and writes the result's value
// and quality into the target's header; pushes nothing.
class MathMeasMeasAssign : public MathMeasTokenCodeBody {
public:
    explicit MathMeasMeasAssign(uint32_t capabilities) : MathMeasTokenCodeBody(capabilities) {}
    MathMeasTokenCodeBody* clone() override { return new MathMeasMeasAssign(ulCapabilityList); }
    size_t howbig() override { return sizeof(MathMeasMeasAssign); }
    SnipletContext& scNonThreaded(SnipletContext& context) override;
};

// At start-up registers its publication routines in the environment; every run
// measures the table's rows on one measurement object of the popped source (row
// 0 first, then the last row down to row 1) and pushes the result; the end of
// the execution publishes.
#define MATHMEAS_SNAPSHOT_BODY_CLASS(Name)                                                         \
    class Name : public MathMeasTokenCodeBody {                                                    \
    public:                                                                                        \
        explicit Name(uint32_t capabilities) : MathMeasTokenCodeBody(capabilities) {}              \
        MathMeasTokenCodeBody* clone() override { return new Name(ulCapabilityList); }            \
        size_t howbig() override { return sizeof(Name); }                                          \
        SnipletContext& scInitializeOnStartup(SnipletContext& context) override;                   \
        SnipletContext& scNonThreaded(SnipletContext& context) override;                           \
        SnipletContext& scTerminateOnExit(SnipletContext& context) override;                       \
    }

MATHMEAS_SNAPSHOT_BODY_CLASS(MathMeasSnapshotMeasurement);
MATHMEAS_SNAPSHOT_BODY_CLASS(MathMeasCommSnapshotMeasurement);
#undef MATHMEAS_SNAPSHOT_BODY_CLASS

// The results of the environment's list of source 0 for every row, as elements
// of measMgr_snapResults from the last row down to row 0, then measMgr_snapshot
// DONE, in one immediate transaction (queued with the executor-interrupt signal
// blocked).
void successOfSnap(SnipletContext& context);
void successOfCommSnap(SnipletContext& context);
// The same with 9.9e37 for every element.
void timeoutOfSnap();
void timeoutOfCommSnap();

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
