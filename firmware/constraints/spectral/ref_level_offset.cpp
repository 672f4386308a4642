// The reference level offset (the 0 dB reference of a dB magnitude) and its
// commands: dBm and dBV references, or a cursor's reading.
#include <cstring>

#include "constraints/constraint_support.h"
#include "constraints/conversions/wfm_enum.h"
#include "constraints/spectral/spectral_constraints.h"
#include "constraints/spectral/spectral_support.h"
#include "paramdb/dbms_records.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_assert.h"

using namespace spectral;

namespace {

constexpr double kSmallestOffset = 1e-09;   // a dB reference must be positive

// The offset that makes the scale dBm for the offset's units (1 mW into 50 ohm);
// false for other units.
bool dbmReference(const char* units, double* reference)
{
    struct Row {
        const char* units;
        double reference;
    };
    static const Row rows[] = {{"W", 0.001}, {"V", 0.2236}, {"A", 4e-05}};
    for (const Row& r : rows) {
        if (std::strcmp(units, r.units) == 0) {
            *reference = r.reference;
            return true;
        }
    }
    return false;
}

// Slot of a waveform enumerator (1-4 channels, 5-8 maths, 9-12 references), 0
// for anything else.
int32_t slotOfWaveform(uint32_t id)
{
    for (uint32_t i = 0; i < MAXWFMS; ++i)
        if (wfmID[i] == id)
            return static_cast<int32_t>(i) + 1;
    return 0;
}

}  // namespace

// Outputs: spectral_refLevelOffset (4), spectral_magType (4). Inputs:
// spectral_lock (4), spectral_refLevelOffset's element records (4, for the units).
int32_t spectralRefLevelOffset(int32_t, void** args)
{
    double* offset = arg<double>(args, 2);
    uint32_t* scale = arg<uint32_t>(args, 3);
    const uint32_t* lock = arg<const uint32_t>(args, 4);
    const auto* records = arg<const dbmsInOutAllArrayDataType>(args, 5);
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = cfNoticeCount(args) - 1; i >= 0; --i) {
        const int k = noticeMath(notices[i]);
        if (k < 0 || records == nullptr || records->count <= k)
            return 1;
        double reference = 0.0;
        if (scale[k] == kScaleDbm &&
            (!dbmReference(records->values[k].doubleData.units, &reference) || offset[k] != reference))
            scale[k] = kScaleDb;
        // Clamped before the copies, so that no math keeps a reference of 0 or less.
        if (offset[k] <= 0.0)
            offset[k] = kSmallestOffset;
        if (k > 0 && lock[k - 1] == kOn)
            offset[k - 1] = offset[k];
        if (k < kMaths - 1 && lock[k] == kOn)
            offset[k + 1] = offset[k];
    }
    return 0;
}

// Outputs: spectral_refLevelOffset's element records (4),
// spectral_refLevelOffsetEnum (4). Inputs: mathMgr_vertUnits (4), cursorMgr_function.
int32_t spectralRefLevelOffsetEnum(int32_t, void** args)
{
    auto* records = arg<dbmsInOutAllArrayDataType>(args, 2);
    uint32_t* command = arg<uint32_t>(args, 3);
    const dbmsNString* mathUnits = arg<const dbmsNString>(args, 4);
    const uint32_t cursorFunction = *arg<const uint32_t>(args, 5);
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = cfNoticeCount(args) - 1; i >= 0; --i) {
        const int k = noticeMath(notices[i]);
        if (k < 0 || records == nullptr || records->count <= k)
            return 1;
        dbmsRWDoubleType& offset = records->values[k].doubleData;
        switch (command[k]) {
        case kCursor1:
        case kCursor2: {
            const uint32_t source = dbDirty->getEnum(kCursorSource1, dbErrorAssert, 0);
            const bool horizontalBars = cursorFunction == kCursorHbar || cursorFunction == kCursorPaired ||
                                        cursorFunction == kCursorSplit || cursorFunction == kCursorScreen;
            if (slotOfWaveform(source) == kMathWfmFirst + 1 + k && horizontalBars)
                offset.currentValue = dbDirty->getDouble(
                    command[k] == kCursor1 ? kCursor1HBarReadOut : kCursor2HBarReadOut, dbErrorAssert, 0.0);
            break;
        }
        case kScaleDbm: {
            double reference = 0.0;
            if (dbmReference(offset.units, &reference))
                offset.currentValue = reference;
            break;
        }
        case kScaleDbv: {
            const int32_t n = mathUnits[k].numChars;
            if (std::strcmp(offset.units, "V") == 0 && n == 3 && std::strncmp(mathUnits[k].chars, "dBV", 3) == 0)
                offset.currentValue = 1.0;
            break;
        }
        case kDone:
            break;
        default:
            SYS_ASSERT(0);
            return 1;
        }
        command[k] = kDone;
    }
    return 0;
}
