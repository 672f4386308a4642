// Tests of code blocks and the executor: bodies that record every pass they are
// called in, prototypes registered with generators, and headers whose set type,
// frame counts and staticness the test chooses.
#pragma once
#include <gtest/gtest.h>

#include <csetjmp>
#include <memory>
#include <string>
#include <vector>

#include "mathmeas/compiler/mathmeas_code_generators.h"
#include "mathmeas/compiler/mathmeas_runtime_support.h"
#include "mathmeas/runtime/mathmeas_code.h"
#include "mathmeas/runtime/mathmeas_templates.h"
#include "waveform/wfm_facade.h"

namespace codetest {

// These tests run every block of a normal pass: whether a run computes at all is
// the characterisation's, tested on its own.
inline void runEveryBlock()
{
    mathmeasSetCharacterizers([](SnipletContext&) { return 0u; }, [](SnipletContext&, uint32_t) {});
}

class RunEveryBlock : public ::testing::Environment {
public:
    void SetUp() override { runEveryBlock(); }
    void TearDown() override { mathmeasSetCharacterizers(nullptr, nullptr); }
};
inline ::testing::Environment* const runEveryBlockInEveryTest = ::testing::AddGlobalTestEnvironment(new RunEveryBlock);

struct Call {
    std::string pass;
    int body;
    uint32_t sample, dimension, frame, frames;
    uint16_t depth;
};

class RecordingBody : public MathMeasTokenCodeBody {
public:
    RecordingBody(uint32_t capabilities, int id, std::vector<Call>* calls)
        : MathMeasTokenCodeBody(capabilities), id_(id), calls_(calls)
    {
    }
    MathMeasTokenCodeBody* clone() override
    {
        ++clones;
        return new RecordingBody(ulCapabilityList, id_, calls_);
    }
    static inline int clones = 0;
    size_t howbig() override { return sizeof(RecordingBody); }
    SnipletContext& scUniversal(SnipletContext& c) override { return record("universal", c); }
    SnipletContext& scInitializeOnStartup(SnipletContext& c) override { return record("startup", c); }
    SnipletContext& scInitialize(SnipletContext& c) override { return record("initialize", c); }
    SnipletContext& scInitializePerAcq(SnipletContext& c) override { return record("initPerAcq", c); }
    SnipletContext& scTerminatePerAcq(SnipletContext& c) override { return record("termPerAcq", c); }
    SnipletContext& scTerminate(SnipletContext& c) override { return record("terminate", c); }
    SnipletContext& scTerminateOnExit(SnipletContext& c) override { return record("exit", c); }
    SnipletContext& scThreaded(SnipletContext& c) override { return record("threaded", c); }
    SnipletContext& scNonThreaded(SnipletContext& c) override { return record("nonThreaded", c); }

private:
    SnipletContext& record(const char* pass, SnipletContext& c)
    {
        calls_->push_back(Call{pass, id_, c.ulSampleIndex, c.usDimension, c.ulFrame, c.ulNumberOfFrames,
                               c.pExecutionStack->MathMeasStackDepth()});
        // Unbalanced on purpose: the executor restores the top.
        c.pExecutionStack->push(1.0);
        return c;
    }
    int id_;
    std::vector<Call>* calls_;
};

// Generators for prototypes; like the libraries' they own their bodies and live
// on (a compiled program may name them), reachable through the identifier chain.
class Prototypes {
public:
    uint16_t add(MathMeasTokenCodeBody* prototype)
    {
        auto* generator = new MathMeasCodeBodyGenerator("test", prototype, static_cast<uint16_t>(1));
        return static_cast<uint16_t>(generator->MathMeasFetchId());
    }
};

// A scalar header whose set type, frames and staticness the test sets.
class Header : public WfmFacade {
public:
    explicit Header(WfmSetType type = WFMSET_SINGLE, uint32_t frames = 1, uint32_t acquired = 1, bool isStatic = false)
        : type_(type), frames_(frames), acquired_(acquired), static_(isStatic)
    {
    }
    WfmDataType getWaveformDataType(uint32_t) const override { return WFMDATA_SCALAR_CONST; }
    WfmSetType getWaveformSetType() const override { return type_; }
    uint32_t getNumberOfTrevanishs(uint32_t) const override { return frames_; }
    uint32_t getNumberOfAcquiredTrevanishs(uint32_t) const override { return acquired_; }
    uint32_t isWfmSetStatic() const override { return static_ ? 1 : 0; }
    double getManifestConstantValue() const override { return value_; }
    void setManifestConstantValue(double v) override { value_ = v; }

private:
    WfmSetType type_;
    uint32_t frames_, acquired_;
    bool static_;
    double value_ = 0.0;
};

}  // namespace codetest
