/*
 * Turns what is plugged into a channel into the table block that the constraint functions read,
 * and writes the hardware that a table entry names. A rebuild combines the accessories' routes
 * with the channel's internal model, reduces each valid route to one trait per constraint level,
 * and grows a tree of tables from those traits with equal subtrees shared. The tree is flattened
 * into big-endian words and sent through the immediate queue, with a one-word empty block standing
 * in when there is nothing to publish. Traits, identities, hardware sets and registered tables
 * live in the context between steps, so the steps must run in their declared order. Alongside
 * this, a small state machine decides when stored probe calibration is asked about, read, written
 * or discarded.
 */
#include "vertical/vert_channel_context.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mapper/db_handshake.h"
#include "mapper/immediate_q_access.h"
#include "mapper/up_data_sender.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/dbms_records.h"
#include "platform/inventory/hw_account.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "vertical/accessory_port.h"
#include "vertical/attached_accessory.h"
#include "vertical/factorable_path_behavior.h"
#include "vertical/internal_model.h"
#include "vertical/kv_enum_remote.h"
#include "vertical/path_behavior.h"
#include "vertical/probe_desc.h"
#include "vertical/probe_monitor.h"
#include "vertical/vclut.h"
#include "vertical/vert_lut.h"
#include "vertical/vert_lut_source.h"
#include "shellSym.h"
#include "vertical/vert_trait.h"

// Entry i is the constraint kind handled at depth i of the table tree.
// VERT_CONSTRAINT_SIGNAL_LIMITS has to stay last in both orders: buildLutStage drops a trait of
// any other kind that has no nested table, so another kind in last place would never produce a
// setting.
const uint32_t vertConstraintStandardOrder[5] = {VERT_CONSTRAINT_UPPER_BW, VERT_CONSTRAINT_COUPLING,
                                                 VERT_CONSTRAINT_TERMINATION, VERT_CONSTRAINT_SCALE,
                                                 VERT_CONSTRAINT_SIGNAL_LIMITS};
const uint32_t vertConstraintORROrder[6] = {VERT_CONSTRAINT_UPPER_BW,    VERT_CONSTRAINT_COUPLING,
                                            VERT_CONSTRAINT_TERMINATION, VERT_CONSTRAINT_ORR,
                                            VERT_CONSTRAINT_SCALE,       VERT_CONSTRAINT_SIGNAL_LIMITS};

uint8_t VertChannelContext::ignoreSetups = 0;
VertChannelContext* contexts[4] = {};

namespace {
// The accessories' remote services walk a channel's chain from its far end.
const bool farEndRegistered = [] {
    // Registered during static initialisation, before any context exists. That is harmless because
    // contexts starts out all null, and the lookup answers null for a null slot as well as for a
    // channel outside 0..3.
    kvSetFarEndLookup([](int channel) -> AttachedAccessory* {
        if (channel < 0 || channel > 3 || contexts[channel] == nullptr)
            return nullptr;
        return contexts[channel]->endAccessory();
    });
    return true;
}();

constexpr uint32_t signalPathMgr_probeInputR = 0x013E00DC;
constexpr uint32_t signalPathMgr_probeCalStatus = 0x013DC070;
constexpr uint32_t signalPathMgr_probeCalDisposition = 0x013D8070;
constexpr uint32_t CALinitialized = 0x00030004, CALpass = 0x00034004, PROBEask = 0x00AFC004;
constexpr float kSelectableTermination = 9.91e37f;
constexpr uint32_t kSetCapacity = PathBehavior::kHardwareIdentities;

// Lays the word out most significant byte first whatever the host's byte order: 0x01020304 is
// stored as the bytes 01 02 03 04. The result is meant for memory, not for further arithmetic.
uint32_t bigEndian(uint32_t w)
{
    const uint8_t b[4] = {static_cast<uint8_t>(w >> 24), static_cast<uint8_t>(w >> 16),
                          static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w)};
    uint32_t out;
    std::memcpy(&out, b, sizeof out);
    return out;
}

// The request message of the immediate batch owns the malloc'ed bytes from here:
// it frees them once the batch is applied. The database keeps its own copy, and
// the look-up-table chain its registered copy of that, so nothing the cache reads
// is ever freed under it.
void publishBlock(uint32_t channel, const std::vector<uint32_t>& words)
{
    const size_t bytes = words.size() * sizeof(uint32_t);
    dbmsBlock block{static_cast<int32_t>(bytes), static_cast<uint8_t*>(std::malloc(bytes))};
    SYS_ASSERT(block.data != nullptr);
    std::memcpy(block.data, words.data(), bytes);
    // The message carries the small dbmsBlock descriptor, hence sizeof block; the payload travels
    // by pointer, so block.data must not be freed here.
    mapperUpDataSenderSendData(UpMapperQueues[UPQ_IMMEDIATE], static_cast<int32_t>(signalPathMgr_verticalLUT_ID),
                               static_cast<int32_t>(channel), sizeof block, &block);
}

// Without a database interface there is no parameter to ask for its limit, so the compile-time
// maximum applies.
int32_t maxBlockBytes(uint32_t channel)
{
    if (DbmsInterfaceLibPtr == nullptr)
        return VERT_LUT_MAX_BLOCK_BYTES;
    return DbmsInterfaceLibPtr->dbmsGetBlockMaxLen(signalPathMgr_verticalLUT_ID, static_cast<int32_t>(channel));
}

}  // namespace

VertChannelContext::VertChannelContext(uint32_t ch)
    : channel(ch), accessoryHardware(kSetCapacity)
{
    // Only channel 0 can take the six-level order. orrMode, constraintOrder and constraintCount
    // must agree, because the count bounds every walk over the order and over traitLists.
    const bool orr = ch == 0 && hwAccount.Acq_hasOpticalRR > 0;
    orrMode = orr ? 1 : 0;
    constraintOrder = orr ? vertConstraintORROrder : vertConstraintStandardOrder;
    constraintCount = orr ? 6 : 5;
    hardwareElements.reserve(64);
    hardwareSets.reserve(64);
    for (uint32_t i = 0; i < constraintCount; ++i)
        traitLists.push_back(std::make_unique<TraitList>());
}

// Follows input() links outwards from the accessory on the port; buildAvailablePaths walks the
// opposite way through host(). With a single accessory this is the accessory itself, and with none
// it is null.
AttachedAccessory* VertChannelContext::endAccessory() const
{
    AttachedAccessory* a = accessory;
    while (a != nullptr && a->input() != nullptr)
        a = a->input();
    return a;
}

// The old accessory gets the first chance to absorb the change; only when handleChange answers 0
// is the chain torn down and a new one made. The calibration flags are then set from scratch for
// the new chain.
int VertChannelContext::accessoryChanged(AccessoryPort* port, bool interruptChanged)
{
    if (accessory != nullptr) {
        if (accessory->handleChange(interruptChanged) != 0)
            return 2;
        // The empty table goes up, and the database wait completes, before the accessory is
        // destroyed, so the published table no longer names settings that drive its elements.
        upmapEmptyTable();
        accessory->detach();
        delete accessory;   // and the accessories cascaded behind it
        accessory = nullptr;
    }
    // Must be set before probeCCSetup below, which otherwise keeps the file name of the previous
    // accessory.
    calFileNameOutdated = 1;
    probeCalState = PROBECAL_NEW_ACCESSORY;
    accessory = AttachedAccessory::makeNew(port, 0);
    const bool attached = accessory->attach();
    AttachedAccessory* end = endAccessory();
    // A 1X accessory at the end of a cascade needs no question.
    askBeforeUsingStoredCal = end->isMvlprobe1Accessory() && !(end->cascadeStage() > 0 && end->model() == "1X");
    // Asking and installing without a question exclude each other here: a probe that needs the
    // question gets installStoredCal 0, and a port with no accessory gets neither.
    installStoredCal = !askBeforeUsingStoredCal && !accessory->isNoAccessory();
    // The new accessory's calibration file, so that a calibrated probe is found again.
    probeCCSetup();
    return attached ? 1 : 0;
}

void VertChannelContext::refreshAccessory()
{
    if (accessory != nullptr)
        accessory->updateHardware();
}

bool VertChannelContext::hasLoopback() const { return accessory != nullptr && accessory->hasLoopback(); }

void VertChannelContext::printAccessory() const
{
    if (accessory != nullptr)
        accessory->printName();
    else
        std::printf("\n");
}

void vertRefreshAccessories()
{
    for (VertChannelContext* c : contexts)
        if (c != nullptr)
            c->refreshAccessory();
}

void printAccessory(int channel)
{
    if (channel >= 0 && channel < 4 && contexts[channel] != nullptr)
        contexts[channel]->printAccessory();
}

void printAccessories()
{
    for (int channel = 0; channel < 4; ++channel)
        printAccessory(channel);
}

int32_t loopbackAttachedToCh1() { return contexts[0] != nullptr && contexts[0]->hasLoopback() ? 1 : 0; }

// Tables remain here only if a rebuild stopped between prepareTables and composeDatabaseBlock,
// since composing destroys them.
VertChannelContext::~VertChannelContext()
{
    for (VertLUT* t : registeredTables)
        delete t;
}

// Drops the products of the previous rebuild. The trait lists are replaced by empty ones so that
// old traits do not reappear as branches, and noTable is cleared because buildLutStage only ever
// sets it.
void VertChannelContext::initialize()
{
    hardwareIdentity.clear();
    availableRoutes.clear();
    recordRoutes.clear();
    hardwareSets.clear();
    hardwareElements.clear();
    accessoryHardware.empty();
    for (auto& list : traitLists)
        list = std::make_unique<TraitList>();
    for (VertLUT* t : registeredTables)
        delete t;
    registeredTables.clear();
    noTable = 0;
}

void VertChannelContext::buildAvailablePaths()
{
    hardwareElementCount = 0;
    availableRoutes.clear();
    // From the accessory at the probe tip towards the instrument.
    AttachedAccessory* a = endAccessory();
    for (; a != nullptr; a = a->host()) {
        KvENetwork& routes = a->getNetwork();
        // One accessory without routes breaks the whole chain, so the routes gathered so far are
        // dropped and the walk ends; the internal model is still added below.
        if (routes.routeCount() == 0) {
            availableRoutes.clear();
            break;
        }
        hardwareElementCount += static_cast<uint32_t>(a->numHardwareOutputElements());
        availableRoutes.addNetwork(&routes);
    }
    // Runs before the internal model is added, so calibration records are told apart by accessory
    // elements alone.
    setProbeCalRecordNumbers();
    int internalCount = 0;
    const KvERoute* internal = getInternalModel(static_cast<int>(channel), &internalCount);
    KvENetwork own;
    own.addRoute(internal);
    availableRoutes.addNetwork(&own);
    hardwareElementCount += static_cast<uint32_t>(internalCount);
}

// Yields one route per available route, in the same order, holding just the elements with an
// imperfection of 0 or more. assignCalRecordNumbers depends on equal indices in the two networks.
// A single element that inhibits calibration makes the whole route invalid.
std::unique_ptr<KvENetwork> VertChannelContext::pathImperfectionNetwork() const
{
    auto network = std::make_unique<KvENetwork>();
    for (int r = 0; r < availableRoutes.routeCount(); ++r) {
        KvERoute imperfections;
        for (KvElement* e : availableRoutes.route(r)->getElements()) {
            if (e->inhibitsCalibration())
                imperfections.valid = 0;
            if (e->imperfection() >= 0)
                imperfections.add(e);
        }
        network->addRoute(&imperfections);
    }
    return network;
}

// Compares the routes as unordered collections of (stage, imperfection) pairs: (0,3),(1,2) equals
// (1,2),(0,3). Marking partners as paired keeps repeats honest, so (0,3),(0,3) does not equal
// (0,3),(1,2).
bool VertChannelContext::sameProbeCalRecord(const KvERoute& a, const KvERoute& b)
{
    if (a.length() != b.length())
        return false;
    std::vector<bool> paired(static_cast<size_t>(b.length()), false);
    for (KvElement* e : a.getElements()) {
        bool found = false;
        for (int j = 0; j < b.length() && !found; ++j) {
            KvElement* f = b.at(j);
            if (!paired[static_cast<size_t>(j)] && f->stage() == e->stage() && f->imperfection() == e->imperfection()) {
                paired[static_cast<size_t>(j)] = true;
                found = true;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

// Keeps the first valid route of each group of equals and invalidates the later ones, so each
// distinct combination ends up with a single calibration record.
void VertChannelContext::invalidateDuplicatePostCompRoutes(KvENetwork& network) const
{
    for (int i = 0; i < network.routeCount(); ++i) {
        if (!network.route(i)->valid)
            continue;
        for (int j = i + 1; j < network.routeCount(); ++j)
            if (network.route(j)->valid && sameProbeCalRecord(*network.route(i), *network.route(j)))
                network.route(j)->valid = 0;
    }
}

// Works in two passes: valid routes are numbered in order, then invalid ones look for the valid
// route they equal and fall back to record 0. With routes A, a duplicate of A, B, and an inhibited
// C that equals neither, the numbers are 0, 0, 1, 0 and recordRoutes receives A and B.
void VertChannelContext::assignCalRecordNumbers(KvENetwork& network, std::vector<int>& numbers)
{
    const int n = network.routeCount();
    numbers.assign(static_cast<size_t>(n), 0);
    std::vector<int> firstValidOf;   // record number -> route index in network
    for (int i = 0; i < n; ++i)
        if (network.route(i)->valid) {
            numbers[static_cast<size_t>(i)] = static_cast<int>(firstValidOf.size());
            firstValidOf.push_back(i);
            recordRoutes.addRoute(availableRoutes.route(i));
        }
    // With no valid route at all, the first route still supplies record 0, so any non-empty
    // network has at least one record for the numbers to point at.
    if (firstValidOf.empty() && n > 0) {
        numbers[0] = 0;
        recordRoutes.addRoute(availableRoutes.route(0));
    }
    for (int i = 0; i < n; ++i) {
        if (network.route(i)->valid)
            continue;
        numbers[static_cast<size_t>(i)] = 0;
        for (size_t r = 0; r < firstValidOf.size(); ++r)
            if (sameProbeCalRecord(*network.route(firstValidOf[r]), *network.route(i))) {
                numbers[static_cast<size_t>(i)] = static_cast<int>(r);
                break;
            }
    }
}

// Gives every record its own model changer and appends to each available route the changer of its
// record, so routes with equal imperfections share one. Returns the number of records, 0 when
// there are no accessory routes.
int VertChannelContext::setProbeCalRecordNumbers()
{
    probeModelChangers.clear();
    recordRoutes.clear();
    if (availableRoutes.routeCount() == 0)
        return 0;
    // The imperfections are collected before any changer is appended, so the changers play no part
    // in deciding which routes are equal.
    std::unique_ptr<KvENetwork> imperfections = pathImperfectionNetwork();
    invalidateDuplicatePostCompRoutes(*imperfections);
    std::vector<int> numbers;
    assignCalRecordNumbers(*imperfections, numbers);
    const int records = recordRoutes.routeCount();
    for (int r = 0; r < records; ++r) {
        probeModelChangers.push_back(std::make_unique<KvprobeModelChanger>(static_cast<int>(channel), r));
        KvERoute changer;
        changer.add(probeModelChangers.back().get());
        recordRoutes.appendElementsToRoute(r, &changer);
    }
    for (int i = 0; i < availableRoutes.routeCount(); ++i) {
        KvERoute changer;
        changer.add(probeModelChangers[static_cast<size_t>(numbers[static_cast<size_t>(i)])].get());
        availableRoutes.appendElementsToRoute(i, &changer);
    }
    return records;
}

void VertChannelContext::resetProbeConfigBehavior(ProbeConfigBehavior& record)
{
    record.gain = record.nominalGain;
    record.imbalance = record.nominalImbalance;
    record.offsetZero = 0.0f;
    record.offsetGainCorrection = 1.7f;
}

// Restores nominal values in every bank, but only for a description whose banks are in use. The
// low four flag bits survive, the same ones allocateProbeConfigBehaviors carries over to a new
// description.
void VertChannelContext::resetProbeConfigBehaviors(ProbeDesc* description)
{
    if (description == nullptr || !(description->flags & PROBE_BANKS_IN_USE))
        return;
    description->flags &= 0x0f;
    for (int b = 0; b < description->bankCount; ++b)
        resetProbeConfigBehavior(description->behaviors[b]);
}

// Advances the calibration state once per rebuild. For a new accessory the first rebuild goes from
// 0 to 1 here and integrateProbeCalConstants moves it to 2; the next rebuild finds state 2 and, if
// installStoredCal is set and a file exists, reads it and settles in state 5, where the
// description is left alone.
void VertChannelContext::allocateProbeConfigBehaviors()
{
    int n = recordRoutes.routeCount();
    // Without records there is nothing to calibrate, so both stored-calibration flags are dropped,
    // yet one bank is still allocated to hold the default probe record.
    if (n == 0) {
        askBeforeUsingStoredCal = 0;
        installStoredCal = 0;
        n = 1;
    }
    switch (probeCalState) {
    case PROBECAL_NEW_ACCESSORY: {
        auto* description = new ProbeDesc{new ProbeConfigBehavior[static_cast<size_t>(n)], 0,
                                          static_cast<uint8_t>(n), 0, 0};
        for (int b = 0; b < n; ++b)
            description->behaviors[b] = DefaultProbeInfo;
        const ProbeDesc* old = probeDescriptions[channel % 4];
        description->flags = static_cast<uint8_t>(((old != nullptr ? old->flags : 0) & 0x0f) | PROBE_BANKS_IN_USE);
        installProbeDescription(description, static_cast<int>(channel));
        probeCalState = PROBECAL_DESCRIPTION_ALLOCATED;
        break;
    }
    case PROBECAL_STATUS_PUBLISHED:
        if (installStoredCal) {
            if (probeCCExists()) {
                probeCCRead();
                probeCalState = PROBECAL_STORED_READ;
            }
            // Cleared whether or not a file was found, so later rebuilds do not look for it again
            // until something sets the flag anew.
            installStoredCal = 0;
        }
        break;
    case PROBECAL_FAILED:
        // The state stays at failed, which keeps integrateProbeCalConstants from publishing a
        // status.
        installStoredCal = 1;
        askBeforeUsingStoredCal = 0;
        break;
    case PROBECAL_STORED_READ:
        break;
    // Reached from the underway state as well as from the allocated one: both lead to allocated,
    // so that integrateProbeCalConstants publishes a status and moves on.
    default:
        probeCalState = PROBECAL_DESCRIPTION_ALLOCATED;
        break;
    }
}

// Runs every element of a route over a fresh PathBehavior, factors the valid results into traits,
// and builds the tree from depth 0 with no hardware decided yet. Hardware set indices start again
// from 0, so settings from an earlier table do not carry over.
void VertChannelContext::prepareTables()
{
    hardwareSets.clear();
    hardwareSets.reserve(std::max(2, availableRoutes.routeCount()));
    biggestProbeGain = 0.0f;
    FactorablePBList list;
    std::vector<TraitList*> lists;
    for (auto& l : traitLists)
        lists.push_back(l.get());
    for (int r = 0; r < availableRoutes.routeCount(); ++r) {
        const KvERoute* route = availableRoutes.route(r);
        PathBehavior pb(this);
        pb.initialize();
        pb.declareTermination(accessory != nullptr ? endAccessory()->getTermPreference() : VERT_TERM_NONE);
        for (KvElement* e : route->getElements())
            e->updatePathBehavior(pb);
        // Invalid routes are skipped before the gain is looked at, so biggestProbeGain covers only
        // routes that can appear in the table.
        if (!route->valid || !pb.isValid())
            continue;
        biggestProbeGain = std::max(biggestProbeGain, pb.getScaleSnapshot());
        list.add(new FactorablePathBehavior(pb, constraintCount, constraintOrder, lists.data()));
    }
    NumberSet decided(kSetCapacity);
    buildLutStage(0, list, decided);
    availableRoutes.clear();
}

// Finds, for each trait at this depth, the hardware that can be set as soon as the trait is
// chosen: what all behaviours with that trait drive alike, less what outer levels already set.
// With holders driving {1,2,5} and {1,2,7} and {1} decided, the result is {2}; 5 and 7 are left to
// deeper levels.
void VertChannelContext::determineTraitHardware(uint32_t depth, const NumberSet& decided, FactorablePBList& behaviors,
                                                std::vector<NumberSet>& sets)
{
    TraitList* traits = traitLists[depth].get();
    sets.assign(traits->size(), NumberSet(kSetCapacity));
    SYS_ASSERT(sets.size() >= traits->size());
    for (size_t i = 0; i < traits->size(); ++i) {
        FactorablePBList holders;
        holders.subset(behaviors, depth, (*traits)[i]);
        NumberSet& set = sets[i];
        if (holders.size() == 0)
            continue;
        // Turns the empty set into the full one, the neutral start for the intersections that
        // follow. A trait without holders skips this and keeps its empty set.
        set.complement();
        for (size_t b = 0; b < holders.size(); ++b)
            set &= holders[b]->getHardwareDrivers();
        NumberSet open(decided);
        open.complement();
        set &= open;
    }
}

void VertChannelContext::buildingGainLUT(VertLUT* table, uint32_t depth)
{
    SYS_ASSERT(0.0f < biggestProbeGain);
    table->selectGainRangeSegments(100.0f * biggestProbeGain, *traitLists[depth]);
}

// Takes ownership of the table and may delete it, so callers must go on with the returned pointer.
// The index is the position in registeredTables, which composeDatabaseBlock uses to look up
// offsets; entries must therefore not be removed singly or reordered.
VertLUT* VertChannelContext::registerLUT(VertLUT* table)
{
    for (VertLUT* t : registeredTables)
        if (t->testEquality(*table)) {
            delete table;
            return t;
        }
    table->setIndex(static_cast<uint32_t>(registeredTables.size()));
    registeredTables.push_back(table);
    return table;
}

// Recursive: each trait at this depth narrows the behaviours to those that hold it, and the next
// level is built from that subset. Nested tables are registered before the table that refers to
// them, so the top table comes last. Null means no table came out; at depth 0 that also sets
// noTable.
VertLUT* VertChannelContext::buildLutStage(uint32_t depth, FactorablePBList& behaviors, const NumberSet& decided)
{
    if (depth >= constraintCount || traitLists[depth]->size() == 0) {
        if (depth == 0)
            noTable = 1;
        return nullptr;
    }
    const uint32_t kind = constraintOrder[depth];
    TraitList* traits = traitLists[depth].get();
    std::vector<NumberSet> traitHardware;
    // At the ORR level the traits keep empty hardware sets. Nothing is marked as decided there, so
    // the elements concerned stay open for the levels below.
    if (!(orrMode && kind == VERT_CONSTRAINT_ORR))
        determineTraitHardware(depth, decided, behaviors, traitHardware);
    else
        traitHardware.assign(traits->size(), NumberSet(kSetCapacity));

    auto table = std::make_unique<VertLUT>();
    bool added = false;
    for (size_t i = 0; i < traits->size(); ++i) {
        FactorablePBList holders;
        holders.subset(behaviors, depth, (*traits)[i]);
        if (holders.size() == 0)
            continue;
        NumberSet nextDecided(decided);
        nextDecided |= traitHardware[i];
        VertLUT* nested = buildLutStage(depth + 1, holders, nextDecided);
        if (kind == VERT_CONSTRAINT_SIGNAL_LIMITS) {
            // Every limit becomes a setting of its own, in name order, taken from the first
            // holder. Being the last level, it has no nested table and no hardware set of its own
            // to look up.
            for (int name = 0; name < VERT_SIG_LIMITS; ++name)
                table->addSetting(std::make_unique<VertSetting>(holders[0]->sigLimit(name), 0, nested));
            added = true;
        } else if (nested != nullptr) {
            // Equal hardware sets share one index, which is the number applySetting later
            // receives. A trait whose nested table came back null is left out, since it leads to
            // no complete path.
            int32_t index = -1;
            for (size_t s = 0; s < hardwareSets.size() && index < 0; ++s)
                if (hardwareSets[s] == traitHardware[i])
                    index = static_cast<int32_t>(s);
            if (index < 0) {
                hardwareSets.push_back(traitHardware[i]);
                index = static_cast<int32_t>(hardwareSets.size() - 1);
            }
            table->addSetting(std::make_unique<VertSetting>((*traits)[i], index, nested));
            added = true;
        }
    }
    // Runs before registration because registerLUT compares contents to find equal tables.
    if (kind == VERT_CONSTRAINT_SCALE && added)
        buildingGainLUT(table.get(), depth);
    if (table->size() == 0) {
        if (depth == 0)
            noTable = 1;
        return nullptr;
    }
    return registerLUT(table.release());
}

// Freezes the identities collected during prepareTables into a plain vector whose index is the
// member number in the hardware sets. It must come after prepareTables and before hardwareIdentity
// is cleared. Elements with a stage of 0 or more are noted as accessory hardware, which
// applySetting reaches over the probe bus.
void VertChannelContext::buildRuntimeTables()
{
    hardwareElements.clear();
    accessoryHardware.empty();
    for (int id = 0; id < hardwareIdentity.length(); ++id) {
        KvElement* e = hardwareIdentity.element(id);
        hardwareElements.push_back(e);
        if (e->stage() >= 0)
            accessoryHardware.add(static_cast<uint32_t>(id));
    }
    hardwareIdentity.clear();
}

// Packs one kind per nibble, outermost level lowest: 1, 2, 5, 3, 4 becomes 0x43521. Six levels
// fill 24 bits at most, so the value never runs into the sequence counter above it in the header.
uint32_t VertChannelContext::constraintOrderSequence() const
{
    uint32_t order = 0;
    for (uint32_t i = 0; i < constraintCount; ++i)
        order |= (constraintOrder[i] & 0xFu) << (4 * i);
    return order;
}

// The order nibbles stay zero here, unlike in a full block's header. The counter still advances,
// so consecutive empty blocks differ until it wraps from 63 to 0.
std::vector<uint32_t> VertChannelContext::composeEmptyBlock()
{
    const uint32_t header = (sequenceCounter & 0x3Fu) << 24;
    sequenceCounter = (sequenceCounter + 1) % 64;
    return {bigEndian(header)};
}

std::vector<uint32_t> VertChannelContext::composeDatabaseBlock()
{
    if (registeredTables.empty() || noTable) {
        for (VertLUT* t : registeredTables)
            delete t;
        registeredTables.clear();
        return {};
    }
    const size_t mySize = registeredTables.size();
    // Offsets are counted in words from the start of the block and indexed by table index. If the
    // top table (index 1) has 2 settings and its nested table (index 0) has 3, the top starts at 1
    // and takes 5 words, the nested one starts at 6 and takes 7, and the block is 13 words long.
    std::vector<uint32_t> offsets(mySize, 0);
    uint32_t w = 1;
    // The most recently registered table (the top level) comes first.
    for (auto it = registeredTables.rbegin(); it != registeredTables.rend(); ++it) {
        const uint32_t chunkIndex = (*it)->index();
        SYS_ASSERT(mySize >= chunkIndex);
        offsets[chunkIndex] = w;
        w += 2 * static_cast<uint32_t>((*it)->size()) + 1;
    }
    std::vector<uint32_t> words(w, 0);
    words[0] = bigEndian(((sequenceCounter & 0x3Fu) << 24) | constraintOrderSequence());
    sequenceCounter = (sequenceCounter + 1) % 64;
    // Going from newest to oldest writes and deletes a table before the nested tables it points
    // to, so those are still alive when it is output. All offsets are known by then, so references
    // to tables further on can be resolved.
    for (auto it = registeredTables.rbegin(); it != registeredTables.rend(); ++it) {
        (*it)->outputContent(words.data(), offsets.data());
        delete *it;
    }
    registeredTables.clear();
    return words;
}

float VertChannelContext::publishedInputResistance() const
{
    // Without an accessory there is no probe input to speak of: the front end's
    // own selectable termination does not make one.
    if (accessory == nullptr)
        return -1.0f;
    float r = endAccessory()->inputR();
    // More than one termination trait means the resistance depends on the setting chosen, so a
    // marker value replaces the figure. This reads traitLists, which must still hold the traits of
    // the current rebuild.
    for (uint32_t i = 0; i < constraintCount; ++i)
        if (constraintOrder[i] == VERT_CONSTRAINT_TERMINATION && traitLists[i]->size() > 1)
            r = kSelectableTermination;
    return r;
}

void VertChannelContext::buildDatabaseTables()
{
    std::vector<uint32_t> words = composeDatabaseBlock();
    if (words.empty()) {
        upmapEmptyTable();
        return;
    }
    publishDatabaseBlock(words, maxBlockBytes(channel));
}

void VertChannelContext::publishDatabaseBlock(const std::vector<uint32_t>& words, int32_t maxBytes)
{
    const int64_t bytes = static_cast<int64_t>(words.size() * sizeof(uint32_t));
    if (bytes > maxBytes) {
        // The size follows the descriptions read from accessories: one that
        // describes more than the parameter holds leaves the channel on the empty
        // table instead of stopping the instrument.
        SYS_logMsg("Vertical LUT size %ld is too big for its database parameter of %ld bytes.\n",
                   static_cast<long>(bytes), static_cast<long>(maxBytes));
        // Clears the flag so that the empty table is really sent, even if one went up at the start
        // of the rebuild.
        emptyTableSent = 0;
        upmapEmptyTable();
        return;
    }
    // The input resistance and the block join the same immediate batch. emptyTableSent is cleared
    // because a real table now replaces the empty one, which lets the next upmapEmptyTable send
    // again.
    openImmediateQ();
    UpMapperQueues[UPQ_IMMEDIATE]->sendFloatAt(signalPathMgr_probeInputR, static_cast<int32_t>(channel),
                                               publishedInputResistance());
    emptyTableSent = 0;
    publishBlock(channel, words);
    acqWaitForDBComplete();
}

// Repeated calls are cheap: once the empty table is up, nothing is sent until publishDatabaseBlock
// clears the flag.
void VertChannelContext::upmapEmptyTable()
{
    if (emptyTableSent)
        return;
    const std::vector<uint32_t> words = composeEmptyBlock();
    emptyTableSent = 1;
    openImmediateQ();
    publishBlock(channel, words);
    acqWaitForDBComplete();
}

// With a stored file that needs a question, the question goes out and the status remains
// CALinitialized; with one that needs none, the status is CALpass and the file is read if
// installStoredCal is set. The queue is opened at most once and closed only if it was opened.
void VertChannelContext::integrateProbeCalConstants()
{
    uint32_t status = CALinitialized;
    bool opened = false;
    if (probeCCExists()) {
        if (askBeforeUsingStoredCal) {
            // The question needs a user interface to show it, so this blocks until that is ready.
            waitForUIReady();
            openImmediateQ();
            opened = true;
            UpMapperQueues[UPQ_IMMEDIATE]->sendLongAt(signalPathMgr_probeCalDisposition,
                                                      static_cast<int32_t>(channel), static_cast<int32_t>(PROBEask));
            askBeforeUsingStoredCal = 0;
        } else {
            status = CALpass;
            if (installStoredCal)
                probeCCRead();
        }
    }
    if (probeCalState != PROBECAL_FAILED) {
        if (!opened) {
            openImmediateQ();
            opened = true;
        }
        UpMapperQueues[UPQ_IMMEDIATE]->sendLongAt(signalPathMgr_probeCalStatus, static_cast<int32_t>(channel),
                                                  static_cast<int32_t>(status));
        if (probeCalState == PROBECAL_DESCRIPTION_ALLOCATED)
            probeCalState = PROBECAL_STATUS_PUBLISHED;
    }
    if (opened)
        closeImmediateQ();
}

// Writes the set's elements in ascending identity order. The probe bus is claimed at the first
// accessory element and held to the end, so a setting that touches only internal elements never
// takes it. Settings beyond the known sets are ignored, as are negative ones.
void VertChannelContext::applySetting(int32_t setting, RaxDeferredList* deferList)
{
    (void)deferList;   // the elements queue on the shared vertical list themselves
    if (setting < 0 || static_cast<size_t>(setting) >= hardwareSets.size())
        return;
    const NumberSet& set = hardwareSets[static_cast<size_t>(setting)];
    bool busTaken = false;
    for (int32_t id = set.nextMember(-1); id >= 0; id = set.nextMember(id)) {
        if (static_cast<size_t>(id) >= hardwareElements.size())
            break;
        if (!busTaken && accessoryHardware.isPresent(static_cast<uint32_t>(id)) && theProbeMonitor != nullptr) {
            theProbeMonitor->takeControlOfMvlConnect();
            busTaken = true;
        }
        hardwareElements[static_cast<size_t>(id)]->updateHardware();
    }
    if (busTaken) {
        // Selects the end accessory while the bus is still held, and only then gives up control.
        theProbeMonitor->selectEndAccessory(static_cast<int>(channel));
        theProbeMonitor->releaseControlOfMvlConnect();
    }
}

void VertChannelContext::probeCCSetup()
{
    if (calFileNameOutdated && accessory != nullptr) {
        calFiler.setFilename(accessory);
        calFileNameOutdated = 0;
    }
}

bool VertChannelContext::probeCCExists() { return calFiler.exists(); }

void VertChannelContext::probeCCRead() { calFiler.read(probeDescriptions[channel % 4]); }

// The stored-read state keeps later rebuilds from reading the file over the values in memory.
// calFiler.write answers 0 on success.
bool VertChannelContext::probeCCWrite()
{
    const bool saved = calFiler.write(probeDescriptions[channel % 4]) == 0;
    askBeforeUsingStoredCal = 0;
    installStoredCal = 1;
    probeCalState = PROBECAL_STORED_READ;
    return saved;
}

// Besides erasing the file, returns the banks in memory to nominal. With installStoredCal at 0,
// the published state triggers no read on the next rebuild.
void VertChannelContext::probeCCErase()
{
    calFiler.erase();
    askBeforeUsingStoredCal = 0;
    installStoredCal = 0;
    probeCalState = PROBECAL_STATUS_PUBLISHED;
    resetProbeConfigBehaviors(probeDescriptions[channel % 4]);
}

// Reads the stored file back into the channel's description in place of what the failed run left
// there.
void VertChannelContext::probeCalFailed()
{
    probeCalState = PROBECAL_FAILED;
    probeCCRead();
}

// Unlike the member function, which ignores a bad setting, this asserts that the channel is in
// range and its context exists.
void applySetting(int32_t channel, int32_t setting)
{
    SYS_ASSERT(0 <= channel && channel < 4 && contexts[channel] != nullptr);
    contexts[channel]->applySetting(setting, nullptr);
}

bool offsettableProbe_p(int32_t channel) { return selectedProbeBehavior[channel % 4]->offsetScale != 0.0f; }

// A negative offsetScale swaps the ends of the range, so both products are compared: with scale
// -2, upper 5 and lower -3 they are -10 and 6, giving a maximum of 6 and, in getMinProbeOffset, a
// minimum of -10.
float getMaxProbeOffset(int32_t channel)
{
    const ProbeConfigBehavior* p = selectedProbeBehavior[channel % 4];
    return std::max(p->offsetScale * p->offsetDacUpper, p->offsetScale * p->offsetDacLower);
}

float getMinProbeOffset(int32_t channel)
{
    const ProbeConfigBehavior* p = selectedProbeBehavior[channel % 4];
    return std::min(p->offsetScale * p->offsetDacUpper, p->offsetScale * p->offsetDacLower);
}
SHELL_FUNC(printAccessories);
SHELL_FUNC(vertRefreshAccessories);
SHELL_FUNC_AS("printAccessory", static_cast<void (*)(int)>(printAccessory));
