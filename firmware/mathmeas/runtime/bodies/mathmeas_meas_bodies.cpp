#include "mathmeas/runtime/bodies/mathmeas_meas_bodies.h"

#include "shellSym.h"

MathMeasTokenCodeBody* ptcbMathMeasGenericMeasurement = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasDualTraceMeasurement = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasMeasAssign = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasSnapshotMeasurement = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasCommSnapshotMeasurement = nullptr;

MathMeasTokenCodeBody* MathMeasCreateGenericMeasurementCB()
{
    return ptcbMathMeasGenericMeasurement = new MathMeasGenericMeasurement(MATHMEAS_MEASUREMENT_CAPABILITIES, MEAS_NONE);
}

MathMeasTokenCodeBody* MathMeasCreateDualTraceMeasurementCB()
{
    return ptcbMathMeasDualTraceMeasurement =
               new MathMeasDualTraceMeasurement(MATHMEAS_MEASUREMENT_CAPABILITIES, MEAS_NONE);
}

MathMeasTokenCodeBody* MathMeasCreateMeasAssign()
{
    return ptcbMathMeasMeasAssign = new MathMeasMeasAssign(MATHMEAS_MEAS_ASSIGN_CAPABILITIES);
}

MathMeasTokenCodeBody* MathMeasCreateMathMeasSnapshotMeasurementCB()
{
    ptcbMathMeasSnapshotMeasurement = new MathMeasSnapshotMeasurement(MATHMEAS_SNAPSHOT_CAPABILITIES);
    return ptcbMathMeasCommSnapshotMeasurement = new MathMeasCommSnapshotMeasurement(MATHMEAS_SNAPSHOT_CAPABILITIES);
}

void MathMeasCreateMeasTemplateCB()
{
    MathMeasCreateGenericMeasurementCB();
    MathMeasCreateDualTraceMeasurementCB();
    MathMeasCreateMeasAssign();
    MathMeasCreateMathMeasSnapshotMeasurementCB();
}

SHELL_VAR(ptcbMathMeasGenericMeasurement);
SHELL_VAR(ptcbMathMeasDualTraceMeasurement);
SHELL_VAR(ptcbMathMeasMeasAssign);
SHELL_VAR(ptcbMathMeasSnapshotMeasurement);
SHELL_VAR(ptcbMathMeasCommSnapshotMeasurement);
