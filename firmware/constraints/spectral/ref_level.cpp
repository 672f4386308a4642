// The magnitude scale and the reference level: the level is the top of the
// screen of a dB magnitude math; a linear level is never negative.
#include <cstring>

#include "constraints/constraint_support.h"
#include "constraints/spectral/spectral_constraints.h"
#include "constraints/spectral/spectral_support.h"
#include "paramdb/isdb_facade.h"

using namespace spectral;

namespace {

constexpr double kTopDivisions = 4.0;   // half of the 8-division screen

bool activeMagnitude(int k, const int16_t* activation, const uint32_t* baseType)
{
    return baseType[k] == kBaseSpectralMag && activation[kMathWfmFirst + k] == 1;
}

}  // namespace

// Outputs: mathMgr_vertUnits[0..3] (not used), mathMgr_calculateVertScaleOffset
// (4, the level at the top), spectral_magType (4). Inputs: the requested scale
// (4: spectral_magType, or spectral_refLevelOffsetEnum's command),
// wfmMgr_activationState (26), mathMgr_baseType (4).
int32_t spectralMagType(int32_t, void** args)
{
    uint32_t* levelAtTop = arg<uint32_t>(args, 6);
    uint32_t* scale = arg<uint32_t>(args, 7);
    const uint32_t* requested = arg<const uint32_t>(args, 8);
    const int16_t* activation = arg<const int16_t>(args, 9);
    const uint32_t* baseType = arg<const uint32_t>(args, 10);
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = cfNoticeCount(args) - 1; i >= 0; --i) {
        const int k = noticeMath(notices[i]);
        if (k < 0)
            return 1;
        if (requested[k] == kScaleDbm)
            scale[k] = kScaleDbm;
        if (activeMagnitude(k, activation, baseType))
            levelAtTop[k] = kDbmsTrue;
    }
    return 0;
}

// Outputs: spectral_refLevel (4), mathMgr_vertPosition (4). Inputs:
// spectral_magType (4), wfmMgr_activationState (26), mathMgr_baseType (4).
int32_t spectralRefLevel(int32_t, void** args)
{
    double* level = arg<double>(args, 2);
    double* position = arg<double>(args, 3);
    const uint32_t* scaleType = arg<const uint32_t>(args, 4);
    const int16_t* activation = arg<const int16_t>(args, 5);
    const uint32_t* baseType = arg<const uint32_t>(args, 6);
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = cfNoticeCount(args) - 1; i >= 0; --i) {
        const int k = noticeMath(notices[i]);
        if (k < 0)
            return 1;
        if (scaleType[k] == kScaleLinear && level[k] < 0.0)
            level[k] = 0.0;
        char units[128] = {};
        dbDirty->getStringAt(kVertUnits, static_cast<uint32_t>(k), units, sizeof units, dbErrorAssert, "");
        if (std::strncmp(units, "dB", 2) != 0 || !activeMagnitude(k, activation, baseType))
            continue;
        const double scale = dbDirty->getDoubleAt(kVertScale, static_cast<uint32_t>(k), dbErrorAssert, 0.0);
        if (scale != 0.0)
            position[k] = kTopDivisions - level[k] / scale;
    }
    return 0;
}
