// Reference files as the save/recall constraints touch them: which client file
// names they accept, and changes to reference files that a refused transaction
// takes back (through the constraint memory-cleanup registry).
#pragma once
#include <cstdint>

#include "paramdb/dbms_records.h"

namespace srwfm {

constexpr int32_t kMaxFileNameChars = 99;
constexpr uint32_t kErrMediaProtected = 45;
constexpr uint32_t kErrNameTooLong = 48;
constexpr uint32_t kErrNotFound = 49;

// A file name a client gives for a save: at most 99 characters, on a disk, and
// not a file of the instrument's own (database, set-up slots, references). The
// path goes to path (128 bytes); 0 or the error to report.
uint32_t checkSaveName(const dbmsNString& name, char* path);
// A file to recall into reference ref (0-3): the same, but another reference's
// file is a legitimate source; the destination's own file is not.
uint32_t checkRecallName(const dbmsNString& name, int32_t ref, char* path);

// Reference ref's (0-3) file path (64 bytes).
void refPath(int32_t ref, char* path);

// Undoable changes of reference ref's file inside a transaction; each 0 when done.
int32_t copyIntoRef(const char* from, int32_t ref);
int32_t removeRef(int32_t ref);
// Keeps the file as it is now for a refusal; call before writing it otherwise.
int32_t keepRefForUndo(int32_t ref);
// Puts the file back as keepRefForUndo kept it, at once, for a transaction that
// goes on without the change; nothing when nothing was kept.
void takeBackRefNow(int32_t ref);

}  // namespace srwfm
