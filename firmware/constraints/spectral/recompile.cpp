// A new sample rate changes every spectral math's frequency axis: active
// spectral maths are compiled again, and time-domain maths that follow the
// acquisition take its horizontal scale. A new FFT length of one math (the gate
// rule settles it after the math was compiled, in the same transaction too)
// changes the buffers its program was compiled for: it is compiled again.
#include <cstring>

#include "constraints/constraint_support.h"
#include "constraints/spectral/spectral_constraints.h"
#include "constraints/spectral/spectral_support.h"
#include "mathmeas/compiler/code_gen_order.h"
#include "paramdb/dbms_records.h"
#include "paramdb/isdb_facade.h"

using namespace spectral;

// Outputs: wfmMgr_codeGenOrder, mathMgr_horzScale (4), mathMgr_horzTDiv's element
// records (4). Inputs: wfmMgr_activationState (26), mathMgr_baseType (4),
// mathMgr_userSpecifiedTheHorzUnits (4), horzCmdr_mainTDiv, acqMgr_mainSampleInterval.
// Triggers: acqMgr_mainRealSampleRate (all maths), spectral_fftLength (its math).
int32_t spectralCheckForRecompile(int32_t, void** args)
{
    auto* codeGenOrder = arg<dbmsBlock>(args, 2);
    double* horzScale = arg<double>(args, 3);
    auto* horzRecords = arg<dbmsInOutAllArrayDataType>(args, 4);
    const int16_t* activation = arg<const int16_t>(args, 5);
    const uint32_t* baseType = arg<const uint32_t>(args, 6);
    const uint32_t* userUnits = arg<const uint32_t>(args, 7);
    const double recordValue = *arg<const double>(args, 8);
    const double scaleValue = *arg<const double>(args, 9);

    Marks marks;
    if (!markMaths(args, {kSampleRate}, 0, &marks))
        return 1;
    cfGrowBlock(codeGenOrder, CODE_GEN_ORDER_SIZE);
    for (int k = 0; k < kMaths; ++k) {
        if (!marks.math[k] || activation[kMathWfmFirst + k] != 1)
            continue;
        if (baseType[k] != kBaseTime) {
            if (codeGenOrder->data != nullptr)
                may_addToCodeGenQueueOrStack(codeGenOrder->data, kMathWfmFirst + k, 1);
            continue;
        }
        if (!marks.all || userUnits[k] != kDbmsFalse || horzRecords == nullptr || horzRecords->count <= k)
            continue;
        horzScale[k] = scaleValue;
        dbmsRWDoubleType& record = horzRecords->values[k].doubleData;
        record.currentValue = recordValue;
        // Read whole (the user's text can be as long as the parameter holds), then cut
        // to the record's field.
        char units[DBMS_NSTRING_MAX_CHARS + 1] = {};
        dbDirty->getString(kTimeUnits, units, sizeof units, dbErrorAssert, "");
        std::memset(record.units, 0, sizeof record.units);
        std::strncpy(record.units, units, sizeof record.units - 1);
    }
    return 0;
}
