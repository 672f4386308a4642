// A channel's vertical context: what is attached to the channel, every route a
// signal can take from the probe tip through the channel's own front end, the
// behaviour of each route, and the look-up-table tree built from them. The tree
// goes up to the channel's signalPathMgr_verticalLUT block, where the constraint
// functions read it; a table entry's hardware setting names one set of
// hardware-driving elements, which applySetting writes.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/containers/number_set.h"
#include "vertical/kv_element.h"
#include "vertical/kv_stage_elements.h"
#include "vertical/probe_cc_filer.h"

struct AccessoryPort;
class AttachedAccessory;
class FactorablePBList;
class TraitList;
class VertLUT;
#include "platform/hw/rax_types.h"

// Constraint orders: one kind per level of the table tree (VertConstraintKind).
extern const uint32_t vertConstraintStandardOrder[5];   // 1, 2, 5, 3, 4
extern const uint32_t vertConstraintORROrder[6];        // 1, 2, 5, 6, 3, 4

// Probe calibration states.
enum VertProbeCalState : int32_t {
    PROBECAL_NEW_ACCESSORY = 0,
    PROBECAL_DESCRIPTION_ALLOCATED = 1,
    PROBECAL_STATUS_PUBLISHED = 2,
    PROBECAL_UNDERWAY = 3,
    PROBECAL_FAILED = 4,
    PROBECAL_STORED_READ = 5,
};

struct VertChannelContext {
    // The first channel takes the optical-receiver order when the inventory
    // reports the receiver.
    explicit VertChannelContext(uint32_t channel = 0);
    ~VertChannelContext();
    VertChannelContext(const VertChannelContext&) = delete;
    VertChannelContext& operator=(const VertChannelContext&) = delete;

    // The steps of a table rebuild, in the order buildAndUploadLUT calls them.
    void upmapEmptyTable();
    void initialize();
    void buildAvailablePaths();
    void allocateProbeConfigBehaviors();
    void prepareTables();
    void buildRuntimeTables();
    void integrateProbeCalConstants();
    void buildDatabaseTables();

    // A negative setting does nothing.
    void applySetting(int32_t setting, RaxDeferredList* deferList);

    // The tree's tables: registering one that equals a registered table answers
    // that one (the new one is destroyed).
    VertLUT* registerLUT(VertLUT* table);
    uint32_t constraintOrderSequence() const;
    VertLUT* buildLutStage(uint32_t depth, FactorablePBList& behaviors, const NumberSet& decided);
    void determineTraitHardware(uint32_t depth, const NumberSet& decided, FactorablePBList& behaviors,
                                std::vector<NumberSet>& sets);
    void buildingGainLUT(VertLUT* table, uint32_t depth);

    // The block buildDatabaseTables publishes: big-endian words, header first.
    // Empty when there is no table to publish. Advances the sequence counter and
    // destroys the registered tables.
    std::vector<uint32_t> composeDatabaseBlock();
    // The one-word empty block (advances the sequence counter).
    std::vector<uint32_t> composeEmptyBlock();
    // Publishes a composed block with the input resistance and waits for the
    // database; a block over maxBytes is logged and the empty table goes up instead.
    void publishDatabaseBlock(const std::vector<uint32_t>& words, int32_t maxBytes);
    // Accessory hooks. accessoryChanged handles a change of the port's code or
    // interrupt line: 2 when the accessory stays, else 1 when the new accessory
    // attached and 0 when its attach failed. Called by the probe monitor with
    // its configuration lock held.
    int accessoryChanged(AccessoryPort* port, bool interruptChanged);
    AttachedAccessory* getAccessory() const { return accessory; }
    void refreshAccessory();
    bool hasLoopback() const;
    void printAccessory() const;

    // The accessory at the probe tip (the end of the chain), or null.
    AttachedAccessory* endAccessory() const;
    // The probe input resistance published with the tables.
    float publishedInputResistance() const;

    // Probe calibration records.
    int setProbeCalRecordNumbers();
    void assignCalRecordNumbers(KvENetwork& network, std::vector<int>& numbers);
    std::unique_ptr<KvENetwork> pathImperfectionNetwork() const;
    void invalidateDuplicatePostCompRoutes(KvENetwork& network) const;
    static bool sameProbeCalRecord(const KvERoute& a, const KvERoute& b);
    void resetProbeConfigBehaviors(struct ProbeDesc* description);
    static void resetProbeConfigBehavior(struct ProbeConfigBehavior& record);
    void allowInstallOfProbeCC() { installStoredCal = 1; }
    void declareProbecalUnderway() { probeCalState = PROBECAL_UNDERWAY; }
    void probeCalFailed();
    bool probeCCExists();
    void probeCCRead();
    bool probeCCWrite();   // false when the file could not be written
    void probeCCErase();
    void probeCCSetup();

    KvENetwork recordRoutes;
    uint32_t channel;
    uint32_t hardwareElementCount = 0;
    HWIdentity hardwareIdentity;
    std::vector<KvElement*> hardwareElements;   // by identity; not owned
    std::vector<NumberSet> hardwareSets;
    NumberSet accessoryHardware;
    KvENetwork availableRoutes;
    std::vector<std::unique_ptr<TraitList>> traitLists;   // one per level
    std::vector<VertLUT*> registeredTables;               // owned, oldest first
    uint32_t constraintCount;
    const uint32_t* constraintOrder;
    uint32_t orrMode;
    uint8_t noTable = 0;
    uint8_t emptyTableSent = 0;
    uint32_t sequenceCounter = 0;   // 6 bits
    // The chain on the port: made and destroyed by accessoryChanged, never by the
    // context's destructor (tests hand in accessories of their own).
    AttachedAccessory* accessory = nullptr;
    uint8_t calFileNameOutdated = 0;
    uint8_t askBeforeUsingStoredCal = 0;
    uint8_t installStoredCal = 0;
    int32_t probeCalState = PROBECAL_NEW_ACCESSORY;
    ProbeCCFiler calFiler;
    float biggestProbeGain = 0.0f;
    std::vector<std::unique_ptr<KvprobeModelChanger>> probeModelChangers;

    // Set while the compensation runs; the probe monitor skips rebuilds then.
    static uint8_t ignoreSetups;
};

// The four contexts (vertInstall makes them); null before.
extern VertChannelContext* contexts[4];

// refreshAccessory of every channel's context.
void vertRefreshAccessories();
// Shell diagnostics: the accessory line of one channel (0..3) or of all four.
void printAccessory(int channel);
void printAccessories();

// contexts[channel]->applySetting(setting, null).
void applySetting(int32_t channel, int32_t setting);

// On the selected probe record of the channel.
bool offsettableProbe_p(int32_t channel);
float getMaxProbeOffset(int32_t channel);
float getMinProbeOffset(int32_t channel);
