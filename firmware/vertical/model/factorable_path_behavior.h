// A finished route reduced to what tells routes apart in the look-up tables: one
// trait per constraint of the context's order, the six signal-limit traits, the
// hardware that the route drives and its figure of merit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/containers/number_set.h"
#include "vertical/path_behavior.h"

class VertTrait;
class TraitList;

// Constraint kinds (the context's constraint order lists them).
enum VertConstraintKind : uint32_t {
    VERT_CONSTRAINT_UPPER_BW = 1,
    VERT_CONSTRAINT_COUPLING = 2,
    VERT_CONSTRAINT_SCALE = 3,
    VERT_CONSTRAINT_SIGNAL_LIMITS = 4,
    VERT_CONSTRAINT_TERMINATION = 5,
    VERT_CONSTRAINT_ORR = 6,
};

constexpr int VERT_SIG_LIMITS = 6;   // signal-limit names 0..5

class FactorablePathBehavior {
public:
    // traitLists[i] receives the trait of kinds[i]; what is stored is the list's
    // member (an equal one already present is reused).
    FactorablePathBehavior(const PathBehavior& behavior, uint32_t count, const uint32_t* kinds,
                           TraitList** traitLists);
    ~FactorablePathBehavior();
    FactorablePathBehavior(const FactorablePathBehavior&) = delete;
    FactorablePathBehavior& operator=(const FactorablePathBehavior&) = delete;

    bool operator==(const FactorablePathBehavior& other) const;
    int compareMerit(const FactorablePathBehavior& other) const { return merit.compare(other.merit); }
    bool compareHW(const FactorablePathBehavior& other) const { return hardwareDrivers == other.hardwareDrivers; }

    VertTrait* trait(uint32_t i) const { return i < traitCount ? traits[i] : nullptr; }
    VertTrait* sigLimit(int name) const { return name >= 0 && name < VERT_SIG_LIMITS ? sigLimits[name] : nullptr; }
    uint32_t getTraitCount() const { return traitCount; }
    const NumberSet& getHardwareDrivers() const { return hardwareDrivers; }
    const FigureOfMerit& getMerit() const { return merit; }
    float getSafetyScale() const { return safetyScale; }

private:
    VertTrait** traits;   // the lists own the traits; this array is ours
    uint32_t traitCount;
    VertTrait* sigLimits[VERT_SIG_LIMITS];
    NumberSet hardwareDrivers;
    FigureOfMerit merit;
    float safetyScale;
};

// One behaviour per distinct set of traits; owns its behaviours, except a subset,
// which names behaviours its source list owns.
class FactorablePBList {
public:
    FactorablePBList() = default;
    ~FactorablePBList() { deleteNodes(); }
    FactorablePBList(const FactorablePBList&) = delete;
    FactorablePBList& operator=(const FactorablePBList&) = delete;

    // Takes b. An equal behaviour with other hardware gives way to a strictly
    // better b; otherwise b is destroyed.
    void add(FactorablePathBehavior* b);
    // This list := the source's behaviours whose slot i holds that very trait (a
    // signal-limit trait: whose limit slot of its name holds it). They stay the
    // source's: the source must outlive this list's use of them.
    void subset(const FactorablePBList& source, uint32_t i, const VertTrait* trait);
    void deleteNodes();

    size_t size() const { return nodes.size(); }
    FactorablePathBehavior* operator[](size_t i) const { return nodes[i]; }

private:
    std::vector<FactorablePathBehavior*> nodes;
    bool owns = true;
};
