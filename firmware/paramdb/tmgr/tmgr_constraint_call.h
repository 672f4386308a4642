// The transaction manager's calls into the constraint manager.
#pragma once
#include <cstdint>

#include "paramdb/tmgr_request_message.h"

class dbmsDbObject;
class TmgrParameterChangeList;

class TmgrConstraintMgr;
extern TmgrConstraintMgr* TmgrConstraintMgrPtr;

// Init phase: the constraint manager on the database and the change list.
void tmgrCreateConstraintMgr(dbmsDbObject* db, TmgrParameterChangeList* changeList);
// mode 0: the batch's set list; mode 1: every constraint (power-up, no list).
// Returns the constraint manager's result (0, 1, 0x100, 0x1000, 0x1002).
int32_t tmgrEvaluateConstraints(int32_t mode, int32_t count, ParamIdAndDataType* entries);
// "<what>: %ld), initial triggering paramId %#lx, elem %ld\n" with the last
// failed constraint and the set that started it.
void tmgrLogLastFailedConstraint(const char* what);
