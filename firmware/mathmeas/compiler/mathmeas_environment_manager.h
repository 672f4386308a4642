// The environments of one math executor or one compilation: the base
// environment the mapper's records refresh, the environments of nested APPLY
// scopes by level and state, the pool of one run's objects and the context
// through which compiled code runs.
#pragma once
#include <cstdint>

#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/compiler/mathmeas_environment_records.h"
#include "memPartLib.h"

class Conversions_Strategy;
class Measurements;

class MathMeasCodeBlockSet;
class MathMeasSources;
class MathMeas_RTL_Data;
class SnipletContext;
class WfmFacade;
class MathMeasPersistentTemps;

// The pool of one run holds its largest run at this host's sizes (the board's
// 14416 bytes held its 32-bit objects, and a pool that runs dry suspends the
// executor): 90 vector adaptors, each with a conversion strategy and a sample
// pointer, and one two-source measurement; each block is the object, the
// partition word ahead of it and the partition's block header, rounded to 16.
extern const unsigned MATHMEAS_ENV_POOL_BYTES;

// A second source's environment: shares its parent's mask boundaries and
// quality lists and measures with the parent's second-source settings.
class MathMeas_Source2Environment : public MathMeas_Environment {
public:
    explicit MathMeas_Source2Environment(const MathMeas_Environment& parent);
    ~MathMeas_Source2Environment() override = default;
    unsigned char isEnvAlias() const override { return 1; }
    uint16_t getSourceIndex() const override { return 1; }
};

constexpr uint16_t MATHMEAS_ENV_TABLE_SIZE = 4;   // the base environment and three APPLY scopes

struct MathMeas_EnvTableEntry {
    uint16_t level;
    uint16_t state;
    MathMeas_Environment* environment;
    void* spare;   // always null
};

class MathMeas_Environment_Manager {
public:
    // The base environment, entered at level 0; a pool of its own.
    MathMeas_Environment_Manager();
    MathMeas_Environment_Manager(const MathMeas_Environment_Manager&) = delete;
    MathMeas_Environment_Manager& operator=(const MathMeas_Environment_Manager&) = delete;

    // ---- Virtual operations, in slot order.
    virtual ~MathMeas_Environment_Manager();
    // A first source measures with the current environment and this manager, a
    // second with a source-2 environment made in the pool and no manager.
    virtual Measurements* createMeasurement(Conversions_Strategy* conversion, unsigned char secondSource);
    virtual void reclaimEnvironment(MathMeas_Environment*) {}
    virtual MathMeas_Environment* fetchCurrentEnvironment() { return current->environment; }
    virtual PART_ID fetchEnvPoolPart_Id() { return pool; }

    void setTransactionStamp(uint64_t stamp) { base()->setTransactionStamp(stamp); }
    void setSDLProcessId(void* pid) { base()->setSDLProcessId(pid); }

    // Each writes the base environment, whatever environment is current.
    void setGlobalEnvironmentInfo(const MathMeas_RTL_Environment* record);
    void setGlobalMathEnvironmentInfo(const MathMeas_RTL_MathEnvironment* record);
    void setGlobalMeasEnvironmentInfo(const MathMeas_RTL_MeasEnvironment* record);
    void setGlobalHistEnvironmentInfo(const MathMeas_RTL_HistogramEnvironment* record);
    void setSpecificMathEnvironmentInfo(const MathMeas_RTL_MathSpecificEnvironment* record);
    void setSpecificMeasEnvironmentInfo(const MathMeas_RTL_MeasSpecificEnvironment* record);

    // Makes the base environment current and re-initialises the pool, so that
    // everything the previous run allocated from it is gone at once.
    MathMeas_Environment* resetToBaseEnvironment();
    // Enters env at the current level and takes it over; false for a fifth
    // environment, which stays the caller's.
    bool pushNewEnvironment(MathMeas_Environment* env);
    // A copy of the current environment, entered; one per APPLY scope as it is
    // parsed. Null, and nothing made, when the table is full.
    MathMeas_Environment* createNewEnvironment();
    // Into and out of an APPLY scope during analysis: the n-th push after a
    // reset selects the n-th environment created after the base one, the scopes
    // being met in the order they were parsed, one after another or one inside
    // another; a pop returns to the environment current before the push.
    MathMeas_Environment* pushNextEnvironment();
    MathMeas_Environment* popNextEnvironment();
    MathMeas_EnvTableEntry* popNewEnvironment();
    MathMeas_Environment* popPrevEnvironment();
    MathMeas_EnvTableEntry* findEnvironment(uint16_t level, uint16_t state);

    void initMeasQuals();
    // One run or pass; the manager's one context is made on the first call, with
    // that call's code-block set and persistent temporaries.
    void executeCode(WfmFacade* target, MathMeasSources* sources, MathMeasPersistentTemps* persistent,
                     MathMeas_RTL_Data* program, MathMeasCodeBlockSet* codeBlocks, uint32_t pass);
    SnipletContext* getExecutionContext() { return context; }
    SnipletContext* snipletContext() { return context; }

    uint16_t environmentCount() const { return count; }
    uint16_t currentLevel() const { return level; }
    const MathMeas_EnvTableEntry& entry(uint16_t i) const { return table[i]; }
    const MathMeas_EnvTableEntry* currentEntry() const { return current; }

private:
    MathMeas_Environment* base() { return table[0].environment; }
    void enter(MathMeas_EnvTableEntry* e);
    void reinitPool();

    uint16_t count = 0;
    uint16_t level = 0;
    uint16_t stackStates[MATHMEAS_ENV_TABLE_SIZE] = {};
    SnipletContext* context = nullptr;
    MathMeas_EnvTableEntry table[MATHMEAS_ENV_TABLE_SIZE] = {};
    MathMeas_EnvTableEntry* current = nullptr;
    char* poolMemory = nullptr;
    PART_ID pool = nullptr;
    // What was current before the scope now at each level was entered, and the
    // scopes entered since the last reset.
    MathMeas_EnvTableEntry* enclosing[MATHMEAS_ENV_TABLE_SIZE + 1] = {};
    uint16_t scopesEntered = 0;
};
