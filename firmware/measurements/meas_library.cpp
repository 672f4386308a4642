#include "measurements/meas_library.h"

#include <algorithm>

#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "memLib.h"
#include "waveform/wfm_facade.h"
#include "platform/log/sys_assert.h"

#define LIBRARY_ASSERT(expr)                                                                  \
    ((expr) ? static_cast<void>(0)                                                            \
            : __assert("Assertion failed: " #expr ", file measurements/meas_library, line "  \
                       SYS_ASSERT_STR(__LINE__) "\n"))

MathMeas_QualMeasList::MathMeas_QualMeasList() { std::fill(values, values + MATHMEAS_MEAS_NAMES, dblNAN()); }

void MathMeas_QualMeasList::init() { std::fill(quals, quals + MATHMEAS_MEAS_NAMES, 0); }

Qual MathMeas_QualMeasList::get(int32_t name) const
{
    LIBRARY_ASSERT(name >= 0 && name < MATHMEAS_MEAS_NAMES);
    return quals[name];
}

void MathMeas_QualMeasList::set(int32_t name, Qual qual)
{
    LIBRARY_ASSERT(name >= 0 && name < MATHMEAS_MEAS_NAMES);
    quals[name] = qual;
}

double MathMeas_QualMeasList::value(int32_t name) const
{
    LIBRARY_ASSERT(name >= 0 && name < MATHMEAS_MEAS_NAMES);
    return values[name];
}

void MathMeas_QualMeasList::set(int32_t name, Qual qual, double v)
{
    LIBRARY_ASSERT(name >= 0 && name < MATHMEAS_MEAS_NAMES);
    quals[name] = qual;
    values[name] = v;
}

namespace {
// One pointer-sized word ahead of the object; blocks are 16-byte aligned, so the
// object stays 8-byte aligned.
constexpr size_t kAhead = sizeof(PART_ID);
}  // namespace

void* Measurements::operator new(size_t size, PART_ID partition)
{
    auto* block = static_cast<char*>(memPartAlloc(partition != nullptr ? partition : memSysPartId,
                                                  static_cast<unsigned>(size + kAhead)));
    LIBRARY_ASSERT(block != nullptr);
    *reinterpret_cast<PART_ID*>(block) = partition;
    return block + kAhead;
}

void Measurements::operator delete(void* object)
{
    if (object == nullptr)
        return;
    char* block = static_cast<char*>(object) - kAhead;
    const PART_ID partition = *reinterpret_cast<PART_ID*>(block);
    memPartFree(partition != nullptr ? partition : memSysPartId, block);
}

Measurements* MathMeas_Select_Measurement_Library(Conversions_Strategy* conversion, MathMeas_Environment* environment,
                                                  MathMeas_Environment_Manager* manager, PART_ID partition)
{
    return new (partition) Measurements(conversion, environment, manager);
}

std::vector<MeasurementsCall>& Measurements::calls()
{
    static std::vector<MeasurementsCall> list;
    return list;
}

void Measurements::record(MeasurementsCall::Kind kind, int32_t name, const Measurements* second,
                          const void* argument, double v, Qual qual)
{
    unsigned char mode = 0;
    uint32_t rec = 0;
    if (conversion != nullptr)
        conversion->getRecordAccessInfo(mode, rec);
    const Conversions_Strategy* secondConversion = second ? second->conversionGet() : nullptr;
    const int32_t secondSource =
        second && second->environmentGet() ? second->environmentGet()->getSourceIndex() : -1;
    const MathMeas_Environment_Manager* secondManager = second ? second->managerGet() : nullptr;
    calls().push_back(
        MeasurementsCall{kind, this, name, second, secondConversion, secondSource, secondManager, rec, argument, v, qual});
}

namespace {
constexpr int32_t kMin = 1, kMinValid = 2, kMax = 4, kMaxValid = 5, kPeakToPeak = 7;

// The smallest and largest sample of the record in units; false without one.
// With clipped samples (the user measurements) an over- or under-range sample
// counts at its code's value and marks the result as clipped.
bool extremes(Conversions_Strategy* conversion, bool withClipped, double& low, double& high, Qual& quality)
{
    bool any = false, over = false, under = false;
    const int32_t n = conversion->getHorzSize();
    for (int32_t i = 0; i < n; ++i) {
        const SampleCode code = conversion->getSampleCodeAt(static_cast<uint32_t>(i));
        if (code != SC_VALID && !(withClipped && (code == SC_OVER || code == SC_UNDER)))
            continue;
        over = over || code == SC_OVER;
        under = under || code == SC_UNDER;
        const double v = conversion->getUnitsAt(static_cast<uint32_t>(i));
        if (!any || v < low)
            low = v;
        if (!any || v > high)
            high = v;
        any = true;
    }
    quality = over && under ? QUAL_CLIP_BOTH : over ? QUAL_CLIP_POSITIVE : under ? QUAL_CLIP_NEGATIVE : QUAL_GOOD;
    return any;
}
}  // namespace

void Measurements::doMeasurement(MathMeas_MeasName name, Measurements* second)
{
    label = name;
    value = dblNAN();
    quality = QUAL_NULL_WAVEFORM;
    const bool extreme = name == kMin || name == kMinValid || name == kMax || name == kMaxValid || name == kPeakToPeak;
    double low = 0.0, high = 0.0;
    if (extreme && conversion != nullptr) {
        Qual clipped = QUAL_GOOD;
        if (extremes(conversion, name != kMinValid && name != kMaxValid, low, high, clipped)) {
            value = name == kPeakToPeak ? high - low : (name == kMin || name == kMinValid) ? low : high;
            quality = clipped;
        } else {
            quality = QUAL_NO_WAVEFORM;
        }
    }
    if (environment != nullptr && name >= 0 && name < MATHMEAS_MEAS_NAMES)
        environment->qmlSrcGet(0).set(name, quality, value);
    record(MeasurementsCall::MEASURE, name, second, nullptr, value, quality);
}

double Measurements::fetchMeasValues(MathMeas_MeasName name) { return name == label ? value : dblNAN(); }

MathMeas_MeasName Measurements::fetchTargetMeasLabel() { return static_cast<MathMeas_MeasName>(label); }

void Measurements::setWfmHeaderMeasurement(WfmFacade* header)
{
    if (header != nullptr) {
        header->setMeasurementValue(value);
        header->setMeasurementValidity(quality);
    }
    record(MeasurementsCall::WRITE_HEADER, label, nullptr, header, value);
}

int64_t Measurements::meas_maskcount(MaskProxy& mask)
{
    record(MeasurementsCall::MASK_COUNT, label, nullptr, &mask, value);
    return 0;
}

void Measurements::setMeasurement(double v, MathMeas_MeasName name)
{
    value = v;
    label = name;
    record(MeasurementsCall::SET, name, nullptr, nullptr, v);
}

void Measurements::setMeasurement(MathMeas_MeasName name, double v, Qual qual)
{
    value = v;
    label = name;
    quality = qual;
    record(MeasurementsCall::SET, name, nullptr, nullptr, v, qual);
}

int32_t Measurements::getSignalType()
{
    return environment != nullptr ? static_cast<int32_t>(environment->getSignalType()) : 0;
}

void Measurements::getStartGateIndex(int32_t& index)
{
    index = environment != nullptr ? static_cast<int32_t>(environment->getStartIndex(conversion)) : 0;
}

void Measurements::getEndGateIndex(int32_t& index)
{
    index = environment != nullptr ? static_cast<int32_t>(environment->getEndIndex(conversion))
                                   : (conversion != nullptr ? conversion->getHorzSize() : 0);
}
