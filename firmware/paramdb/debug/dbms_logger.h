// Set logger: a debugging aid that writes each value set of the typed sets to the
// kernel log as one readable line (name, element, value; with DbmsLogger bit 1
// also range, resolution, units, lists and masks). It never changes the store.
#pragma once
#include <cstdint>

#include "paramdb/dbms_ids.h"
#include "paramdb/dbms_records.h"
#include "paramdb/dbms_status.h"

class dbmsDbObject;

extern int32_t DbmsShowAllSets;   // non-zero: log sets that changed nothing as well
extern int32_t DbmsWfmDump;       // 1: decode the waveform resource tables, not hex

// Logs the set just stored in db (its exitStatus tells whether anything changed).
// id is the parameter's native identifier (a hash identifier is taken as it is);
// access word and command are not used. db's exitStatus and command are left as
// they were.
void dbmsLoggerDataSet(dbmsDbObject* db, uint32_t accessWord, dbmsCmdType command,
                       dbmsDbIdType id, const dbmsInOutAllDataType* record, int32_t elem);

// Logs head and value part as one line ("%s%s\n"), or "DB LOGGER buffer
// overflow!\n" when that line would exceed 255 characters.
void dbmsLoggerLogLine(const char* head, const char* valuePart);

// Secrets are never logged in the clear: a parameter whose name contains
// "password" (any case) is logged with its name and a mask instead of its value.
bool dbmsLoggerIsSecret(const char* name);
