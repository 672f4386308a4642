// Names of the database clients, for diagnostics.
#pragma once
#include <cstdint>

// Database client identifiers (multiples of 0x4000).
enum : uint32_t {
    DBMS_CLIENT_ERRORSYS = 0x4000,
    DBMS_CLIENT_GPIB = 0x8000,
    DBMS_CLIENT_MAPPER = 0xC000,
    DBMS_CLIENT_RTL = 0x10000,
    DBMS_CLIENT_TMGR = 0x14000,
    DBMS_CLIENT_UI = 0x18000,
};

// The client's name, or null (with a log line) for an unknown identifier.
const char* dbmsGetClientName(uint32_t clientId);
