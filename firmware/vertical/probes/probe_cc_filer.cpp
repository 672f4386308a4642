#include "vertical/probe_cc_filer.h"

#include <cctype>
#include <cstring>

#include "diagnostics/cal_channel_banks.h"
#include "platform/log/sys_log.h"
#include "vertical/accessory_port.h"
#include "vertical/attached_accessory.h"
#include "vertical/probe_desc.h"
#include "vxfs.h"

namespace {

constexpr int kLineBytes = 100;

// A path component from an accessory's memory must stay one component: no
// separator, no drive, no way up.
bool safeComponent(const std::string& text)
{
    return text.find_first_of("/\\:") == std::string::npos && text.find("..") == std::string::npos;
}

uint32_t floatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float bitsFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The next line whose first non-blank text is a hexadecimal number.
bool readHex(FILE* file, unsigned long* value)
{
    char line[kLineBytes];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        const char* p = line;
        while (*p == ' ' || *p == '\t')
            ++p;
        if (std::isxdigit(static_cast<unsigned char>(*p)) && std::sscanf(p, "%lx", value) == 1)
            return true;
    }
    return false;
}

bool isDirectory(const std::string& path)
{
    return vxfsExists(path.c_str()) && vxfsFileSize(path.c_str()) < 0;
}

}  // namespace

std::string ProbeCCFiler::makePathName(const AttachedAccessory* accessory)
{
    if (accessory == nullptr || accessory->port() == nullptr)
        return std::string();
    char portName[24];
    std::snprintf(portName, sizeof portName, "%s%d", "probe", accessory->port()->index + 1);
    std::string path = std::string(PROBE_CAL_DIRECTORY) + portName;
    for (const AttachedAccessory* a = accessory; a != nullptr; a = a->input()) {
        const std::string model = a->calModel();
        if (!model.empty()) {
            if (!safeComponent(model))
                return std::string();
            path += "/" + model;
        }
        const std::string& serial = a->serialNumber();
        if (!serial.empty() && serial.find('/') == std::string::npos) {
            if (!safeComponent(serial))
                return std::string();
            path += "/" + serial;
        }
    }
    return path + ".cal";
}

void ProbeCCFiler::setFilename(const AttachedAccessory* accessory)
{
    const std::string newPath = makePathName(accessory);
    if (newPath == path_)
        return;
    clear();
    path_ = newPath;
    exists_ = !path_.empty() && vxfsExists(path_.c_str()) && vxfsFileSize(path_.c_str()) >= 0 ? 1 : 0;
}

void ProbeCCFiler::clear()
{
    records.clear();
    termPreference_ = 0;
    loaded = 0;
}

void ProbeCCFiler::parseFile(FILE* file)
{
    clear();
    unsigned long tag = 0;
    unsigned long version = 0;
    unsigned long preference = 0;
    if (!readHex(file, &tag) || tag != extndTag || !readHex(file, &version) || version != PROBE_CAL_FILE_VERSION ||
        !readHex(file, &preference))
        return;
    termPreference_ = static_cast<uint32_t>(preference);
    while (records.size() < PROBE_CAL_MAX_RECORDS) {
        unsigned long v[4];
        for (unsigned long& x : v)
            if (!readHex(file, &x))
                return;
        records.push_back({bitsFloat(static_cast<uint32_t>(v[0])), bitsFloat(static_cast<uint32_t>(v[1])),
                           bitsFloat(static_cast<uint32_t>(v[2])), bitsFloat(static_cast<uint32_t>(v[3]))});
    }
}

void ProbeCCFiler::read(ProbeDesc* description)
{
    if (exists_ && !loaded) {
        FILE* file = vxfsFopen(path_.c_str(), "r");
        if (file == nullptr) {
            SYS_syncLogMsg("ProbeCCFiler: can't open file %s to read.\n", reinterpret_cast<_Vx_usr_arg_t>(path_.c_str()));
        } else {
            parseFile(file);
            std::fclose(file);
        }
        loaded = 1;
    }
    if (!exists_ || !loaded || description == nullptr)
        return;
    description->flags = static_cast<uint8_t>((description->flags & 0x0F) | ((termPreference_ & 0x0F) << 4));
    for (size_t i = 0; i < records.size() && i < description->bankCount; ++i) {
        ProbeConfigBehavior& bank = description->behaviors[i];
        bank.gain = records[i].gain;
        bank.imbalance = records[i].imbalance;
        bank.offsetGainCorrection = records[i].offsetGainCorrection;
        bank.offsetZero = records[i].offsetZero;
    }
}

bool ProbeCCFiler::outputToFile(FILE* file, const ProbeDesc* description)
{
    bool ok = std::fprintf(file, "%lX  # Factory Cal Tag\n", static_cast<unsigned long>(extndTag)) > 0 &&
              std::fprintf(file, "%lX\n", static_cast<unsigned long>(PROBE_CAL_FILE_VERSION)) > 0 &&
              std::fprintf(file, "%lX  # Termination preference\n",
                           static_cast<unsigned long>(description->flags >> 4)) > 0;
    for (unsigned long n = 0; ok && n < description->bankCount; ++n) {
        const ProbeConfigBehavior& bank = description->behaviors[n];
        ok = std::fprintf(file, "\n# Record %lu\n", n) > 0 && std::fprintf(file, "%X\n", floatBits(bank.gain)) > 0 &&
             std::fprintf(file, "%X\n", floatBits(bank.imbalance)) > 0 &&
             std::fprintf(file, "%X\n", floatBits(bank.offsetGainCorrection)) > 0 &&
             std::fprintf(file, "%X\n", floatBits(bank.offsetZero)) > 0 && std::fprintf(file, "\n") > 0;
    }
    ok = (std::fflush(file) == 0) && ok;
    if (!ok)
        complainCantWrite();
    return ok;
}

void ProbeCCFiler::complainCantWrite() const
{
    SYS_syncLogMsg("ProbeCCFiler: can't write to file %s\n", reinterpret_cast<_Vx_usr_arg_t>(path_.c_str()));
}

int32_t ProbeCCFiler::write(const ProbeDesc* description)
{
    if (path_.empty() || description == nullptr) {
        SYS_logMsg("ProbeCCFiler: no safe file name for this probe; calibration not saved\n");
        return -1;
    }
    if (exists_) {
        FILE* probe = vxfsFopen(path_.c_str(), "r");
        if (probe == nullptr)
            exists_ = 0;
        else
            std::fclose(probe);
    }
    if (!exists_) {
        const size_t prefix = std::strlen(PROBE_CAL_DIRECTORY);
        for (size_t slash = path_.find('/', prefix - 1); slash != std::string::npos; slash = path_.find('/', slash + 1)) {
            const std::string folder = path_.substr(0, slash);
            if (!isDirectory(folder) && vxfsMkdir(folder.c_str()) != 0 && !isDirectory(folder)) {
                SYS_syncLogMsg("ProbeCCFiler: can't create subdirectory %s\n", reinterpret_cast<_Vx_usr_arg_t>(folder.c_str()));
                return -1;
            }
        }
    }
    FILE* file = vxfsFopen(path_.c_str(), "w");
    if (file == nullptr) {
        SYS_syncLogMsg("ProbeCCFiler: can't open file %s for write.\n", reinterpret_cast<_Vx_usr_arg_t>(path_.c_str()));
        return -1;
    }
    const bool ok = outputToFile(file, description);
    const bool closed = std::fclose(file) == 0;
    if (ok && !closed)
        complainCantWrite();
    exists_ = 1;
    clear();
    return ok && closed ? 0 : -1;
}

void ProbeCCFiler::erase()
{
    clear();
    if (exists_) {
        vxfsRemove(path_.c_str());
        exists_ = 0;
    }
}
