// The unit that may follow a number ("MV", "KHZ", "MOHM"): a multiplier prefix
// and one unit out of a reference-counted list of accepted units.
#pragma once
#include <cstdint>

#include "remote/parser/arguments/dto_base.h"

constexpr int MAXNUMOFSUFFIXES_SRUN = 6;
constexpr int MAXSUFFIXSIZE_SRUN = 13;   // with the terminating zero

// Up to six unit names, each kept in upper case. Shared by suffix objects
// through its reference count; the last one to let go deletes it.
class SuffixListSrun {
public:
    // The names end at the first null (the first must be given).
    template <typename... More>
    explicit SuffixListSrun(const char* name, More... more)
    {
        const char* names[] = {name, more..., nullptr};
        for (const char* n : names) {
            if (n == nullptr)
                break;
            addSuffix(n);
        }
        selfCheck();
    }
    SuffixListSrun(const SuffixListSrun&) = delete;
    SuffixListSrun& operator=(const SuffixListSrun&) = delete;

    // Appends a unit (fewer than six held, at most 12 characters).
    void addSuffix(const char* name);
    // Index of the unit equal to the text, or -1.
    int matchSuffix(const char* text) const;
    // The unit's name; null for -1.
    const char* fetchSuffix(int index) const;
    // Writes the unit's name (lent, not copied); nothing for -1.
    void format(int index, DriverSrun* driver, ParseStatusSrun& status) const;
    // The unit is "HZ" or "OHM", whose "M" prefix means mega.
    BoolSrun isSpecial(int index) const;
    int count() const { return numSuffixes; }
    void selfCheck() const;

    void incRefCount() { ++refCount; }
    void decRefCount();   // deletes the list at 0
    int32_t fetchRefCount() const { return refCount; }

private:
    ~SuffixListSrun() = default;   // only through decRefCount

    int32_t refCount = 1;
    int32_t numSuffixes = 0;
    char suffixes[MAXNUMOFSUFFIXES_SRUN][MAXSUFFIXSIZE_SRUN] = {};
    int32_t hzIndex = -1;
    int32_t ohmIndex = -1;
};

class SuffixDTO : public DTO {
public:
    // A list of its own from up to six names (the first must be given).
    template <typename... More>
    explicit SuffixDTO(const char* name, More... more) : list(new SuffixListSrun(name, more...))
    {
    }
    // A shared list (given, sound); its count goes up.
    explicit SuffixDTO(SuffixListSrun* shared);
    SuffixDTO(const SuffixDTO&) = delete;
    SuffixDTO& operator=(const SuffixDTO&) = delete;
    ~SuffixDTO() override;

    // Reads a unit: failure 130 when no letter follows, else a unit of the
    // list with an optional multiplier prefix.
    void parse(DriverSrun* driver, ParseStatusSrun& status, SuffixDTO* suffix) override;
    DTOClassSrun classType() const override { return suffixDTO; }
    SuffixDTO* asSuffixDTO() override { return this; }
    void errorForParseToPDUS(ErrorCodeSrun& code, const char*& text) override;
    void generateHelpString(HelpBufferSrun& help) override;
    void selfCheck() const override;
    // Writes prefix and unit from constant or own storage (lent).
    void dtoFormatter(DriverSrun* driver, ParseStatusSrun& status) override;

    // The prefix of length bytes from the table: sets the multiplier, or error
    // 102 "Invalid Suffix Multiplier".
    void parseMultiplier(char* prefix, int length, ParseStatusSrun& status);
    // The prefix whose multiplier equals this one exactly; none otherwise.
    void formatMultiplier(DriverSrun* driver, ParseStatusSrun& status);

    // A unit is set and its name equals the text upper-cased.
    BoolSrun matchSuffix(const char* text) const;
    const char* getSuffix() const { return list->fetchSuffix(unitIndex); }
    int fetchSuffixValue() const { return unitIndex; }
    void setSuffixValue(int index);
    double fetchMultiplier() const { return multiplier; }
    void setMultiplierValue(double value) { multiplier = value; }
    SuffixListSrun* fetchSuffixList() const { return list; }

private:
    double multiplier = 1.0;
    int32_t unitIndex = -1;
    SuffixListSrun* list;
};
