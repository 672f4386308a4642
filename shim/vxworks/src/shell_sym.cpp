// The shell's typed symbol table. Registrations come from static constructors of
// several objects in any order, so the table is built on first use and never destroyed.
#include "shellSym.h"

#include <map>
#include <mutex>

namespace {

struct Registry {
    std::mutex lock;
    std::map<std::string, ShellSym> symbols;   // node-based: entries never move
};

Registry& registry()
{
    static auto* r = new Registry;
    return *r;
}

void store(ShellSym sym)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    r.symbols[sym.name] = std::move(sym);
}

}  // namespace

void shellSymRegisterFunc(const char* name, void* fn, ShellInvoker invoker, bool returnsFloat,
                          bool returnsVoid, uint32_t pointerArgs)
{
    if (!name || !fn || !invoker) return;
    ShellSym s;
    s.name = name;
    s.address = fn;
    s.invoke = invoker;
    s.returnsFloat = returnsFloat;
    s.returnsVoid = returnsVoid;
    s.pointerArgs = pointerArgs;
    store(std::move(s));
}

void shellSymRegisterVar(const char* name, void* address, ShellVarType type)
{
    if (!name || !address) return;
    ShellSym s;
    s.name = name;
    s.address = address;
    s.varType = type;
    store(std::move(s));
}

const ShellSym* shellSymFind(const char* name)
{
    if (!name) return nullptr;
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    auto it = r.symbols.find(name);
    return it == r.symbols.end() ? nullptr : &it->second;
}

std::vector<const ShellSym*> shellSymMatching(const std::string& text)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    std::vector<const ShellSym*> found;
    for (const auto& [name, sym] : r.symbols)
        if (name.find(text) != std::string::npos)
            found.push_back(&sym);
    return found;
}
