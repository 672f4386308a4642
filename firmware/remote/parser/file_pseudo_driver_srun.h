// A pseudo driver over a command file: the whole file is read into memory when the
// driver is made; output is discarded.
#pragma once
#include <cstdio>

#include "remote/parser/pseudo_driver_srun.h"

class ParseStatusSrun;

constexpr int MAX_FILE_PATH_SRUN = 256;
constexpr long MAX_COMMAND_FILE_SRUN = 32768;

class FilePseudoDriverSrun : public PseudoDriverSrun {
public:
    // Files are reached through the kernel's disks only. status: success, or
    // 256 "File name not found" (path too long, not on a disk, not there), 2259
    // "File too big" (empty or above 32768 bytes), 225 "Out of memory", 250 "Mass
    // storage error"; after any of them the driver reads as empty input.
    FilePseudoDriverSrun(DriverSrun* primary, const char* path, ParseStatusSrun& status,
                         TranslationModeSrun mode, BoolSrun eofOnFlush);
    ~FilePseudoDriverSrun() override;

    void putChr(char) override {}

    bool isOpen() const { return file != nullptr; }
    long dataLength() const { return data != nullptr ? length : 0; }

protected:
    int nextRawChar() override;

private:
    void readFile(const char* name, ParseStatusSrun& status);

    char path[MAX_FILE_PATH_SRUN + 1] = {};
    FILE* file = nullptr;
    char* data = nullptr;
    long length = 0;
    long position = 0;
};
