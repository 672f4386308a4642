#include "remote/commands/file_system_actions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "hostlink/gpib/gpib_actions.h"
#include "hostlink/gpib/gpib_service_actions.h"
#include "ioLib.h"
#include "platform/sys_assert.h"
#include "remote/parser/arguments/async_dto.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "vxfs.h"
#include "waveform/ref_wfm_file.h"

namespace {

constexpr int32_t kEventMassStorage = 250;
constexpr int32_t kEventNameNotFound = 256;
constexpr int32_t kEventFileNameError = 257;
constexpr int32_t kEventFileTooBig = 2259;

constexpr const char* kRootDirectory = "C:\\";
constexpr size_t kPathBytes = 256;
constexpr size_t kCwdBytes = 512;

DTO* argumentAt(DTOListSrun* arguments, int i)
{
    DTO* argument = arguments != nullptr ? arguments->fetch(i) : nullptr;
    SYS_ASSERT(argument != nullptr);
    return argument;
}

// Argument i, ended at its parsed length, as a path on the disks; false (and the
// path empty) when the rule refuses it or it would not fit.
bool pathOf(DTOListSrun* arguments, int i, char (&path)[kPathBytes])
{
    StringBufDTO* text = argumentAt(arguments, i)->asStringBufDTO();
    SYS_ASSERT(text != nullptr);
    int length = 0;
    const char* bytes = text->value(length);
    const std::string name(bytes != nullptr ? bytes : "", bytes != nullptr ? static_cast<size_t>(length) : 0);
    return gpibFormatFilePath(name.c_str(), kRootDirectory, path, sizeof path) == 0;
}

void fail(ParseStatusSrun& status, int32_t code)
{
    status.setError(code, nullptr, nullptr);
}

// Runs one platform call on the formatted path of the first argument; 257 when
// the name is refused or the call fails.
template <typename Call>
void onePathCall(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, ParseStatusSrun& status,
                 Call call)
{
    gpibNoteChannel(processor, driver);
    char path[kPathBytes];
    if (!pathOf(arguments, 0, path) || call(path) != 0) {
        fail(status, kEventFileNameError);
        return;
    }
    status.setSuccess();
}

struct FileCloser {
    void operator()(FILE* file) const
    {
        if (file != nullptr)
            std::fclose(file);
    }
};

}  // namespace

void gpibFileSysCopy(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun*,
                     ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    char from[kPathBytes];
    char to[kPathBytes];
    // A name the rule refuses fails as a copy that cannot open its file does.
    if (!pathOf(arguments, 0, from) || !pathOf(arguments, 1, to)) {
        fail(status, kEventMassStorage);
        return;
    }
    if (binFileCopy(from, to) != 0) {
        vxfsRemove(to);
        fail(status, kEventMassStorage);
        return;
    }
    status.setSuccess();
}

void gpibFileSysRename(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun*,
                       ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    char from[kPathBytes];
    char to[kPathBytes];
    if (!pathOf(arguments, 0, from) || !pathOf(arguments, 1, to)) {
        fail(status, kEventFileNameError);
        return;
    }
    // A copy already made stays when only the removal fails.
    if (binFileCopy(from, to) != 0 || vxfsRemove(from) != 0) {
        fail(status, kEventFileNameError);
        return;
    }
    status.setSuccess();
}

void gpibFileSysDelete(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun*,
                       ParseStatusSrun& status)
{
    onePathCall(processor, arguments, driver, status, [](const char* path) { return vxfsRemove(path); });
}

void gpibFileSysMkdir(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun*,
                      ParseStatusSrun& status)
{
    onePathCall(processor, arguments, driver, status, [](const char* path) { return vxfsMkdir(path); });
}

void gpibFileSysRmdir(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun*,
                      ParseStatusSrun& status)
{
    onePathCall(processor, arguments, driver, status, [](const char* path) { return vxfsRmdir(path); });
}

void gpibFileSysCwd(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun*,
                    ParseStatusSrun& status)
{
    onePathCall(processor, arguments, driver, status,
                [](const char* path) { return ioDefPathSet(path) == OK ? 0 : -1; });
}

void gpibFileSysPwd(CPSrun* processor, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver,
                    HeaderSrun*, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    char directory[kCwdBytes] = {};
    ioDefPathGet(directory);
    auto* answer = new StringBufDTO(directory, static_cast<int>(std::strlen(directory)));
    answer->makeDynamic();
    responses->add(answer, status);
}

void gpibDirFormatter(CPSrun*, DriverSrun* driver, ParseStatusSrun& status, intptr_t, intptr_t, intptr_t,
                      intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t)
{
    std::vector<std::string> names;
    if (vxfsReadDir("c:", &names) != 0) {
        driver->putBuf("\"\"");
        status.setSuccess();
        return;
    }
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            out += ',';
        out += '"';
        // A quote inside a name is doubled so that the name stays one string.
        for (char c : names[i]) {
            if (c == '"')
                out += '"';
            out += c;
        }
        out += '"';
    }
    if (!out.empty())
        driver->putBufCopy(out.data(), static_cast<int32_t>(out.size()));
    status.setSuccess();
}

void gpibFileSysDir(CPSrun* processor, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver,
                    HeaderSrun*, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    auto* answer = new AsyncDTO(processor, gpibDirFormatter, 0);
    answer->makeDynamic();
    responses->add(answer, status);
}

void gpibFileSysReadFile(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun*,
                         ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    char path[kPathBytes];
    if (!pathOf(arguments, 0, path)) {
        fail(status, kEventNameNotFound);
        return;
    }
    // Read only: a file that may not be written can still be read.
    std::unique_ptr<FILE, FileCloser> file(vxfsFopen(path, "rb"));
    if (file == nullptr || std::fseek(file.get(), 0, SEEK_END) != 0) {
        fail(status, kEventNameNotFound);
        return;
    }
    const long size = std::ftell(file.get());
    if (size < 0) {
        fail(status, kEventNameNotFound);
        return;
    }
    std::rewind(file.get());
    if (size > kGpibFileBlockMax) {
        fail(status, kEventFileTooBig);
        return;
    }
    std::unique_ptr<char, decltype(&std::free)> data(static_cast<char*>(std::malloc(size > 0 ? size : 1)),
                                                      &std::free);
    if (data == nullptr) {
        fail(status, kEventFileTooBig);
        return;
    }
    if (std::fread(data.get(), 1, static_cast<size_t>(size), file.get()) != static_cast<size_t>(size)) {
        fail(status, kEventMassStorage);
        return;
    }
    driver->signalMEPL(ValidQuerySignalSrun);
    driver->putBufCopy(data.get(), static_cast<int32_t>(size));
    // The processor ends the response with its terminator at the end of the
    // message, as it ends every answer.
    processor->responsePending = TrueSrun;
    if (std::fclose(file.release()) != 0) {
        fail(status, kEventMassStorage);
        return;
    }
    status.setSuccess();
}

void gpibFileSysWriteFile(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun*,
                          ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    char path[kPathBytes];
    if (!pathOf(arguments, 0, path)) {
        fail(status, kEventFileNameError);
        return;
    }
    BlockDTO* block = argumentAt(arguments, 1)->asBlockDTO();
    SYS_ASSERT(block != nullptr);
    FILE* file = vxfsFopen(path, "wb");
    if (file == nullptr) {
        fail(status, kEventFileNameError);
        return;
    }
    const size_t length = static_cast<size_t>(block->dataLength());
    const bool written = (length == 0 || std::fwrite(block->buffer(), 1, length, file) == length) &&
                         std::fflush(file) == 0;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        // A file that did not get all its bytes does not remain.
        vxfsRemove(path);
        fail(status, kEventMassStorage);
        return;
    }
    status.setSuccess();
}
