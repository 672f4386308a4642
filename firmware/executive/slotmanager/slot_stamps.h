// Order of time stamps in the slot manager: the transaction first, then the
// acquisition, both unsigned 64-bit. Equal stamps are not newer.
#pragma once
#include "executive/exec_records.h"

inline bool stampNewer(const TimestampStructType& a, const TimestampStructType& b)
{
    return a.transactionId > b.transactionId ||
           (a.transactionId == b.transactionId && a.acquisitionCounter > b.acquisitionCounter);
}
