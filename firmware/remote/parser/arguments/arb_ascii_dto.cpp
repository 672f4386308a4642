/*
 * Holds response text in a buffer that is either its own or lent by the caller; owner tells which,
 * and releaseBuffer deletes only an owned one. dataLength is the part that was set and bufferSize
 * the whole buffer, and both output paths go by bufferSize. The driver is lent the buffer and not
 * given a copy.
 */
#include "remote/parser/arguments/arb_ascii_dto.h"

#include <cstring>

#include "platform/sys_assert.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/help_buffer_srun.h"

ArbAsciiDTO::ArbAsciiDTO(const char* text)
{
    SYS_ASSERT(text != nullptr && "arbitrary ASCII data missing");
    const size_t n = std::strlen(text);
    // The terminating zero is stored but not counted: "abc" takes four bytes, and both lengths are
    // 3.
    buffer = new char[n + 1];
    std::memcpy(buffer, text, n + 1);
    owner = TrueSrun;
    dataLength = static_cast<int32_t>(n);
    bufferSize = dataLength;
}

ArbAsciiDTO::ArbAsciiDTO(char* data, int32_t size, BoolSrun copy, BoolSrun ownerFlag)
{
    SYS_ASSERT(size >= 0 && "arbitrary ASCII data of negative size");
    if (copy == FalseSrun && data != nullptr) {
        buffer = data;
        owner = ownerFlag;
        dataLength = size;
        bufferSize = size;
        return;
    }
    // The buffer starts zeroed, with one byte more than bufferSize tells, so a text that fills it
    // is still followed by a zero. Without data, dataLength stays 0.
    buffer = new char[static_cast<size_t>(size) + 1]();
    owner = TrueSrun;
    bufferSize = size;
    if (data != nullptr)
        setValue(data, size, TrueSrun, TrueSrun);
}

ArbAsciiDTO::~ArbAsciiDTO() { releaseBuffer(); }

void ArbAsciiDTO::releaseBuffer()
{
    if (owner == TrueSrun)
        delete[] buffer;
    buffer = nullptr;
}

void ArbAsciiDTO::setValue(char* data, int32_t length, BoolSrun copy, BoolSrun ownerFlag)
{
    SYS_ASSERT(data != nullptr && "arbitrary ASCII data missing");
    if (length == -1)
        length = static_cast<int32_t>(std::strlen(data));
    SYS_ASSERT(length >= 0);
    if (copy == TrueSrun) {
        SYS_ASSERT(length <= bufferSize && "arbitrary ASCII data larger than its buffer");
        // memmove allows data to point into this same buffer.
        std::memmove(buffer, data, static_cast<size_t>(length));
    } else {
        // Passing the current buffer again must not delete it, since it is kept as the new one.
        if (data != buffer)
            releaseBuffer();
        buffer = data;
        bufferSize = length;
        owner = ownerFlag;
    }
    dataLength = length;
    selfCheck();
}

void ArbAsciiDTO::parse(DriverSrun*, ParseStatusSrun&, SuffixDTO*)
{
    SYS_ASSERT(false && "arbitrary ASCII data is never read");
}

void ArbAsciiDTO::errorForParseToPDUS(ErrorCodeSrun&, const char*&)
{
    SYS_ASSERT(false && "arbitrary ASCII data is never read");
}

void ArbAsciiDTO::generateHelpString(HelpBufferSrun& help) { help << "<arbitrary ascii data>"; }

void ArbAsciiDTO::selfCheck() const
{
    SYS_ASSERT(classType() == arbAsciiDTO);
    SYS_ASSERT(buffer != nullptr && dataLength >= 0 && dataLength <= bufferSize);
}

void ArbAsciiDTO::makeStatic()
{
    SYS_ASSERT(owner == FalseSrun && "arbitrary ASCII data that owns its buffer made static");
    DTO::makeStatic();
}

void ArbAsciiDTO::dtoFormatter(DriverSrun* driver, ParseStatusSrun& status)
{
    SYS_ASSERT(driver != nullptr && "writing arbitrary ASCII data without a driver");
    status.setSuccess();
    if (bufferSize > 0) {
        // putBuf lends the buffer, so the object is locked first; if that fails, nothing is
        // written.
        lockForLentOutput(driver, status);
        if (!status.isSuccess())
            return;
        driver->putBuf(buffer, bufferSize);
    } else {
        // With no buffer lent there is no output to wait for, so the object is reported complete
        // at once.
        outputComplete();
    }
    driver->arbDataNLRequired();
    status.setSuccess();
}

void ArbAsciiDTO::format(std::string& out) const { out.append(buffer, static_cast<size_t>(bufferSize)); }
