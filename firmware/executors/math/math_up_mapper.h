// The math block's up-mapper ("aMathUpMapper", type mathUpMapper): created by the
// math net manager at start-up and never stopped. It publishes measurement
// results: at each tick of the execution timer's fast or slow list it reads each
// measurement slot of that up-map list that is not being read already, and hands
// each granted result of the transaction in force to the run time, which queues
// it on the fast or slow up-data queue; the timer's end of transmission of that
// queue makes the values a transaction of the database. A result of a newer
// transaction is given back unpublished.
#pragma once
#include <cstdint>

#include "sdt.h"

extern xProcessType mathUpMapperType;
extern const xInstanceSet aMathUpMapperSet;

constexpr int32_t MATH_UPMAP_LIST_SIZE = 50;
// Read request ids: entry i of the fast list reads with i, of the slow list with
// MATH_UPMAP_SLOW_READ_BASE + i.
constexpr int32_t MATH_UPMAP_SLOW_READ_BASE = 50;

// What the up-mapper took last (tests and the shell).
struct MathUpMapperView {
    uint64_t transactionId;
    int32_t fastCount;
    int32_t slowCount;
    uint32_t slow[9];
};
MathUpMapperView mathUpMapperLast();
