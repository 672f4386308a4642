#include "remote/parser/file_pseudo_driver_srun.h"

#include <cstring>

#include "remote/parser/ee_info_srun.h"
#include "remote/parser/host_services_srun.h"
#include "vxfs.h"

namespace {

constexpr ErrorCodeSrun kFileNotFound = 256;
constexpr ErrorCodeSrun kFileTooBig = 2259;
constexpr ErrorCodeSrun kOutOfMemory = 225;
constexpr ErrorCodeSrun kMassStorageError = 250;

}  // namespace

FilePseudoDriverSrun::FilePseudoDriverSrun(DriverSrun* primary, const char* name, ParseStatusSrun& status,
                                           TranslationModeSrun mode, BoolSrun eofOnFlush)
    : PseudoDriverSrun(primary, nullptr, mode, eofOnFlush)
{
    readFile(name, status);
}

void FilePseudoDriverSrun::readFile(const char* name, ParseStatusSrun& status)
{
    status.setSuccess();
    if (name == nullptr || std::strlen(name) > MAX_FILE_PATH_SRUN) {
        status.setError(kFileNotFound, nullptr, 0);
        return;
    }
    std::memcpy(path, name, std::strlen(name) + 1);
    // Only the instrument's disks: a path on no disk, or one that climbs out of
    // its disk, is not found.
    file = vxfsOnDisk(path) ? vxfsFopen(path, "rb") : nullptr;
    if (file == nullptr || std::fseek(file, 0, SEEK_END) != 0) {
        status.setError(kFileNotFound, path, 1);
        return;
    }
    const long size = std::ftell(file);
    if (size <= 0 || size > MAX_COMMAND_FILE_SRUN) {
        status.setError(kFileTooBig, path, 1);
        return;
    }
    data = static_cast<char*>(GpibMalloc(static_cast<size_t>(size)));
    if (data == nullptr) {
        status.setError(kOutOfMemory, path, 1);
        return;
    }
    std::rewind(file);
    if (std::fread(data, 1, static_cast<size_t>(size), file) != static_cast<size_t>(size)) {
        GpibFree(data);
        data = nullptr;
        status.setError(kMassStorageError, path, 1);
        return;
    }
    length = size;
}

FilePseudoDriverSrun::~FilePseudoDriverSrun()
{
    GpibFree(data);
    if (file != nullptr)
        std::fclose(file);
}

int FilePseudoDriverSrun::nextRawChar()
{
    if (data == nullptr || position >= length)
        return -1;
    return static_cast<unsigned char>(data[position++]);
}
