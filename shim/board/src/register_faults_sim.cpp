/*
 * Keeps two lists of simulated register faults, bits stuck at a level and elements redirected to
 * another element, each found by device, register, instance and element. The setters replace or
 * remove an entry under one lock and then refresh an atomic flag, which tells without locking
 * whether either list has entries. The read and alias lookups take the lock and search the lists,
 * handing back the value unchanged or -1 when nothing matches.
 */
#include "register_faults_sim.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "shellSym.h"

namespace {

struct Place {
    std::string device, reg;
    int instance, element;
    bool is(const char* d, const char* r, int i, int e) const
    {
        // A null name matches like an empty one, the same way the setters store it.
        return instance == i && element == e && device == (d ? d : "") && reg == (r ? r : "");
    }
};
struct Stuck {
    Place at;
    int bit, level;
};
struct Alias {
    Place from;
    int to;
};

struct Faults {
    std::mutex lock;
    std::vector<Stuck> stuck;
    std::vector<Alias> aliases;
};

Faults& faults()
{
    static Faults f;
    return f;
}
std::atomic<bool> active{false};

// Call with the lock held after each change to either list, or the flag no longer agrees with
// them.
void refresh(Faults& f) { active.store(!f.stuck.empty() || !f.aliases.empty()); }

}  // namespace

int boardRegisterSetStuckBit(const char* device, const char* reg, int instance, int element, int bit,
                             int level)
{
    // A negative level only removes the entry, so bit is not checked then.
    if (level >= 0 && (bit < 0 || bit > 31))
        return -1;
    Faults& f = faults();
    std::lock_guard<std::mutex> hold(f.lock);
    // Removing first leaves one stuck bit per element: setting bit 5 and then bit 3 keeps only bit
    // 3.
    std::erase_if(f.stuck, [&](const Stuck& s) { return s.at.is(device, reg, instance, element); });
    if (level >= 0)
        f.stuck.push_back({{device ? device : "", reg ? reg : "", instance, element}, bit, level ? 1 : 0});
    refresh(f);
    return 0;
}

int boardRegisterSetAlias(const char* device, const char* reg, int instance, int from, int to)
{
    if (from == to)
        return -1;
    Faults& f = faults();
    std::lock_guard<std::mutex> hold(f.lock);
    std::erase_if(f.aliases, [&](const Alias& a) { return a.from.is(device, reg, instance, from); });
    // A negative target removes the alias and adds none.
    if (to >= 0)
        f.aliases.push_back({{device ? device : "", reg ? reg : "", instance, from}, to});
    refresh(f);
    return 0;
}

void boardRegisterFaultsReset()
{
    Faults& f = faults();
    std::lock_guard<std::mutex> hold(f.lock);
    f.stuck.clear();
    f.aliases.clear();
    refresh(f);
}

bool boardRegisterFaultsActive() { return active.load(std::memory_order_relaxed); }

int32_t boardRegisterFaultRead(const char* device, const char* reg, int instance, int element, int32_t value)
{
    Faults& f = faults();
    std::lock_guard<std::mutex> hold(f.lock);
    for (const Stuck& s : f.stuck)
        if (s.at.is(device, reg, instance, element)) {
            // Stuck at 0, bit 4 turns 0x1F into 0x0F. The unsigned type keeps the shift to bit 31
            // well defined.
            const uint32_t bit = 1u << s.bit;
            const uint32_t v = static_cast<uint32_t>(value);
            return static_cast<int32_t>(s.level ? v | bit : v & ~bit);
        }
    return value;
}

int boardRegisterAliasOf(const char* device, const char* reg, int instance, int element)
{
    Faults& f = faults();
    std::lock_guard<std::mutex> hold(f.lock);
    // Gives one step only; an alias set on the target element is not followed.
    for (const Alias& a : f.aliases)
        if (a.from.is(device, reg, instance, element))
            return a.to;
    return -1;
}

SHELL_FUNC(boardRegisterSetStuckBit);
SHELL_FUNC(boardRegisterSetAlias);
SHELL_FUNC(boardRegisterFaultsReset);
