// Attributes of one error identifier, as the error reporter routes it.
#pragma once
#include <cstdint>

struct dbmsErrorDbType {
    int32_t remoteErrorCode;   // event code for the remote-command interface, 0 for none
    int32_t severity;
    int32_t category;          // the error reporter routes by it
};
