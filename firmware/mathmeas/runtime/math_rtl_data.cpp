#include "mathmeas/runtime/math_rtl_data.h"

#include <cctype>
#include <cstring>
#include <strings.h>

#include "mathmeas/runtime/mathmeas_assert.h"
#include "platform/wfm_mem/wfm_mem.h"
#include "waveform/wfm_facade.h"

#define RTL_ASSERT(expr) MATHMEAS_ASSERT("mathmeas_RTLData", expr)

MathMeas_RTL_Data rtldataMD;

MathMeas_RTL_Data::MathMeas_RTL_Data() { InitRTLDataStructure(); }

MathMeas_RTL_Data::MathMeas_RTL_Data(MathMeas_RTL_Data& from)
{
    usNumberOfCodeBlocks = from.usNumberOfCodeBlocks;
    std::memcpy(codeGenInfo, from.codeGenInfo, sizeof codeGenInfo);
    usNumberOfScalarConstants = from.usNumberOfScalarConstants;
    std::memcpy(dScalarConstants, from.dScalarConstants, sizeof dScalarConstants);
    usNumberOfUserConstants = from.usNumberOfUserConstants;
    std::memcpy(usUserConstantSources, from.usUserConstantSources, sizeof usUserConstantSources);
    usNumberOfSources = from.usNumberOfSources;
    std::memcpy(sources, from.sources, sizeof sources);
    target = from.target;
    usSourceReadMode = from.usSourceReadMode;
    usExecutionMode = from.usExecutionMode;
    usBufferConsumptionMode = from.usBufferConsumptionMode;
    pvWfmTarget = from.pvWfmTarget;
    usTargetNumberOfDimensions = from.usTargetNumberOfDimensions;
    std::memcpy(ulTargetRecordLength, from.ulTargetRecordLength, sizeof ulTargetRecordLength);
    usNumberOfWfmTemporaries = from.usNumberOfWfmTemporaries;
    std::memcpy(pvWfmTemporaries, from.pvWfmTemporaries, sizeof pvWfmTemporaries);
    usNumberOfPersistentWfmTemporaries = from.usNumberOfPersistentWfmTemporaries;
    std::memcpy(pvWfmPersistentTemporaries, from.pvWfmPersistentTemporaries, sizeof pvWfmPersistentTemporaries);

    // The headers are this record's now.
    from.MathMeas_SetWfmTarget(nullptr);
    from.MathMeas_SetNumberOfWfmTemporaries(0);
    for (uint16_t i = 0; i < MATHMEAS_MAX_ENTRIES; ++i)
        from.MathMeas_SetWfmTemporaries(nullptr, i);
    from.MathMeas_SetNumberOfPersistentWfmTemporaries(0);
    for (uint16_t i = 0; i < MATHMEAS_MAX_ENTRIES; ++i)
        from.MathMeas_SetWfmPersistentTemporaries(nullptr, i);
}

namespace {

void freeHeader(WfmFacade* header)
{
    const WfmDataType type = header->getWaveformDataType(0);
    if (type == WFMDATA_VECTOR || type == WFMDATA_PIXMAP || type == WFMDATA_ZIZIR) {
        void* curves = header->getBegOfCurveStorage(0, 0);
        if (curves != nullptr) {
            const int freed = wfmMemFree(curves);
            RTL_ASSERT(freed == 0);
        }
    } else
        RTL_ASSERT(type == WFMDATA_SCALAR_MEAS || type == WFMDATA_SCALAR_CONST);
    delete header;
}

}  // namespace

MathMeas_RTL_Data::~MathMeas_RTL_Data() noexcept(false)
{
    for (uint16_t i = 0; i < usNumberOfWfmTemporaries && i < MATHMEAS_MAX_ENTRIES; ++i) {
        RTL_ASSERT(pvWfmTemporaries[i] != nullptr);
        freeHeader(pvWfmTemporaries[i]);
    }
    for (uint16_t i = 0; i < usNumberOfPersistentWfmTemporaries && i < MATHMEAS_MAX_ENTRIES; ++i) {
        RTL_ASSERT(pvWfmPersistentTemporaries[i] != nullptr);
        freeHeader(pvWfmPersistentTemporaries[i]);
    }
    if (pvWfmTarget != nullptr)
        freeHeader(pvWfmTarget);
}

void MathMeas_RTL_Data::InitRTLDataStructure()
{
    usNumberOfCodeBlocks = 0;
    std::memset(static_cast<void*>(codeGenInfo), 0, sizeof codeGenInfo);
    usNumberOfScalarConstants = 0;
    for (double& d : dScalarConstants)
        d = 0.0;
    usNumberOfUserConstants = 0;
    std::memset(usUserConstantSources, 0, sizeof usUserConstantSources);
    usNumberOfSources = 0;
    std::memset(sources, 0, sizeof sources);
    target = 0;
    usSourceReadMode = 1;
    usExecutionMode = 1;
    usBufferConsumptionMode = 1;
    pvWfmTarget = nullptr;
    usTargetNumberOfDimensions = 0;
    std::memset(ulTargetRecordLength, 0, sizeof ulTargetRecordLength);
    usNumberOfWfmTemporaries = 0;
    for (WfmFacade*& p : pvWfmTemporaries)
        p = nullptr;
    usNumberOfPersistentWfmTemporaries = 0;
    for (WfmFacade*& p : pvWfmPersistentTemporaries)
        p = nullptr;
}

uint16_t MathMeas_RTL_Data::MathMeas_FetchNumberOfCodeBlocks() { return usNumberOfCodeBlocks; }
void MathMeas_RTL_Data::MathMeas_SetNumberOfCodeBlocks(uint16_t count) { usNumberOfCodeBlocks = count; }
MathMeas_RTL_Data::CodeGenInfo* MathMeas_RTL_Data::MathMeas_FetchCodeGenInfo(uint16_t block)
{
    RTL_ASSERT(block < MATHMEAS_MAX_CODE_BLOCKS);
    return &codeGenInfo[block];
}
uint16_t MathMeas_RTL_Data::MathMeas_FetchNumberOfScalarConstants() { return usNumberOfScalarConstants; }
void MathMeas_RTL_Data::MathMeas_SetNumberOfScalarConstants(uint16_t count) { usNumberOfScalarConstants = count; }
double MathMeas_RTL_Data::MathMeas_FetchScalerConstants(uint16_t index)
{
    RTL_ASSERT(index < MATHMEAS_MAX_ENTRIES);
    return dScalarConstants[index];
}
void MathMeas_RTL_Data::MathMeas_SetScalerConstants(double value, uint16_t index)
{
    RTL_ASSERT(index < MATHMEAS_MAX_ENTRIES);
    dScalarConstants[index] = value;
}
uint16_t MathMeas_RTL_Data::MathMeas_FetchNumberOfUserConstants() { return usNumberOfUserConstants; }
void MathMeas_RTL_Data::MathMeas_SetNumberOfUserConstants(uint16_t count) { usNumberOfUserConstants = count; }
uint16_t MathMeas_RTL_Data::MathMeas_FetchUserConstantSources(uint16_t index)
{
    RTL_ASSERT(index < MATHMEAS_MAX_ENTRIES);
    return usUserConstantSources[index];
}
void MathMeas_RTL_Data::MathMeas_SetUserConstantSources(uint16_t userConstant, uint16_t index)
{
    RTL_ASSERT(index < MATHMEAS_MAX_ENTRIES);
    usUserConstantSources[index] = userConstant;
}
uint16_t MathMeas_RTL_Data::MathMeas_FetchNumberOfSources() { return usNumberOfSources; }
void MathMeas_RTL_Data::MathMeas_SetNumberOfSources(uint16_t count) { usNumberOfSources = count; }
WfmSlotIdType MathMeas_RTL_Data::MathMeas_FetchSources(uint16_t index)
{
    RTL_ASSERT(index < MATHMEAS_MAX_ENTRIES);
    return sources[index];
}
void MathMeas_RTL_Data::MathMeas_SetSources(WfmSlotIdType slot, uint16_t index)
{
    RTL_ASSERT(index < MATHMEAS_MAX_ENTRIES);
    sources[index] = slot;
}
WfmSlotIdType MathMeas_RTL_Data::MathMeas_FetchTarget() { return target; }
void MathMeas_RTL_Data::MathMeas_SetTargets(WfmSlotIdType slot) { target = slot; }
uint16_t MathMeas_RTL_Data::MathMeas_FetchSourceReadMode() { return usSourceReadMode; }
void MathMeas_RTL_Data::MathMeas_SetSourceReadMode(uint16_t mode) { usSourceReadMode = mode; }
uint16_t MathMeas_RTL_Data::MathMeas_FetchExecutionMode() { return usExecutionMode; }
void MathMeas_RTL_Data::MathMeas_SetExecutionMode(uint16_t mode) { usExecutionMode = mode; }
bool MathMeas_RTL_Data::MathMeas_isImmediateMode() { return usExecutionMode == 2; }
uint16_t MathMeas_RTL_Data::MathMeas_FetchBufferConsumptionMode() { return usBufferConsumptionMode; }
void MathMeas_RTL_Data::MathMeas_SetBufferConsumptionMode(uint16_t mode) { usBufferConsumptionMode = mode; }
WfmFacade* MathMeas_RTL_Data::MathMeas_FetchWfmTarget() { return pvWfmTarget; }
void MathMeas_RTL_Data::MathMeas_SetWfmTarget(WfmFacade* header) { pvWfmTarget = header; }
uint16_t MathMeas_RTL_Data::MathMeas_FetchTargetNumberOfDimensions() { return usTargetNumberOfDimensions; }
void MathMeas_RTL_Data::MathMeas_SetTargetNumberOfDimensions(uint16_t count) { usTargetNumberOfDimensions = count; }
uint32_t MathMeas_RTL_Data::MathMeas_FetchTargetRecordLength(uint16_t dimension)
{
    RTL_ASSERT(dimension < MATHMEAS_MAX_DIMENSIONS);
    return ulTargetRecordLength[dimension];
}
uint32_t* MathMeas_RTL_Data::MathMeas_FetchTargetRecordLengthAddress() { return &ulTargetRecordLength[0]; }
void MathMeas_RTL_Data::MathMeas_SetTargetRecordLength(uint32_t length, uint16_t dimension)
{
    RTL_ASSERT(dimension < MATHMEAS_MAX_DIMENSIONS);
    ulTargetRecordLength[dimension] = length;
}
uint16_t MathMeas_RTL_Data::MathMeas_FetchNumberOfWfmTemporaries() { return usNumberOfWfmTemporaries; }
void MathMeas_RTL_Data::MathMeas_SetNumberOfWfmTemporaries(uint16_t count) { usNumberOfWfmTemporaries = count; }
WfmFacade* MathMeas_RTL_Data::MathMeas_FetchWfmTemporaries(uint16_t index)
{
    RTL_ASSERT(index < MATHMEAS_MAX_ENTRIES);
    return pvWfmTemporaries[index];
}
void MathMeas_RTL_Data::MathMeas_SetWfmTemporaries(WfmFacade* header, uint16_t index)
{
    RTL_ASSERT(index < MATHMEAS_MAX_ENTRIES);
    pvWfmTemporaries[index] = header;
}
uint16_t MathMeas_RTL_Data::MathMeas_FetchNumberOfPersistentWfmTemporaries()
{
    return usNumberOfPersistentWfmTemporaries;
}
void MathMeas_RTL_Data::MathMeas_SetNumberOfPersistentWfmTemporaries(uint16_t count)
{
    usNumberOfPersistentWfmTemporaries = count;
}
WfmFacade* MathMeas_RTL_Data::MathMeas_FetchWfmPersistentTemporaries(uint16_t index)
{
    RTL_ASSERT(index < MATHMEAS_MAX_ENTRIES);
    return pvWfmPersistentTemporaries[index];
}
void MathMeas_RTL_Data::MathMeas_SetWfmPersistentTemporaries(WfmFacade* header, uint16_t index)
{
    RTL_ASSERT(index < MATHMEAS_MAX_ENTRIES);
    pvWfmPersistentTemporaries[index] = header;
}

uint16_t MathMeas_RTL_Data::fetchTemporaryHeaders(WfmFacade** out)
{
    for (uint16_t i = 0; i < usNumberOfWfmTemporaries; ++i)
        out[i] = MathMeas_FetchWfmTemporaries(i);
    return usNumberOfWfmTemporaries;
}

uint16_t MathMeas_RTL_Data::fetchPersistentTemporaryHeaders(WfmFacade** out)
{
    for (uint16_t i = 0; i < usNumberOfPersistentWfmTemporaries; ++i)
        out[i] = MathMeas_FetchWfmPersistentTemporaries(i);
    return usNumberOfPersistentWfmTemporaries;
}

namespace {

// The number after a prefix at pos (one digit), or -1.
int digitAt(const std::string& text, size_t pos)
{
    return pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) ? text[pos] - '0' : -1;
}

bool startsWith(const std::string& text, size_t pos, const char* word)
{
    return text.size() - pos >= std::strlen(word) && strncasecmp(text.c_str() + pos, word, std::strlen(word)) == 0;
}

void addSource(MathMeasProgramShape& shape, uint32_t slot)
{
    for (uint16_t k = 0; k < shape.sourceCount; ++k)
        if (shape.sources[k] == slot)
            return;
    if (shape.sourceCount < 10)
        shape.sources[shape.sourceCount++] = slot;
}

}  // namespace

MathMeasProgramShape mathMeasShapeOfText(const std::string& text)
{
    MathMeasProgramShape shape;
    const size_t equals = text.find('=');
    const size_t bodyStart = equals == std::string::npos ? 0 : equals + 1;
    if (startsWith(text, 0, "MATH") && digitAt(text, 4) >= 1 && digitAt(text, 4) <= 4)
        shape.target = static_cast<uint32_t>(4 + digitAt(text, 4));
    else if (startsWith(text, 0, "MEAS") && digitAt(text, 4) >= 0 && digitAt(text, 4) <= 8) {
        shape.target = static_cast<uint32_t>(13 + digitAt(text, 4));
        shape.immediate = digitAt(text, 4) == 0;
    } else if (startsWith(text, 0, "HISTO"))
        shape.target = 22;

    for (size_t pos = bodyStart; pos < text.size(); ++pos) {
        struct Name {
            const char* word;
            uint32_t firstSlot;
        };
        static const Name names[] = {{"MATH", 5}, {"REF", 9}, {"CH", 1}};
        for (const Name& n : names) {
            const size_t len = std::strlen(n.word);
            const int d = startsWith(text, pos, n.word) ? digitAt(text, pos + len) : -1;
            if (d < 1 || d > 4)
                continue;
            addSource(shape, n.firstSlot + static_cast<uint32_t>(d - 1));
            pos += len;
            break;
        }
    }
    return shape;
}

void mathMeasFillProgram(MathMeas_RTL_Data& program, const MathMeasProgramShape& shape)
{
    program.MathMeas_SetTargets(static_cast<WfmSlotIdType>(shape.target));
    program.MathMeas_SetNumberOfSources(shape.sourceCount);
    for (uint16_t k = 0; k < shape.sourceCount; ++k)
        program.MathMeas_SetSources(static_cast<WfmSlotIdType>(shape.sources[k]), k);
    program.MathMeas_SetSourceReadMode(shape.readMode);
    program.MathMeas_SetBufferConsumptionMode(shape.consumptionMode);
    program.MathMeas_SetExecutionMode(shape.immediate ? 2 : 1);
    program.MathMeas_SetTargetNumberOfDimensions(1);
    program.MathMeas_SetTargetRecordLength(shape.targetSamples, 0);
    program.MathMeas_SetNumberOfCodeBlocks(static_cast<uint16_t>(shape.codeBlockCount));
    for (uint16_t b = 0; b < shape.codeBlockCount; ++b)
        program.MathMeas_FetchCodeGenInfo(b)->usExecutionMode = 1;
}

MathMeas_RTL_Data* mathMeasProgramOfText(const char* text)
{
    auto* program = new MathMeas_RTL_Data();
    mathMeasFillProgram(*program, mathMeasShapeOfText(text != nullptr ? text : ""));
    return program;
}
