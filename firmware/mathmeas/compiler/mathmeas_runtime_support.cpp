#include "mathmeas/compiler/mathmeas_runtime_support.h"

#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "mathmeas/compiler/mathmeas_resource_adaptors.h"
#include "mathmeas/runtime/mathmeas_assert.h"
#include "mathmeas/runtime/mathmeas_templates.h"
#include "platform/time/sequence_tag.h"
#include "waveform/wfm_facade.h"

#define SUPPORT_ASSERT(expr) MATHMEAS_ASSERT("mathmeas/mathmeas_runtimeSupport", expr)
// For the conditions whose text names the sources as the board's code wrote it.
#define SUPPORT_ASSERT_TEXT(cond, text)                                                           \
    ((cond) ? static_cast<void>(0)                                                                \
            : __assert("Assertion failed: " text ", file mathmeas/mathmeas_runtimeSupport, line " \
                       SYS_ASSERT_STR(__LINE__) "\n"))

// Named, so that its helpers stay apart from other files' in a unity batch.
namespace runtime_support {

constexpr uint32_t kEverythingChanged = 0xFFFFCFFF;   // all but 0x1000 and 0x2000
constexpr uint32_t kShortOfTarget = 0x1000;           // the live source has not reached its count
constexpr uint32_t kNothingNew = 0x2000;
constexpr uint32_t kClearBits = 0x1F0000;
constexpr int kMathResultsTag = 2;

bool isVector(const WfmFacade* w) { return w->getWaveformDataType(0) == WFMDATA_VECTOR; }
bool isPixmapKind(const WfmFacade* w)
{
    const WfmDataType t = w->getWaveformDataType(0);
    return t == WFMDATA_PIXMAP || t == WFMDATA_ZIZIR;
}
bool isVectorOrPixmap(const WfmFacade* w) { return isVector(w) || isPixmapKind(w); }
bool isLive(const WfmFacade* w) { return w->isWfmSetStatic() == 0; }
bool isSpectral(const WfmFacade* w)
{
    const BaseType b = w->getBaseType(0, 0);
    return b == BASE_SPECTRAL_MAG || b == BASE_SPECTRAL_PHASE;
}
uint32_t horzSize(const WfmFacade* w) { return w->getImplicitDimensionSize(0, 0); }

WfmFacade* waveformAt(SnipletContext& sc, int32_t i)
{
    if (i < 0 || i >= sc.usGenericAdaptorCount)
        return nullptr;
    GenericResourceAdaptor* a = sc.pgraGenericAdaptors[i];
    // Padding entries of the list stand for no source.
    return a != nullptr ? a->pwfWfmFacadeGet() : nullptr;
}

MathMeas_Environment* environmentOf(SnipletContext& sc)
{
    MathMeas_Environment* e = sc.pCurrentEnvironment;
    if (e == nullptr && sc.pEnvironmentManager != nullptr)
        e = sc.pEnvironmentManager->fetchCurrentEnvironment();
    SUPPORT_ASSERT(e != nullptr);
    return e;
}

// Stores the value and reports a change; NaN, the context's initial value, is
// never equal.
template <typename T>
bool changed(T& kept, T now)
{
    if (kept == now)
        return false;
    kept = now;
    return true;
}

// E's word becomes s; a clear request stamps the clear tag.
void replaceStatus(MathMeas_Environment* e, uint32_t s) { e->setStatusChangeInfo(s, 0xFFFFFFFF); }

// Which adaptor waveforms characterise the target (c) and deliver its
// acquisitions (l): the first vector or pixel map, replaced by a better one.
void chooseSources(SnipletContext& sc, WfmFacade* target, int32_t& c, int32_t& l)
{
    c = -1;
    l = -1;
    for (int32_t i = 0; i < sc.usGenericAdaptorCount; ++i) {
        WfmFacade* w = waveformAt(sc, i);
        if (w == nullptr || w == target)
            continue;
        if (isVectorOrPixmap(w)) {
            if (c < 0)
                c = i;
            else {
                WfmFacade* wc = waveformAt(sc, c);
                if (!isVector(target)) {
                    if (l < 0 && isLive(w))
                        c = i;
                } else if (isSpectral(target)) {
                    if (!isLive(wc) && isLive(w))
                        c = i;
                } else if (horzSize(wc) != horzSize(target)) {
                    if (isLive(w) || horzSize(w) == horzSize(target))
                        c = i;
                } else if (!isLive(wc) && isLive(w) && horzSize(w) == horzSize(target))
                    c = i;
            }
        }
        if (l < 0 && isLive(w))
            l = i;
    }
}

uint32_t characteriseSources(SnipletContext& sc)
{
    WfmFacade* target = sc.pwfTarget;
    if (target == nullptr)
        return 0;
    MathMeas_Environment* e = environmentOf(sc);
    MathMeas_PersistentContext* p = e->getPersistentContext();
    uint32_t s = e->getStatusChangeInfo();

    MathMeas_Environment* current =
        sc.pEnvironmentManager != nullptr ? sc.pEnvironmentManager->fetchCurrentEnvironment() : e;
    const bool recharacterise =
        !(target->getAccumulatedWfmCnt(0) != 0 && current->getTransactionStamp() == target->getTransactionStamp());
    bool targetCannotReset = false;
    WfmFacade* live = nullptr;
    WfmFacade* characterising = nullptr;
    if (recharacterise) {
        int32_t c, l;
        chooseSources(sc, target, c, l);
        if (c != p->characterisingSource || l != p->liveSource)
            e->initPersistentContext();
        live = waveformAt(sc, l);
        characterising = waveformAt(sc, c);
        if (live != nullptr) {
            if (changed(p->targetAccumulation, static_cast<uint64_t>(live->getTargetAccumulationCnt(0))))
                s = kEverythingChanged;
            if (live->getTargetAccumulationCnt(0) > live->getAccumulatedWfmCnt(0))
                s |= kShortOfTarget;
        }
        if (characterising != nullptr) {
            WfmFacade* wc = characterising;
            if (changed(p->horzScale, wc->getImplicitDimensionScale(0, 0)))
                s |= 0x1;
            // A sub-frame keeps the offsets of the frame that started the acquisition.
            if (wc->getSubFrameNum(0) == 0 || target->getAccumulatedWfmCnt(0) == 0) {
                if (changed(p->horzOffset, wc->getImplicitDimensionOffset(0, 0)))
                    s |= 0x4;
                if (changed(p->horzRefPoint, wc->getImplicitDimensionReferencePoint(0, 0)))
                    s |= 0x4000;
                if (changed(p->horzUserViewOffset, wc->getImplicitDimensionUserViewOffset(0, 0)))
                    s |= 0x40;
            }
            if (changed(p->horzUserViewScale, wc->getImplicitDimensionUserViewScale(0, 0)))
                s |= 0x10;
            if (isPixmapKind(wc)) {
                if (changed(p->vertScale, wc->getImplicitDimensionScale(1, 0)))
                    s |= 0x2;
                if (changed(p->vertOffset, wc->getImplicitDimensionOffset(1, 0)))
                    s |= 0x8;
                if (changed(p->vertUserViewScale, wc->getImplicitDimensionUserViewScale(1, 0)))
                    s |= 0x20;
                if (changed(p->vertUserViewOffset, wc->getImplicitDimensionUserViewOffset(1, 0)))
                    s |= 0x80;
            } else {
                if (changed(p->vertScale, wc->getExplicitDimensionScale(0, 0)))
                    s |= 0x2;
                if (changed(p->vertOffset, wc->getExplicitDimensionOffset(0, 0)))
                    s |= 0x8;
                if (changed(p->vertUserViewScale, wc->getExplicitDimensionUserViewScale(0, 0)))
                    s |= 0x20;
                if (changed(p->vertUserViewOffset, wc->getExplicitDimensionUserViewOffset(0, 0)))
                    s |= 0x80;
            }
            if (changed(p->vertStorageType, static_cast<int32_t>(wc->getExplicitDimensionStorageType(0, 0))))
                s = kEverythingChanged;
            if (changed(p->recordLength, static_cast<int32_t>(horzSize(wc))))
                s = kEverythingChanged;
            if (changed(p->livePersistent, static_cast<int32_t>(wc->isWfmSetLivePersistent() ? 1 : 0)))
                s = kEverythingChanged;
        }
        p->characterisingSource = c;
        p->liveSource = l;
        if (s != 0) {
            const bool resettable =
                isVector(target) && (target->getExplicitDimensionStorageType(0, 0) == EXPLICIT_SAMPLE ||
                                     target->getExplicitDimensionStorageType(0, 0) == EXPLICIT_MIN_MAX);
            if (resettable) {
                if ((s & kClearBits) != 0 &&
                    (target->getAccumulatedWfmCnt(0) != 0 || !target->isCurveBufferNull(0))) {
                    target->initializeWaveformBufferToNull(0, 0);
                    target->setAccumulatedWfmCnt(0, 0);
                    target->setAcquisitionCounter(newSequenceTag(kMathResultsTag));
                }
            } else
                targetCannotReset = true;
        }
    } else {
        live = waveformAt(sc, p->liveSource);
        characterising = waveformAt(sc, p->characterisingSource);
    }

    const uint64_t previousHighest = p->highestAcqCounter;
    for (int32_t i = 0; i < sc.usGenericAdaptorCount; ++i) {
        WfmFacade* w = waveformAt(sc, i);
        if (w != nullptr && w != target && w->getAcquisitionCounter() > p->highestAcqCounter)
            p->highestAcqCounter = w->getAcquisitionCounter();
    }

    const auto nothingToCompute = [&] {
        s |= kNothingNew;
        replaceStatus(e, s);
        return targetCannotReset ? s : kNothingNew;
    };
    if (live != nullptr && live->getAccumulatedWfmCnt(0) == 0) {
        s |= kNothingNew;
        if (target->getWaveformDataType(0) != WFMDATA_SCALAR_MEAS)
            return nothingToCompute();
    }
    const bool staticTarget = !isLive(target);
    if ((characterising != nullptr && characterising->isCurveBufferNull(0)) ||
        (staticTarget && p->staticSource != nullptr && p->staticSource != characterising))
        return nothingToCompute();
    if (staticTarget && p->staticSource == nullptr)
        p->staticSource = characterising;

    if (s == kShortOfTarget) {
        SUPPORT_ASSERT_TEXT(live != nullptr, "pwfLiveSrc != (WfmFacade *) NULL");
        // Averaging until the live source reaches its count: the target's
        // finished result stands.
        if (live != nullptr && live->getAccumulatedWfmCnt(0) < live->getTargetAccumulationCnt(0) &&
            target->getAccumulatedWfmCnt(0) > 1 &&
            !(target->getTargetAccumulationCnt(0) > target->getAccumulatedWfmCnt(0))) {
            replaceStatus(e, kShortOfTarget | kNothingNew);
            return kShortOfTarget | kNothingNew;
        }
    } else if (s == 0) {
        if (!(p->highestAcqCounter > previousHighest))
            s = kNothingNew;
    }
    if (s != kNothingNew)
        s &= ~kNothingNew;
    replaceStatus(e, s);
    return s;
}

void characteriseTarget(SnipletContext& sc, uint32_t status)
{
    WfmFacade* target = sc.pwfTarget;
    if (target == nullptr)
        return;
    MathMeas_Environment* e = environmentOf(sc);
    MathMeas_PersistentContext* p = e->getPersistentContext();
    uint32_t s0 = e->getStatusChangeInfo();
    if (status != kNothingNew)
        e->setStatusChangeInfo(0, ~kShortOfTarget);
    else
        e->setStatusChangeInfo(0, kNothingNew);

    WfmFacade* wc = waveformAt(sc, p->characterisingSource);
    const WfmDataType charType = wc != nullptr ? wc->getWaveformDataType(0) : WFMDATA_SCALAR_CONST;
    WfmFacade* wl = waveformAt(sc, p->liveSource);
    uint32_t a, t, f;
    if (wl != nullptr) {
        a = wl->getAccumulatedWfmCnt(0);
        t = wl->getTargetAccumulationCnt(0);
        f = wl->getSubFrameNum(0);
        if (f != 0 && wl == wc) {
            p->horzOffset = wc->getImplicitDimensionOffset(0, 0);
            p->horzUserViewOffset = wc->getImplicitDimensionUserViewOffset(0, 0);
            s0 |= 0x44;
        }
        if ((s0 & kShortOfTarget) != 0 && !(t > a))
            e->setStatusChangeInfo(0, kShortOfTarget);
    } else {
        t = 1;
        f = 0;
        a = wc != nullptr ? wc->getAccumulatedWfmCnt(0) : 1;
        if (wc == nullptr && p->highestAcqCounter == 0)
            p->highestAcqCounter = e->getTransactionStamp();
    }

    const bool segmented = target->getWaveformSetType() == WFMSET_TREVANISH;
    if ((s0 & ~(kShortOfTarget | kNothingNew)) != 0) {
        switch (charType) {
        case WFMDATA_VECTOR:
        case WFMDATA_PIXMAP:
        case WFMDATA_ZIZIR:
            if (!isVectorOrPixmap(target))
                break;
            SUPPORT_ASSERT_TEXT(wc != nullptr, "pwfCharSource != (WfmFacade *)NULL");
            if ((s0 & ~kNothingNew) != 0 && e->getSpectralSkip() == 0) {
                if (s0 & 0x1)
                    target->setImplicitDimensionScale(p->horzScale, 0, 0);
                if (s0 & 0x4)
                    target->setImplicitDimensionOffset(p->horzOffset, 0, 0);
                if (s0 & 0x4000)
                    target->setImplicitDimensionReferencePoint(p->horzRefPoint, 0, 0);
                if (s0 & 0x10)
                    target->setImplicitDimensionUserViewScale(p->horzUserViewScale, 0, 0);
                if (s0 & 0x40)
                    target->setImplicitDimensionUserViewOffset(p->horzUserViewOffset, 0, 0);
                target->setImpDimUserViewPointDensity(wc->getImplicitDimensionUserViewPointDensity(0, 0), 0, 0);
            }
            if (target->getBaseType(0, 0) == BASE_TIME) {
                target->setHorizontalReference(wc->getHorizontalReference(0, 0), 0, 0);
                target->setTriggerDelay(wc->getTriggerDelay(0, 0), 0, 0);
            }
            break;
        case WFMDATA_SCALAR_MEAS:
        case WFMDATA_SCALAR_CONST:
            if (!isVectorOrPixmap(target))
                break;
            // A measured value has no time axis: the target's trigger sits mid-record.
            target->setHorizontalReference(50.0, 0, 0);
            target->setTriggerDelay(0.0, 0, 0);
            for (uint32_t k = 0, n = segmented ? target->getNumberOfTrevanishs(0) : 1; k < n; ++k)
                target->setTTOffset(0.0, k, 0);
            break;
        default: SUPPORT_ASSERT(0); return;
        }
    }

    if ((s0 & kNothingNew) == 0) {
        target->setAccumulatedWfmCnt(a, 0);
        target->setTargetAccumulationCnt(t, 0);
        target->setSubFrameNum(f, 0);
        target->setAcquisitionCounter(newSequenceTag(kMathResultsTag));
        uint32_t frames = 1;
        if (segmented) {
            frames = target->getNumberOfTrevanishs(0);
            for (int32_t i = 0; i < sc.usGenericAdaptorCount; ++i) {
                WfmFacade* w = waveformAt(sc, i);
                if (w == nullptr || w == target || !isLive(w) || w->getWaveformSetType() != WFMSET_TREVANISH)
                    continue;
                if (w->getNumberOfAcquiredTrevanishs(0) < frames)
                    frames = w->getNumberOfAcquiredTrevanishs(0);
                break;
            }
            target->setNumberOfAcquiredTrevanishs(frames, 0);
        }
        const bool charVectorOrPixmap =
            charType == WFMDATA_VECTOR || charType == WFMDATA_PIXMAP || charType == WFMDATA_ZIZIR;
        if (isVectorOrPixmap(target) && charVectorOrPixmap) {
            SUPPORT_ASSERT_TEXT(wc != nullptr, "pwfCharSource != (WfmFacade *) NULL");
            // A spectrum has no trigger within its frame.
            for (uint32_t k = 0; k < frames && wc != nullptr; ++k)
                target->setTTOffset(isSpectral(target) ? 0.0 : wc->getTTOffset(k, 0), k, 0);
        }
    }

    if (isVectorOrPixmap(target)) {
        if (target->getAccumulatedWfmCnt(0) == 0) {
            if (!target->isCurveBufferNull(0))
                target->setCurveBufferStateToNull(0);
        } else if (target->isCurveBufferNull(0))
            target->setCurveState(WfmCurveStateFlags(2, 2, 2, 2), 0, 0);
    }
}

MathMeasCharacterizeSourceFn sourceCharacterizer = characteriseSources;
MathMeasCharacterizeTargetFn targetCharacterizer = characteriseTarget;

}  // namespace runtime_support

uint32_t characterizeSourceHeader(SnipletContext& sc) { return runtime_support::sourceCharacterizer(sc); }
void characterizeTargetHeader(SnipletContext& sc, uint32_t status) { runtime_support::targetCharacterizer(sc, status); }

void mathmeasSetCharacterizers(MathMeasCharacterizeSourceFn source, MathMeasCharacterizeTargetFn target)
{
    runtime_support::sourceCharacterizer = source != nullptr ? source : runtime_support::characteriseSources;
    runtime_support::targetCharacterizer = target != nullptr ? target : runtime_support::characteriseTarget;
}
