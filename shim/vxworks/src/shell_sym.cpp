// The shell's typed symbol table. Registrations come from static constructors of
// several objects in any order, so the table is built on first use and never destroyed.
// Every program that loads the firmware registers some two thousand names before main,
// and most test programs never look one up: registrations are kept as they come (names
// are literals that live as long as the program) and the name index is built at the
// first lookup.
#include "shellSym.h"

#include <map>
#include <mutex>

namespace {

struct Pending {
    const char* name;
    ShellSym sym;   // its name is filled in when the index is built
};

struct Registry {
    std::mutex lock;
    std::vector<Pending> pending;   // in registration order: a later one with a name wins
    std::map<std::string, ShellSym> symbols;   // node-based: entries never move
    Registry() { pending.reserve(4096); }
};

Registry& registry()
{
    static auto* r = new Registry;
    return *r;
}

void store(const char* name, const ShellSym& sym)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    r.pending.push_back({name, sym});
}

// Caller holds the lock.
void index(Registry& r)
{
    for (Pending& p : r.pending) {
        ShellSym& s = r.symbols[p.name];
        s = p.sym;
        s.name = p.name;
    }
    r.pending.clear();
}

}  // namespace

void shellSymRegisterFunc(const char* name, void* fn, ShellInvoker invoker, bool returnsFloat,
                          bool returnsVoid, uint32_t pointerArgs)
{
    if (!name || !fn || !invoker) return;
    ShellSym s;
    s.address = fn;
    s.invoke = invoker;
    s.returnsFloat = returnsFloat;
    s.returnsVoid = returnsVoid;
    s.pointerArgs = pointerArgs;
    store(name, s);
}

void shellSymRegisterVar(const char* name, void* address, ShellVarType type)
{
    if (!name || !address) return;
    ShellSym s;
    s.address = address;
    s.varType = type;
    store(name, s);
}

const ShellSym* shellSymFind(const char* name)
{
    if (!name) return nullptr;
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    index(r);
    auto it = r.symbols.find(name);
    return it == r.symbols.end() ? nullptr : &it->second;
}

std::vector<const ShellSym*> shellSymMatching(const std::string& text)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    index(r);
    std::vector<const ShellSym*> found;
    for (const auto& [name, sym] : r.symbols)
        if (name.find(text) != std::string::npos)
            found.push_back(&sym);
    return found;
}
