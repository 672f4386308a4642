// Test support: argument kinds of the tests' own, read through a driver. A
// number kind (digits with a sign), a word kind (letters) and a word kind whose
// formatter lends its own storage to the driver. Each counts what the grammar
// runner and the lists do to it.
#pragma once
#include <cstdlib>
#include <string>
#include <vector>

#include "remote/parser/arguments/dto_base.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/help_buffer_srun.h"

namespace dtotest {

// What happened to the objects of one test (objects keep a pointer to it).
struct Counts {
    int made = 0;
    int deleted = 0;
    int freed = 0;
    int initialized = 0;
    int terminated = 0;
    int premature = 0;
};

class CountingDTO : public DTO {
public:
    explicit CountingDTO(Counts* counts) : counts(counts) {}
    ~CountingDTO() override
    {
        if (counts != nullptr)
            ++counts->deleted;
    }
    void initializeForRepetition() override { ++counts->initialized; }
    void terminateFromRepetition() override { ++counts->terminated; }
    void prematureParameterTermination() override { ++counts->premature; }
    void freeSelf() override
    {
        ++counts->freed;
        DTO::freeSelf();
    }
    void generateHelpString(HelpBufferSrun& help) override { help << "<x>"; }
    void selfCheck() const override {}

    std::string text;   // what the object read, or writes
    Counts* counts;
};

// Digits with an optional sign; anything else is a failure with nothing read.
// With a limit, storeForRepetition refuses values after that many.
class NumberKind : public CountingDTO {
public:
    using CountingDTO::CountingDTO;
    void parse(DriverSrun* driver, ParseStatusSrun& status, SuffixDTO*) override
    {
        const DriverMsgSrun& next = driver->peek();
        if (!(next.getType() == CharMsgSrun &&
              (ParserCharacterSetsSrun[static_cast<uint8_t>(next.getChar())] & CC_DIGIT_SRUN) != 0) &&
            !next.isChar('+') && !next.isChar('-')) {
            status.setFailure();
            return;
        }
        char buf[32];
        const int n = driver->getBuf(buf, sizeof buf - 1, ParserCharacterSetsSrun,
                                     CC_DIGIT_SRUN | CC_NUMBER_SRUN, FalseSrun, TrueSrun);
        text.assign(buf, static_cast<size_t>(n));
        values.push_back(std::atoi(text.c_str()));
        status.setSuccess();
    }
    DTOClassSrun classType() const override { return numericDTO; }
    void errorForParseToPDUS(ErrorCodeSrun& code, const char*& t) override
    {
        code = 121;
        t = "Unexpected input following numeric data";
    }
    void storeForRepetition(ParseStatusSrun& status) override
    {
        if (limit > 0 && static_cast<int>(values.size()) > limit) {
            values.pop_back();
            status.setError(108, "Too many values", nullptr);
        }
    }
    void initializeForRepetition() override
    {
        CountingDTO::initializeForRepetition();
        values.clear();
    }
    void dtoFormatter(DriverSrun* driver, ParseStatusSrun& status) override
    {
        driver->putBufCopy(text.data(), static_cast<int32_t>(text.size()));
        outputComplete();
        status.setSuccess();
    }

    std::vector<int> values;
    int limit = 0;
};

// Letters; anything else is a failure with nothing read.
class WordKind : public CountingDTO {
public:
    using CountingDTO::CountingDTO;
    void parse(DriverSrun* driver, ParseStatusSrun& status, SuffixDTO*) override
    {
        const DriverMsgSrun& next = driver->peek();
        if (!(next.getType() == CharMsgSrun &&
              (ParserCharacterSetsSrun[static_cast<uint8_t>(next.getChar())] & CC_ALPHA_SRUN) != 0)) {
            status.setFailure();
            return;
        }
        char buf[32];
        const int n = driver->getBuf(buf, sizeof buf - 1, ParserCharacterSetsSrun, CC_ALPHA_SRUN, FalseSrun,
                                     TrueSrun);
        text.assign(buf, static_cast<size_t>(n));
        status.setSuccess();
    }
    DTOClassSrun classType() const override { return enumDTO; }
    void errorForParseToPDUS(ErrorCodeSrun& code, const char*& t) override
    {
        code = 104;
        t = "Unexpected input following character data";
    }
    void dtoFormatter(DriverSrun* driver, ParseStatusSrun& status) override
    {
        driver->putBufCopy(text.data(), static_cast<int32_t>(text.size()));
        outputComplete();
        status.setSuccess();
    }
};

// A word whose response hands the driver its own storage: it takes the object
// first when nothing holds it, so that it waits for its free request.
class LendingKind : public WordKind {
public:
    using WordKind::WordKind;
    void dtoFormatter(DriverSrun* driver, ParseStatusSrun& status) override
    {
        status.setSuccess();
        lockForLentOutput(driver, status);
        if (!status.isSuccess())
            return;
        driver->putBuf(text.data(), static_cast<int32_t>(text.size()));
    }
};

}  // namespace dtotest
