// The event table: every event code of the remote interface with its standard text.
// Searched from the first row; no code occurs twice.
#pragma once
#include <cstdint>

struct ErrorTabEntrySrun {
    int32_t code;
    const char* text;
};

constexpr int ERROR_TAB_SIZE_SRUN = 225;

extern const ErrorTabEntrySrun errorTab[ERROR_TAB_SIZE_SRUN];

// The table's text of a code; null for a code without a row.
const char* eventTableText(int32_t code);
