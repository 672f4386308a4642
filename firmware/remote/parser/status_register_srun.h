// IEEE 488.2 status registers: a 15-bit register with its transition filters and
// enable mask, whose enabled events raise one summary bit in another register, and
// the status byte, which summarises into its own bit 6 (MSS).
#pragma once
#include <cstdint>

#include "remote/parser/bool_srun.h"

class StatusRegisterSrun {
public:
    static constexpr int MAX_BITNO = 14;
    static constexpr uint16_t MASK_MASK = 0x8000;   // never set in any mask

    // No summary register.
    StatusRegisterSrun();
    // Reports into bit summaryBitno of summaryReg; propagates once.
    StatusRegisterSrun(StatusRegisterSrun* summaryReg, int summaryBitno);
    virtual ~StatusRegisterSrun();
    StatusRegisterSrun(const StatusRegisterSrun&) = delete;
    StatusRegisterSrun& operator=(const StatusRegisterSrun&) = delete;

    // Condition and event become 0.
    virtual void clear();
    // A 0-to-1 transition passed by the positive filter latches the event bit.
    virtual void setBit(int bitno);
    // A 1-to-0 transition passed by the negative filter clears the event bit.
    virtual void clearBit(int bitno);
    virtual void setEnableMask(uint16_t mask);
    virtual void setEnableBit(int bitno);
    virtual void clearEnableBit(int bitno);

    BoolSrun testBit(int bitno) const;
    uint16_t value() const { return condition; }   // the condition

    // Read-and-clear of the event register.
    uint16_t getEventMask();
    void setEventMask(uint16_t mask);
    uint16_t getEnableMask() const { return enable; }

    // The transition filters; changing them does not propagate.
    void setPositiveMask(uint16_t mask);
    void setNegativeMask(uint16_t mask);
    uint16_t getPositiveMask() const { return positive; }
    uint16_t getNegativeMask() const { return negative; }

    // Sets or clears the summary bit from (event & enable).
    void propagateSummary() const;
    void selfCheck() const;

protected:
    StatusRegisterSrun* summaryReg;
    int summaryBitno;
    uint16_t condition;
    uint16_t event;
    uint16_t positive;
    uint16_t negative;
    uint16_t enable;
};

// The status byte: summary bit 6 of itself, which never enters its enable mask.
// Remembers whether its condition or its enable mask changed since the last report.
class SBRegisterSrun : public StatusRegisterSrun {
public:
    static constexpr int MSS_BITNO = 6;

    SBRegisterSrun();

    void clear() override;
    void setBit(int bitno) override;
    void clearBit(int bitno) override;
    void setEnableMask(uint16_t mask) override;   // bit 6 dropped
    void setEnableBit(int bitno) override;        // bit 6 ignored
    void clearEnableBit(int bitno) override;

    BoolSrun hasChanged() const;
    void clearChangeFlags();

private:
    BoolSrun statusChanged = FalseSrun;
    BoolSrun enableChanged = FalseSrun;
};
