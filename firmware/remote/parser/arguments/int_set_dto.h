// Integer sets: a parenthesised list of integers and integer ranges, such as
// '(1,3:5,7)', kept as a bounded set of ranges that merge where they touch.
#pragma once
#include <cstdint>

#include "remote/parser/arguments/dto_base.h"

// A set of integers as the argument objects see it.
class IntSetSrun {
public:
    virtual ~IntSetSrun() = default;
    virtual void selfCheck() const = 0;
    virtual void clear() = 0;
    virtual bool inSet(int32_t v) const = 0;
    virtual bool add(int32_t v) = 0;
    virtual bool add(int32_t a, int32_t b) = 0;
    // The members as ranges separated by ",": "3" or "1:4".
    virtual void format(DriverSrun* driver) = 0;
};

// At most n ranges, in the order they were added, the valid ones first. A
// range that touches or overlaps a stored one is merged into it; when every
// slot holds a range that it does not touch, a new range is not stored.
class IntRangeSetSrun : public IntSetSrun {
public:
    explicit IntRangeSetSrun(int32_t n);
    ~IntRangeSetSrun() override;
    IntRangeSetSrun(const IntRangeSetSrun&) = delete;
    IntRangeSetSrun& operator=(const IntRangeSetSrun&) = delete;

    void selfCheck() const override;
    void clear() override;
    bool inSet(int32_t v) const override;
    bool add(int32_t v) override { return add(v, v); }
    // The range from the smaller to the larger bound; true when stored.
    bool add(int32_t a, int32_t b) override;
    void format(DriverSrun* driver) override;

    void setRange(int32_t slot, int32_t lower, int32_t upper);
    // Widens [lower, upper] by [a, b] when they overlap or touch; true when merged.
    static bool mergeRange(int32_t& lower, int32_t& upper, int32_t a, int32_t b);
    // After a merge into slot: later slots that now merge into it are cleared,
    // the rest move down in order.
    void compressRanges(int32_t slot);
    // This set's capacity must be at least other's.
    void setEqualTo(const IntRangeSetSrun& other);

    int32_t capacity() const { return n; }
    // The number of valid ranges and each one's bounds.
    int32_t rangeCount() const;
    void range(int32_t slot, int32_t& lower, int32_t& upper) const;

private:
    int32_t n;
    uint8_t* valid;
    int32_t* lowers;
    int32_t* uppers;
};

class IntSetDTO : public DTO {
public:
    explicit IntSetDTO(int32_t capacity);

    // Failure 102 without "(" and failure 104 (the "(" put back) when no number
    // follows it; 102 "Expected ')'" when the list is not closed. A full set
    // drops further values without an error.
    void parse(DriverSrun* driver, ParseStatusSrun& status, SuffixDTO* suffix) override;
    DTOClassSrun classType() const override { return intSetDTO; }
    IntSetDTO* asIntSetDTO() override { return this; }
    void errorForParseToPDUS(ErrorCodeSrun& code, const char*& text) override;
    void generateHelpString(HelpBufferSrun& help) override;
    void selfCheck() const override { set.selfCheck(); }
    // "(", the ranges, ")".
    void dtoFormatter(DriverSrun* driver, ParseStatusSrun& status) override;

    void setRangeSet(IntRangeSetSrun* other) { set.setEqualTo(*other); }
    IntRangeSetSrun* rangeSet() { return &set; }

private:
    IntRangeSetSrun set;
};
