// The environment manager: what each record gives the environment, and clear
// tags taken only for the transaction being processed.
#include <gtest/gtest.h>

#include "mathmeas/compiler/mathmeas_environment_manager.h"

namespace {

TEST(MathMeasEnvironmentManager, AClearTagCountsOnlyForTheTransactionBeingProcessed)
{
    MathMeas_Environment env;
    MathMeas_Environment_Manager manager(env);
    MathMeas_RTL_HistogramEnvironment histo = {0.1, 0.9, 0.2, 0.8, 41};
    MathMeas_Environment_Manager::setCurrentTransactionStamp(42);
    manager.setGlobalHistEnvironmentInfo(&histo);
    EXPECT_FALSE(env.changed) << "an earlier transaction's tag";
    EXPECT_EQ(env.boxBottom, 0.9);
    EXPECT_EQ(env.boxRight, 0.8);

    histo.clearTag = 42;
    manager.setGlobalHistEnvironmentInfo(&histo);
    EXPECT_TRUE(env.changed);
    EXPECT_EQ(env.clearTag, 42u);

    MathMeas_RTL_Environment global = {0, 7, 0};
    manager.setGlobalEnvironmentInfo(&global);
    EXPECT_TRUE(env.nullWaveforms);
    EXPECT_EQ(env.clearTag, 42u) << "tag 7 is not this transaction";
}

TEST(MathMeasEnvironmentManager, SpecificRecordsCopyTheirFieldsAndKeepSourceTwoWhole)
{
    MathMeas_Environment env;
    env.averagesDone = 50;
    MathMeas_Environment_Manager manager(env);

    MathMeas_RTL_MathSpecificEnvironment math = {};
    math.numAvgs = 16;
    math.vertScale = 0.5;
    math.spectral.fftLength = 1024;
    math.spectral.spectralSkip = 1;
    math.spectral.spectralAutoscale = 1;
    manager.setSpecificMathEnvironmentInfo(&math);
    EXPECT_EQ(env.averagesDone, 16) << "the running count never exceeds the new number";
    EXPECT_EQ(env.vertScale, 0.5);
    EXPECT_EQ(env.spectral.fftLength, 1024);
    EXPECT_EQ(env.spectral.spectralSkip, 1);
    EXPECT_EQ(env.spectral.spectralAutoscale, 0);

    MathMeas_RTL_MeasSpecificEnvironment meas = {};
    meas.highRefRelative = 0.9f;
    meas.source1.direction = 1;
    meas.source2.direction = -1;
    meas.source2.startGate = 0.25;
    manager.setSpecificMeasEnvironmentInfo(&meas);
    EXPECT_EQ(env.highRefRelative, 0.9f);
    EXPECT_EQ(env.source.direction, 1);
    EXPECT_EQ(env.secondSource.direction, -1);
    EXPECT_EQ(env.secondSource.startGate, 0.25);
}

}  // namespace
