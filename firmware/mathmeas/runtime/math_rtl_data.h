// A compiled math or measurement program: code blocks as lists of code-generator
// identifiers, the constants, sources, target description and the headers of the
// target and the temporaries, which the record owns. A fixed-capacity record, so
// a program is copied as one block; the executors keep their own copy, which
// takes the headers over (copy constructor).
#pragma once
#include <cstdint>
#include <string>

#include "mathmeas/runtime/mathmeas_rtl_records.h"
#include "waveform/wfm_slot_id.h"

class WfmFacade;

constexpr int32_t MATHMEAS_MAX_CODE_BLOCKS = 20;
constexpr int32_t MATHMEAS_MAX_ENTRIES = 80;   // constants, user constants, sources, temporaries
constexpr int32_t MATHMEAS_MAX_DIMENSIONS = 4;
constexpr int32_t MATHMEAS_MAX_SOURCES = MATHMEAS_MAX_ENTRIES;

class MathMeas_RTL_Data {
public:
    typedef MathMeas_RTL_CodeGenInfo CodeGenInfo;

    MathMeas_RTL_Data();
    // Takes over the target and temporary headers of from.
    MathMeas_RTL_Data(MathMeas_RTL_Data& from);
    MathMeas_RTL_Data& operator=(const MathMeas_RTL_Data&) = delete;
    // May stop with an assertion, which unwinds the task that is stopped.
    virtual ~MathMeas_RTL_Data() noexcept(false);

    // An index at or beyond a capacity stops with an assertion rather than
    // reaching outside the record.
    virtual uint16_t MathMeas_FetchNumberOfCodeBlocks();
    virtual void MathMeas_SetNumberOfCodeBlocks(uint16_t count);
    virtual CodeGenInfo* MathMeas_FetchCodeGenInfo(uint16_t block);
    virtual uint16_t MathMeas_FetchNumberOfScalarConstants();
    virtual void MathMeas_SetNumberOfScalarConstants(uint16_t count);
    virtual double MathMeas_FetchScalerConstants(uint16_t index);
    virtual void MathMeas_SetScalerConstants(double value, uint16_t index);
    virtual uint16_t MathMeas_FetchNumberOfUserConstants();
    virtual void MathMeas_SetNumberOfUserConstants(uint16_t count);
    virtual uint16_t MathMeas_FetchUserConstantSources(uint16_t index);
    virtual void MathMeas_SetUserConstantSources(uint16_t userConstant, uint16_t index);
    virtual uint16_t MathMeas_FetchNumberOfSources();
    virtual void MathMeas_SetNumberOfSources(uint16_t count);
    virtual WfmSlotIdType MathMeas_FetchSources(uint16_t index);
    virtual void MathMeas_SetSources(WfmSlotIdType slot, uint16_t index);
    virtual WfmSlotIdType MathMeas_FetchTarget();
    virtual void MathMeas_SetTargets(WfmSlotIdType slot);
    virtual uint16_t MathMeas_FetchSourceReadMode();
    virtual void MathMeas_SetSourceReadMode(uint16_t mode);
    virtual uint16_t MathMeas_FetchExecutionMode();
    virtual void MathMeas_SetExecutionMode(uint16_t mode);
    virtual bool MathMeas_isImmediateMode();
    virtual uint16_t MathMeas_FetchBufferConsumptionMode();
    virtual void MathMeas_SetBufferConsumptionMode(uint16_t mode);
    virtual WfmFacade* MathMeas_FetchWfmTarget();
    virtual void MathMeas_SetWfmTarget(WfmFacade* header);
    virtual uint16_t MathMeas_FetchTargetNumberOfDimensions();
    virtual void MathMeas_SetTargetNumberOfDimensions(uint16_t count);
    virtual uint32_t MathMeas_FetchTargetRecordLength(uint16_t dimension);
    virtual uint32_t* MathMeas_FetchTargetRecordLengthAddress();
    virtual void MathMeas_SetTargetRecordLength(uint32_t length, uint16_t dimension);
    virtual uint16_t MathMeas_FetchNumberOfWfmTemporaries();
    virtual void MathMeas_SetNumberOfWfmTemporaries(uint16_t count);
    virtual WfmFacade* MathMeas_FetchWfmTemporaries(uint16_t index);
    virtual void MathMeas_SetWfmTemporaries(WfmFacade* header, uint16_t index);
    virtual uint16_t MathMeas_FetchNumberOfPersistentWfmTemporaries();
    virtual void MathMeas_SetNumberOfPersistentWfmTemporaries(uint16_t count);
    virtual WfmFacade* MathMeas_FetchWfmPersistentTemporaries(uint16_t index);
    virtual void MathMeas_SetWfmPersistentTemporaries(WfmFacade* header, uint16_t index);

    void InitRTLDataStructure();
    int32_t checkCodeBlockComplexity() { return 1; }
    uint16_t fetchTemporaryHeaders(WfmFacade** out);
    uint16_t fetchPersistentTemporaryHeaders(WfmFacade** out);

private:
    uint16_t usNumberOfCodeBlocks;
    CodeGenInfo codeGenInfo[MATHMEAS_MAX_CODE_BLOCKS];
    uint16_t usNumberOfScalarConstants;
    double dScalarConstants[MATHMEAS_MAX_ENTRIES];
    uint16_t usNumberOfUserConstants;
    uint16_t usUserConstantSources[MATHMEAS_MAX_ENTRIES];
    uint16_t usNumberOfSources;
    WfmSlotIdType sources[MATHMEAS_MAX_ENTRIES];
    WfmSlotIdType target;
    uint16_t usSourceReadMode;
    uint16_t usExecutionMode;
    uint16_t usBufferConsumptionMode;
    WfmFacade* pvWfmTarget;
    uint16_t usTargetNumberOfDimensions;
    uint32_t ulTargetRecordLength[MATHMEAS_MAX_DIMENSIONS];
    uint16_t usNumberOfWfmTemporaries;
    WfmFacade* pvWfmTemporaries[MATHMEAS_MAX_ENTRIES];
    uint16_t usNumberOfPersistentWfmTemporaries;
    WfmFacade* pvWfmPersistentTemporaries[MATHMEAS_MAX_ENTRIES];
};

// The executors' record; lives from static construction to static destruction.
extern MathMeas_RTL_Data rtldataMD;

// ---- The least compile: a program's shape from its text ----
struct MathMeasProgramShape {
    uint32_t target = 0;                           // slot id, 0 when the text names none
    uint16_t sourceCount = 0;
    uint32_t sources[10] = {};                     // slot ids
    uint16_t readMode = 1;                         // 0 undefined, 1 asynchronous, 2 synchronous
    uint16_t consumptionMode = 0;                  // 1: the target waits until consumed
    bool immediate = false;                        // the immediate and snapshot measurement
    int32_t codeBlockCount = 1;
    uint32_t targetSamples = 1024;                 // 16-bit samples of the target's waveform
};

// "MATHm=" targets slot 4 + m, "MEASk=" slot 13 + k (k 0 the immediate
// measurement), "HISTO" slot 22; every CHn, MATHn and REFn of the body is a
// source (slots n, 4 + n, 8 + n), in order, once each.
MathMeasProgramShape mathMeasShapeOfText(const std::string& text);
// Fills a record through its setters: target, sources, modes (execution mode 2
// for the immediate measurement), one dimension of targetSamples and
// codeBlockCount empty code blocks.
void mathMeasFillProgram(MathMeas_RTL_Data& program, const MathMeasProgramShape& shape);
// A new record filled from the shape of text.
MathMeas_RTL_Data* mathMeasProgramOfText(const char* text);
