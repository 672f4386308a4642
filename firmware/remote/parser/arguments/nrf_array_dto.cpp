#include "remote/parser/arguments/nrf_array_dto.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/sys_assert.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/ee_info_srun.h"

namespace {

// Truncated toward zero; beyond 32 bits the value stops at the limit.
int32_t truncToLong(float f)
{
    if (std::isnan(f))
        return 0;
    const double t = std::trunc(static_cast<double>(f));
    if (t >= 2147483647.0)
        return INT32_MAX;
    if (t <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(t);
}

}  // namespace

NrfArrayDTO::NrfArrayDTO(int32_t capacity, NumericOutputTypesSrun format)
    : NrfDTO(0.0, format), elements(nullptr), capacity(capacity)
{
    SYS_ASSERT(capacity >= 0 && "number array of negative capacity");
    // Every element is written whatever the count: never uninitialised memory.
    elements = new float[static_cast<size_t>(capacity)]();
}

NrfArrayDTO::~NrfArrayDTO() { delete[] elements; }

void NrfArrayDTO::selfCheck() const { checkWithClass(nrfArrayDTO); }

void NrfArrayDTO::initializeForRepetition()
{
    state = ArrayInitializedSrun;
    count = 0;
}

void NrfArrayDTO::storeForRepetition(ParseStatusSrun& status)
{
    SYS_ASSERT((state == ArrayInitializedSrun || state == ArrayFillingSrun) && "storing outside a repetition");
    if (count >= capacity) {
        status.setError(100, "Too much data", nullptr);
        return;
    }
    if (queryOutputFormat() == IntegerOutputSrun)
        elements[count] = static_cast<float>(convertToLong());
    else
        elements[count] = static_cast<float>(fetchValue());
    ++count;
    state = ArrayFillingSrun;
    status.setSuccess();
}

void NrfArrayDTO::format(std::string& out) const
{
    for (int32_t i = 0; i < capacity; ++i) {
        if (i > 0)
            out += ',';
        const float f = elements[i];
        if (queryOutputFormat() == IntegerOutputSrun) {
            char text[32];
            std::snprintf(text, sizeof text, "%d", static_cast<int>(truncToLong(f)));
            out += text;
        } else {
            appendNumber(out, static_cast<double>(f), queryOutputFormat());
        }
    }
}

void NrfArrayDTO::dtoFormatter(DriverSrun* driver, ParseStatusSrun& status)
{
    SYS_ASSERT(driver != nullptr && "writing numbers without a driver");
    initializeForRepetition();
    // An object a command already holds stays held; one no command holds is
    // taken for the writing only.
    const bool taken = isBusy() == FalseSrun;
    if (taken) {
        lock(driver, status);
        if (!status.isSuccess())
            return;
    }
    std::string text;
    text.reserve(static_cast<size_t>(capacity) * NRF_TEXT_SIZE_SRUN);
    format(text);
    // The value ends as the last element, as writing it through the setters leaves it.
    if (capacity > 0) {
        const float last = elements[capacity - 1];
        if (queryOutputFormat() == IntegerOutputSrun)
            setLongValue(truncToLong(last));
        else
            setFloatValue(last);
    }
    count = capacity;
    driver->putBufCopy(text.data(), static_cast<int32_t>(text.size()));
    // A copy went out: nothing of the object is waited for.
    if (taken)
        unlock();
    else
        outputComplete();
    status.setSuccess();
    terminateFromRepetition();
}
