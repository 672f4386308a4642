#include "mathmeas/compiler/mathmeas_environment_manager.h"

#include "mathmeas/compiler/mathmeas_resource_adaptors.h"
#include "mathmeas/conversions/mathmeas_typed_conversions.h"
#include "mathmeas/runtime/mathmeas_templates.h"

namespace {
constexpr unsigned kPartitionBlockHeader = 48;   // the partition's own per-block bytes
constexpr unsigned roundUp16(size_t n) { return static_cast<unsigned>((n + 15) / 16 * 16); }
// A strategy and a cursor (their partition word ahead of them) beside each adaptor.
constexpr unsigned block(size_t bytes, size_t ahead) { return roundUp16(bytes + ahead) + kPartitionBlockHeader; }
constexpr size_t kLargestStrategy = sizeof(IntConversions_WithFancyPoints<unsigned long long>) >
                                            sizeof(FpConversions_WithFancyPoints<double>)
                                        ? sizeof(IntConversions_WithFancyPoints<unsigned long long>)
                                        : sizeof(FpConversions_WithFancyPoints<double>);
}  // namespace

const unsigned MATHMEAS_ENV_POOL_BYTES =
    (MAX_NUM_GENERIC_ADAPTORS - 1) * (block(MATHMEAS_LARGEST_ADAPTOR, 16) + block(kLargestStrategy, sizeof(void*)) +
                                      block(sizeof(SamplePtr<double>), sizeof(void*))) +
    256;


MathMeas_Environment_Manager::~MathMeas_Environment_Manager()
{
    delete context;
    memPartDelete(pool);
    delete[] poolMemory;
}

PART_ID MathMeas_Environment_Manager::fetchEnvPoolPart_Id()
{
    if (pool == nullptr) {
        if (poolMemory == nullptr)
            poolMemory = new char[MATHMEAS_ENV_POOL_BYTES];
        pool = memPartCreate(poolMemory, MATHMEAS_ENV_POOL_BYTES);
    }
    return pool;
}

MathMeas_Environment* MathMeas_Environment_Manager::resetToBaseEnvironment()
{
    if (pool != nullptr) {
        memPartDelete(pool);
        pool = memPartCreate(poolMemory, MATHMEAS_ENV_POOL_BYTES);
    }
    return &env;
}

void MathMeas_Environment_Manager::executeCode(WfmFacade* target, MathMeasSources* sources,
                                               MathMeasPersistentTemps* persistent, MathMeas_RTL_Data* program,
                                               MathMeasCodeBlockSet* codeBlocks, uint32_t pass)
{
    resetToBaseEnvironment();
    if (context == nullptr)
        context = new SnipletContext(this, codeBlocks, persistent);
    // The partition changes with every reset.
    context->pmpEnvironmentPool = fetchEnvPoolPart_Id();
    context->executeCode(target, sources, program, pass);
}

void MathMeas_Environment_Manager::applyClearTag(uint64_t tag)
{
    // A tag of an earlier transaction was taken then; only this one's clears now.
    if (tag != (stamp != nullptr ? *stamp : currentStamp))
        return;
    env.clearTag = tag;
    env.changed = true;
}

void MathMeas_Environment_Manager::setGlobalEnvironmentInfo(const MathMeas_RTL_Environment* record)
{
    env.nullWaveforms = record->mathMayRun == 0;
    env.pauseExecutor = record->notWritten != 0;
    applyClearTag(record->clearTag);
}

void MathMeas_Environment_Manager::setGlobalHistEnvironmentInfo(const MathMeas_RTL_HistogramEnvironment* record)
{
    env.boxTop = record->boxTop;
    env.boxBottom = record->boxBottom;
    env.boxLeft = record->boxLeft;
    env.boxRight = record->boxRight;
    applyClearTag(record->clearTag);
}

void MathMeas_Environment_Manager::setGlobalMathEnvironmentInfo(const MathMeas_RTL_MathEnvironment* record)
{
    for (int32_t e = 0; e < MATHMEAS_USER_CONSTANTS; ++e)
        if (env.userConst[e] != record->userConst[e])
            env.userConst[e] = record->userConst[e];
}

void MathMeas_Environment_Manager::setGlobalMeasEnvironmentInfo(const MathMeas_RTL_MeasEnvironment* record)
{
    env.statisticMode = record->statisticMode;
    env.statisticWeighting = record->statisticWeighting;
    env.selFrameLive = record->selFrameLive;
    env.selFrameRef = record->selFrameRef;
    env.measIdxToIndicate = record->measIdxToIndicate;
    env.immedMeasIndicate = record->immedMeasIndicate;
}

void MathMeas_Environment_Manager::setSpecificMathEnvironmentInfo(const MathMeas_RTL_MathSpecificEnvironment* record)
{
    env.numAvgs = record->numAvgs;
    if (env.averagesDone > env.numAvgs)
        env.averagesDone = env.numAvgs;
    env.calculateVertScaleOffset = record->calculateVertScaleOffset;
    env.vertPosition = record->vertPosition;
    env.vertScale = record->vertScale;
    env.horizScale = record->horizScale;
    env.filterRisetime = record->filterRisetime;
    env.filterMode = record->filterMode;
    env.spectral = record->spectral;
    env.spectral.spectralAutoscale = 0;
    applyClearTag(record->clearTag);
}

void MathMeas_Environment_Manager::setSpecificMeasEnvironmentInfo(const MathMeas_RTL_MeasSpecificEnvironment* record)
{
    env.gating = record->gating;
    env.preChargeSize = record->preChargeSize;
    env.jitterLocation = record->jitterLocation;
    env.noiseLocation = record->noiseLocation;
    env.eyeWindow = record->eyeWindow;
    env.eyeOffset = record->eyeOffset;
    env.highRefRelative = record->highRefRelative;
    env.lowRefRelative = record->lowRefRelative;
    env.highRefAbsolute = record->highRefAbsolute;
    env.lowRefAbsolute = record->lowRefAbsolute;
    env.executionInterval = record->executionInterval;
    env.source = record->source1;
    env.secondSource = record->source2;
    applyClearTag(record->clearTag);
}
