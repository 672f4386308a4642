// The compiled program record: its defaults, the hand-over of its headers to a
// copy, how it frees the headers it owns and the faults it refuses.
#include "mathmeas/runtime/math_rtl_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>

#include "run_in_task.h"
#include "waveform/wfm_facade.h"

namespace {

// A header that reports the data type it is given and counts its deletions and
// the reads of its curve storage.
class CountedHeader : public WfmFacade {
public:
    CountedHeader(WfmDataType type, int* deaths, int* storageReads = nullptr)
        : type_(type), deaths_(deaths), storageReads_(storageReads)
    {
    }
    ~CountedHeader() override { ++*deaths_; }
    WfmDataType getWaveformDataType(uint32_t) const override { return type_; }
    void* getBegOfCurveStorage(uint32_t, uint32_t) const override
    {
        if (storageReads_ != nullptr)
            ++*storageReads_;
        return nullptr;
    }

private:
    WfmDataType type_;
    int* deaths_;
    int* storageReads_;
};

int assertionsOf(const char* module, std::function<void()> body)
{
    fwtest::LogCapture log;
    EXPECT_EQ(1, fwtest::runInTaskState(std::move(body))) << "the task stops";
    return log.count(std::string("file ") + module);
}

TEST(MathMeasRtlData, ADefaultRecordHasNoBlocksNoSourcesModeOneAndNoTarget)
{
    MathMeas_RTL_Data program;
    EXPECT_EQ(program.MathMeas_FetchNumberOfCodeBlocks(), 0);
    EXPECT_EQ(program.MathMeas_FetchNumberOfSources(), 0);
    EXPECT_EQ(program.MathMeas_FetchExecutionMode(), 1);
    EXPECT_EQ(program.MathMeas_FetchSourceReadMode(), 1);
    EXPECT_EQ(program.MathMeas_FetchBufferConsumptionMode(), 1);
    EXPECT_FALSE(program.MathMeas_isImmediateMode());
    EXPECT_EQ(program.MathMeas_FetchWfmTarget(), nullptr);
    EXPECT_EQ(program.checkCodeBlockComplexity(), 1);
    for (uint16_t mode : {0, 1, 2, 3}) {
        program.MathMeas_SetExecutionMode(mode);
        EXPECT_EQ(program.MathMeas_isImmediateMode(), mode == 2) << mode;
    }
}

TEST(MathMeasRtlData, ACopyTakesTheHeadersOverAndEachIsFreedOnce)
{
    int deaths = 0;
    {
        MathMeas_RTL_Data from;
        from.MathMeas_SetNumberOfCodeBlocks(2);
        from.MathMeas_FetchCodeGenInfo(1)->usDepth = 3;
        from.MathMeas_FetchCodeGenInfo(1)->usCodeGeneratorIds[2] = 77;
        from.MathMeas_SetNumberOfScalarConstants(1);
        from.MathMeas_SetScalerConstants(2.5, 0);
        from.MathMeas_SetWfmTarget(new CountedHeader(WFMDATA_VECTOR, &deaths));
        from.MathMeas_SetNumberOfWfmTemporaries(2);
        from.MathMeas_SetWfmTemporaries(new CountedHeader(WFMDATA_SCALAR_CONST, &deaths), 0);
        from.MathMeas_SetWfmTemporaries(new CountedHeader(WFMDATA_SCALAR_MEAS, &deaths), 1);
        from.MathMeas_SetNumberOfPersistentWfmTemporaries(1);
        from.MathMeas_SetWfmPersistentTemporaries(new CountedHeader(WFMDATA_VECTOR, &deaths), 0);

        MathMeas_RTL_Data copy(from);
        EXPECT_EQ(from.MathMeas_FetchNumberOfWfmTemporaries(), 0);
        EXPECT_EQ(from.MathMeas_FetchNumberOfPersistentWfmTemporaries(), 0);
        EXPECT_EQ(from.MathMeas_FetchWfmTarget(), nullptr);
        EXPECT_EQ(from.MathMeas_FetchWfmTemporaries(0), nullptr);
        EXPECT_EQ(from.MathMeas_FetchNumberOfCodeBlocks(), 2);
        EXPECT_EQ(from.MathMeas_FetchCodeGenInfo(1)->usCodeGeneratorIds[2], 77);
        EXPECT_EQ(from.MathMeas_FetchScalerConstants(0), 2.5);

        EXPECT_NE(copy.MathMeas_FetchWfmTarget(), nullptr);
        WfmFacade* temporaries[80] = {};
        EXPECT_EQ(copy.fetchTemporaryHeaders(temporaries), 2);
        EXPECT_NE(temporaries[1], nullptr);
        EXPECT_EQ(copy.fetchPersistentTemporaryHeaders(temporaries), 1);
        EXPECT_EQ(copy.MathMeas_FetchCodeGenInfo(1)->usDepth, 3);
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 4) << "target, two temporaries and the persistent one, once each";
}

TEST(MathMeasRtlData, AScalarTargetAndAVectorWithoutStorageAreDeletedWithoutWaveformMemory)
{
    int deaths = 0, storageReads = 0;
    {
        MathMeas_RTL_Data program;
        program.MathMeas_SetWfmTarget(new CountedHeader(WFMDATA_SCALAR_CONST, &deaths, &storageReads));
    }
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(storageReads, 0) << "a scalar has no curve storage to return";
    {
        // wfmMemFree before the waveform memory exists would stop the test.
        MathMeas_RTL_Data program;
        program.MathMeas_SetWfmTarget(new CountedHeader(WFMDATA_VECTOR, &deaths, &storageReads));
    }
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(storageReads, 1);
}

TEST(MathMeasRtlData, AnUnknownDataTypeANullEntryAndAnIndexBeyondACapacityAreFaults)
{
    int deaths = 0;
    // The stopped task never finishes a destruction: the record lives outside it
    // and the header the record refuses stays the test's.
    alignas(MathMeas_RTL_Data) unsigned char storage[sizeof(MathMeas_RTL_Data)];
    CountedHeader invalid(WFMDATA_INVALID, &deaths);
    const std::function<void()> faults[] = {
        [&] {
            auto* program = new (storage) MathMeas_RTL_Data();
            program->MathMeas_SetWfmTarget(&invalid);
            program->~MathMeas_RTL_Data();
        },
        [&] {
            auto* program = new (storage) MathMeas_RTL_Data();
            program->MathMeas_SetNumberOfWfmTemporaries(1);
            program->~MathMeas_RTL_Data();
        },
        [&] {
            auto* program = new (storage) MathMeas_RTL_Data();
            program->MathMeas_SetNumberOfPersistentWfmTemporaries(2);
            program->MathMeas_SetWfmPersistentTemporaries(new CountedHeader(WFMDATA_SCALAR_CONST, &deaths), 0);
            program->~MathMeas_RTL_Data();
        },
        [] { MathMeas_RTL_Data().MathMeas_FetchCodeGenInfo(20); },
        [] { MathMeas_RTL_Data().MathMeas_SetScalerConstants(1.0, 80); },
        [] { MathMeas_RTL_Data().MathMeas_FetchUserConstantSources(80); },
        [] { MathMeas_RTL_Data().MathMeas_SetSources(1, 80); },
        [] { MathMeas_RTL_Data().MathMeas_SetTargetRecordLength(10, 4); },
        [] { MathMeas_RTL_Data().MathMeas_FetchTargetRecordLength(4); },
        [] { MathMeas_RTL_Data().MathMeas_SetWfmTemporaries(nullptr, 80); },
        [] { MathMeas_RTL_Data().MathMeas_FetchWfmPersistentTemporaries(80); },
    };
    int i = 0;
    for (const std::function<void()>& fault : faults) {
        SCOPED_TRACE(i++);
        EXPECT_EQ(assertionsOf("mathmeas_RTLData", fault), 1);
    }
    EXPECT_EQ(deaths, 1) << "the persistent header ahead of the null entry";
    // The last capacity index is in reach.
    MathMeas_RTL_Data program;
    program.MathMeas_SetSources(4, 79);
    program.MathMeas_SetTargetRecordLength(500, 3);
    EXPECT_EQ(program.MathMeas_FetchSources(79), 4);
    EXPECT_EQ(*(program.MathMeas_FetchTargetRecordLengthAddress() + 3), 500u);
}

}  // namespace
