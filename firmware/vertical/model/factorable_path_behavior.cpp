/*
 * Breaks a path behaviour into traits kept in shared lists, and collects behaviours so that equal
 * ones appear once. The constructor hands each trait to the list for its kind and keeps the
 * pointer that comes back. FactorablePBList::add compares behaviours by trait content, while
 * subset picks them by trait pointer. A list either owns its behaviours or merely names those of
 * another list, and the owns flag decides who deletes them.
 */
#include "vertical/factorable_path_behavior.h"

#include <cmath>
#include <memory>

#include "vertical/vert_trait.h"

namespace {

// Ownership passes to the list. Callers must store the returned pointer, not the one they created.
VertTrait* keep(TraitList* list, std::unique_ptr<VertTrait> trait)
{
    return list->insert(std::move(trait));
}

// Two missing traits count as equal, a missing and a present one as different.
bool sameTrait(const VertTrait* a, const VertTrait* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return a->compare(*b) == 0;
}

}  // namespace

// kinds and traitLists run in parallel, with count entries each. The trait array starts out null,
// so a kind that sets no trait leaves a null at its index.
FactorablePathBehavior::FactorablePathBehavior(const PathBehavior& behavior, uint32_t count, const uint32_t* kinds,
                                               TraitList** traitLists)
    : traits(new VertTrait*[count]()),
      traitCount(count),
      sigLimits{},
      hardwareDrivers(behavior.getHardwareDrivers()),
      merit(behavior.getMerit())
{
    const float safety = behavior.getSafetyLimit();
    // A limit of 4 gives 1 / 8 = 0.125, and a NaN limit gives 0. It has to be set before the loop,
    // since the scale trait takes it.
    safetyScale = std::isnan(safety) ? 0.0f : 1.0f / (2.0f * safety);

    for (uint32_t i = 0; i < count; ++i) {
        TraitList* list = traitLists[i];
        switch (kinds[i]) {
        case VERT_CONSTRAINT_UPPER_BW:
            traits[i] = keep(list, std::make_unique<VertTrait>(VertNCF{behavior.getUpperBW()}));
            break;
        case VERT_CONSTRAINT_COUPLING:
            traits[i] = keep(list, std::make_unique<VertTrait>(VertNCI{static_cast<int32_t>(behavior.getCplg())}));
            break;
        case VERT_CONSTRAINT_SCALE:
            traits[i] = keep(list, std::make_unique<VertTrait>(VertScaleTrait(behavior, safetyScale)));
            break;
        case VERT_CONSTRAINT_SIGNAL_LIMITS: {
            const int32_t offsettable = behavior.isProbeOffsettable() ? 1 : 0;
            // The position in this array is the limit's name, so the order must match the
            // VERT_SIGLIM constants. These traits go into sigLimits, and traits[i] stays null.
            const float values[VERT_SIG_LIMITS] = {behavior.getMinUserOffset(), behavior.getMaxUserOffset(),
                                                   behavior.getOffsetResolution(), behavior.getMinInput(),
                                                   behavior.getMaxInput(), behavior.getScaleSnapshot()};
            for (int32_t name = 0; name < VERT_SIG_LIMITS; ++name) {
                const int32_t extra = name == VERT_SIGLIM_REFERENCE_SCALE ? -1 : offsettable;
                sigLimits[name] =
                    keep(list, std::make_unique<VertTrait>(VertSigLimitsTrait(name, values[name], extra)));
            }
            break;
        }
        case VERT_CONSTRAINT_TERMINATION:
            traits[i] =
                keep(list, std::make_unique<VertTrait>(VertNCI{static_cast<int32_t>(behavior.getTermination())}));
            break;
        case VERT_CONSTRAINT_ORR:
            traits[i] = keep(list, std::make_unique<VertTrait>(VertNCI{static_cast<int32_t>(behavior.getORR())}));
            break;
        default:
            break;
        }
    }
}

FactorablePathBehavior::~FactorablePathBehavior()
{
    // Frees the pointer array only; the traits belong to their lists.
    delete[] traits;
}

// Hardware drivers, merit and safety scale are left out, so equal behaviours may still differ in
// them; add relies on that when it picks which one to keep.
bool FactorablePathBehavior::operator==(const FactorablePathBehavior& other) const
{
    if (traitCount != other.traitCount)
        return false;
    for (uint32_t i = 0; i < traitCount; ++i)
        if (!sameTrait(traits[i], other.traits[i]))
            return false;
    for (int name = 0; name < VERT_SIG_LIMITS; ++name)
        if (!sameTrait(sigLimits[name], other.sigLimits[name]))
            return false;
    return true;
}

// An owning list takes over b and may delete it before returning, so the caller must not use b
// afterwards.
void FactorablePBList::add(FactorablePathBehavior* b)
{
    for (auto it = nodes.begin(); it != nodes.end(); ++it) {
        FactorablePathBehavior* e = *it;
        if (!(*e == *b))
            continue;
        // The same hardware serves both: the first one found stays.
        if (!e->compareHW(*b) && b->compareMerit(*e) == 1) {
            // The erase invalidates the iterator, which is harmless only because the function
            // returns without another loop step. The replacement goes to the end, not to the old
            // position.
            nodes.erase(it);
            if (owns)
                delete e;
            nodes.push_back(b);
        } else if (owns) {
            delete b;
        }
        return;
    }
    nodes.push_back(b);
}

// The source must outlive this list's use of its behaviours and must not be this list, which is
// emptied first. For a signal limit i is ignored; a null trait selects behaviours with no trait at
// i.
void FactorablePBList::subset(const FactorablePBList& source, uint32_t i, const VertTrait* trait)
{
    deleteNodes();
    // The source keeps owning what this list then names; its behaviours are
    // already distinct, so add never has to drop one here.
    owns = false;
    for (FactorablePathBehavior* b : source.nodes) {
        // Compares pointers, not contents, so trait must come from the same lists the behaviours
        // were built with.
        const bool holds = trait != nullptr && trait->isSigLimits() ? b->sigLimit(trait->sigLimits()->name) == trait
                                                                    : b->trait(i) == trait;
        if (holds)
            add(b);
    }
}

void FactorablePBList::deleteNodes()
{
    if (owns)
        for (FactorablePathBehavior* b : nodes)
            delete b;
    nodes.clear();
    // An emptied list owns what is added next, which is why subset clears the flag only after this
    // call.
    owns = true;
}
