// The math block's up-mapper ("aMathUpMapper", type mathUpMapper): created by the
// math net manager at start-up and never stopped. The least form takes part in
// the net manager's transactions: it takes each transaction id (ackTransactionId),
// each up-map request record (upMapAck) and each change list (updated); reading
// the measurement slots and publishing their results come later.
#pragma once
#include <cstdint>

#include "sdt.h"

extern xProcessType mathUpMapperType;
extern const xInstanceSet aMathUpMapperSet;

// What the up-mapper took last (tests and the shell).
struct MathUpMapperView {
    uint64_t transactionId;
    int32_t fastCount;
    int32_t slowCount;
    uint32_t slow[9];
};
MathUpMapperView mathUpMapperLast();
