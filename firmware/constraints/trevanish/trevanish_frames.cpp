// The frame numbers the user sees: selected, reference, first and number of frames,
// each for the live group (channels and math) and the reference group. They are
// stored from 0 and shown from 1; with tracking "All" they move together.
#include "constraints/trevanish/trevanish_constraints.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "constraints/constraint_support.h"
#include "constraints/horizontal/zvh_constraint_lib.h"
#include "constraints/pseudo_set_relative.h"
#include "constraints/trevanish/trevanish_ids.h"
#include "paramdb/dbms_records.h"
#include "platform/sys_assert.h"

using namespace trevcons;

namespace {

int32_t thisElement() { return DbmsInterfaceLibPtr->pseudoFcnMgr->getThisPseudoParamsElem(); }
bool liveElement(int32_t e) { return e < kFirstRefElement; }

// The group value an element of a frame-number array shows: live for 0-7 (and for
// the whole parameter), reference for 8-11.
int32_t& groupValue(void** args, int liveArg, int refArg)
{
    return liveElement(thisElement()) ? arg<int32_t>(args, liveArg) : arg<int32_t>(args, refArg);
}

// A limit array's values follow the frames they limit, so that writing the array
// back (ranges with their values) leaves every frame where it is.
void showValues(dbmsInOutAllArrayDataType& limits, int32_t live, int32_t ref)
{
    for (int32_t i = 0; i < limits.count && i < kWaveforms; ++i)
        limits.values[i].longData.currentValue = (liveElement(i) ? live : ref) + 1;
}

enum class StepRule { unit, bySize };

// The new stored value of a frame-number write, or false when the write is a kind
// the functions do not take (the write fails).
bool newFrameValue(int32_t written, int32_t target, int32_t minimum, int32_t maximum, StepRule rule,
                   int32_t* value)
{
    const int64_t clicks = static_cast<int16_t>(DBMS_PSEUDO_SETREL_CLICKS);
    int64_t v;
    switch (cfPendingStep()) {
    case cfStepDirect: v = int64_t{written} - 1; break;
    case cfStepFine: v = int64_t{target} + clicks; break;
    case cfStepCoarse: {
        int64_t step = 1;
        if (rule == StepRule::bySize && int64_t{maximum} - minimum > 10000) {
            const double size = target == 0 ? 1.0 : std::fabs(static_cast<double>(target));
            const double bySize = std::pow(10.0, std::floor(std::log10(size)) - 2.0);
            if (bySize > 1.0)
                step = static_cast<int64_t>(bySize);
        }
        v = int64_t{target} + clicks * step * 10;
        break;
    }
    default: return false;
    }
    if (maximum >= minimum)
        v = std::clamp<int64_t>(v, minimum, maximum);
    *value = static_cast<int32_t>(v);
    return true;
}

// Number and first frame: with tracking "All" both groups move by the change.
int32_t setGroupPair(void** args, StepRule rule)
{
    int32_t& live = arg<int32_t>(args, 0);
    int32_t& ref = arg<int32_t>(args, 1);
    const dbmsRWLongType& own = arg<dbmsRWLongType>(args, 2);
    int32_t& target = liveElement(thisElement()) ? live : ref;
    int32_t v = 0;
    if (!newFrameValue(own.currentValue, target, own.minValue, own.maxValue, rule, &v))
        return 1;
    if (arg<uint32_t>(args, 3) == kTrackLive)
        target = v;
    else if (v != target)
        trevanishMultipleAdjust(&live, &ref, v - target);
    return 0;
}

// The three tracked frames (reference, selected live, selected reference): alone
// with "Live", together with "All".
int32_t setTracked(int32_t* target, int32_t* refFrame, int32_t* liveFrame, int32_t* refGroupFrame,
                   int32_t written, int32_t minimum, int32_t maximum, uint32_t track)
{
    int32_t v = 0;
    if (!newFrameValue(written, *target, minimum, maximum, StepRule::bySize, &v))
        return 1;
    if (track == kTrackLive)
        *target = v;
    else if (v != *target)
        trevanishFrameAdjust(refFrame, liveFrame, refGroupFrame, v - *target);
    return 0;
}

}  // namespace

// Outputs: reference frame record (its value is S), selected live and reference
// frames, selected-frame limits, pair B limits and frames (number of frames), pair A
// limits and frames (first frame). Inputs: reference waveform, tracking, acquisition
// type, activation states, math and reference frame counts, frame count.
int32_t trevanishActivationState(int32_t, void** args)
{
    auto& selRecord = arg<dbmsRWLongType>(args, 2);
    int32_t& live = arg<int32_t>(args, 3);
    int32_t& ref = arg<int32_t>(args, 4);
    auto& selLimits = arg<dbmsInOutAllArrayDataType>(args, 5);
    auto& pairBLimits = arg<dbmsInOutAllArrayDataType>(args, 6);
    int32_t& pairBLive = arg<int32_t>(args, 7);
    int32_t& pairBRef = arg<int32_t>(args, 8);
    auto& pairALimits = arg<dbmsInOutAllArrayDataType>(args, 9);
    int32_t& pairALive = arg<int32_t>(args, 10);
    int32_t& pairARef = arg<int32_t>(args, 11);
    // Twelve waveforms each; anything shorter is a definition fault.
    SYS_ASSERT(selLimits.count >= kWaveforms && pairALimits.count >= kWaveforms && pairBLimits.count >= kWaveforms);

    trevanishTrackAdjust(&selRecord.currentValue, &live, &ref, &selLimits, &selRecord,
                         static_cast<const uint32_t*>(args[12]), static_cast<const uint32_t*>(args[13]),
                         static_cast<const uint32_t*>(args[14]), static_cast<const int16_t*>(args[15]),
                         static_cast<const int32_t*>(args[16]), static_cast<const int32_t*>(args[17]),
                         static_cast<const int32_t*>(args[18]), &pairBLimits, &pairBLive, &pairBRef, &pairALimits,
                         &pairALive, &pairARef);
    showValues(selLimits, live, ref);
    showValues(pairBLimits, pairBLive, pairBRef);
    showValues(pairALimits, pairALive, pairARef);
    return 0;
}

// Outputs: number of frames (live, reference), first frame (live, reference).
// Inputs: all records of the number-of-frames and first-frame arrays (values as
// shown, ranges stored). Keeps first + number within the last frame of each group.
int32_t TrevanishStartFrameConstraint(int32_t, void** args)
{
    const auto& numbers = arg<dbmsInOutAllArrayDataType>(args, 6);
    const auto& firsts = arg<dbmsInOutAllArrayDataType>(args, 7);

    // The count (or first frame) of a group that fits beside the other.
    auto fit = [](const dbmsInOutAllArrayDataType& moved, const dbmsInOutAllArrayDataType& other, int32_t from,
                  int32_t to, int32_t& out) {
        for (int32_t i = from; i < to && i < moved.count && i < other.count; ++i) {
            const int64_t value = int64_t{moved.values[i].longData.currentValue} - 1;
            const int64_t limit =
                int64_t{other.values[i].longData.maxValue} - (int64_t{other.values[i].longData.currentValue} - 1);
            if (value > limit && limit < out)
                out = static_cast<int32_t>(limit);
        }
    };

    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        if (notices[i].paramId == kNumFrames) {
            fit(numbers, firsts, 0, kFirstRefElement, arg<int32_t>(args, 2));
            fit(numbers, firsts, kFirstRefElement, kWaveforms, arg<int32_t>(args, 3));
        } else if (notices[i].paramId == kStartFrame) {
            fit(firsts, numbers, 0, kFirstRefElement, arg<int32_t>(args, 4));
            fit(firsts, numbers, kFirstRefElement, kWaveforms, arg<int32_t>(args, 5));
        }
    }
    return 0;
}

// Force flags: reference waveform, reference frame, selected frames (12), tracking,
// first frames (12), numbers of frames (12). Every stored value that changed
// notifies the pseudo parameters that show it.
int32_t trevanishForceNotifyPseudos(int32_t, void** args)
{
    auto notify = [args](int flag, int32_t from, int32_t to) {
        auto* flags = static_cast<int32_t*>(args[flag]);
        for (int32_t e = from; e < to; ++e)
            flags[e] = -9;
    };
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        switch (notices[i].paramId) {
        case kRefFrameR: notify(3, 0, 1); break;
        case kRefWfmR: notify(2, 0, 1); break;
        case kTrackR: notify(5, 0, 1); break;
        case kSelFrameLiveR: notify(4, 0, kFirstRefElement); break;
        case kSelFrameRefR: notify(4, 0, kWaveforms); break;
        case kNumFramesLiveR: notify(7, 0, kWaveforms); break;
        case kNumFramesRefR: notify(7, kFirstRefElement, kWaveforms); break;
        case kStartFrameLiveR: notify(6, 0, kFirstRefElement); break;
        case kStartFrameRefR: notify(6, kFirstRefElement, kWaveforms); break;
        default: CF_UNEXPECTED_NOTICE(); return 1;
        }
    }
    return 0;
}

// Output: the element's frame number. Inputs: live and reference group values.
int32_t trevanishSelFrameGetPseudo(int32_t, void** args)
{
    arg<int32_t>(args, 0) = groupValue(args, 1, 2) + 1;
    return 0;
}
int32_t trevanishNumFramesGetPseudo(int32_t, void** args)
{
    arg<int32_t>(args, 0) = groupValue(args, 1, 2) + 1;
    return 0;
}
int32_t trevanishStartFrameGetPsd(int32_t, void** args)
{
    arg<int32_t>(args, 0) = groupValue(args, 1, 2) + 1;
    return 0;
}

// Output: reference frame. Input: the stored one.
int32_t trevanishRefFrameGetPseudo(int32_t, void** args)
{
    arg<int32_t>(args, 0) = arg<int32_t>(args, 1) + 1;
    return 0;
}

// Outputs: live and reference group values. Inputs: the element's record as
// written (value, range), tracking.
int32_t trevanishNumFramesSetPseudo(int32_t, void** args) { return setGroupPair(args, StepRule::unit); }
int32_t trevanishStartFrameSetPsd(int32_t, void** args) { return setGroupPair(args, StepRule::unit); }

// Outputs: selected live frame, selected reference frame, reference frame. Inputs:
// the element's record as written (value, range), tracking.
int32_t trevanishSelFrameSetPseudo(int32_t, void** args)
{
    int32_t& live = arg<int32_t>(args, 0);
    int32_t& ref = arg<int32_t>(args, 1);
    int32_t& refFrame = arg<int32_t>(args, 2);
    const dbmsRWLongType& own = arg<dbmsRWLongType>(args, 3);
    return setTracked(liveElement(thisElement()) ? &live : &ref, &refFrame, &live, &ref, own.currentValue,
                      own.minValue, own.maxValue, arg<uint32_t>(args, 4));
}

// Outputs: reference frame, selected live frame, selected reference frame. Inputs:
// the written value, the reference frame's stored range, tracking.
int32_t trevanishRefFrameSetPseudo(int32_t, void** args)
{
    int32_t& refFrame = arg<int32_t>(args, 0);
    return setTracked(&refFrame, &refFrame, &arg<int32_t>(args, 1), &arg<int32_t>(args, 2),
                      arg<int32_t>(args, 3), arg<int32_t>(args, 4), arg<int32_t>(args, 5),
                      arg<uint32_t>(args, 6));
}
