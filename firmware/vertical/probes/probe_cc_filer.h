// The probe calibration file of an attached accessory chain: a text file under
// "C:/vxBoot/calCons/", one directory per port and model chain, named by the
// serial number, that the channel context reads back whenever the same probe is
// attached again.
//
// Format: the layout tag ("%lX  # Factory Cal Tag"), the version 1, the
// termination preference, then per bank a "# Record n" comment and the IEEE-754
// bits ("%X") of gain, imbalance, offset gain correction and offset zero. Lines
// that do not start with a hexadecimal number are skipped.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class AttachedAccessory;
struct ProbeDesc;

constexpr const char* PROBE_CAL_DIRECTORY = "C:/vxBoot/calCons/";
constexpr uint32_t PROBE_CAL_FILE_VERSION = 1;
constexpr size_t PROBE_CAL_MAX_RECORDS = 1000;

class ProbeCCFiler {
public:
    struct ProbeConfigBehaviorClass {
        float gain;
        float imbalance;
        float offsetGainCorrection;
        float offsetZero;
    };

    ProbeCCFiler() { records.reserve(64); }

    // Takes the path of the accessory chain at its port; a new path drops what was
    // read. A model or serial that would leave the folder gives no path at all.
    void setFilename(const AttachedAccessory* accessory);
    // The path built for the chain (empty when no safe path could be made).
    static std::string makePathName(const AttachedAccessory* accessory);
    const std::string& path() const { return path_; }

    bool exists() const { return exists_ != 0; }
    // Parses the file once and copies its records into the description's banks.
    void read(ProbeDesc* description);
    // 0 when the file was written; -1 (and a log line) when it could not be.
    int32_t write(const ProbeDesc* description);
    void erase();
    void clear();

    // The parsed records (tests, the shell).
    const std::vector<ProbeConfigBehaviorClass>& parsedRecords() const { return records; }
    uint32_t termPreference() const { return termPreference_; }

private:
    void parseFile(FILE* file);
    bool outputToFile(FILE* file, const ProbeDesc* description);
    void complainCantWrite() const;

    uint32_t termPreference_ = 0;
    std::vector<ProbeConfigBehaviorClass> records;
    std::string path_;
    int exists_ = 0;
    int loaded = 0;
};
