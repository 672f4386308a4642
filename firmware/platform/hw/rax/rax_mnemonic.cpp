#include "platform/hw/rax_mnemonic.h"

#include <cstring>

const char* raxMnemonicOfRegister(const RaxRegister* reg, int32_t value)
{
    const char* item = reg->mnemonics;
    if (!item || !*item || value < 0)
        return nullptr;
    for (int32_t k = 0; k < value; ++k) {
        item = std::strchr(item, ',');
        if (!item)
            return nullptr;
        ++item;
    }
    return (*item && *item != ',') ? item : nullptr;
}

int raxMnemonicLength(const char* mnemonic)
{
    const char* comma = std::strchr(mnemonic, ',');
    return static_cast<int>(comma ? comma - mnemonic : static_cast<long>(std::strlen(mnemonic)));
}
