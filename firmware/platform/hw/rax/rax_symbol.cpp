#include "platform/hw/rax_symbol.h"

#include <cstring>

int32_t regSettingForSymbol(const RaxRegister* reg, const char* symbol)
{
    if (!symbol || !*symbol || !reg->mnemonics)
        return -1;
    size_t len = std::strlen(symbol);
    const char* item = reg->mnemonics;
    for (int32_t value = 0; *item; ++value) {
        const char* comma = std::strchr(item, ',');
        size_t itemLen = comma ? static_cast<size_t>(comma - item) : std::strlen(item);
        if (itemLen == len && std::strncmp(item, symbol, len) == 0)
            return value;
        if (!comma)
            break;
        item = comma + 1;
    }
    return -1;
}
