#include "remote/parser/stream_driver_srun.h"

#include "remote/parser/ee_info_srun.h"
#include "remote/parser/file_pseudo_driver_srun.h"
#include "vxfs.h"

StreamDriverSrun::StreamDriverSrun(GenericDriverSrun* primary, FILE* input, FILE* output,
                                   int translationMode, bool interactive)
    : GenericDriverSrun(nullptr),
      primary(primary),
      input(input),
      output(output),
      translationMode(translationMode),
      interactive(interactive)
{
}

void StreamDriverSrun::getMsgSrun(DriverMsgSrun& msg)
{
    if (held.getType() != NoMsgSrun) {
        msg = held;
        held = DriverMsgSrun();
        return;
    }
    if (input == nullptr) {
        msg = DriverMsgSrun(EOFMsgSrun, NLOnlyPMTSrun);
        return;
    }
    for (;;) {
        const int c = std::fgetc(input);
        if (c == EOF) {
            msg = DriverMsgSrun(EOFMsgSrun, NLOnlyPMTSrun);
            return;
        }
        if (c == '\r' && translationMode == 1)
            continue;
        msg = DriverMsgSrun(CharMsgSrun, NLOnlyPMTSrun, c);
        return;
    }
}

void StreamDriverSrun::getHighPriorityEventSrun(DriverMsgSrun& msg, int)
{
    msg = DriverMsgSrun(NoMsgSrun, NLOnlyPMTSrun);
}

void StreamDriverSrun::getBufSrun(char* buffer, int32_t size, int32_t& count, const uint8_t*, int,
                                  int, DriverMsgSrun& status)
{
    count = 0;
    status = DriverMsgSrun(NoMsgSrun, NLOnlyPMTSrun);
    while (count < size) {
        DriverMsgSrun msg;
        nextMsg(msg);
        if (msg.getType() != CharMsgSrun) {
            status = msg;
            return;
        }
        buffer[count++] = static_cast<char>(msg.getChar8Bit());
    }
}

int StreamDriverSrun::putBackMsgSrun(const DriverMsgSrun& msg)
{
    if (held.getType() != NoMsgSrun)
        return 0;
    held = msg;
    return 1;
}

void StreamDriverSrun::putBufSrun(const char* bytes, int32_t length) { putBufCopySrun(bytes, length); }

void StreamDriverSrun::putBufCopySrun(const char* bytes, int32_t length)
{
    if (output != nullptr && bytes != nullptr && length > 0)
        std::fwrite(bytes, 1, static_cast<size_t>(length), output);
}

void StreamDriverSrun::sendMsgSrun(const DriverMsgSrun& msg)
{
    if (msg.getType() != RMTMsgSrun || output == nullptr)
        return;
    std::fputc('\n', output);
    if (interactive)
        std::fflush(output);
}

void StreamDriverSrun::setRegistersSrun(uint16_t statusByte, uint16_t enableMask)
{
    if (primary != nullptr)
        primary->setRegisters(statusByte, enableMask);
}

FilePseudoDriverSrun::FilePseudoDriverSrun(GenericDriverSrun* primary, const char* path,
                                           ParseStatusSrun& status, int translationMode,
                                           bool interactive)
    : StreamDriverSrun(primary, nullptr, nullptr, translationMode, interactive)
{
    input = path != nullptr ? vxfsFopen(path, "rb") : nullptr;
    if (input == nullptr)
        status.setError(256, path != nullptr ? path : "", 1);
    else
        status.setSuccess();
}

FilePseudoDriverSrun::~FilePseudoDriverSrun()
{
    if (input != nullptr)
        std::fclose(input);
}
