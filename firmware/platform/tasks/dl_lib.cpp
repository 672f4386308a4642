#include "platform/dl_lib.h"

#include "shellSym.h"

SYMTAB_ID dllTable = nullptr;

namespace {
constexpr int kDirectoryHashSizeLog2 = 4;
// Tables come from the kernel's system memory partition.
void* const kSystemPartition = nullptr;
}  // namespace

int dlLibInit()
{
    dllTable = symTblCreate(kDirectoryHashSizeLog2, FALSE, kSystemPartition);
    return dllTable == nullptr ? 1 : 0;
}

SYMTAB_ID dlReg(const char* tableName, UINT16 hashSizeLog2)
{
    if (dllTable == nullptr && dlLibInit() != 0)
        return nullptr;
    SYMTAB_ID table = symTblCreate(hashSizeLog2, FALSE, kSystemPartition);
    if (table == nullptr)
        return nullptr;
    if (symAdd(dllTable, tableName, reinterpret_cast<char*>(table), 0, 0) != OK) {
        symTblDelete(table);   // a table of that name exists already
        return nullptr;
    }
    return table;
}

int dlAdd(SYMTAB_ID table, const char* name, void* value)
{
    return symAdd(table, name, static_cast<char*>(value), 0, 0) == OK ? 0 : 1;
}

SYMTAB_ID dlopen(const char* tableName, _Vx_usr_arg_t /*mode*/)
{
    char* value = nullptr;
    SYM_TYPE type;
    if (dllTable == nullptr || symFindByName(dllTable, tableName, &value, &type) != OK)
        return nullptr;
    return reinterpret_cast<SYMTAB_ID>(value);
}

void* dlsym(SYMTAB_ID table, const char* name)
{
    char* value = nullptr;
    SYM_TYPE type;
    if (symFindByName(table, name, &value, &type) != OK)
        return nullptr;
    return value;
}

SHELL_FUNC(dlLibInit);
SHELL_FUNC(dlReg);
SHELL_FUNC(dlAdd);
SHELL_FUNC_AS("dlopen", static_cast<SYMTAB_ID (*)(const char*, _Vx_usr_arg_t)>(&dlopen));
SHELL_FUNC_AS("dlsym", static_cast<void* (*)(SYMTAB_ID, const char*)>(&dlsym));
