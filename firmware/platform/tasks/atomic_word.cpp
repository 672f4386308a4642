#include "platform/atomic_word.h"

uint32_t atomicExchange(uint32_t newValue, uint32_t* address)
{
    return __atomic_exchange_n(address, newValue, __ATOMIC_SEQ_CST);
}

uint32_t atomicMemAnd(uint32_t mask, uint32_t* address)
{
    return __atomic_fetch_and(address, mask, __ATOMIC_SEQ_CST);
}

uint32_t atomicMemOr(uint32_t mask, uint32_t* address)
{
    return __atomic_or_fetch(address, mask, __ATOMIC_SEQ_CST);
}

uint32_t readAndClear(uint32_t* address)
{
    return __atomic_exchange_n(address, 0u, __ATOMIC_SEQ_CST);
}
