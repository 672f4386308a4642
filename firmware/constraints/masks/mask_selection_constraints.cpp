// Selecting a mask and what hangs on the selection: the standard-dependent
// trigger, acquisition, display, scale and level settings (before the horizontal
// and vertical constraints), the segments and positions (after them), the family
// lists, the optical filter, the bandwidth warning, inversion, the copy into the
// user mask, lock to waveform.
#include <cstdint>
#include <cstring>
#include <iterator>

#include "constraints/constraint_support.h"
#include "constraints/masks/mask_constraints.h"
#include "constraints/masks/mask_ids.h"
#include "constraints/timebase/timebase_constraints.h"
#include "diagnostics/error_reporter.h"
#include "masks/mask_segments.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/dbms_mem_cleanup.h"
#include "paramdb/isdb_facade.h"
#include "platform/hw_account.h"
#include "vertical/vclut.h"

using namespace msk;

// Optical reference-receiver filtering; never available in this system while no
// module provides it.
bool isORR_OKnow() __attribute__((weak));

namespace {

constexpr uint32_t kErrOpticalNotAllowed = 50;
constexpr uint32_t kErrBandwidth = 53;
constexpr uint32_t WFMstateOFF = OFF;

// The weak symbol has a null address when no module defines isORR_OKnow, so the address is tested
// before the call. Without the test the call would jump to address zero.
bool opticalFilteringNow() { return isORR_OKnow != nullptr && isORR_OKnow(); }

void report(uint32_t error)
{
    // The reporter may not exist yet; the error is then dropped and the constraint goes on with
    // its normal result.
    if (ErrorReporterPtr != nullptr)
        ErrorReporterPtr->addError(error);
}

// MASKuserOther is the form the mask-file recall writes: it differs from a committed MASKuser, so
// the selection constraints do not take it for "no change". maskSetSelectionAfterHorzVert turns it
// back into MASKuser.
bool isUserSelection(uint32_t s) { return s == MASKuser || s == MASKuserOther; }

// Reads one field of a standard's table entry. The caller picks T and nothing here checks it
// against f, so T must be the type the table holds for that field. The value starts at zero.
template <typename T>
T field(int32_t index, int32_t f)
{
    T v{};
    rd_stan_mask_field(index, f, &v);
    return v;
}

// Source kinds of the mask source: 0 channel, 1 math, 2 reference; the element.
int32_t sourceKind(uint32_t source, int32_t* element)
{
    // The order matters: four channels, four math, four references, so that the division and
    // remainder below give kind and element.
    static const uint32_t kSources[12] = {WFMch1, WFMch2, WFMch3, WFMch4, WFMmath1, WFMmath2,
                                          WFMmath3, WFMmath4, WFMref1, WFMref2, WFMref3, WFMref4};
    for (int32_t i = 0; i < 12; ++i)
        if (kSources[i] == source) {
            *element = i % 4;
            // For example WFMmath3 is at index 6: kind 6 / 4 = 1 (math) and element 6 % 4 = 2, the
            // zero-based index into the per-waveform arrays.
            return i / 4;
        }
    SYS_ASSERT(0);
    return -1;
}

// These codes have a positive and a negative pulse, so outside the eye-diagram pulse form they get
// a pair of thresholds at +level and -level instead of one trigger level.
bool isTernary(uint32_t code)
{
    return code == MASKcodeHDB3 || code == MASKcodeAMI || code == MASKcodeB3ZS || code == MASKcodeB8ZS ||
           code == MASKcodeB6ZS;
}

// Fills the handler slot of the clean-up registration that has no work to do; the handler with
// work is the one for a failed selection.
void cleanupNothing(void*) {}

}  // namespace

// See the argument list in the definition (maskSetSelectionHighPriority).
int32_t maskSetSelectionHighPriority(int32_t, void** args)
{
    // First of two passes over a new selection. It settles the table indexes maskEnumId and
    // maskEnumIdForAutoset, then trigger, acquisition, scales and levels, so that the horizontal
    // and vertical constraints can work on them. maskSetSelectionAfterHorzVert relies on both
    // indexes and on maskSelectionFromGPIB as left here.
    auto out = [&](int32_t i) { return static_cast<uint32_t*>(args[i]); };
    auto* display = out(2);
    auto* testState = out(3);
    auto* lock = out(4);
    auto* restoreLock = out(5);
    auto* invertAllowed = out(6);
    auto* counting = out(7);
    auto* mainType = out(8);
    auto* commCode = out(9);
    auto* commStandard = out(10);
    auto* pulseForm = out(11);
    auto* cmiPulseForm = out(12);
    auto* commClock = out(13);
    auto* trigMode = out(14);
    auto* acqMode = out(15);
    auto* persistence = out(16);
    auto* zizIR = out(17);
    auto* trigSource = out(18);
    auto* bitRateMin = static_cast<double*>(args[19]);
    auto* bitRateMax = static_cast<double*>(args[20]);
    auto* family = out(21);
    auto* amplitude = static_cast<float*>(args[22]);
    auto* bitWidth = static_cast<double*>(args[23]);
    auto* presample = static_cast<int16_t*>(args[24]);
    auto* totalBits = static_cast<int16_t*>(args[25]);
    auto* tdiv = static_cast<double*>(args[26]);
    auto* horzScale = static_cast<double*>(args[27]);
    auto* vertOffset = static_cast<float*>(args[28]);
    auto* vertPosition = static_cast<float*>(args[29]);
    auto* vertScale = static_cast<float*>(args[30]);
    auto* commBitRate = static_cast<double*>(args[31]);
    auto* serialBitRate = static_cast<double*>(args[32]);
    auto* chScale = static_cast<float*>(args[33]);
    auto* chOffset = static_cast<float*>(args[34]);
    auto* chPosition = static_cast<float*>(args[35]);
    auto* mathScale = static_cast<double*>(args[36]);
    auto* mathPosition = static_cast<double*>(args[37]);
    auto* refScale = static_cast<double*>(args[38]);
    auto* refPosition = static_cast<double*>(args[39]);
    auto* trigLevel = static_cast<float*>(args[40]);
    auto* upperThreshold = static_cast<float*>(args[41]);
    auto* lowerThreshold = static_cast<float*>(args[42]);
    const uint32_t committed = *static_cast<const uint32_t*>(args[43]);
    const uint32_t source = *static_cast<const uint32_t*>(args[44]);
    const auto* refDims = static_cast<const int32_t*>(args[45]);
    const uint32_t selection = *static_cast<const uint32_t*>(args[46]);
    auto* force = static_cast<int32_t*>(args[47]);

    if (committed == selection)
        return 0;
    // A standard the selection list offers but the mask table has no mask for
    // (E5 has a keyword): refused before anything changes.
    if (!isUserSelection(selection) && !stanMaskKnown(selection))
        return 1;
    // A recall brings its own settings, so most writes below are skipped while it runs. Setting
    // the flag also keeps the second pass from starting a mask test by itself.
    const bool recall = RecallInProgress != 0;
    if (recall)
        maskSelectionFromGPIB = 1;
    // The lock is released while the scales and positions change, and START in the restore command
    // records that it was on. maskRestoreLockToWfm is the counterpart that writes ON and DONE.
    if (*lock == ON) {
        *lock = OFF;
        *restoreLock = START;
    }
    // The previous index plus one, so the registration's pointer is never null.
    registerForAllocatedMemoryCleanup(cleanupNothing, nullptr,
                                      [](void* p) { maskSelectionFailed(static_cast<int32_t>(reinterpret_cast<intptr_t>(p))); },
                                      reinterpret_cast<void*>(static_cast<intptr_t>(maskEnumId + 1)));
    // The registration above has captured the old maskEnumId and this line saves the old autoset
    // index. Both must happen before the branches below overwrite the two indexes, or a failed
    // selection would have nothing to return to.
    maskEnumIdForAutosetBackup = maskEnumIdForAutoset;
    if (!recall)
        *display = *testState = OFF;

    // A user mask has no table entry of its own, so maskEnumId is 0, but it may name a standard
    // whose trigger and timing rules it borrows. That standard goes into maskEnumIdForAutoset
    // only.
    const bool user = isUserSelection(selection);
    if (user) {
        maskEnumId = 0;
        // With no standard named, or the user mask itself named, there is nothing to borrow. The
        // index becomes 0 and the flag prevents an automatic test start.
        const uint32_t autosetStandard = dbDirty->getEnum(maskAutoset_selection, dbErrorAssert, MASKnone);
        if (autosetStandard == MASKnone || autosetStandard == MASKuser) {
            maskEnumIdForAutoset = 0;
            maskSelectionFromGPIB = 1;
        } else {
            maskEnumIdForAutoset = stanMaskIdtoEnum(autosetStandard);
        }
    } else {
        // For a table mask the two indexes are equal. MASKnone is resolved here as well, so that
        // both indexes follow it before the early return.
        maskEnumId = maskEnumIdForAutoset = stanMaskIdtoEnum(selection);
        if (selection == MASKnone) {
            *invertAllowed = DBMSfalse;
            *counting = OFF;
            // No mask leaves trigger, scales and levels as they are; outside a recall the display
            // and the test were already switched off above.
            return 0;
        }
    }
    if (!recall)
        *display = ON;

    const int32_t standard = maskEnumIdForAutoset;
    const uint32_t userCoding = dbDirty->getEnum(maskUser_commTrigger, dbErrorAssert, MASKcodeEDGE);
    // The line code that decides the trigger level further down. It comes from the user setting or
    // from the standard, and is not always the code written to the trigger.
    uint32_t coding;
    auto userTrigger = [&] {
        // Edge coding needs no communication code, so commCode keeps its value in that case.
        if (userCoding == MASKcodeEDGE) {
            *mainType = TRIGedge;
        } else {
            *mainType = TRIGcomm;
            *commCode = userCoding;
        }
    };
    int32_t eyeFlag = 0;   // field 7
    int32_t levelRule = 0;   // field 8
    // Only a user mask without a borrowed standard gets here, as MASKnone has already returned.
    // eyeFlag and levelRule stay 0.
    if (standard == 0) {
        coding = userCoding;
        userTrigger();
        *invertAllowed = DBMSfalse;
        *commStandard = TRIGcustom;
    } else {
        // The line code and the invert permission are read even in a recall, because the position
        // calculation below needs the permission.
        coding = field<uint32_t>(standard, stanFieldLineCode);
        *invertAllowed = field<int32_t>(standard, stanFieldInvertAllowed) != 0 ? DBMStrue : DBMSfalse;
        eyeFlag = field<uint8_t>(standard, stanFieldTiming);
        levelRule = field<uint8_t>(standard, stanFieldVertKind);
        // Pulse form, trigger type and acquisition are derived only for a live selection; in a
        // recall the recalled values stand.
        if (!recall) {
            maskSetTrigPulseForm(*invertAllowed, dbDirty->getEnum(mask_invertMask, dbErrorAssert, 0), pulseForm,
                                 cmiPulseForm);
            *commStandard = user ? TRIGcustom : field<uint32_t>(standard, stanFieldStandard);
            // A serial trigger that is already set is kept up to 1.25 Gb/s. At 1.0625e9 it stays;
            // at 2.5e9 the communication trigger takes over with the standard's code.
            const double rate = field<double>(standard, stanFieldBitRate);
            if (*mainType == TRIGserial) {
                if (rate > 1.25e9) {
                    *mainType = TRIGcomm;
                    *commCode = coding;
                }
            } else if (user) {
                // A user mask that borrows a standard still triggers on the user's own coding, not
                // on the standard's line code.
                userTrigger();
            } else {
                *mainType = TRIGcomm;
                *commCode = coding;
            }
            // A timing field of 0 marks an eye mask: many bits are overlaid, hence the waveform
            // database and infinite persistence. Any other value is treated as a single pulse, and
            // acquisition mode and persistence are left alone.
            const bool eye = eyeFlag == 0;
            if (eye) {
                *acqMode = DIGwfmDB;
                *persistence = DSYinfinite;
                for (int32_t i = 0; i < 9; ++i)
                    zizIR[i] = ZIZirEye;
                if (coding == MASKcodeNRZ) {
                    // Clock recovery needs the hardware, a family other than USB and a rate of at
                    // most 2.5 Gb/s. If one of these fails, the data signal itself serves as the
                    // clock.
                    const bool recovery = hwAccount.Trig_hasClockRecovery != 0 &&
                                          field<uint32_t>(standard, stanFieldType) != MASKtypeUSB && rate <= 2.5e9;
                    if (recovery) {
                        *commClock = TRIGrecovered;
                        *commCode = MASKcodeNRZ;
                        *trigMode = TRIGnormal;
                    } else {
                        *commClock = TRIGdata;
                    }
                }
            } else {
                for (int32_t i = 0; i < 9; ++i)
                    zizIR[i] = ZIZirPulse;
            }
        }
    }

    int32_t element = 0;
    // The trigger source can follow the mask source only when that is a channel; for math and
    // reference waveforms it stays where it was. Kind and element are used again when the scale is
    // applied.
    const int32_t kind = sourceKind(source, &element);
    if (kind == 0 && !recall)
        *trigSource = source;
    // The communication trigger's bit-rate limits without clock recovery.
    *bitRateMin = 100.0;
    *bitRateMax = 1e10;

    // The vertical scale of the mask. A value of 0 means that the mask has none, and then the
    // source's scale, position and trigger levels are not touched at the end.
    float s;
    float offset = 0.0f;
    if (user) {
        *family = MASKtypeUser;
        *amplitude = dbDirty->getFloat(0x018840DCu, dbErrorAssert, 0.0f);
        *bitWidth = dbDirty->getDouble(0x018A80E0u, dbErrorAssert, 0.0);
        *presample = dbDirty->getShort(0x018B00D0u, dbErrorAssert, 0);
        *totalBits = dbDirty->getShort(0x018B40D0u, dbErrorAssert, 0);
        *horzScale = dbDirty->getDouble(maskUser_horzScale, dbErrorAssert, 1.0);
        // The offset is also kept in a local, because the channel's offset is written from it
        // below; a standard mask leaves the local at 0.
        offset = *vertOffset = dbDirty->getFloat(0x018980DCu, dbErrorAssert, 0.0f);
        *vertPosition = dbDirty->getFloat(0x0189C0DCu, dbErrorAssert, 0.0f);
        s = *vertScale = dbDirty->getFloat(maskUser_vertScale, dbErrorAssert, 1.0f);
        *commBitRate = *serialBitRate = dbDirty->getDouble(0x01CF0060u, dbErrorAssert, 0.0);
        *tdiv = *horzScale;
    } else {
        *family = field<uint32_t>(standard, stanFieldType);
        *amplitude = field<float>(standard, stanFieldAmplitude);
        const double rate = field<double>(standard, stanFieldBitRate);
        *bitWidth = 1.0 / rate;
        // The total counts the bits before the sample, the bits after it and the sampled bit: 2
        // before and 3 after give 2 + 3 + 1 = 6.
        const uint16_t pre = field<uint16_t>(standard, stanFieldPresample);
        const uint16_t post = field<uint16_t>(standard, stanFieldPulseBits);
        *presample = static_cast<int16_t>(pre);
        *totalBits = static_cast<int16_t>(pre + post + 1);
        *tdiv = getStanMaskTimePerDiv(standard);
        *horzScale = field<double>(standard, stanFieldTimePerDiv);
        s = field<float>(standard, stanFieldVertScale);
        // Dividing by the scale needs a value above 0. A standard without its own scale gets 0 for
        // scale, offset and position.
        if (s > 0.0f) {
            *vertScale = s;
            *vertOffset = 0.0f;
            // The table's offset becomes a position in divisions: an offset of 0.5 at a scale of
            // 0.25 gives -2. With inversion allowed and negative polarity the mask is upside down,
            // so the position becomes +2.
            float position = -(field<float>(standard, stanFieldVertOffset) / s);
            if (*invertAllowed == DBMStrue &&
                dbDirty->getEnum(mask_invertMask, dbErrorAssert, 0) == MASKpolarityNegative)
                position = -position;
            *vertPosition = position;
        } else {
            *vertScale = *vertOffset = *vertPosition = 0.0f;
        }
    }
    *force = -9;
    tdTrigger = 1;

    // Carries the mask's scale and position over to the source, so that waveform and mask share
    // one vertical setting. A recall is left out, since it restores the source's settings itself.
    if (s > 0.0f && !recall) {
        const float position = *vertPosition;
        if (kind == 0) {
            chScale[element] = s;
            // The tables express their offset through the position alone, so a channel under a
            // standard mask goes to offset 0.
            chOffset[element] = user ? offset : 0.0f;
            chPosition[element] = position;
            if (isTernary(coding)) {
                // Rules 1 and 3 put the level at half the pulse amplitude: 2.4 gives 1.2, hence
                // thresholds of +1.2 and -1.2. Under the other rules the level is one vertical
                // division.
                const float level = (levelRule == 1 || levelRule == 3) ? *amplitude * 0.5f : s;
                // pulseForm may have been rewritten by maskSetTrigPulseForm above, so this test
                // has to come after that call.
                if (*pulseForm == TRIGeyeDiagram) {
                    *trigLevel = level;
                } else {
                    *upperThreshold = level;
                    *lowerThreshold = -level;
                }
            } else if (coding == MASKcodeCMI || coding == MASKcodeNRZ) {
                // Two-level codes trigger midway between the mask's limits: -0.2 and 1.0 give 0.4.
                // Without a standard there are no limits to read and the level stays.
                if (standard != 0 && (levelRule == 1 || levelRule == 3))
                    *trigLevel = (field<float>(standard, stanFieldYMin) + field<float>(standard, stanFieldYMax)) * 0.5f;
            } else if (coding == MASKcodeMLT3) {
                if (standard != 0 && (levelRule == 1 || levelRule == 3)) {
                    // MLT3 has three levels and therefore two eyes, one above the other. Three
                    // quarters of the way up is the middle of the upper eye: limits of -1 and 1
                    // give 0.5.
                    const float lo = field<float>(standard, stanFieldYMin), hi = field<float>(standard, stanFieldYMax);
                    *trigLevel = lo + (hi - lo) * 0.75f;
                }
            } else if (coding != MASKcodeEDGE) {
                // Edge coding falls through without a level; a code that none of the branches
                // knows is a programming error.
                SYS_ASSERT(0);
            }
        } else if (kind == 1) {
            mathScale[element] = s;
            mathPosition[element] = position;
            // Scaling a math waveform also suppresses the automatic test start in the second pass;
            // references do the same below.
            maskSelectionFromGPIB = 1;
        } else {
            // References with two or more dimensions keep their own scale and position.
            if (refDims[element] < 2) {
                refScale[element] = s;
                refPosition[element] = position;
            }
            maskSelectionFromGPIB = 1;
        }
    }
    return 0;
}

// See the argument list in the definition (maskSetSelectionAfterHorzVert).
int32_t maskSetSelectionAfterHorzVert(int32_t, void** args)
{
    // Second pass, run when the time per division is settled: it loads the segments, places the
    // mask horizontally and may start the test. The horizontal position depends on tdiv, so it
    // cannot be worked out in the first pass.
    auto* testState = static_cast<uint32_t*>(args[2]);
    auto* selection = static_cast<uint32_t*>(args[3]);
    auto* refReceiver = static_cast<uint32_t*>(args[4]);
    auto* filterRequest = static_cast<uint32_t*>(args[5]);
    auto* horzDelay = static_cast<double*>(args[6]);
    auto* horzPosition = static_cast<float*>(args[7]);
    auto* pointCounts = static_cast<int16_t*>(args[24]);
    auto* tpos = static_cast<double*>(args[25]);
    auto* lockPosition = static_cast<float*>(args[26]);
    const uint32_t committed = *static_cast<const uint32_t*>(args[27]);
    const double tdiv = *static_cast<const double*>(args[28]);
    const uint32_t positionSelect = *static_cast<const uint32_t*>(args[29]);
    const uint32_t startMode = *static_cast<const uint32_t*>(args[30]);
    const auto* user = static_cast<const dbmsBlock*>(args[31]);
    auto* forces = static_cast<int32_t*>(args[32]);
    auto segment = [&](int32_t s) -> dbmsBlock& { return *static_cast<dbmsBlock*>(args[8 + s]); };

    if (committed == *selection)
        return 0;
    if (*selection == MASKnone) {
        // With no mask the segments are emptied, not just hidden, and the counts go to 0 with
        // them. The forces are set for each segment.
        for (int32_t s = 0; s < kMaskSegments; ++s) {
            emptyMaskSegment(segment(s));
            pointCounts[s] = 0;
            forces[s] = 1;
        }
        *refReceiver = DBMSfalse;
        return 0;
    }
    const bool recall = RecallInProgress != 0;
    *refReceiver = maskEnumIdForAutoset != 0 && opticalFilteringNow() ? DBMStrue : DBMSfalse;
    if (*refReceiver == DBMStrue && !recall)
        *filterRequest = ON;
    // Must come before the test for MASKuser below, which would otherwise send a recalled user
    // mask into the table branch with index 0.
    if (*selection == MASKuserOther)
        *selection = MASKuser;

    float position;
    // A user mask is copied from its stored segments with its stored delay and position; nothing
    // is calculated from a borrowed standard here.
    if (*selection == MASKuser) {
        *horzDelay = dbDirty->getDouble(0x018880E0u, dbErrorAssert, 0.0);
        position = dbDirty->getFloat(0x018F015Cu, dbErrorAssert, 50.0f);
        for (int32_t s = 0; s < kMaskSegments; ++s) {
            copyMaskSegment(user[s], segment(s));
            pointCounts[s] = static_cast<int16_t>(maskSegmentCount(segment(s)));
        }
    } else {
        const int32_t standard = maskEnumId;
        const double rate = field<double>(standard, stanFieldBitRate);
        // The reference point is counted in bit times, so dividing by the rate gives seconds: 0.5
        // at 1e9 b/s gives a delay of -0.5 ns.
        const double delay = -(field<float>(standard, stanFieldHorzRef) / rate);
        *horzDelay = delay;
        // With a recovered clock the position is the middle of the screen. Otherwise it is chosen
        // so that the centre of the mask lands in the middle of ten divisions. With no delay,
        // limits 0 and 1, 1e9 b/s and 200 ps per division, the mask centre is 0.5 ns or 2.5
        // divisions after the reference: 0.5 - 0.25 = 0.25.
        if (dbDirty->getEnum(trigMgr_commSourceType, dbErrorAssert, 0) == TRIGrecovered)
            position = 0.5f;
        else
            position = static_cast<float>(
                0.5 - (delay + (field<float>(standard, stanFieldXMin) + field<float>(standard, stanFieldXMax)) * 0.5 / rate) /
                          tdiv / 10.0);
        const float* const* arrays = field<const float* const*>(standard, stanFieldSegments);
        // The table holds at most kStanMaskMaxSegments pointers, so the index is tested before the
        // array is read. The remaining segments are emptied, or shapes of the previous mask would
        // stay behind.
        for (int32_t s = 0; s < kMaskSegments; ++s) {
            if (s < kStanMaskMaxSegments && arrays[s] != nullptr)
                loadStandardSegment(arrays[s], segment(s));
            else
                emptyMaskSegment(segment(s));
            pointCounts[s] = static_cast<int16_t>(maskSegmentCount(segment(s)));
        }
        if (!recall) {
            const double standardTdiv = getStanMaskTimePerDiv(standard);
            const bool eye = field<uint8_t>(standard, stanFieldTiming) == 0;
            // Checks that the horizontal constraints have not settled on a faster time base than
            // the standard permits. Eye masks have a margin of 1.2, so a standard value of 120 ps
            // accepts down to 100 ps; pulse masks allow rounding only.
            if (!(tdiv > standardTdiv))
                SYS_ASSERT(tdiv >= standardTdiv / (eye ? 1.2 : 1.000001));
        }
    }
    for (int32_t s = 0; s < kMaskSegments; ++s)
        forces[s] = 1;
    *horzPosition = position;
    if (!recall) {
        // The fraction becomes a percentage, 0.25 giving 25, and goes to just one of the two
        // settings, the one that is in force.
        if (positionSelect == ON)
            *lockPosition = position * 100.0f;
        else
            *tpos = position * 100.0;
    }
    // The flag works once: whoever set it suppresses the automatic start for this selection, and
    // clearing it here lets the next one start the test again. The first pass has already switched
    // the test off in a live selection.
    if (maskSelectionFromGPIB != 0)
        maskSelectionFromGPIB = 0;
    else if (startMode == MASKauto)
        *testState = ON;
    return 0;
}

// Output: the selection. Input: the written value.
int32_t maskSelectionGPIBSetPsd(int32_t, void** args)
{
    *static_cast<uint32_t*>(args[0]) = *static_cast<const uint32_t*>(args[1]);
    // Marks a selection written through this parameter, so that the second pass does not start the
    // test even when the start mode is MASKauto.
    maskSelectionFromGPIB = 1;
    return 0;
}

// Output: the selection list (whole record). Input: the family type.
int32_t maskSetStdListFromType(int32_t, void** args)
{
    // Limits the selection list to the masks of one family. Each family's enable bits are kept
    // after the first calculation; later calls only copy the three words into the list.
    auto* list = static_cast<dbmsRWEnumListType*>(args[2]);
    const uint32_t type = *static_cast<const uint32_t*>(args[3]);
    struct Computed {
        uint32_t type;
        MaskMenuBits* bits;
    };
    // Holds pointers, not values, because the bits may still be unset when this table is built and
    // are read at the time of use.
    static const Computed kComputed[] = {
        {MASKtypeEthernet, &maskMenuBits_Ethernet}, {MASKtypeSonet, &maskMenuBits_SONET},
        {MASKtypeFC, &maskMenuBits_FCOptical},      {MASKtypeFCE, &maskMenuBits_FCE},
        {MASKtypeUSB, &maskMenuBits_USB},           {MASKIOF, &maskMenuBits_IOF},
        {MASK3GIO, &maskMenuBits_3GIO},             {MASKRapidIO_LP_LVDS, &maskMenuBits_RapidIO},
        {MASKRapidIO_Serial, &maskMenuBits_RIOSerial}, {MASKtypeInfiniband, &maskMenuBits_Infiniband},
        {MASKtypeSerialATA, &maskMenuBits_SerialATA}, {MASKtype1394b, &maskMenuBits_1394b},
    };
    for (const Computed& c : kComputed) {
        if (c.type != type)
            continue;
        // The words are copied after this call, so the list ends up with this family's bits
        // whatever the calculation did to the list's own mask.
        if (maskMenuBitsUnset(*c.bits))
            powerupCalculationOfMaskMenuBits(list);
        for (int w = 0; w < 3; ++w)
            list->list.enableMask.word[w] = c.bits->word[w];
        return 0;
    }
    // MASKnone is part of each of the three fixed lists, so the mask can be switched off from
    // within these families.
    static const uint32_t kT1[] = {MASKnone, MASKDS1, MASKDS1A, MASKDS1C, MASKDS2, MASKDS3,
                                   MASKDS4NA, MASKDS4NAMAX, MASKSTS1Eye, MASKSTS1Pulse, MASKSTS3, MASKSTS3MAX};
    static const uint32_t kITU[] = {MASKnone, MASKDS1G703, MASKE1Sym, MASKE1Coax, MASKDS2RateSym,
                                    MASKDS2RateCoax, MASKE2, MASKG703_32M, MASKE3, MASKDS3G703,
                                    MASKG703_97M, MASKE4Bin0, MASKE4Bin1, MASKSTM1E0, MASKSTM1E1};
    static const uint32_t kUser[] = {MASKnone, MASKuser};
    auto built = [&](MaskMenuBits& bits, const uint32_t* values, size_t n) {
        if (maskMenuBitsUnset(bits)) {
            // The list itself serves as the workspace. It is cleared first, or masks of the family
            // shown before would be stored as part of this one.
            list->list.enableMask = {};
            for (size_t i = 0; i < n; ++i)
                list->setEnable(values[i], true);
            for (int w = 0; w < 3; ++w)
                bits.word[w] = list->list.enableMask.word[w];
        }
        for (int w = 0; w < 3; ++w)
            list->list.enableMask.word[w] = bits.word[w];
    };
    if (type == MASKtypeT1_102)
        built(maskMenuBits_T1_102, kT1, std::size(kT1));
    else if (type == MASKtypeITU_T)
        built(maskMenuBits_ITU, kITU, std::size(kITU));
    else if (type == MASKtypeUser)
        built(maskMenuBits_User, kUser, std::size(kUser));
    else if (type == MASKtypeVideo) {
        // The video family offers just the first value of the list and keeps no stored bits; the
        // test covers an empty list.
        list->list.enableMask = {};
        if (list->list.numValues > 0)
            list->setEnable(list->list.values[0], true);
    } else
        SYS_ASSERT(0);
    return 0;
}

namespace {

// The optical receiver's mode table hands the gain table of the mode's entry on
// (searched from the last entry down, entry 0 when none is the mode).
void opticalGainFor(uint32_t option, int64_t modeLut, int64_t* gainLut)
{
    const VCLUT table(modeLut);
    // Leaves the gain table as it was when there is no mode data. It also guarantees that entry 0
    // exists, which the search falls back on.
    if (!table.hasData() || table.length() <= 0)
        return;
    int32_t g = table.length() - 1;
    while (g > 0 && table[g].enumValue() != option)
        --g;
    table[g].updateLUTin(gainLut);
}

}  // namespace

// Outputs: record length, acquisition mode, two ON/OFF settings, time/div, the
// waveform states, the optical receiver's gain table, the filter option, the
// display format. Inputs: the requested option, the selection, the optical
// receiver's mode table.
int32_t maskFilterOption(int32_t, void** args)
{
    // Turns the requested filter state into the granted one. Only a granted ON rewrites the
    // acquisition and display settings; both refusals and a plain OFF write just the option and
    // the gain table.
    auto* option = static_cast<uint32_t*>(args[9]);
    const uint32_t requested = *static_cast<const uint32_t*>(args[11]);
    const uint32_t selection = *static_cast<const uint32_t*>(args[12]);
    const int64_t modeLut = *static_cast<const int64_t*>(args[13]);
    auto* gainLut = static_cast<int64_t*>(args[8]);
    if (requested == OFF) {
        *option = OFF;
    } else if (selection == MASKnone || maskEnumIdForAutoset == 0 || !opticalFilteringNow()) {
        // During the power-up recall the request is refused silently, as no user has asked for it
        // at that moment.
        if (PowerupRecallInProgress == 0)
            report(kErrOpticalNotAllowed);
        *option = OFF;
    } else {
        *option = ON;
        *static_cast<int32_t*>(args[2]) = getOpticalStanRecLen(maskEnumIdForAutoset) - 1;
        *static_cast<uint32_t*>(args[3]) = DIGwfmDB;
        *static_cast<uint32_t*>(args[4]) = OFF;
        *static_cast<uint32_t*>(args[5]) = OFF;
        *static_cast<double*>(args[6]) = getStanMaskTimePerDiv(maskEnumIdForAutoset);
        auto* states = static_cast<uint32_t*>(args[7]);
        // Starts at index 1, so the first waveform state is kept while the next three are switched
        // off.
        for (int32_t ch = 1; ch < 4; ++ch)
            states[ch] = WFMstateOFF;
        *static_cast<uint32_t*>(args[10]) = DSYytFormat;
    }
    // Runs after the branches because the gain depends on the granted option, not on the requested
    // one; a refused request therefore gets the gain of OFF.
    opticalGainFor(*option, modeLut, gainLut);
    return 0;
}

// Inputs: an ON/OFF suppressor, the selection, a second selection, the bandwidth (MHz).
int32_t maskBandwidthWarn(int32_t, void** args)
{
    const uint32_t suppressor = *static_cast<const uint32_t*>(args[2]);
    const uint32_t selection = *static_cast<const uint32_t*>(args[3]);
    const uint32_t second = *static_cast<const uint32_t*>(args[4]);
    // The bandwidth arrives in MHz and is compared in Hz with 1.7999 times the bit rate. A rate of
    // 622e6 needs about 1.12e9, so 1000 MHz brings the warning, while 155e6 needs about 279e6 and
    // does not.
    const double bandwidth = *static_cast<const int32_t*>(args[5]) * 1000000.0;
    if (suppressor == ON)
        return 0;
    // With the user mask in both selections there is no standard to consult, so the user's own bit
    // rate is used.
    if (selection == MASKuser && second == MASKuser) {
        if (dbDirty->getDouble(0x01CF0060u, dbErrorAssert, 0.0) * 1.7999 > bandwidth)
            report(kErrBandwidth);
        return 0;
    }
    // A user mask paired with a standard is judged by that standard.
    const uint32_t considered = selection == MASKuser ? second : selection;
    if (considered == MASKnone)
        return 0;
    const int32_t standard = stanMaskIdtoEnum(considered);
    if (standard == 0)
        return 0;
    // An optical standard brings the warning at any bandwidth; for the others the bit rate
    // decides.
    if (field<int32_t>(standard, stanFieldOptical) != 0 || field<double>(standard, stanFieldBitRate) * 1.7999 > bandwidth)
        report(kErrBandwidth);
    return 0;
}

// Outputs: pulse form, CMI pulse form, trigger level, channel, math and reference
// vertical positions. Inputs: invert allowed, polarity, the mask source.
int32_t maskInvert(int32_t, void** args)
{
    // A recall restores levels and positions that already carry their sign, and without a standard
    // there is no mask to turn over.
    if (RecallInProgress != 0 || maskEnumIdForAutoset == 0)
        return 0;
    maskSetTrigPulseForm(*static_cast<const uint32_t*>(args[8]), *static_cast<const uint32_t*>(args[9]),
                         static_cast<uint32_t*>(args[2]), static_cast<uint32_t*>(args[3]));
    // The sign is flipped relative to the present value, not set from the polarity. Two runs
    // cancel each other, so this must run once for each change of polarity.
    auto* level = static_cast<float*>(args[4]);
    *level = -*level;
    int32_t element = 0;
    // Only the waveform the mask is tested on is moved; the positions of the others stay.
    switch (sourceKind(*static_cast<const uint32_t*>(args[10]), &element)) {
    case 0: static_cast<float*>(args[5])[element] *= -1.0f; break;
    case 1: static_cast<double*>(args[6])[element] *= -1.0; break;
    default: static_cast<double*>(args[7])[element] *= -1.0; break;
    }
    return 0;
}

constexpr uint32_t maskPre_vertScale = 0x018E805Cu;

// See the argument list in the definition (maskCopyToUserMask). A mask source
// without scales, or a mask scale of 0, refuses the copy: nothing changes.
int32_t maskCopyToUserMask(int32_t, void** args)
{
    // Turns the current mask into an editable user mask: settings are copied and the vertices
    // converted from mask coordinates to time and volts. All that can refuse the copy comes before
    // the first output is written.
    auto* command = static_cast<uint32_t*>(args[2]);
    if (*static_cast<const uint32_t*>(args[37]) == ON || *command == DONE)
        return 0;
    if (*static_cast<const uint32_t*>(args[29]) == MASKuser) {
        *command = DONE;
        // The current mask already is the user mask, so converting it again would spoil the
        // coordinates; the command just ends.
        return 0;
    }
    auto user = [&](int32_t s) -> dbmsBlock& { return *static_cast<dbmsBlock*>(args[10 + s]); };
    const auto* current = static_cast<const dbmsBlock*>(args[36]);
    const double maskScaleH = *static_cast<const double*>(args[35]);
    // The standard's own vertical scale: a mask without one (an optical eye) is
    // sized on the source's. Its database copy cannot hold that 0 (it keeps its
    // lowest value instead), so the table answers.
    double maskScaleV = dbDirty->getFloat(maskPre_vertScale, dbErrorAssert, 0.0f);
    if (maskEnumIdForAutoset != 0) {
        const float own = field<float>(maskEnumIdForAutoset, stanFieldVertScale);
        maskScaleV = own > 0.0f ? own : 0.0;
    }
    double vs, vp, vo, hs, hr, hd;
    // The order is needed: initMaskXforms prepares the transforms that convertNXToTime and
    // convertNYToVolts use in the loop below, and getMaskScales supplies the vertical scale stored
    // with the copy.
    if (!initMaskXforms(current, maskScaleV, maskScaleH) || !getMaskScales(&vs, &vp, &vo, &hs, &hr, &hd))
        return 1;
    *command = DONE;
    *static_cast<uint32_t*>(args[28]) = standardMaskId(maskEnumIdForAutoset);
    *static_cast<float*>(args[3]) = *static_cast<const float*>(args[30]);
    *static_cast<double*>(args[4]) = *static_cast<const double*>(args[31]);
    *static_cast<int16_t*>(args[5]) = *static_cast<const int16_t*>(args[32]);
    *static_cast<int16_t*>(args[6]) = *static_cast<const int16_t*>(args[33]);
    *static_cast<double*>(args[7]) = *static_cast<const double*>(args[34]);
    *static_cast<double*>(args[8]) = maskScaleH;
    // Any main trigger type other than edge, serial included, stores the communication code as the
    // user coding.
    const uint32_t mainType = dbDirty->getEnum(trigMgr_mainTriggerType, dbErrorAssert, TRIGedge);
    *static_cast<uint32_t*>(args[9]) =
        mainType == TRIGedge ? MASKcodeEDGE : dbDirty->getEnum(trigMgr_commCode, dbErrorAssert, MASKcodeNRZ);
    *static_cast<float*>(args[26]) = static_cast<float>(vs);
    static_cast<dbmsNString*>(args[27])->fillWith("User Mask");
    for (int32_t s = 0; s < kMaskSegments; ++s) {
        // The whole segment is copied first to bring over its vertex count; the loop then converts
        // the copy in place, so the current mask keeps its own coordinates. An empty segment has
        // count 0 and skips the loop.
        copyMaskSegment(current[s], user(s));
        dbmsBlock& seg = user(s);
        for (int32_t v = 1; v <= maskSegmentCount(seg); ++v) {
            float x, y;
            maskSegmentVertex(seg, v, &x, &y);
            setMaskSegmentVertex(seg, v, static_cast<float>(convertNXToTime(x)),
                                 static_cast<float>(convertNYToVolts(y)));
        }
    }
    return 0;
}

int32_t maskLockToWfm(int32_t, void**)
{
    return 0;
}

// Outputs: lock to waveform, the restore command.
int32_t maskRestoreLockToWfm(int32_t, void** args)
{
    *static_cast<uint32_t*>(args[2]) = ON;
    *static_cast<uint32_t*>(args[3]) = DONE;
    return 0;
}
