// Symbol tables: names hashed into 2^n buckets, each bucket a list with the most
// recent symbol first, so that a look-up finds the latest of equal names. Every
// table carries its own lock; a registry of live tables rejects stale or foreign ids.
#include "symLib.h"

#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace {

struct Symbol {
    std::string name;
    char* value;
    SYM_TYPE type;
    UINT16 group;
    Symbol* next;
};

std::mutex& registryLock()
{
    static std::mutex* m = new std::mutex;
    return *m;
}

// Live tables; a caller keeps its table alive by holding the shared pointer.
std::map<SYMTAB_ID, std::shared_ptr<symtab>>& registry()
{
    static auto* tables = new std::map<SYMTAB_ID, std::shared_ptr<symtab>>;
    return *tables;
}

uint32_t hashName(const char* name)
{
    uint32_t h = 2166136261u;   // FNV-1a
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
        h ^= *p;
        h *= 16777619u;
    }
    return h;
}

}  // namespace

struct symtab {
    std::recursive_mutex lock;   // symEach callbacks may look up in the same table
    std::vector<Symbol*> buckets;
    bool sameNameOk;

    Symbol*& bucketOf(const char* name) { return buckets[hashName(name) & (buckets.size() - 1)]; }

    ~symtab()
    {
        for (Symbol* head : buckets) {
            while (head) {
                Symbol* next = head->next;
                delete head;
                head = next;
            }
        }
    }
};

namespace {

// A live table, locked; empty when the id is not a live table.
struct LockedTable {
    std::shared_ptr<symtab> keep;
    std::unique_lock<std::recursive_mutex> hold;
    explicit operator bool() const { return keep != nullptr; }
};

LockedTable lockTable(SYMTAB_ID table)
{
    LockedTable t;
    {
        std::lock_guard<std::mutex> hold(registryLock());
        auto it = registry().find(table);
        if (it == registry().end())
            return t;
        t.keep = it->second;
    }
    t.hold = std::unique_lock<std::recursive_mutex>(t.keep->lock);
    return t;
}

}  // namespace

SYMTAB_ID symTblCreate(int hashSizeLog2, BOOL sameNameOk, void* /*partition: host heap*/)
{
    if (hashSizeLog2 < 0 || hashSizeLog2 > 24)
        return nullptr;
    std::shared_ptr<symtab> table(new (std::nothrow) symtab);
    if (!table)
        return nullptr;
    table->buckets.assign(size_t{1} << hashSizeLog2, nullptr);
    table->sameNameOk = sameNameOk;
    std::lock_guard<std::mutex> hold(registryLock());
    registry()[table.get()] = table;
    return table.get();
}

// The symbols go with the table, once the last caller using it has finished.
STATUS symTblDelete(SYMTAB_ID table)
{
    std::shared_ptr<symtab> gone;
    std::lock_guard<std::mutex> hold(registryLock());
    auto it = registry().find(table);
    if (it == registry().end())
        return ERROR;
    gone = std::move(it->second);
    registry().erase(it);
    return OK;
}

STATUS symAdd(SYMTAB_ID table, const char* name, char* value, SYM_TYPE type, UINT16 group)
{
    if (!name)
        return ERROR;
    auto hold = lockTable(table);
    if (!hold)
        return ERROR;
    Symbol*& head = table->bucketOf(name);
    if (!table->sameNameOk) {
        for (Symbol* s = head; s; s = s->next)
            if (s->name == name)
                return ERROR;
    }
    auto* sym = new (std::nothrow) Symbol{name, value, type, group, head};
    if (!sym)
        return ERROR;
    head = sym;
    return OK;
}

STATUS symRemove(SYMTAB_ID table, const char* name, SYM_TYPE type)
{
    if (!name)
        return ERROR;
    auto hold = lockTable(table);
    if (!hold)
        return ERROR;
    for (Symbol** link = &table->bucketOf(name); *link; link = &(*link)->next) {
        Symbol* s = *link;
        if (s->name == name && s->type == type) {
            *link = s->next;
            delete s;
            return OK;
        }
    }
    return ERROR;
}

STATUS symFindByName(SYMTAB_ID table, const char* name, char** value, SYM_TYPE* type)
{
    if (!name)
        return ERROR;
    auto hold = lockTable(table);
    if (!hold)
        return ERROR;
    for (Symbol* s = table->bucketOf(name); s; s = s->next) {
        if (s->name == name) {
            if (value)
                *value = s->value;
            if (type)
                *type = s->type;
            return OK;
        }
    }
    return ERROR;
}

// fn must not add or remove symbols of the table it walks.
const char* symEach(SYMTAB_ID table, SYM_EACH_FN fn, _Vx_usr_arg_t arg)
{
    if (!fn)
        return nullptr;
    auto hold = lockTable(table);
    if (!hold)
        return nullptr;
    for (Symbol* head : table->buckets)
        for (Symbol* s = head; s; s = s->next)
            if (!fn(s->name.c_str(), s->value, s->type, arg, s->group))
                return s->name.c_str();
    return nullptr;
}
