#include "mathmeas/conversions/mathmeas_conversions.h"

#include <bit>
#include <limits>

#include "mathmeas/conversions/mathmeas_accumulation_impl.h"
#include "mathmeas/conversions/mathmeas_edge_impl.h"
#include "mathmeas/conversions/mathmeas_mask_impl.h"
#include "mathmeas/conversions/mathmeas_pixmap_conversions.h"
#include "mathmeas/conversions/mathmeas_typed_conversions.h"
#include "mathmeas/conversions/mathmeas_vector_surrogate.h"
#include "mathmeas/runtime/mathmeas_assert.h"
#include "memLib.h"
#include "taskMemLib.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_facade.h"

#define CONVERSIONS_ASSERT(expr) MATHMEAS_ASSERT("mathmeas/mathmeas_conversions", expr)

// ---- Partition allocation ----

namespace {
// One pointer-sized word ahead of the object; the partitions' blocks are 16-byte
// aligned, so the object stays 8-byte aligned.
constexpr size_t kAhead = sizeof(PART_ID);
}  // namespace

void* conversionsAllocate(size_t bytes, PART_ID partition)
{
    const auto total = static_cast<unsigned>(bytes + kAhead);
    void* block;
    if (partition == nullptr)
        block = memPartAlloc(memSysPartId, total);
    else if (partition == conversionsSystemAllocator())
        block = taskMemLibAllocFromSystem(total);
    else
        block = memPartAlloc(partition, total);
    CONVERSIONS_ASSERT(block != nullptr);
    *static_cast<PART_ID*>(block) = partition;
    return static_cast<char*>(block) + kAhead;
}

void conversionsRelease(void* object)
{
    if (object == nullptr)
        return;
    char* block = static_cast<char*>(object) - kAhead;
    const PART_ID partition = *reinterpret_cast<PART_ID*>(block);
    STATUS freed;
    if (partition == nullptr)
        freed = memPartFree(memSysPartId, block);
    else if (partition == conversionsSystemAllocator())
        freed = taskMemLibFreeToSystem(block);
    else
        freed = memPartFree(partition, block);
    CONVERSIONS_ASSERT(freed == OK);
}

// ---- Classification ----

void conversionsClassFault()
{
    __assert("Assertion failed: scRval = 0, file mathmeas/mathmeas_conversions, line " SYS_ASSERT_STR(__LINE__) "\n");
}

double Conversions_Strategy::nullSample() { return std::bit_cast<double>(uint64_t{0xFFF8000000000000u}); }
double Conversions_Strategy::underUnits() { return -std::numeric_limits<double>::infinity(); }
double Conversions_Strategy::overUnits() { return std::numeric_limits<double>::infinity(); }
SampleCode Conversions_Strategy::unitsToCode(double units) { return conversionsFpCode(units); }

// ---- Cursors ----

GenericSamplePtr::GenericSamplePtr(const Conversions_Strategy* strategy, int32_t start) : startIndex(start)
{
    strategy->setupSamplePtr(*this);
}

void GenericSamplePtr::refresh(const Conversions_Strategy* strategy) { strategy->setupSamplePtr(*this); }

template class SamplePtr<float>;
template class SamplePtr<double>;

// ---- The strategy's shared behaviour ----

Conversions_Strategy::Conversions_Strategy(WfmFacade* w, unsigned char mode, uint32_t record)
    : wfm(w), accessMode(mode), recordIndex(record), baseAdrs(nullptr)
{
    unitsPerSample = wfm->getExplicitDimensionScale(0, recordIndex);
    samplesPerUnit = 1.0 / unitsPerSample;
    offsetInSamples = -(wfm->getExplicitDimensionOffset(0, recordIndex) / unitsPerSample);
}

namespace {
template <typename R>
R stub()
{
    CONVERSIONS_ASSERT(0);
    return R();
}
}  // namespace

bool Conversions_Strategy::isPersistent() { return false; }

void Conversions_Strategy::refresh(WfmFacade* w)
{
    if (w != nullptr)
        wfm = w;
    unitsPerSample = getYScale();
    samplesPerUnit = 1.0 / unitsPerSample;
    offsetInSamples = -(getYOffset() / getYScale());
    baseAdrs = getBaseAdrs(accessMode, recordIndex);
}

double Conversions_Strategy::getSampleAt(uint32_t) { return stub<double>(); }
double Conversions_Strategy::getSampleAt(void*) { return stub<double>(); }
double Conversions_Strategy::getUnitsAt(uint32_t index) { return samplesToUnits(getSampleAt(index)); }
double Conversions_Strategy::getUnitsAt(void* address) { return samplesToUnits(getSampleAt(address)); }
double Conversions_Strategy::getUnitsAt(int32_t index, unsigned char mode, uint32_t record)
{
    return getUnitsAt(computeSampleAdrs(index, mode, record));
}
double Conversions_Strategy::samplesToUnits(double code) { return (code - offsetInSamples) * unitsPerSample; }
double Conversions_Strategy::unitsToSamples(double units) { return units * samplesPerUnit + offsetInSamples; }
double Conversions_Strategy::intrplatXing(int32_t, double, int32_t, int32_t, int32_t, Qual&) { return stub<double>(); }
char Conversions_Strategy::findEdge(int32_t, double, double, int32_t, char, double, Qual, double, double&, double&,
                                    Qual&, unsigned char, double)
{
    CONVERSIONS_ASSERT(0);
    return '?';
}
bool Conversions_Strategy::is_OverSample(double code) { return code >= overSample(); }
bool Conversions_Strategy::is_UnderSample(double code) { return code <= underSample(); }
bool Conversions_Strategy::is_ValidSample(double code)
{
    if (is_NullSample(code))
        return false;
    return !is_OverSample(code) && !is_UnderSample(code);
}
SampleCode Conversions_Strategy::sampleToCode(double code)
{
    if (is_NullSample(code))
        return SC_NULL;
    if (is_OverSample(code))
        return SC_OVER;
    if (is_UnderSample(code))
        return SC_UNDER;
    return SC_VALID;
}
SampleCode Conversions_Strategy::getSampleCodeAt(uint32_t index) { return sampleToCode(getSampleAt(index)); }
int32_t Conversions_Strategy::getRecordLength() { return static_cast<int32_t>(wfmGetRecordLength(wfm)); }
int32_t Conversions_Strategy::getHorzSize()
{
    if (accessMode == 0)
        return getRecordLength();
    return static_cast<int32_t>(wfm->getImplicitDimensionSize(0, 0));
}
double Conversions_Strategy::getY_UnitsPerDL() { return wfm->getExplicitDimensionResolution(0, recordIndex); }
double Conversions_Strategy::getYOffset() { return wfm->getExplicitDimensionOffset(0, recordIndex); }
double Conversions_Strategy::getYScale() { return wfm->getExplicitDimensionScale(0, recordIndex); }
double Conversions_Strategy::getTimeAtXIndex(double x)
{
    return (x + getTTOffset()) * getSampleInterval() + getImplicitDimensionOffset();
}
double Conversions_Strategy::getXIndexAtTime(double t)
{
    return (t - getImplicitDimensionOffset()) / getSampleInterval() - getTTOffset();
}
int32_t Conversions_Strategy::getNWfmAccum() { return static_cast<int32_t>(wfm->getGeneralPurposeCounter(recordIndex)); }
double Conversions_Strategy::underSample() { return -std::numeric_limits<double>::infinity(); }
double Conversions_Strategy::overSample() { return std::numeric_limits<double>::infinity(); }

double Conversions_Strategy::derefSamplePtr(const SamplePtr<double>& cursor, int32_t i, int32_t& code)
{
    const double units = derefSamplePtr(cursor, i);
    code = unitsToCode(units);
    return units;
}
double Conversions_Strategy::derefSamplePtr(const SamplePtr<double>& cursor, int32_t i)
{
    return getUnitsAt(computeSampleAdrs(cursor, i));
}
void* Conversions_Strategy::refSamplePtr(const SamplePtr<double>& cursor, int32_t i)
{
    return computeSampleAdrs(cursor, i);
}
float Conversions_Strategy::derefSamplePtr(const SamplePtr<float>& cursor, int32_t i, int32_t& code)
{
    const float value = derefSamplePtr(cursor, i);
    code = sampleToCode(static_cast<double>(value));
    return value;
}
float Conversions_Strategy::derefSamplePtr(const SamplePtr<float>& cursor, int32_t i)
{
    return static_cast<float>(getSampleAt(computeSampleAdrs(cursor, i)));
}
void* Conversions_Strategy::refSamplePtr(const SamplePtr<float>& cursor, int32_t i)
{
    return computeSampleAdrs(cursor, i);
}
double Conversions_Strategy::boundedVert(double) { return stub<double>(); }
int32_t Conversions_Strategy::boundedHorz(int32_t i)
{
    if (i < 0)
        return 0;
    const int32_t last = getRecordLength() - 1;
    return i < last ? i : last;
}

// The accumulation and mask operations come with the histogram, pixmap and mask code.
void Conversions_Strategy::makeHistogram(Mathmeas_Histogram&, int32_t, int32_t, int32_t, double, double)
{
    CONVERSIONS_ASSERT(0);
}
ScreenAdaptor* Conversions_Strategy::prepForHistogram(GenericResourceAdaptor*, MathMeas_Environment*, ScreenAdaptor*,
                                                      unsigned char)
{
    return stub<ScreenAdaptor*>();
}
void Conversions_Strategy::addToHistogram(GenericResourceAdaptor*, MathMeas_Environment*, ScreenAdaptor*)
{
    CONVERSIONS_ASSERT(0);
}
void Conversions_Strategy::makeHistogram(GenericResourceAdaptor*, MathMeas_Environment*, ScreenAdaptor*)
{
    CONVERSIONS_ASSERT(0);
}
ScreenAdaptor* Conversions_Strategy::prepForPixmap(GenericResourceAdaptor*, MathMeas_Environment*, ScreenAdaptor*,
                                                   unsigned char)
{
    return stub<ScreenAdaptor*>();
}
void Conversions_Strategy::addToPixmap(GenericResourceAdaptor*, MathMeas_Environment*, ScreenAdaptor*)
{
    CONVERSIONS_ASSERT(0);
}
void* Conversions_Strategy::maskConvert(MaskProxy&, const MaskEnvelope*) { return stub<void*>(); }
int64_t Conversions_Strategy::maskCount(const MaskProxy&) { return stub<int64_t>(); }
void* Conversions_Strategy::dsyMaskConvert(void*, MaskProxy&, const MaskEnvelope*, int32_t&, int32_t, int32_t&)
{
    return stub<void*>();
}
int64_t Conversions_Strategy::maskCount(const MaskProxy&, const void*, int32_t, int32_t&,
                                        void (*)(unsigned short, unsigned short), unsigned char)
{
    return stub<int64_t>();
}

void* Conversions_Strategy::getBaseAdrs() const
{
    if (baseAdrs == nullptr)
        baseAdrs = getBaseAdrs(accessMode, recordIndex);
    return baseAdrs;
}
uint64_t Conversions_Strategy::getAcquisitionCounter() { return wfm->getAcquisitionCounter(); }
void Conversions_Strategy::setAcquisitionCounter(uint64_t counter) { wfm->setAcquisitionCounter(counter); }
void* Conversions_Strategy::computeSampleAdrs(const GenericSamplePtr&, int32_t) const { return stub<void*>(); }
void* Conversions_Strategy::computeSampleAdrs(int32_t, unsigned char, uint32_t) { return stub<void*>(); }
void* Conversions_Strategy::computeSampleAdrs(int32_t) { return stub<void*>(); }
bool Conversions_Strategy::is_nullsampleAt(uint32_t) { return stub<bool>(); }
bool Conversions_Strategy::is_oversampleAt(uint32_t) { return stub<bool>(); }
bool Conversions_Strategy::is_undersampleAt(uint32_t) { return stub<bool>(); }
bool Conversions_Strategy::is_validsampleAt(uint32_t) { return stub<bool>(); }

double Conversions_Strategy::getExplicitDimensionOffset() { return getYOffset(); }
int32_t Conversions_Strategy::getStorageType() { return wfm->getExplicitDimensionStorageType(0, recordIndex); }
double Conversions_Strategy::getSampleInterval() { return wfm->getImplicitDimensionScale(0, recordIndex); }
double Conversions_Strategy::getImplicitDimensionOffset() { return wfm->getImplicitDimensionOffset(0, recordIndex); }
uint32_t Conversions_Strategy::getImplicitDimensionSize() { return wfm->getImplicitDimensionSize(0, recordIndex); }
double Conversions_Strategy::getImplicitDimensionReferencePoint()
{
    return wfm->getImplicitDimensionReferencePoint(0, recordIndex);
}
double Conversions_Strategy::getTriggerPosition() { return getImplicitDimensionReferencePoint(); }
double Conversions_Strategy::getTTOffset() { return wfm->getTTOffset(recordIndex & 0xFFFFu, 0); }

void Conversions_Strategy::setRecordAccessInfo(unsigned char mode, uint32_t record)
{
    accessMode = mode;
    recordIndex = record;
    baseAdrs = getBaseAdrs(mode, record);
}

void Conversions_Strategy::getRecordAccessInfo(unsigned char& mode, uint32_t& record) const
{
    mode = accessMode;
    record = recordIndex;
}

// ---- Typed searches ----

template <typename T>
template <bool NullTest>
void Typed_Conversions_Strategy<T>::walk(const NativePtr& p, int32_t from, int32_t last, int32_t& flags, T& curMin,
                                         int32_t& minIndex, T& curMax, int32_t& maxIndex) const
{
    for (int32_t i = from; i <= last; ++i) {
        const T s = p.at(i);
        if constexpr (NullTest) {
            if (is_nullsample(s)) {
                flags |= SC_NULL;
                continue;
            }
        }
        if (s > curMax) {
            if (!(flags & SC_OVER))
                maxIndex = i;
            if (is_oversample(s))
                flags |= SC_OVER;
            else
                curMax = s;
        } else if (s < curMin) {
            if (!(flags & SC_UNDER))
                minIndex = i;
            if (is_undersample(s))
                flags |= SC_UNDER;
            else
                curMin = s;
        }
    }
}

template <typename T>
int32_t Typed_Conversions_Strategy<T>::dominmax(int32_t first, int32_t last, double& min, int32_t& minIndex,
                                                double& max, int32_t& maxIndex)
{
    NativePtr p(this, 0);
    int32_t flags = 0;
    minIndex = maxIndex = 0;
    int32_t i = first;
    bool valid = false;
    for (; i <= last && !valid; ++i) {
        const SampleCode code = codeOf(p.at(i));
        switch (code) {
        case SC_VALID:
            if (!(flags & (SC_VALID | SC_OVER)))
                maxIndex = i;
            if (!(flags & (SC_VALID | SC_UNDER)))
                minIndex = i;
            valid = true;
            break;
        case SC_OVER:
            if (!(flags & SC_OVER))
                maxIndex = i;
            break;
        case SC_UNDER:
            if (!(flags & SC_UNDER))
                minIndex = i;
            break;
        default: break;
        }
        flags |= code;
    }
    if (!valid) {
        const bool under = flags & SC_UNDER, over = flags & SC_OVER;
        if (under && over) {
            min = static_cast<double>(underCode);
            max = static_cast<double>(overCode);
        } else if (under)
            min = max = static_cast<double>(underCode);
        else if (over)
            min = max = static_cast<double>(overCode);
        else
            min = max = nullSample();
        return flags;
    }
    // i is one past the first valid sample.
    T curMin = p.at(i - 1), curMax = curMin;
    if (possibleFancyPoints() & SC_NULL)
        walk<true>(p, i, last, flags, curMin, minIndex, curMax, maxIndex);
    else
        walk<false>(p, i, last, flags, curMin, minIndex, curMax, maxIndex);
    if constexpr (kFloating) {
        min = static_cast<double>(curMin);
        max = static_cast<double>(curMax);
    } else {
        min = (flags & SC_UNDER) ? static_cast<double>(underCode) : static_cast<double>(curMin);
        max = (flags & SC_OVER) ? static_cast<double>(overCode) : static_cast<double>(curMax);
    }
    return flags;
}

template <typename T>
double Typed_Conversions_Strategy<T>::intrplatXing(int32_t index, double level, int32_t step, int32_t low,
                                                   int32_t high, Qual& qual)
{
    auto isNull = [this](int32_t k) { return is_nullsampleAt(static_cast<uint32_t>(k)); };
    while (isNull(low) && low < index)
        ++low;
    while (isNull(high) && high > index)
        --high;
    // The walks stop at the bounds rather than step past them (a step of 2 would).
    int32_t j = index - step;
    if (step > 0) {
        while (isNull(j) && j - step >= low)
            j -= step;
        while (isNull(index) && index + step <= high)
            index += step;
    } else {
        while (isNull(j) && j - step <= high)
            j -= step;
        while (isNull(index) && index + step >= low)
            index += step;
    }
    const double a = getSampleAt(static_cast<uint32_t>(index));
    const double b = getSampleAt(static_cast<uint32_t>(j));
    if (a == b)
        return index;
    const bool aValid = is_validsampleAt(static_cast<uint32_t>(index));
    const bool bValid = is_validsampleAt(static_cast<uint32_t>(j));
    if (aValid && bValid) {
        const double x = index + (j - index) * (level - a) / (b - a);
        const double whole = std::trunc(x);
        if (!(whole >= low && whole <= high)) {
            qual = QUAL_SYSTEM_ERROR;
            return nullSample();
        }
        return x;
    }
    if (aValid) {
        if (qual == QUAL_GOOD)
            qual = b > 0 ? QUAL_CLIP_POSITIVE : QUAL_CLIP_NEGATIVE;
        return index;
    }
    if (bValid) {
        if (qual == QUAL_GOOD)
            qual = a > 0 ? QUAL_CLIP_POSITIVE : QUAL_CLIP_NEGATIVE;
        return j;
    }
    if (qual == QUAL_GOOD)
        qual = QUAL_CLIP_BOTH;
    return (index + j) / 2.0;
}

template <typename T>
void* Typed_Conversions_Strategy<T>::getBaseAdrs(unsigned char mode, uint32_t record) const
{
    auto* start = static_cast<char*>(wfm->getBegOfCurveStorage(record, 0));
    if (start == nullptr)
        return nullptr;
    return start + (mode != 0 ? wfm->getCurvePreChargeOffsetInBytes(record, 0) : wfm->getCurveDataOffsetInBytes(record, 0));
}

template class Typed_Conversions_Strategy<short>;
template class Typed_Conversions_Strategy<int32_t>;
template class Typed_Conversions_Strategy<unsigned long long>;
template class Typed_Conversions_Strategy<float>;
template class Typed_Conversions_Strategy<double>;
template class IntConversions_WithFancyPoints<short>;
template class IntConversions_WithFancyPoints<int32_t>;
template class IntConversions_WithFancyPoints<unsigned long long>;
template class FpConversions_WithFancyPoints<float>;
template class FpConversions_WithFancyPoints<double>;

// ---- Selection ----

namespace {
constexpr int32_t kOverCode32 = 0x7FFF0000;
constexpr int32_t kUnderCode32 = static_cast<int32_t>(0x80010000u);
}  // namespace

Conversions_Strategy* Conversions_Strategy::Select_Conversion_Strategy(WfmFacade* w, PART_ID partition,
                                                                       unsigned char mode, uint32_t record)
{
    if (w == nullptr)
        return nullptr;
    const WfmDataType type = w->getWaveformDataType(0);
    if (type == WFMDATA_PIXMAP || type == WFMDATA_ZIZIR) {
        // A value per screen column: the vector measurements run on it.
        if (w->getImplicitDimensionSize(0, 0) != 500) {
            __assert("Assertion failed: pwWfm->getImplicitDimensionSize(X_OF_XY_SELECTOR) == COLUMNS_IN_PIXMAP, "
                     "file mathmeas/mathmeas_conversions, line " SYS_ASSERT_STR(__LINE__) "\n");
            return nullptr;
        }
        return new (partition) VectorSurrogate<500>(w, partition == conversionsSystemAllocator());
    }
    switch (w->getExplicitDimensionFormat(0, 0)) {
    case EXPLICIT_INT16:
        return new (partition) IntConversions_WithFancyPoints<short>(w, mode, record, -32767, 32767);
    case EXPLICIT_INT32:
    case EXPLICIT_UINT32: {
        const int32_t high = w->getHighRangeINT32(0, 0);
        const int32_t low = w->getLowRangeINT32(0, 0);
        const int32_t over = high == 0 || high >= kOverCode32 ? kOverCode32 : high + 1;
        const int32_t under = low == 0 || low <= kUnderCode32 ? kUnderCode32 : low - 1;
        return new (partition) IntConversions_WithFancyPoints<int32_t>(w, mode, record, under, over);
    }
    case EXPLICIT_UINT64:
        return new (partition) IntConversions_WithFancyPoints<unsigned long long>(
            w, mode, record, 0x8001000000000000ull, 0x7FFF000000000000ull);
    case EXPLICIT_FP32: return new (partition) FpConversions_WithFancyPoints<float>(w, mode, record);
    case EXPLICIT_FP64: return new (partition) FpConversions_WithFancyPoints<double>(w, mode, record);
    default: CONVERSIONS_ASSERT(0); return nullptr;
    }
}

Conversions_Strategy* Conversions_Strategy::Select_Conversion_Strategy(WfmFacade* w, unsigned char mode,
                                                                       uint32_t record)
{
    return Select_Conversion_Strategy(w, nullptr, mode, record);
}

Conversions_Strategy* MathMeas_Select_Conversion_Strategy(WfmFacade* w, PART_ID partition, unsigned char mode,
                                                          uint32_t record)
{
    if (w == nullptr)
        return nullptr;
    switch (w->getWaveformDataType(0)) {
    case WFMDATA_SCALAR_MEAS:
    case WFMDATA_SCALAR_CONST: return nullptr;
    case WFMDATA_VECTOR: return Conversions_Strategy::Select_Conversion_Strategy(w, partition, mode, record);
    case WFMDATA_PIXMAP:
    case WFMDATA_ZIZIR: return Pixmap_Conversions_Strategy::Select_Conversion_Strategy(w, partition, mode, record);
    default: CONVERSIONS_ASSERT(0); return nullptr;
    }
}

Conversions_Strategy* MathMeas_Select_Conversion_Strategy(WfmFacade* w, unsigned char mode, uint32_t record)
{
    return MathMeas_Select_Conversion_Strategy(w, nullptr, mode, record);
}

Conversions_Strategy* MathMeas_Select_Conversion_Strategy_For_CodeSniplets(WfmFacade* w, PART_ID partition)
{
    return MathMeas_Select_Conversion_Strategy(w, partition, 0, 0);
}
