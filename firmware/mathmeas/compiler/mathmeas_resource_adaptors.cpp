/*
 * Wraps waveforms, measurements and constants in adaptors that share one interface, whose default
 * operations assert. Mathmeas_Create_Adaptor picks the class from the waveform's data type and can
 * append the adaptor to the SnipletContext's list. That context is shared state: it supplies the
 * current sample index, the allocation pool, the environment with its frame selections, and the
 * target. Vector and pixel map adaptors own a conversion strategy through which the record is
 * read. Measuring such a waveform creates a Measurements object, owned by a new
 * MeasurementSourceAdaptor that carries the value; a MeasurementResultAdaptor writes values back
 * into a measurement waveform.
 */
#include "mathmeas/compiler/mathmeas_resource_adaptors.h"

#include <cmath>

#include "display/meas_indicators.h"
#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "mathmeas/runtime/mathmeas_assert.h"
#include "mathmeas/runtime/mathmeas_templates.h"
#include "measurements/meas_library.h"
#include "memLib.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_slot_interface.h"

#define ADAPTOR_ASSERT(expr) MATHMEAS_ASSERT("mathmeas/mathmeas_resource_adaptors", expr)
// For the conditions whose text names the record as the board's code wrote it.
#define ADAPTOR_ASSERT_TEXT(cond, text)                                                             \
    ((cond) ? static_cast<void>(0)                                                                  \
            : __assert("Assertion failed: " text ", file mathmeas/mathmeas_resource_adaptors, line " \
                       SYS_ASSERT_STR(__LINE__) "\n"))

namespace {
// The partition word, padded so that the object keeps the partition's alignment.
constexpr size_t kAhead = 16;
constexpr float kIndicatorNone = 22.0f;   // no source
// Entries 0 to 11 of the indicator array are positions; further up, 18 holds the first source's
// slot, 19 the second's and 20 the number of the measurement to indicate.
constexpr int kIndicatorPositions = 12;

bool isPixmapKind(WfmDataType type) { return type == WFMDATA_PIXMAP || type == WFMDATA_ZIZIR; }
}  // namespace

// Stores the partition in front of the object because operator delete receives nothing but the
// object's address. A 40-byte object takes a 56-byte block and starts 16 bytes into it. A null
// partition is stored as null, and both operators read that as the system partition.
void* GenericResourceAdaptor::operator new(size_t size, PART_ID partition)
{
    PART_ID from = partition != nullptr ? partition : memSysPartId;
    auto* block = static_cast<char*>(memPartAlloc(from, static_cast<unsigned>(size + kAhead)));
    ADAPTOR_ASSERT(block != nullptr);
    *reinterpret_cast<PART_ID*>(block) = partition;
    return block + kAhead;
}

void GenericResourceAdaptor::operator delete(void* object)
{
    if (object == nullptr)
        return;
    // Steps back to the true start of the block; the partition must be given that address, not the
    // object's.
    char* block = static_cast<char*>(object) - kAhead;
    PART_ID partition = *reinterpret_cast<PART_ID*>(block);
    memPartFree(partition != nullptr ? partition : memSysPartId, block);
}

// ---- The base: every operation is an internal fault ----

void GenericResourceAdaptor::refresh() { ADAPTOR_ASSERT(0); }
GenericResourceAdaptor* GenericResourceAdaptor::setValue(double)
{
    ADAPTOR_ASSERT(0);
    return nullptr;
}
GenericResourceAdaptor* GenericResourceAdaptor::setValue(WfmFacade*)
{
    ADAPTOR_ASSERT(0);
    return nullptr;
}
GenericResourceAdaptor* GenericResourceAdaptor::setValue(void*)
{
    ADAPTOR_ASSERT(0);
    return nullptr;
}
double GenericResourceAdaptor::getValue()
{
    ADAPTOR_ASSERT(0);
    return 0;
}
double GenericResourceAdaptor::getValue(int32_t)
{
    ADAPTOR_ASSERT(0);
    return 0;
}
void* GenericResourceAdaptor::getAddress()
{
    ADAPTOR_ASSERT(0);
    return nullptr;
}
void* GenericResourceAdaptor::pvAddressGet()
{
    ADAPTOR_ASSERT(0);
    return nullptr;
}
void* GenericResourceAdaptor::pvBaseAddressGet()
{
    ADAPTOR_ASSERT(0);
    return nullptr;
}
WfmFacade* GenericResourceAdaptor::pwfWfmFacadeGet()
{
    ADAPTOR_ASSERT(0);
    return nullptr;
}
Conversions_Strategy* GenericResourceAdaptor::pconvConversionGet()
{
    ADAPTOR_ASSERT(0);
    return nullptr;
}
GenericSamplePtr* GenericResourceAdaptor::pSamplePtrGet()
{
    ADAPTOR_ASSERT(0);
    return nullptr;
}
GenericResourceAdaptor* GenericResourceAdaptor::doMeasurement(MathMeas_MeasName, GenericResourceAdaptor*)
{
    ADAPTOR_ASSERT(0);
    return nullptr;
}
int32_t GenericResourceAdaptor::maskCount(MaskProxy&)
{
    ADAPTOR_ASSERT(0);
    return 0;
}
void GenericResourceAdaptor::setRecordAccessInfo(unsigned char, uint32_t) { ADAPTOR_ASSERT(0); }

// ---- Stack values ----

GenericResourceAdaptor* GenericStackAdaptor::setValue(double v)
{
    value.d = v;
    return this;
}
GenericResourceAdaptor* GenericStackAdaptor::setValue(WfmFacade* v)
{
    // The same field takes a WfmFacade or a plain address, and nothing records which, so the
    // reader has to know what was stored.
    value.p = v;
    return this;
}
GenericResourceAdaptor* GenericStackAdaptor::setValue(void* v)
{
    value.p = v;
    return this;
}

// ---- Waveforms ----

GenericResourceAdaptor* GenericWaveformAdaptor::doMeasurement(MathMeas_MeasName name, GenericResourceAdaptor* second)
{
    ADAPTOR_ASSERT(pwfWfmFacadeGet() != (WfmFacade *)NULL);
    // The Measurements object works on this adaptor's own conversion and belongs to the new
    // adaptor, whose destructor deletes it. This adaptor keeps its conversion and value unchanged.
    Measurements* measurement = pContext->pEnvironmentManager->createMeasurement(pconvConversion, 0);
    auto* result = new (pContext->pmpEnvironmentPool) MeasurementSourceAdaptor(pContext, measurement);
    // A first source that has seen no acquisition yet is measured on its own.
    result->doMeasurement(name, pwf->getAccumulatedWfmCnt(0) != 0 ? second : nullptr);
    return result;
}

// Counts through a temporary measurement adaptor, so the frame is selected in the same way as for
// doMeasurement.
int32_t GenericWaveformAdaptor::maskCount(MaskProxy& mask)
{
    ADAPTOR_ASSERT(pwfWfmFacadeGet() != (WfmFacade *)NULL);
    Measurements* measurement = pContext->pEnvironmentManager->createMeasurement(pconvConversion, 0);
    auto* counter = new (pContext->pmpEnvironmentPool) MeasurementSourceAdaptor(pContext, measurement);
    return counter->maskCount(mask);
}

// ---- Vectors ----

VectorSourceAdaptor::VectorSourceAdaptor(SnipletContext* context, WfmFacade* waveform)
    : GenericWaveformAdaptor(context, waveform, nullptr, nullptr), pSamplePtr(nullptr)
{
    ADAPTOR_ASSERT_TEXT(pwf && (pwf->getWaveformDataType(0) == WFMDATA_VECTOR),
                        "pwf && (pwf->getWaveformDataType() == WFMDATA_VECTOR)");
    // The base was given no conversion or address, so both are filled in here, after the type
    // check. The strategy has to exist first: the address is read from it and the sample pointer
    // is built on it.
    pconvConversion = MathMeas_Select_Conversion_Strategy(waveform, context->pmpEnvironmentPool, 0, 0);
    pvAddress = pconvConversion->getBaseAdrs();
    pSamplePtr = new (context->pmpEnvironmentPool) SamplePtr<double>(pconvConversion, 0);
}

VectorSourceAdaptor::~VectorSourceAdaptor()
{
    // The sample pointer was built on the strategy, so it goes first.
    delete pSamplePtr;
    delete pconvConversion;
}

// A vector in a general format cannot be written sample by sample; only
// NormalizedFloatVectorAdaptor overrides this with a real store.
GenericResourceAdaptor* VectorSourceAdaptor::setValue(double)
{
    ADAPTOR_ASSERT(0);
    return this;
}

// Changes only the stored address. The getValue methods of this class read through the strategy
// and do not follow it, while those of NormalizedFloatVectorAdaptor do.
GenericResourceAdaptor* VectorSourceAdaptor::setValue(void* address)
{
    pvAddress = address;
    return this;
}

double VectorSourceAdaptor::getValue() { return pconvConversion->getUnitsAt(pContext->ulSampleIndex); }

// The index must not be negative: the cast would turn -1 into 4294967295.
double VectorSourceAdaptor::getValue(int32_t index) { return pconvConversion->getUnitsAt(static_cast<uint32_t>(index)); }

void* VectorSourceAdaptor::getAddress()
{
    ADAPTOR_ASSERT(0);
    return nullptr;
}

GenericSamplePtr* VectorSourceAdaptor::pSamplePtrGet() { return pSamplePtr; }

void VectorSourceAdaptor::setRecordAccessInfo(unsigned char mode, uint32_t frame)
{
    ADAPTOR_ASSERT_TEXT(pconvConversion != nullptr && pSamplePtr != nullptr,
                        "(pconvConversion != (Conversions_Strategy *) NULL) && "
                        "(pSamplePtr != (SamplePtr<Double> *) NULL)");
    // The order matters: the strategy is switched to the frame first, then the address is read
    // from it, then the sample pointer is refreshed. Otherwise the address would still be that of
    // the frame selected before.
    pconvConversion->setRecordAccessInfo(mode, frame);
    pvAddress = pconvConversion->getBaseAdrs();
    pSamplePtr->refresh();
}

// Meant for records whose stored 32-bit floats already are the values in units (scale 1, offset
// 0), which Mathmeas_Create_Adaptor checks; this constructor does not. Reads and writes can then
// go straight to memory without the strategy.
NormalizedFloatVectorAdaptor::NormalizedFloatVectorAdaptor(SnipletContext* context, WfmFacade* waveform)
    : VectorSourceAdaptor(context, waveform)
{
}

GenericResourceAdaptor* NormalizedFloatVectorAdaptor::setValue(double value)
{
    // The sample index comes from the context and is not checked against the record length. The
    // value is rounded to single precision, so a later read may differ slightly from what was set.
    static_cast<float*>(pvAddress)[pContext->ulSampleIndex] = static_cast<float>(value);
    return this;
}

GenericResourceAdaptor* NormalizedFloatVectorAdaptor::setValue(void* address)
{
    pvAddress = address;
    return this;
}

double NormalizedFloatVectorAdaptor::getValue() { return static_cast<float*>(pvAddress)[pContext->ulSampleIndex]; }

double NormalizedFloatVectorAdaptor::getValue(int32_t index) { return static_cast<float*>(pvAddress)[index]; }

void* NormalizedFloatVectorAdaptor::getAddress() { return &static_cast<float*>(pvAddress)[pContext->ulSampleIndex]; }

// ---- Pixel maps ----

PixmapSourceAdaptor::PixmapSourceAdaptor(SnipletContext* context, WfmFacade* waveform)
    : GenericWaveformAdaptor(context, waveform, nullptr, nullptr)
{
    ADAPTOR_ASSERT_TEXT(pwf && isPixmapKind(pwf->getWaveformDataType(0)),
                        "pwf && ((pwf->getWaveformDataType() == WFMDATA_PIXMAP) || "
                        "(pwf->getWaveformDataType() == WFMDATA_ZIZIR))");
    pconvConversion = MathMeas_Select_Conversion_Strategy(waveform, context->pmpEnvironmentPool, 0, 0);
    pvAddress = pconvConversion->getBaseAdrs();
}

PixmapSourceAdaptor::~PixmapSourceAdaptor() { delete pconvConversion; }

// Selects a new strategy from the waveform as it stands now and takes the address from it. A
// pointer to the old strategy obtained earlier is invalid after this call.
void PixmapSourceAdaptor::refresh()
{
    if (pconvConversion == nullptr)
        return;
    delete pconvConversion;
    pconvConversion = MathMeas_Select_Conversion_Strategy(pwf, pContext->pmpEnvironmentPool, 0, 0);
    pvAddress = pconvConversion->getBaseAdrs();
}

// ---- Measurements ----

MeasurementSourceAdaptor::MeasurementSourceAdaptor(SnipletContext* context, WfmFacade* waveform)
    : GenericWaveformAdaptor(context, waveform, nullptr, nullptr), pmeasMeasurement(nullptr), dValue(0.0),
      label(static_cast<MathMeas_MeasName>(0))
{
    ADAPTOR_ASSERT_TEXT(pwf && (pwf->getWaveformDataType(0) == WFMDATA_SCALAR_MEAS),
                        "pwf && (pwf->getWaveformDataType() == WFMDATA_SCALAR_MEAS)");
    // The value is read once, so a later change to the waveform is not seen here. An adaptor built
    // this way has no Measurements object, which doMeasurement, maskCount and
    // setWfmHeaderMeasurement of this class need.
    dValue = pwf->getMeasurementValue();
}

// Takes ownership of the measurement. The waveform is the one behind its conversion, or null when
// it has none.
MeasurementSourceAdaptor::MeasurementSourceAdaptor(SnipletContext* context, Measurements* measurement)
    : GenericWaveformAdaptor(context,
                             measurement->conversionGet() != nullptr ? measurement->conversionGet()->getpmwWfmHeader()
                                                                     : nullptr,
                             measurement->conversionGet(), nullptr),
      pmeasMeasurement(measurement), dValue(0.0), label(measurement->fetchTargetMeasLabel())
{
    dValue = measurement->fetchMeasValues(label);
}

// Null when the adaptor was built from a waveform; delete then does nothing.
MeasurementSourceAdaptor::~MeasurementSourceAdaptor() { delete pmeasMeasurement; }

// Points the strategy at the frame to be measured and returns true only when that is not the first
// one. A null strategy or a waveform that is not a vector is left untouched and gives false.
bool MeasurementSourceAdaptor::setMeasAccessInfo(Conversions_Strategy* strategy)
{
    if (strategy == nullptr)
        return false;
    WfmFacade* w = strategy->getpmwWfmHeader();
    if (w == nullptr || w->getWaveformDataType(0) != WFMDATA_VECTOR)
        return false;
    uint32_t frame = 0;
    // Other set types count as having no frames, so the selection is skipped and frame 0 is used.
    const uint32_t frames = w->getWaveformSetType() == WFMSET_TREVANISH ? w->getNumberOfTrevanishs(0) : 0;
    if (frames > 0) {
        const WfmSlotIdType slot = w->getWfmSetSlotID();
        const MathMeas_Environment* env = pContext->pCurrentEnvironment;
        int32_t selection = 0;
        // Slots 1 to 8 follow the live selection and slots 9 to 12 the reference selection; any
        // other slot, or a missing environment, keeps selection 0.
        if (env != nullptr && slot >= 1 && slot <= 8)
            selection = env->getSelFrameLiveR();
        else if (env != nullptr && slot >= 9 && slot <= 12)
            selection = env->getSelFrameRefR();
        // The selections are client settings: one before the first frame
        // measures the first.
        if (selection < 0)
            frame = 0;
        else
            frame = static_cast<uint32_t>(selection) < frames ? static_cast<uint32_t>(selection) : frames - 1;
    }
    strategy->setRecordAccessInfo(0, frame);
    return frame != 0;
}

// Measures in place: the result replaces this adaptor's value and label, and the adaptor itself is
// returned. A second source is optional, but when given it must have a conversion.
GenericResourceAdaptor* MeasurementSourceAdaptor::doMeasurement(MathMeas_MeasName name, GenericResourceAdaptor* second)
{
    Measurements* secondMeasurement = nullptr;
    if (second != nullptr) {
        ADAPTOR_ASSERT_TEXT(second->pconvConversionGet(), "pgraRef->pconvConversionGet()");
        setMeasAccessInfo(second->pconvConversionGet());
        secondMeasurement = pContext->pEnvironmentManager->createMeasurement(second->pconvConversionGet(), 1);
    }
    // Both strategies are set to their selected frames before the measurement runs, since it takes
    // its data through them.
    setMeasAccessInfo(pmeasMeasurement->conversionGet());
    pmeasMeasurement->doMeasurement(name, secondMeasurement);
    label = name;
    dValue = pmeasMeasurement->fetchMeasValues(name);

    // The display's indicators follow the measurement it is asked to show.
    const MathMeas_Environment* env = pContext->pCurrentEnvironment;
    float* ind = fMeasIndVals;
    // Written for every measurement, shown or not, because the test below compares against it; 0
    // stands for the immediate measurement.
    ind[20] = static_cast<float>(env != nullptr ? env->getMeasIdxToIndicate() : 0);
    bool targetSlotIndicated = false;
    if (pContext->pwfTarget != nullptr) {
        WfmSlotType kind = WFM_SLOT_NONE;
        int32_t number = 0;
        slotIdToIdAndNumber(pContext->pwfTarget->getWfmSetSlotID(), &kind, &number);
        // With 3 in entry 20, a target in measurement slot number 3 is indicated and one in slot
        // number 4 is not.
        targetSlotIndicated = kind == WFM_SLOT_MEAS && ind[20] == static_cast<float>(number);
    }
    const bool indicated =
        (env != nullptr && static_cast<uint32_t>(env->getMeasImmedIndicate()) == mathenv::ON && ind[20] == 0.0f) ||
        targetSlotIndicated;
    if (indicated) {
        Conversions_Strategy* own = pmeasMeasurement->conversionGet();
        if (own == nullptr) {
            // Positions are blanked only on a change between having a source and having none;
            // going from one source to another leaves them as they are.
            if (ind[18] != kIndicatorNone) {
                for (int i = 0; i < kIndicatorPositions; ++i)
                    ind[i] = NAN;
                ind[18] = kIndicatorNone;
            }
        } else {
            if (ind[18] == kIndicatorNone)
                for (int i = 0; i < kIndicatorPositions; ++i)
                    ind[i] = NAN;
            ind[18] = static_cast<float>(own->getpmwWfmHeader()->getWfmSetSlotID());
        }
        if (secondMeasurement != nullptr && secondMeasurement->conversionGet() != nullptr)
            ind[19] = static_cast<float>(secondMeasurement->conversionGet()->getpmwWfmHeader()->getWfmSetSlotID());
    }
    // The second measurement lives only for this call and is deleted after its slot has been read
    // for the indicators.
    delete secondMeasurement;
    return this;
}

int32_t MeasurementSourceAdaptor::maskCount(MaskProxy& mask)
{
    setMeasAccessInfo(pmeasMeasurement->conversionGet());
    return static_cast<int32_t>(pmeasMeasurement->meas_maskcount(mask));
}

void MeasurementSourceAdaptor::setWfmHeaderMeasurement(WfmFacade* waveform)
{
    ADAPTOR_ASSERT_TEXT(waveform != (void *) NULL && pmeasMeasurement != (void *) NULL,
                        "pwf != (void *) NULL && pmeasMeasurement != (void *) NULL");
    pmeasMeasurement->setWfmHeaderMeasurement(waveform);
}

MathMeas_MeasName MeasurementSourceAdaptor::fetchTargetMeasLabel() { return label; }

MeasurementResultAdaptor::MeasurementResultAdaptor(SnipletContext* context, WfmFacade* waveform)
    : MeasurementSourceAdaptor(context, waveform)
{
}

// The base constructor loads the value stored in the waveform and label 0; both are then replaced
// by those of other. Its waveform must be a scalar measurement, or the base's check fails.
MeasurementResultAdaptor::MeasurementResultAdaptor(SnipletContext* context, MeasurementSourceAdaptor& other)
    : MeasurementSourceAdaptor(context, other.pwfWfmFacadeGet())
{
    dValue = other.getValue();
    label = other.fetchTargetMeasLabel();
}

// Writes through to the waveform and keeps the current label.
GenericResourceAdaptor* MeasurementResultAdaptor::setValue(double value)
{
    dValue = value;
    setMeasurement(value, fetchTargetMeasLabel());
    return this;
}

GenericResourceAdaptor* MeasurementResultAdaptor::doMeasurement(MathMeas_MeasName, GenericResourceAdaptor*)
{
    ADAPTOR_ASSERT(0);
    return nullptr;
}

int32_t MeasurementResultAdaptor::maskCount(MaskProxy&)
{
    ADAPTOR_ASSERT(0);
    return 0;
}

// Updates the waveform and the adaptor together, so that both hold the same value; the validity
// becomes good whatever the value is. Without a waveform only the adaptor changes.
void MeasurementResultAdaptor::setMeasurement(double value, MathMeas_MeasName name)
{
    if (pwf != nullptr) {
        pwf->setMeasurementValue(value);
        pwf->setMeasurementValidity(QUAL_GOOD);
    }
    dValue = value;
    label = name;
}

// ---- Constants ----

ScalarSourceAdaptor::ScalarSourceAdaptor(SnipletContext* context, WfmFacade* waveform)
    : GenericWaveformAdaptor(context, waveform, nullptr, nullptr), dValue(0.0)
{
    ADAPTOR_ASSERT_TEXT(pwf && (pwf->getWaveformDataType(0) == WFMDATA_SCALAR_CONST),
                        "pwf && (pwf->getWaveformDataType() == WFMDATA_SCALAR_CONST)");
    dValue = pwf->getManifestConstantValue();
}

// A constant with no waveform behind it: setValue then changes the adaptor alone.
ScalarSourceAdaptor::ScalarSourceAdaptor(SnipletContext* context, double value)
    : GenericWaveformAdaptor(context, nullptr, nullptr, nullptr), dValue(value)
{
}

// Copies the value but not the waveform, so setting the copy never alters the constant that other
// was built from.
ScalarSourceAdaptor::ScalarSourceAdaptor(SnipletContext* context, ScalarSourceAdaptor& other)
    : GenericWaveformAdaptor(context, nullptr, nullptr, nullptr), dValue(other.dValue)
{
}

GenericResourceAdaptor* ScalarSourceAdaptor::setValue(double value)
{
    dValue = value;
    if (pwf != nullptr)
        pwf->setManifestConstantValue(value);
    return this;
}

// ---- Choosing the adaptor ----

GenericResourceAdaptor* Mathmeas_Create_Adaptor(SnipletContext& sc, WfmFacade* pwf, unsigned char append)
{
    if (pwf == nullptr)
        return nullptr;
    // Checked before allocating, and leaves room for the closing null: with a limit of 10, the
    // last adaptor goes into entry 8 and the null into entry 9.
    if (append)
        ADAPTOR_ASSERT(sc.usGenericAdaptorCount < (MAX_NUM_GENERIC_ADAPTORS-1));
    PART_ID pool = sc.pmpEnvironmentPool;
    GenericResourceAdaptor* adaptor = nullptr;
    switch (pwf->getWaveformDataType(0)) {
    case WFMDATA_SCALAR_MEAS: adaptor = new (pool) MeasurementResultAdaptor(&sc, pwf); break;
    case WFMDATA_SCALAR_CONST: adaptor = new (pool) ScalarSourceAdaptor(&sc, pwf); break;
    case WFMDATA_VECTOR:
        // Direct float access is right only when stored numbers equal units. A scale of 2, for
        // instance, needs the strategy's conversion and yields an adaptor that cannot be written
        // by sample.
        if (pwf->getExplicitDimensionFormat(0, 0) == EXPLICIT_FP32 && pwf->getExplicitDimensionScale(0, 0) == 1.0 &&
            pwf->getExplicitDimensionOffset(0, 0) == 0.0)
            adaptor = new (pool) NormalizedFloatVectorAdaptor(&sc, pwf);
        else
            adaptor = new (pool) VectorSourceAdaptor(&sc, pwf);
        break;
    case WFMDATA_PIXMAP:
    case WFMDATA_ZIZIR: adaptor = new (pool) PixmapSourceAdaptor(&sc, pwf); break;
    default: ADAPTOR_ASSERT(0); return nullptr;
    }
    if (append) {
        // The list stays null-terminated after every append, so it can be walked without the
        // count.
        sc.pgraGenericAdaptors[sc.usGenericAdaptorCount++] = adaptor;
        sc.pgraGenericAdaptors[sc.usGenericAdaptorCount] = nullptr;
    }
    return adaptor;
}
