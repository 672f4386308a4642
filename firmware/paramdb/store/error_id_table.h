// The error table: for every user-visible error id the remote event number, the
// severity, the category that selects its receivers and the message text. The error reporter and the
// receivers read these attributes through the parameter database.
#pragma once
#include <cstdint>

// The generic internal error: what a firmware fault that is met without stopping
// a task reports to the client it concerns (remote event 310, "System error").
constexpr uint32_t ERR_SYS_INTERNAL_ERROR = 1;

// Fills the three attributes of the error id. An id missing from the table is a
// firmware fault (assertion); the outputs are then left alone.
void errSysGetErrorInfo(uint32_t errorId, int32_t* remoteErrorCode, int32_t* severity,
                        int32_t* category);

// The message text of the error id ("" for the few that have none), null for an id
// missing from the table.
const char* errSysGetErrorMessage(uint32_t errorId);
