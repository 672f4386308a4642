#include "remote/parser/status_register_srun.h"

#include "platform/sys_assert.h"

namespace {

constexpr uint16_t kAllBits = 0x7FFF;

uint16_t bitOf(int bitno)
{
    SYS_ASSERT(bitno >= 0 && bitno <= StatusRegisterSrun::MAX_BITNO);
    return static_cast<uint16_t>(1u << bitno);
}

void checkMask(uint16_t mask)
{
    SYS_ASSERT((mask & StatusRegisterSrun::MASK_MASK) == 0);
}

}  // namespace

StatusRegisterSrun::StatusRegisterSrun()
    : summaryReg(nullptr), summaryBitno(0), condition(0), event(0), positive(kAllBits),
      negative(kAllBits), enable(kAllBits)
{
}

StatusRegisterSrun::StatusRegisterSrun(StatusRegisterSrun* summaryReg, int summaryBitno)
    : StatusRegisterSrun()
{
    SYS_ASSERT(summaryBitno >= 0 && summaryBitno <= MAX_BITNO);
    this->summaryReg = summaryReg;
    this->summaryBitno = summaryBitno;
    selfCheck();
    propagateSummary();
}

StatusRegisterSrun::~StatusRegisterSrun() = default;

void StatusRegisterSrun::clear()
{
    condition = 0;
    event = 0;
    propagateSummary();
}

void StatusRegisterSrun::setBit(int bitno)
{
    const uint16_t bit = bitOf(bitno);
    if ((condition & bit) != 0)
        return;
    condition = static_cast<uint16_t>(condition | bit);
    if ((positive & bit) != 0) {
        event = static_cast<uint16_t>(event | bit);
        propagateSummary();
    }
}

void StatusRegisterSrun::clearBit(int bitno)
{
    const uint16_t bit = bitOf(bitno);
    if ((condition & bit) == 0)
        return;
    condition = static_cast<uint16_t>(condition & ~bit);
    // With the default filters the event register follows the condition.
    if ((negative & bit) != 0) {
        event = static_cast<uint16_t>(event & ~bit);
        propagateSummary();
    }
}

void StatusRegisterSrun::setEnableMask(uint16_t mask)
{
    checkMask(mask);
    enable = mask;
    propagateSummary();
}

void StatusRegisterSrun::setEnableBit(int bitno)
{
    enable = static_cast<uint16_t>(enable | bitOf(bitno));
    propagateSummary();
}

void StatusRegisterSrun::clearEnableBit(int bitno)
{
    enable = static_cast<uint16_t>(enable & ~bitOf(bitno));
    propagateSummary();
}

BoolSrun StatusRegisterSrun::testBit(int bitno) const
{
    return (condition & bitOf(bitno)) != 0 ? TrueSrun : FalseSrun;
}

uint16_t StatusRegisterSrun::getEventMask()
{
    const uint16_t latched = event;
    event = 0;
    propagateSummary();
    return latched;
}

void StatusRegisterSrun::setEventMask(uint16_t mask)
{
    checkMask(mask);
    event = mask;
    propagateSummary();
}

void StatusRegisterSrun::setPositiveMask(uint16_t mask)
{
    checkMask(mask);
    positive = mask;
}

void StatusRegisterSrun::setNegativeMask(uint16_t mask)
{
    checkMask(mask);
    negative = mask;
}

void StatusRegisterSrun::propagateSummary() const
{
    if (summaryReg == nullptr)
        return;
    if ((event & enable) != 0)
        summaryReg->setBit(summaryBitno);
    else
        summaryReg->clearBit(summaryBitno);
}

void StatusRegisterSrun::selfCheck() const
{
    SYS_ASSERT(summaryBitno >= 0 && summaryBitno <= MAX_BITNO);
    SYS_ASSERT(summaryReg != nullptr || summaryBitno == 0);
    SYS_ASSERT(((condition | event | positive | negative | enable) & MASK_MASK) == 0);
}

SBRegisterSrun::SBRegisterSrun()
{
    summaryReg = this;
    summaryBitno = MSS_BITNO;
}

void SBRegisterSrun::clear()
{
    const uint16_t before = condition;
    StatusRegisterSrun::clear();
    if (condition != before)
        statusChanged = TrueSrun;
}

void SBRegisterSrun::setBit(int bitno)
{
    const uint16_t before = condition;
    StatusRegisterSrun::setBit(bitno);
    if (condition != before)
        statusChanged = TrueSrun;
}

void SBRegisterSrun::clearBit(int bitno)
{
    const uint16_t before = condition;
    StatusRegisterSrun::clearBit(bitno);
    if (condition != before)
        statusChanged = TrueSrun;
}

void SBRegisterSrun::setEnableMask(uint16_t mask)
{
    checkMask(mask);
    const uint16_t before = enable;
    StatusRegisterSrun::setEnableMask(static_cast<uint16_t>(mask & ~(1u << MSS_BITNO)));
    if (enable != before)
        enableChanged = TrueSrun;
}

void SBRegisterSrun::setEnableBit(int bitno)
{
    if (bitno == MSS_BITNO) {
        (void)bitOf(bitno);
        return;
    }
    const uint16_t before = enable;
    StatusRegisterSrun::setEnableBit(bitno);
    if (enable != before)
        enableChanged = TrueSrun;
}

void SBRegisterSrun::clearEnableBit(int bitno)
{
    const uint16_t before = enable;
    StatusRegisterSrun::clearEnableBit(bitno);
    if (enable != before)
        enableChanged = TrueSrun;
}

BoolSrun SBRegisterSrun::hasChanged() const
{
    return statusChanged == TrueSrun || enableChanged == TrueSrun ? TrueSrun : FalseSrun;
}

void SBRegisterSrun::clearChangeFlags()
{
    statusChanged = FalseSrun;
    enableChanged = FalseSrun;
}
