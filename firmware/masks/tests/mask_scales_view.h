// Working values for the mask-editing support: the settings a test gives, the
// defaults for every other.
#pragma once
#include <cstdint>
#include <map>
#include <utility>

#include "paramdb/values/isdb_facade.h"
#include "mask_test_enums.h"

namespace masktest {

constexpr uint32_t maskCount_source = 0x018800F0u;
constexpr uint32_t signalPathMgr_gain = 0x0053405Cu, signalPathMgr_offset = 0x0054C05Cu,
                   signalPathMgr_position = 0x0055805Cu;
constexpr uint32_t mathMgr_vertScale = 0x00B740E0u, mathMgr_vertOffset = 0x00B6C060u,
                   mathMgr_vertPosition = 0x00B700E0u;
constexpr uint32_t refMgr_vertScale = 0x00B24160u, refMgr_vertOffset = 0x00B1C060u,
                   refMgr_vertPosition = 0x00B20060u;
constexpr uint32_t horzCmdr_mainTDiv = 0x009E4260u, horzCmdr_mainDTPos = 0x009D0060u;
constexpr uint32_t tposMgr_mainDelayMode = 0x00D10070u, tposMgr_mainHRef = 0x00D141E0u,
                   tposMgr_mainDelayHRef = 0x00D0C160u;
constexpr uint32_t WFMch1 = 0x00448004u, WFMmath2 = 0x00488004u, WFMref3 = 0x004A8004u;

// Every getter overridden here ends in one map of doubles keyed by id and element, so the error
// behaviour argument has no effect and a missing value is never reported, only replaced by the
// caller's default. The scalar getters read element 0: a put without an element answers both
// getDouble(id) and getDoubleAt(id, 0).
class ScalesView : public IsdbFacade {
public:
    ScalesView() : IsdbFacade(nullptr, 0) {}
    double getDouble(uint32_t id, dbErrorBehavior, double dflt) override { return find(id, 0, dflt); }
    float getFloat(uint32_t id, dbErrorBehavior, float dflt) override
    {
        return static_cast<float>(find(id, 0, dflt));
    }
    uint32_t getEnum(uint32_t id, dbErrorBehavior, uint32_t dflt) override
    {
        // A double holds every 32-bit integer exactly, so an enum value such as 0x00D10070
        // survives the round trip, as does the default.
        return static_cast<uint32_t>(find(id, 0, dflt));
    }
    double getDoubleAt(uint32_t id, uint32_t elem, dbErrorBehavior, double dflt) override
    {
        return find(id, elem, dflt);
    }
    float getFloatAt(uint32_t id, uint32_t elem, dbErrorBehavior, float dflt) override
    {
        return static_cast<float>(find(id, elem, dflt));
    }
    // A second put for the same id and element replaces the first.
    void put(uint32_t id, double v, uint32_t elem = 0) { values[{id, elem}] = v; }

    // Makes itself the working view for its life.
    struct Installed {
        // Keeps the previous view for the destructor to put back, so nested installs must end in
        // reverse order and the view must outlive this object.
        explicit Installed(ScalesView& v) : saved(dbDirty) { dbDirty = &v; }
        ~Installed() { dbDirty = saved; }
        IsdbFacade* saved;
    };

private:
    double find(uint32_t id, uint32_t elem, double dflt) const
    {
        // A lookup with find adds no entry, so an unset parameter stays unset after being read.
        auto it = values.find({id, elem});
        return it == values.end() ? dflt : it->second;
    }
    std::map<std::pair<uint32_t, uint32_t>, double> values;
};

}  // namespace masktest
