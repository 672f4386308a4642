// Test support for the math executors: code for hand-made programs that copies
// its first source's first record into the target (a measurement target: its
// first sample as the result), so that a test sees which source and target a
// run was given. Every block of such a run runs (the
// characterisation of real headers is the run time's, tested there).
#pragma once
#include <algorithm>
#include <cstring>

#include "mathmeas/compiler/mathmeas_code_generators.h"
#include "mathmeas/compiler/mathmeas_runtime_support.h"
#include "mathmeas/runtime/math_rtl_data.h"
#include "mathmeas/runtime/mathmeas_code.h"
#include "mathmeas/runtime/mathmeas_templates.h"
#include "waveform/wfm_facade.h"

namespace mathtest {

class CopySourceBody : public MathMeasTokenCodeBody {
public:
    CopySourceBody() : MathMeasTokenCodeBody(NONTHREADED_CODE) {}
    MathMeasTokenCodeBody* clone() override { return new CopySourceBody(); }
    size_t howbig() override { return sizeof(CopySourceBody); }
    SnipletContext& scNonThreaded(SnipletContext& c) override
    {
        WfmFacade* to = c.pwfTarget;
        WfmFacade* from = c.pSources != nullptr && c.pSources->usNumberOfSources > 0 ? c.pSources->ppwfSources[0]
                                                                                     : nullptr;
        if (to == nullptr || from == nullptr || from->waveformCount() == 0)
            return c;
        const auto& first = from->waveformRecord(0);
        // A measurement target takes the first sample as its result.
        if (to->getWaveformDataType(0) == WFMDATA_SCALAR_MEAS) {
            if (first.curveBuffer != nullptr && first.curveBytes >= 2) {
                to->setMeasurementValue(*static_cast<const int16_t*>(first.curveBuffer));
                to->setMeasurementValidity(QUAL_GOOD);
            }
            return c;
        }
        if (to->waveformCount() == 0)
            return c;
        const auto& out = to->waveformRecord(0);
        const auto& in = from->waveformRecord(0);
        if (out.curveBuffer == nullptr || in.curveBuffer == nullptr)
            return c;
        std::memcpy(out.curveBuffer, in.curveBuffer, std::min(out.curveBytes, in.curveBytes));
        to->setHoldsData(0, true);
        return c;
    }
};

// Block 0 of the program runs the copy once per run.
inline void giveCopyCode(MathMeas_RTL_Data& program)
{
    static const uint16_t id = static_cast<uint16_t>(
        (new MathMeasCodeBodyGenerator("copySource", new CopySourceBody(), static_cast<uint16_t>(1)))->MathMeasFetchId());
    mathmeasSetCharacterizers([](SnipletContext&) { return 0u; }, [](SnipletContext&, uint32_t) {});
    if (program.MathMeas_FetchNumberOfCodeBlocks() == 0)
        program.MathMeas_SetNumberOfCodeBlocks(1);
    MathMeas_RTL_Data::CodeGenInfo* info = program.MathMeas_FetchCodeGenInfo(0);
    info->usExecutionMode = 2;
    info->usDepth = 1;
    info->usCodeGeneratorIds[0] = id;
}

}  // namespace mathtest
