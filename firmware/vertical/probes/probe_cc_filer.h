// The probe calibration file of an attached accessory. Files are not kept on this
// instrument yet: no file ever exists, reading finds nothing and writing stores
// nothing (both report it), so every probe runs on its nominal records.
#pragma once
#include <cstdint>
#include <string>

struct ProbeDesc;

class ProbeCCFiler {
public:
    void setFileName(const char* name) { fileName = name != nullptr ? name : ""; }
    const char* getFileName() const { return fileName.c_str(); }

    bool exists() const { return false; }
    // 0 when the description was read, -1 when there is no file.
    int32_t read(ProbeDesc* description) const;
    // 0 when written, -1 when the file could not be written.
    int32_t write(const ProbeDesc* description) const;
    void erase() const {}

private:
    std::string fileName;
};
