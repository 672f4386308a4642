// Symbol tables: names mapped to word values.
#pragma once
#include "vxWorks.h"

struct symtab;
typedef struct symtab* SYMTAB_ID;
typedef unsigned char SYM_TYPE;

#define SYM_GLOBAL 0x1
#define SYM_DATA   0x8
#define SYM_TEXT   0x4

SYMTAB_ID symTblCreate(int hashSizeLog2, BOOL sameNameOk, void* partition);
STATUS symTblDelete(SYMTAB_ID table);
STATUS symAdd(SYMTAB_ID table, const char* name, char* value, SYM_TYPE type, UINT16 group);
STATUS symRemove(SYMTAB_ID table, const char* name, SYM_TYPE type);
STATUS symFindByName(SYMTAB_ID table, const char* name, char** value, SYM_TYPE* type);
// Calls fn(name, value, type, arg, group) per symbol until it returns FALSE.
typedef BOOL (*SYM_EACH_FN)(const char* name, char* value, SYM_TYPE type, _Vx_usr_arg_t arg,
                            UINT16 group);
const char* symEach(SYMTAB_ID table, SYM_EACH_FN fn, _Vx_usr_arg_t arg);
