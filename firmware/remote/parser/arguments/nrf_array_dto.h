// Numbers collected over a repeated argument into an array of fixed capacity,
// written back as a comma-separated list of all its elements.
#pragma once
#include <cstdint>
#include <string>

#include "remote/parser/arguments/nrf_dto.h"

enum NrfArrayStateSrun : int32_t {
    ArrayIdleSrun = 0,
    ArrayInitializedSrun = 1,
    ArrayFillingSrun = 2,
    ArrayTerminatedSrun = 3,
};

class NrfArrayDTO : public NrfDTO {
public:
    // The elements start at 0, so one never stored writes 0.
    NrfArrayDTO(int32_t capacity, NumericOutputTypesSrun format);
    NrfArrayDTO(const NrfArrayDTO&) = delete;
    NrfArrayDTO& operator=(const NrfArrayDTO&) = delete;
    ~NrfArrayDTO() override;

    DTOClassSrun classType() const override { return nrfArrayDTO; }
    NrfArrayDTO* asNrfArrayDTO() override { return this; }
    void selfCheck() const override;
    void dtoFormatter(DriverSrun* driver, ParseStatusSrun& status) override;
    using DTO::format;
    void format(std::string& out) const override;

    void initializeForRepetition() override;
    // Stores the value just read; error 100 "Too much data" once full.
    void storeForRepetition(ParseStatusSrun& status) override;
    void terminateFromRepetition() override { state = ArrayTerminatedSrun; }
    void prematureParameterTermination() override { state = ArrayIdleSrun; }

    float* data() { return elements; }
    const float* data() const { return elements; }
    int32_t arraySize() const { return capacity; }
    int32_t storedCount() const { return count; }
    NrfArrayStateSrun arrayState() const { return state; }

private:
    // Element i as written in the output form (setting the value through the
    // typed setter, as the form asks).
    void appendElement(std::string& out, int32_t i);

    float* elements;
    int32_t capacity;
    int32_t count = 0;
    NrfArrayStateSrun state = ArrayIdleSrun;
};
