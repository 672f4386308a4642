// The histogram waveform in expressions: its header templates, its operand
// analyzers and the assignment that accumulates a waveform into it ("*=" a
// vertical histogram, "/=" a horizontal one). The accumulation runs once per
// acquisition, as non-threaded code over the whole source record.
#pragma once
#include <cstdint>

#include "mathmeas/compiler/mathmeas_assignment_analyzers.h"
#include "mathmeas/compiler/mathmeas_operand_analyzers.h"
#include "waveform/wfm_record_types.h"

class WfmFacade;

extern const char* const MATHMEAS_ERR_INVALID_HISTOGRAM_ASSIGNMENT;   // non-recoverable

constexpr uint32_t MATHMEAS_HISTOGRAM_TEMPLATE_POINTS = 500;
constexpr uint32_t MATHMEAS_HORIZONTAL_HISTOGRAM_BINS = 500;
constexpr uint32_t MATHMEAS_VERTICAL_HISTOGRAM_BINS = 200;

// A new header of the histogram slot: 500 unsigned 32-bit points, no units.
WfmFacade* histoCreateWfmHdrTemplate();
// Makes header a vertical or horizontal histogram (storage) of the source:
// unsigned 64-bit bins over the source's horizontal or vertical units.
void histoCreateVertOrHorzWfmHdr(WfmFacade* header, ExpStorageType storage, const WfmFacade* source);

// The histogram keyword: from the database as a source, a new template as the target.
class MathMeasHistogramOperandSemanticAnalyzer : public MathMeasOperandSemanticAnalyzer {
public:
    using MathMeasOperandSemanticAnalyzer::MathMeasOperandSemanticAnalyzer;
    void MathMeasGenerateExpectedHeader(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                        MathMeasTokenStackCharacteristics* characteristics,
                                        MathMeasStatus* status) override;
};

class MathMeasHistogramOperandSemanticAnalyzerForScopeData : public MathMeasOperandSemanticAnalyzerForScopeData {
public:
    using MathMeasOperandSemanticAnalyzerForScopeData::MathMeasOperandSemanticAnalyzerForScopeData;
};

class MathMeasHistogramAssignmentOperatorSemanticAnalyzer : public MathMeasAssignmentSemanticAnalyzer {
public:
    MathMeasHistogramAssignmentOperatorSemanticAnalyzer(const char* name, uint16_t parameters,
                                                        MathMeasOperatorSemanticAnalyzerForScopeData* dispatcher,
                                                        ExpStorageType histogram, MathMeasUnitsStrategy* units,
                                                        MathMeasSemanticAnalyzer* next);
    // The target's template as a histogram of the expression's waveform.
    void MathMeasGenerateExpectedHeader(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                        MathMeasTokenStackCharacteristics* characteristics,
                                        MathMeasStatus* status) override;
    ExpStorageType MathMeasFetchHistogramStorageType() const { return histogram; }

private:
    ExpStorageType histogram;
};

// The accumulation: the vector generator for vector sources, the pixmap
// generator for pixmaps; the source is read in step with the acquisition.
class MathMeasSemanticStrategyForAssignmentOperatorForHistogramAnalyzers
    : public MathMeasSemanticStrategyForAssignmentOperatorAnalyzersWithCodeGenerators {
public:
    MathMeasSemanticStrategyForAssignmentOperatorForHistogramAnalyzers(MathMeasTokenCodeGenerator* vector,
                                                                      MathMeasTokenCodeGenerator* pixmap);
    // p0's dimensions and lengths.
    void MathMeasGenerateRecordLengths(MathMeasTokenStackElem* token, MathMeasTokenStack* operands) override;
    void mathmeasModifySemanticBehaviour(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                         MathMeas_Environment_Manager* manager,
                                         MathMeasTokenStackCharacteristics* characteristics,
                                         MathMeasStatus* status) override;
    void MathMeasSetParentElement(MathMeasElement* element) override;

private:
    MathMeasTokenCodeGenerator* vector;
    MathMeasTokenCodeGenerator* pixmap;
};

class MathMeasAssignmentOperatorSemanticAnalyzerForHistogram : public MathMeasAssignmentOperatorSemanticAnalyzerForVlist {
public:
    // With a null strategy: the histogram assignment strategy over both generators.
    MathMeasAssignmentOperatorSemanticAnalyzerForHistogram(const char* name, MathMeasTokenCodeGenerator* vector,
                                                           MathMeasTokenCodeGenerator* pixmap,
                                                           MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy,
                                                           MathMeasUnitsStrategy* units, MathMeasSemanticAnalyzer* next);
    // The header is the histogram assignment analyzer's.
    void MathMeasGenerateExpectedHeader(MathMeasTokenStackElem*, MathMeasTokenStack*,
                                        MathMeasTokenStackCharacteristics*, MathMeasStatus*) override
    {
    }
};
