#include "mathmeas/compiler/mathmeas_resource_adaptors.h"

#include "memLib.h"
#include "mathmeas/conversions/mathmeas_typed_conversions.h"
#include "mathmeas/runtime/mathmeas_assert.h"
#include "mathmeas/runtime/mathmeas_templates.h"
#include "waveform/wfm_facade.h"

#define ADAPTOR_ASSERT(expr) MATHMEAS_ASSERT("mathmeas/mathmeas_resource_adaptors", expr)

namespace {
// The partition word, padded so that the object keeps the partition's alignment.
constexpr size_t kAhead = 16;
}  // namespace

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
    char* block = static_cast<char*>(object) - kAhead;
    PART_ID partition = *reinterpret_cast<PART_ID*>(block);
    memPartFree(partition != nullptr ? partition : memSysPartId, block);
}

void GenericResourceAdaptor::refresh() { ADAPTOR_ASSERT(!"refresh"); }
GenericResourceAdaptor* GenericResourceAdaptor::setValue(double)
{
    ADAPTOR_ASSERT(!"setValue(double)");
    return nullptr;
}
GenericResourceAdaptor* GenericResourceAdaptor::setValue(WfmFacade*)
{
    ADAPTOR_ASSERT(!"setValue(WfmFacade*)");
    return nullptr;
}
GenericResourceAdaptor* GenericResourceAdaptor::setValue(void*)
{
    ADAPTOR_ASSERT(!"setValue(void*)");
    return nullptr;
}
double GenericResourceAdaptor::getValue()
{
    ADAPTOR_ASSERT(!"getValue");
    return 0;
}
double GenericResourceAdaptor::getValue(int32_t)
{
    ADAPTOR_ASSERT(!"getValue(long)");
    return 0;
}
void* GenericResourceAdaptor::getAddress()
{
    ADAPTOR_ASSERT(!"getAddress");
    return nullptr;
}
void* GenericResourceAdaptor::pvAddressGet()
{
    ADAPTOR_ASSERT(!"pvAddressGet");
    return nullptr;
}
void* GenericResourceAdaptor::pvBaseAddressGet()
{
    ADAPTOR_ASSERT(!"pvBaseAddressGet");
    return nullptr;
}
WfmFacade* GenericResourceAdaptor::pwfWfmFacadeGet()
{
    ADAPTOR_ASSERT(!"pwfWfmFacadeGet");
    return nullptr;
}
Conversions_Strategy* GenericResourceAdaptor::pconvConversionGet()
{
    ADAPTOR_ASSERT(!"pconvConversionGet");
    return nullptr;
}
GenericSamplePtr* GenericResourceAdaptor::pSamplePtrGet()
{
    ADAPTOR_ASSERT(!"pSamplePtrGet");
    return nullptr;
}
GenericResourceAdaptor* GenericResourceAdaptor::doMeasurement(MathMeas_MeasName, GenericResourceAdaptor*)
{
    ADAPTOR_ASSERT(!"doMeasurement");
    return nullptr;
}
int32_t GenericResourceAdaptor::maskCount(MaskProxy&)
{
    ADAPTOR_ASSERT(!"maskCount");
    return 0;
}
void GenericResourceAdaptor::setRecordAccessInfo(unsigned char, uint32_t) { ADAPTOR_ASSERT(!"setRecordAccessInfo"); }

GenericResourceAdaptor* GenericStackAdaptor::setValue(double v)
{
    value.d = v;
    return this;
}
GenericResourceAdaptor* GenericStackAdaptor::setValue(WfmFacade* v)
{
    value.p = v;
    return this;
}
GenericResourceAdaptor* GenericStackAdaptor::setValue(void* v)
{
    value.p = v;
    return this;
}

ScalarSourceAdaptor::ScalarSourceAdaptor(WfmFacade* header)
    : GenericWaveformAdaptor(header), dValue(header->getManifestConstantValue())
{
}

GenericResourceAdaptor* ScalarSourceAdaptor::setValue(double value)
{
    dValue = value;
    pwfHeader->setManifestConstantValue(value);
    return this;
}

NormalizedFloatVectorAdaptor::NormalizedFloatVectorAdaptor(SnipletContext* context, WfmFacade* header)
    : GenericWaveformAdaptor(header), pContext(context),
      pconv(MathMeas_Select_Conversion_Strategy_For_CodeSniplets(header, context->pmpEnvironmentPool)),
      psp(new (context->pmpEnvironmentPool) SamplePtr<double>(pconv, 0))
{
}

NormalizedFloatVectorAdaptor::~NormalizedFloatVectorAdaptor()
{
    delete psp;
    delete pconv;
}

double NormalizedFloatVectorAdaptor::getValue()
{
    return psp->getValueAt(static_cast<int32_t>(pContext->ulSampleIndex));
}

GenericResourceAdaptor* NormalizedFloatVectorAdaptor::setValue(double value)
{
    *static_cast<float*>(psp->getAddressAt(static_cast<int32_t>(pContext->ulSampleIndex))) = static_cast<float>(value);
    return this;
}

void* NormalizedFloatVectorAdaptor::pvBaseAddressGet() { return pconv->getBaseAdrs(); }

GenericSamplePtr* NormalizedFloatVectorAdaptor::pSamplePtrGet() { return psp; }

void NormalizedFloatVectorAdaptor::setRecordAccessInfo(unsigned char mode, uint32_t record)
{
    ADAPTOR_ASSERT(pconv != nullptr && psp != nullptr);
    pconv->setRecordAccessInfo(mode, record);
    psp->refresh();
}

AccumulationTargetAdaptor::AccumulationTargetAdaptor(SnipletContext* context, WfmFacade* header)
    : GenericWaveformAdaptor(header),
      pconv(MathMeas_Select_Conversion_Strategy_For_CodeSniplets(header, context->pmpEnvironmentPool))
{
}

AccumulationTargetAdaptor::~AccumulationTargetAdaptor() { delete pconv; }

void* AccumulationTargetAdaptor::pvBaseAddressGet() { return pconv->getBaseAdrs(); }

void AccumulationTargetAdaptor::setRecordAccessInfo(unsigned char mode, uint32_t record)
{
    pconv->setRecordAccessInfo(mode, record);
}

GenericResourceAdaptor* Mathmeas_Create_Adaptor(SnipletContext& context, WfmFacade* header, int append)
{
    if (header == nullptr)
        return nullptr;
    if (append)
        ADAPTOR_ASSERT(context.usGenericAdaptorCount < MAX_NUM_GENERIC_ADAPTORS - 1);
    GenericResourceAdaptor* adaptor = nullptr;
    const WfmDataType type = header->getWaveformDataType(0);
    if (type == WFMDATA_SCALAR_CONST)
        adaptor = new (context.pmpEnvironmentPool) ScalarSourceAdaptor(header);
    else if (type == WFMDATA_PIXMAP || type == WFMDATA_ZIZIR ||
             (type == WFMDATA_VECTOR && header->getExplicitDimensionFormat(0, 0) == EXPLICIT_UINT64 &&
              (header->getExplicitDimensionStorageType(0, 0) == EXPLICIT_VERT_HIST ||
               header->getExplicitDimensionStorageType(0, 0) == EXPLICIT_HOR_HIST)))
        adaptor = new (context.pmpEnvironmentPool) AccumulationTargetAdaptor(&context, header);
    else {
        // The other kinds need their conversion strategies.
        ADAPTOR_ASSERT(type == WFMDATA_VECTOR && header->getExplicitDimensionFormat(0, 0) == EXPLICIT_FP32 &&
                       header->getExplicitDimensionScale(0, 0) == 1.0 &&
                       header->getExplicitDimensionOffset(0, 0) == 0.0);
        adaptor = new (context.pmpEnvironmentPool) NormalizedFloatVectorAdaptor(&context, header);
    }
    if (append) {
        context.pgraGenericAdaptors[context.usGenericAdaptorCount++] = adaptor;
        context.pgraGenericAdaptors[context.usGenericAdaptorCount] = nullptr;
    }
    return adaptor;
}

namespace {
uint32_t noSourceChange(SnipletContext&) { return 0; }
void noTargetChange(SnipletContext&, uint32_t) {}
MathMeasCharacterizeSourceFn sourceCharacterizer = noSourceChange;
MathMeasCharacterizeTargetFn targetCharacterizer = noTargetChange;
}  // namespace

uint32_t characterizeSourceHeader(SnipletContext& context) { return sourceCharacterizer(context); }
void characterizeTargetHeader(SnipletContext& context, uint32_t mask) { targetCharacterizer(context, mask); }

void mathmeasSetCharacterizers(MathMeasCharacterizeSourceFn source, MathMeasCharacterizeTargetFn target)
{
    sourceCharacterizer = source != nullptr ? source : noSourceChange;
    targetCharacterizer = target != nullptr ? target : noTargetChange;
}
