#include "remote/parser/dto_pool_srun.h"

#include "platform/sys_assert.h"
#include "remote/parser/arguments/dto_base.h"

namespace {
constexpr int32_t kPoolGrowth = 16;
}

DTOPoolSrun::DTOPoolSrun()
    : len(kPoolGrowth), addr(new DTO*[kPoolGrowth]()), func(new const GrammarWordSrun*[kPoolGrowth]())
{
}

DTOPoolSrun::~DTOPoolSrun()
{
    for (int32_t i = clonePos; i < pos; ++i)
        delete addr[i];
    if (inRom == FalseSrun) {
        delete[] addr;
        delete[] func;
    }
}

void DTOPoolSrun::add(const GrammarWordSrun* slot, const GrammarWordSrun* vector, int index)
{
    SYS_ASSERT(slot != nullptr && *slot != 0);
    SYS_ASSERT(inRom == FalseSrun);
    if (pos == len) {
        const int32_t bigger = len + kPoolGrowth;
        DTO** a = new DTO*[bigger]();
        const GrammarWordSrun** f = new const GrammarWordSrun*[bigger]();
        for (int32_t i = 0; i < pos; ++i) {
            a[i] = addr[i];
            f[i] = func[i];
        }
        delete[] addr;
        delete[] func;
        addr = a;
        func = f;
        len = bigger;
    }
    auto factory = reinterpret_cast<DTOFactorySrun>(*slot);
    DTO* object = factory(vector, nullptr, 's', index);
    SYS_ASSERT(object != nullptr);
    object->makeStatic();
    addr[pos] = object;
    func[pos] = slot;
    ++pos;
}

DTO* DTOPoolSrun::lookup(const GrammarWordSrun* slot) const
{
    for (int32_t i = 0; i < pos; ++i)
        if (func[i] == slot)
            return addr[i];
    SYS_ASSERT(false && "argument object pool has no entry for the slot");
    return nullptr;
}

void DTOPoolSrun::selfCheck() const
{
    SYS_ASSERT(len > 0 && pos >= 0 && pos <= len);
    SYS_ASSERT(clonePos >= 0 && clonePos <= pos);
    for (int32_t i = 0; i < pos; ++i) {
        SYS_ASSERT(addr[i] != nullptr && func[i] != nullptr);
        SYS_ASSERT(addr[i]->isStatic());
    }
}
