#include "mathmeas/compiler/mathmeas_environment_manager.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "mathmeas/compiler/mathmeas_resource_adaptors.h"
#include "mathmeas/conversions/mathmeas_pixmap_conversions.h"
#include "mathmeas/conversions/mathmeas_typed_conversions.h"
#include "measurements/meas_library.h"
#include "measurements/mathmeas_NRZ_measurements.h"
#include "platform/sys_log.h"
#include "mathmeas/runtime/mathmeas_assert.h"
#include "mathmeas/runtime/mathmeas_templates.h"

namespace {
constexpr unsigned kPartitionBlockHeader = 48;   // the partition's own per-block bytes
constexpr unsigned roundUp16(size_t n) { return static_cast<unsigned>((n + 15) / 16 * 16); }
// One object of the pool: itself, its partition word ahead of it and the
// partition's block header.
constexpr unsigned block(size_t bytes, size_t ahead) { return roundUp16(bytes + ahead) + kPartitionBlockHeader; }
constexpr size_t largest(std::initializer_list<size_t> sizes)
{
    size_t l = 0;
    for (size_t s : sizes)
        l = s > l ? s : l;
    return l;
}
constexpr size_t kLargestStrategy =
    largest({sizeof(IntConversions_WithFancyPoints<short>), sizeof(IntConversions_WithFancyPoints<int32_t>),
             sizeof(IntConversions_WithFancyPoints<unsigned long long>), sizeof(FpConversions_WithFancyPoints<float>),
             sizeof(FpConversions_WithFancyPoints<double>), sizeof(Pixmap_Conversions_Strategy)});
constexpr size_t kLargestLibrary =
    std::max({sizeof(Measurements), sizeof(VectorYT_Measurements), sizeof(VectorNRZ_Measurements),
              sizeof(VectorRZ_Measurements), sizeof(Histogram_Measurements), sizeof(PixmapYT_Measurements),
              sizeof(PixmapNRZ_Measurements), sizeof(PixmapRZ_Measurements)});
constexpr size_t kAdaptorAhead = 16;
constexpr size_t kObjectAhead = sizeof(void*);
}  // namespace

// The largest run: every registered adaptor a vector one with its strategy and
// sample pointer, and one two-source measurement (the first source's object and
// its adaptor, the second source's object and its environment).
const unsigned MATHMEAS_ENV_POOL_BYTES =
    (MAX_NUM_GENERIC_ADAPTORS - 1) * (block(MATHMEAS_LARGEST_ADAPTOR, kAdaptorAhead) +
                                      block(kLargestStrategy, kObjectAhead) +
                                      block(sizeof(SamplePtr<double>), kObjectAhead)) +
    block(sizeof(MeasurementSourceAdaptor), kAdaptorAhead) + 2 * block(kLargestLibrary, kObjectAhead) +
    block(sizeof(MathMeas_Source2Environment), kObjectAhead) + 256;

#define MGR_ASSERT(expr) MATHMEAS_ASSERT("mathmeas/mathmeas_environment_manager", expr)

namespace {
constexpr unsigned kPoolOptions = 0x1E0;
constexpr uint32_t kClearBits = 0x1F0000;
}  // namespace

// ---- Second-source environments ----

MathMeas_Source2Environment::MathMeas_Source2Environment(const MathMeas_Environment& parent)
    : MathMeas_Environment(parent, 1)
{
    MathMeas_RTL_ParamsPerSource c;
    parent.getSource2Cache(c);
    setSource2Cache(c);
    setReferenceMethod(static_cast<HL_RefMethod>(c.refLevelMethod));
    setHLMethod(static_cast<HL_Method>(c.highLowMethod));
    setTracking(static_cast<Tracking_Types>(c.tracking));
    setLowAbsolute(c.userLow);
    setHighAbsolute(c.userHigh);
    setMRel(c.midRefRelative);
    setMAbs(c.midRefAbsolute);
    setCrossSearchDirection(c.direction);
    setCrossSearchPolarity(c.polarity);
    setSignalType(c.signalType);
    setStartGate(c.startGate);
    setEndGate(c.endGate);
    setSourceIndex(1);
}

// ---- Construction ----

MathMeas_Environment_Manager::MathMeas_Environment_Manager()
{
    poolMemory = static_cast<char*>(std::malloc(MATHMEAS_ENV_POOL_BYTES));
    MGR_ASSERT(poolMemory != nullptr);
    pool = memPartCreate(poolMemory, MATHMEAS_ENV_POOL_BYTES);
    MGR_ASSERT(pool != nullptr);
    memPartOptionsSet(pool, kPoolOptions);
    pushNewEnvironment(new (nullptr) MathMeas_Environment());
}

MathMeas_Environment_Manager::~MathMeas_Environment_Manager()
{
    for (MathMeas_EnvTableEntry& e : table) {
        delete e.environment;
        e.environment = nullptr;
    }
    delete context;
    std::free(poolMemory);
    memPartDelete(pool);
}

// ---- Refreshes of the base environment ----

void MathMeas_Environment_Manager::setGlobalEnvironmentInfo(const MathMeas_RTL_Environment* record)
{
    MathMeas_Environment* e = base();
    e->setProduceNullWaveforms(record->mathMayRun == 0 ? 1 : 0);
    if (record->clearTag == e->getTransactionStamp()) {
        // A restart: everything but the accumulation count is new.
        e->setClearTransactionTag(e->getTransactionStamp());
        e->setStatusChangeInfo(0xFFFFEFFF, 0);
    }
}

void MathMeas_Environment_Manager::setGlobalMathEnvironmentInfo(const MathMeas_RTL_MathEnvironment* record)
{
    MathMeas_Environment* e = base();
    uint32_t noted = 0;
    for (uint16_t i = 0; i < MATHMEAS_USER_CONSTANTS; ++i)
        if (e->getUserConstant(i) != record->userConst[i]) {
            e->setUserConstant(record->userConst[i], i);
            noted |= 0x800;
        }
    e->setStatusChangeInfo(noted, 0);
}

void MathMeas_Environment_Manager::setGlobalMeasEnvironmentInfo(const MathMeas_RTL_MeasEnvironment* record)
{
    MathMeas_Environment* e = base();
    uint32_t noted = 0;
    if (e->getStatistics() != record->statisticMode) {
        e->setStatistics(record->statisticMode);
        noted |= 0x400;
    }
    e->setStatisticsWeight(static_cast<uint32_t>(record->statisticWeighting));
    if (e->getSelFrameLiveR() != record->selFrameLive || e->getSelFrameRefR() != record->selFrameRef) {
        e->setSelFrameLiveR(record->selFrameLive);
        e->setSelFrameRefR(record->selFrameRef);
        noted |= 0xC00;
    }
    if (e->getMeasIdxToIndicate() != record->measIdxToIndicate) {
        e->setMeasIdxToIndicate(record->measIdxToIndicate);
        noted |= 0x400;
    }
    if (e->getMeasImmedIndicate() != record->immedMeasIndicate) {
        e->setMeasImmedIndicate(record->immedMeasIndicate);
        noted |= 0x400;
    }
    if (noted & kClearBits)
        e->setClearTransactionTag(e->getTransactionStamp());
    e->setStatusChangeInfo(noted, 0);
}

void MathMeas_Environment_Manager::setGlobalHistEnvironmentInfo(const MathMeas_RTL_HistogramEnvironment* record)
{
    MathMeas_Environment* e = base();
    e->setBoxTop(record->boxTop);
    e->setBoxBottom(record->boxBottom);
    e->setBoxLeft(record->boxLeft);
    e->setBoxRight(record->boxRight);
    e->setStatusChangeInfo(0x100, 0);
    if (record->clearTag == e->getTransactionStamp())
        e->setStatusChangeInfo(0x82000, 0);
}

void MathMeas_Environment_Manager::setSpecificMathEnvironmentInfo(const MathMeas_RTL_MathSpecificEnvironment* record)
{
    MathMeas_Environment* e = base();
    const auto averages = static_cast<uint32_t>(record->numAvgs);
    if (averages < e->getAverageCounter())
        e->setAverageCounter(averages);
    e->setAverage(averages);
    e->setCalculateVertScaleOffset(static_cast<uint32_t>(record->calculateVertScaleOffset));
    e->setMathPosition(record->vertPosition);
    e->setMathScale(record->vertScale);
    e->setMathHorzScale(record->horizScale);
    e->setFilterRisetime(record->filterRisetime);
    e->setFilterMode(record->filterMode);
    const MathMeas_RTL_SpectralParams& s = record->spectral;
    e->setSpecCenterFreq(s.centerFreq);
    e->setSpecRefLevelOffset(s.refLevelOffset);
    e->setSpecFreqSpan(s.freqSpan);
    e->setSpecGatePosition(s.gatePosition);
    e->setSpecGateWidth(s.gateWidth);
    e->setSpecPhaseSuppress(s.phaseSuppress);
    e->setSpecRefLevel(s.refLevel);
    e->setSpecResBW(s.resBW);
    e->setSpecInterpolationRatio(s.interpolationRatio);
    e->setSpecMagType(s.magType);
    e->setSpecPhaseType(s.phaseType);
    e->setSpecPhaseUnwrap(s.phaseUnwrap);
    e->setSpecWindowType(s.windowType);
    e->setSpecFftLength(s.fftLength);
    e->setSpectralSkip(static_cast<uint16_t>(s.spectralSkip));
    e->setSpecAutoscale(0);
    if (record->clearTag == e->getTransactionStamp())
        e->setStatusChangeInfo(0x102000, 0);
    e->setStatusChangeInfo(0x800, 0);
}

void MathMeas_Environment_Manager::setSpecificMeasEnvironmentInfo(const MathMeas_RTL_MeasSpecificEnvironment* record)
{
    MathMeas_Environment* e = base();
    const MathMeas_RTL_ParamsPerSource& s = record->source1;
    e->setExecutionInterval(record->executionInterval);
    e->setEyeMeasWindow(record->eyeWindow);
    e->setEyeMeasOffset(record->eyeOffset);
    e->setJitterLocation(static_cast<uint32_t>(record->jitterLocation));
    e->setNoiseLocation(static_cast<uint32_t>(record->noiseLocation));
    e->setGating(record->gating);
    e->setPreChargeSize(record->preChargeSize);
    e->setHRel(record->highRefRelative);
    e->setLRel(record->lowRefRelative);
    e->setHAbs(record->highRefAbsolute);
    e->setLAbs(record->lowRefAbsolute);
    e->setReferenceMethod(static_cast<HL_RefMethod>(s.refLevelMethod));
    e->setHLMethod(static_cast<HL_Method>(s.highLowMethod));
    e->setTracking(static_cast<Tracking_Types>(s.tracking));
    e->setUserLow(s.userLow);
    e->setUserHigh(s.userHigh);
    e->setMRel(s.midRefRelative);
    e->setMAbs(s.midRefAbsolute);
    e->setCrossSearchPolarity(s.polarity);
    e->setCrossSearchDirection(s.direction);
    e->setSignalType(s.signalType);
    e->setStartGate(s.startGate);
    e->setEndGate(s.endGate);
    e->setSource2Cache(record->source2);
    e->setStatusChangeInfo(0x400, 0);
    if (record->clearTag == e->getTransactionStamp())
        e->setStatusChangeInfo(0x22000, 0);
}

// ---- The environment stack ----

void MathMeas_Environment_Manager::reinitPool()
{
    memPartInit(pool, poolMemory, MATHMEAS_ENV_POOL_BYTES);
    memPartOptionsSet(pool, kPoolOptions);
}

MathMeas_Environment* MathMeas_Environment_Manager::resetToBaseEnvironment()
{
    level = 1;
    std::fill(stackStates, stackStates + MATHMEAS_ENV_TABLE_SIZE, 0);
    std::fill(enclosing, enclosing + MATHMEAS_ENV_TABLE_SIZE + 1, nullptr);
    scopesEntered = 0;
    current = &table[0];
    base()->resetForBaseEnvironment();
    reinitPool();
    return base();
}

bool MathMeas_Environment_Manager::pushNewEnvironment(MathMeas_Environment* env)
{
    if (count >= MATHMEAS_ENV_TABLE_SIZE || level >= MATHMEAS_ENV_TABLE_SIZE) {
        SYS_logMsg("Too many nested environments, Level = %d\n", static_cast<int>(level));
        return false;
    }
    MathMeas_EnvTableEntry& e = table[count];
    e.level = level;
    e.state = stackStates[level]++;
    e.environment = env;
    e.spare = nullptr;
    ++count;
    ++level;
    enclosing[level] = current;
    current = &e;
    return true;
}

MathMeas_Environment* MathMeas_Environment_Manager::createNewEnvironment()
{
    if (count >= MATHMEAS_ENV_TABLE_SIZE || level >= MATHMEAS_ENV_TABLE_SIZE) {
        SYS_logMsg("Too many nested environments, Level = %d\n", static_cast<int>(level));
        return nullptr;
    }
    auto* env = new (nullptr) MathMeas_Environment(*fetchCurrentEnvironment());
    pushNewEnvironment(env);
    return env;
}

MathMeas_Environment* MathMeas_Environment_Manager::pushNextEnvironment()
{
    const uint16_t scope = static_cast<uint16_t>(scopesEntered + 1);
    if (scope >= count || level >= MATHMEAS_ENV_TABLE_SIZE) {
        SYS_logMsg("Failed to find an environment, Level = %d, State = %d\n", static_cast<int>(level + 1),
                   static_cast<int>(level < MATHMEAS_ENV_TABLE_SIZE ? stackStates[level] : 0));
        MGR_ASSERT(0);
        return current->environment;
    }
    ++stackStates[level];
    ++level;
    enclosing[level] = current;
    scopesEntered = scope;
    current = &table[scope];
    return current->environment;
}

MathMeas_EnvTableEntry* MathMeas_Environment_Manager::popNewEnvironment()
{
    const uint16_t usCurrentStackLevel = level;
    MGR_ASSERT(usCurrentStackLevel >= 2);
    MGR_ASSERT(enclosing[level] != nullptr);
    if (level < 2 || enclosing[level] == nullptr)
        return current;
    current = enclosing[level];
    enclosing[level] = nullptr;
    --level;
    return current;
}

MathMeas_Environment* MathMeas_Environment_Manager::popNextEnvironment() { return popNewEnvironment()->environment; }

MathMeas_Environment* MathMeas_Environment_Manager::popPrevEnvironment()
{
    const uint16_t usCurrentStackLevel = level;
    MGR_ASSERT(usCurrentStackLevel >= 2);
    MGR_ASSERT(stackStates[level - 1] >= 2);
    --level;
    const uint16_t state = --stackStates[level - 1];
    current = findEnvironment(static_cast<uint16_t>(level - 1), static_cast<uint16_t>(state - 1));
    return current->environment;
}

MathMeas_EnvTableEntry* MathMeas_Environment_Manager::findEnvironment(uint16_t lvl, uint16_t state)
{
    for (uint16_t i = 0; i < count; ++i)
        if (table[i].level == lvl && table[i].state == state)
            return &table[i];
    SYS_logMsg("Failed to find an environment, Level = %d, State = %d\n", static_cast<int>(lvl),
               static_cast<int>(state));
    MGR_ASSERT(0);
    return current;
}

// ---- Execution ----

void MathMeas_Environment_Manager::initMeasQuals()
{
    for (MathMeas_EnvTableEntry& e : table)
        if (e.environment != nullptr)
            e.environment->initMeasQuals();
}

void MathMeas_Environment_Manager::executeCode(WfmFacade* target, MathMeasSources* sources,
                                               MathMeasPersistentTemps* persistent, MathMeas_RTL_Data* program,
                                               MathMeasCodeBlockSet* codeBlocks, uint32_t pass)
{
    resetToBaseEnvironment();
    initMeasQuals();
    if (context == nullptr)
        context = new SnipletContext(this, codeBlocks, persistent);
    context->executeCode(target, sources, program, pass);
}

Measurements* MathMeas_Environment_Manager::createMeasurement(Conversions_Strategy* conversion,
                                                              unsigned char secondSource)
{
    if (secondSource == 0)
        return MathMeas_Select_Measurement_Library(conversion, fetchCurrentEnvironment(), this, pool);
    auto* env = new (pool) MathMeas_Source2Environment(*fetchCurrentEnvironment());
    return MathMeas_Select_Measurement_Library(conversion, env, nullptr, pool);
}
