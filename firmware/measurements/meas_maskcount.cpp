// The mask-count measurement: the hits of each mask segment on the record,
// counted through the segment's proxy and the record's strategy.
#include <cstdint>

#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "mathmeas/conversions/mathmeas_pixmap_conversions.h"
#include "measurements/mask_proxy.h"
#include "measurements/meas_library.h"
#include "waveform/wfm_facade.h"

namespace {
constexpr uint32_t kRebuild = 0x402FF;   // settings or source changed
constexpr uint32_t kRestart = 0x1000;
constexpr uint32_t kHold = 0x2000;
}  // namespace

// Settles what the pass does with one segment: rebuild, restart, hold or plain count. It runs for
// each segment in turn and may reset the counters on head, so the callers add the current pass to
// them only after the loop.
MaskProxy* Measurements::getMaskInfo(MaskProxy& head, MathMeas_MeasName name)
{
    MaskProxy* proxy = head.getMaskInfo(name, 0);
    if (penvEnvironment == nullptr)
        return proxy;
    const uint32_t state = penvEnvironment->getStatusChangeInfo();
    if (state & kRebuild) {
        // Boundaries are numbered from 0: MEAS_MASKCOUNT5 reads boundary 4.
        proxy = head.maskConstruct(name, pconvConversion,
                                   penvEnvironment->getMaskBoundary(static_cast<uint16_t>(name - MEAS_MASKCOUNT1)));
        head.waveforms() = 0;
        head.samples() = 0;
        return proxy;
    }
    if (proxy == nullptr)
        return nullptr;
    if (state & kRestart) {
        // With 0 or 1 waveforms the counts start over, and the zero written here sends the later
        // segments the same way. With 2 or more nothing is cleared: the hold bit is set and the
        // stored counts stand.
        if (head.waveforms() < 2) {
            proxy->hitsSet(0);
            head.waveforms() = 0;
            head.samples() = 0;
        } else {
            penvEnvironment->setStatusChangeInfo(kHold, 0);
        }
    }
    WfmFacade* source = pwfWfmFacadeGet();
    // A static source is counted once: with a waveform already on the counter, the pass holds. A
    // rebuild returns earlier and a restart may zero the counter, so either can let it be counted
    // again.
    if (head.waveforms() != 0 && source != nullptr && source->isWfmSetStatic())
        penvEnvironment->setStatusChangeInfo(kHold, 0);
    return proxy;
}

namespace {
bool holding(MathMeas_Environment* env) { return env != nullptr && (env->getStatusChangeInfo() & kHold) != 0; }

// Holds the pass when the source has nothing to count.
void holdWithoutData(MathMeas_Environment* env, WfmFacade* wf)
{
    if (env != nullptr && (wf == nullptr || wf->isCurveBufferNull(0) || wf->getAccumulatedWfmCnt(0) == 0))
        env->setStatusChangeInfo(kHold, 0);
}
}  // namespace

// The segments' entries and their total; answers the total. A held pass adds
// nothing and reports the stored counts again.
double Measurements::countMaskSegments(MaskProxy& head, Conversions_Strategy* conv, bool accumulate)
{
    double total = 0.0;
    Qual totalQual = QUAL_NO_WAVEFORM;
    for (int32_t n = MEAS_MASKCOUNT1; n <= MEAS_MASKCOUNT16; ++n) {
        const auto name = static_cast<MathMeas_MeasName>(n);
        MaskProxy* proxy = getMaskInfo(head, name);
        if (proxy == nullptr || proxy->indexCountGet() == 0) {
            store(name, 0.0, QUAL_NO_WAVEFORM);
            continue;
        }
        // Read after getMaskInfo, which may have set the hold bit for this segment.
        const bool hold = holding(penvEnvironment) || conv == nullptr;
        const auto hits = hold ? 0ull : static_cast<unsigned long long>(conv->maskCount(*proxy));
        // A held pass has hits 0 and keeps the stored count even when accumulate is false. With 40
        // stored and 5 found, accumulating gives 45, replacing gives 5 and holding leaves 40.
        proxy->hitsSet(accumulate || hold ? proxy->hitsGet() + hits : hits);
        const auto entry = static_cast<double>(proxy->hitsGet());
        store(name, entry, QUAL_GOOD);
        total += entry;
        // One segment with columns is enough for a good total, even if its count is 0.
        totalQual = QUAL_GOOD;
    }
    store(MEAS_MASKTOTALS, total, totalQual);
    return total;
}

int64_t Measurements::meas_maskcount(MaskProxy& head)
{
    setTargetMeasLabel(MEAS_MASKTOTALS);
    holdWithoutData(penvEnvironment, pwfWfmFacadeGet());
    const double total = countMaskSegments(head, pconvConversion, true);
    // Checked after the segments, since getMaskInfo may have set the hold bit; a held pass adds
    // nothing to either counter.
    if (!holding(penvEnvironment)) {
        head.waveforms() += 1;
        if (pconvConversion != nullptr)
            head.samples() += static_cast<unsigned long long>(pconvConversion->getRecordLength());
    }
    store(MEAS_WAVEFORMS, static_cast<double>(head.waveforms()), QUAL_GOOD);
    store(MEAS_HITS, static_cast<double>(head.samples()), QUAL_GOOD);
    record(MeasurementsCall::MASK_COUNT, MEAS_MASKTOTALS, nullptr, &head, total);
    return static_cast<int64_t>(total);
}

int64_t Pixmap_Measurements::meas_maskcount(MaskProxy& head)
{
    setTargetMeasLabel(MEAS_MASKTOTALS);
    WfmFacade* map = pwfWfmFacadeGet();
    holdWithoutData(penvEnvironment, map);
    // Static and live persistent maps are counted whole, so their hits replace the stored ones;
    // other maps add theirs.
    const bool accumulate = map != nullptr && !map->isWfmSetStatic() && !map->isWfmSetLivePersistent();
    const double total = countMaskSegments(head, pconvPixmap, accumulate);
    if (!holding(penvEnvironment) && map != nullptr) {
        if (accumulate) {
            head.waveforms() += 1;
            head.samples() += map->getGeneralPurposeCounter(0);
        } else {
            head.waveforms() = map->getAccumulatedWfmCnt(0);
            head.samples() = map->getGeneralPurposeCounter(0);
        }
    }
    store(MEAS_WAVEFORMS, static_cast<double>(head.waveforms()), QUAL_GOOD);
    store(MEAS_HITS, static_cast<double>(head.samples()), QUAL_GOOD);
    return static_cast<int64_t>(total);
}

// Counts on a head that lives only for this call, so no hits carry over from one call to the next.
double Measurements::meas_maskcount(Qual* qual)
{
    MaskProxy head;
    meas_maskcount(head);
    if (qual != nullptr)
        *qual = fetchMeasQuals(MEAS_MASKTOTALS);
    return fetchMeasValues(MEAS_MASKTOTALS);
}
