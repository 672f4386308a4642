// A driver that reads commands from a file; the file is opened at construction.
#pragma once
#include <cstdio>

#include "remote/parser/stream_driver_srun.h"

class ParseStatusSrun;

class FilePseudoDriverSrun : public StreamDriverSrun {
public:
    // A file that cannot be opened leaves error 256 ("File name not found") with
    // the path in status and gives end of input at once; success otherwise.
    FilePseudoDriverSrun(GenericDriverSrun* primary, const char* path, ParseStatusSrun& status,
                         int translationMode, bool interactive);
    ~FilePseudoDriverSrun() override;

    bool isOpen() const { return input != nullptr; }
};
