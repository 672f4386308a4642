// Device names onto named pipes. The peer-present check opens the PC's write
// pipe without waiting: the open fails (ENXIO) exactly when no process holds the
// pipe for reading, which is what a dead or absent peer leaves behind.
#include "device_folder.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "base/settings.h"

namespace mvlfiles {
namespace {

const char kDevicesPrefix[] = "\\\\?\\devices#";

bool safeWord(const std::string& s, const char* extra)
{
    if (s.empty() || s.size() > 64)
        return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && std::strchr(extra, c) == nullptr)
            return false;
    return true;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case, or empty.
std::string guidFolder(const std::string& guid)
{
    if (guid.size() != 38 || guid.front() != '{' || guid.back() != '}')
        return "";
    std::string out = guid;
    for (size_t k = 1; k + 1 < out.size(); ++k) {
        bool dash = k == 9 || k == 14 || k == 19 || k == 24;
        if (dash ? out[k] != '-' : !std::isxdigit(static_cast<unsigned char>(out[k])))
            return "";
        out[k] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[k])));
    }
    return out;
}

std::string instanceFolder(const std::string& runtime, const std::string& guid, const std::string& instance)
{
    return runtime + "/devices/" + guid + "/" + instance;
}

bool isFifo(const std::string& path)
{
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

}  // namespace

bool isDeviceName(const std::string& name)
{
    return name.rfind("\\\\.\\", 0) == 0 || name.rfind("\\\\?\\", 0) == 0;
}

bool deviceNode(const std::string& name, const std::string& runtime, DeviceNode& node)
{
    node = DeviceNode{};
    if (name.size() == 11 && name.rfind("\\\\.\\", 0) == 0) {
        std::string dev = name.substr(4);
        for (char& c : dev)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (dev.rfind("DBIO", 0) != 0 || !std::isdigit(static_cast<unsigned char>(dev[4])) ||
            !std::isdigit(static_cast<unsigned char>(dev[5])) || !std::isdigit(static_cast<unsigned char>(dev[6])))
            return false;
        const std::string dir = win32::dataRoot() + "/dbios/";
        node.link = true;
        if (dev == "DBIO005" || dev == "DBIO006") {
            node.streamPair = true;
            node.readPipe = dir + (dev == "DBIO005" ? "GPIBIO.out" : "GPIBCTL.out");
            node.writePipe = dev == "DBIO005" ? dir + "GPIBIO.in" : "";
            return true;
        }
        node.readPipe = node.writePipe = dir + dev;
        return true;
    }
    if (name.rfind(kDevicesPrefix, 0) != 0)
        return false;
    std::string rest = name.substr(sizeof kDevicesPrefix - 1);
    size_t hash = rest.find('#');
    if (hash == std::string::npos)
        return false;
    std::string guid = guidFolder(rest.substr(0, hash));
    std::string instance = rest.substr(hash + 1);
    if (guid.empty() || !safeWord(instance, "_-"))
        return false;
    std::string folder = instanceFolder(runtime, guid, instance);
    node.readPipe = folder + "/to_pc";
    node.writePipe = folder + "/from_pc";
    node.controlFile = folder + "/control";
    return true;
}

bool peerPresent(const std::string& pipe)
{
    if (!isFifo(pipe))
        return false;
    int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

std::vector<std::string> presentInstances(const std::string& runtime, const std::string& guidText)
{
    std::vector<std::string> out;
    std::string guid = guidFolder(guidText);
    if (guid.empty())
        return out;
    std::string folder = runtime + "/devices/" + guid;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return out;
    while (dirent* e = readdir(dir)) {
        std::string instance = e->d_name;
        if (safeWord(instance, "_-") && peerPresent(folder + "/" + instance + "/from_pc"))
            out.push_back(instance);
    }
    closedir(dir);
    std::sort(out.begin(), out.end());
    return out;
}

std::string interfacePath(const std::string& guidText, const std::string& instance)
{
    return kDevicesPrefix + guidFolder(guidText) + "#" + instance;
}

bool publishDevice(const std::string& runtime, const std::string& guidText, const std::string& instance,
                   PublishedDevice& device)
{
    std::string guid = guidFolder(guidText);
    if (guid.empty() || !safeWord(instance, "_-"))
        return false;
    device.folder = instanceFolder(runtime, guid, instance);
    std::error_code ec;
    std::filesystem::create_directories(device.folder, ec);
    for (const char* pipe : {"/to_pc", "/from_pc"})
        if (mkfifo((device.folder + pipe).c_str(), 0600) != 0 && errno != EEXIST)
            return false;
    std::ofstream(device.folder + "/control", std::ios::trunc);
    // Read and write: neither open waits for the PC, and the peer counts as the
    // reader of "from_pc" that makes the interface present.
    device.toPc = open((device.folder + "/to_pc").c_str(), O_RDWR | O_CLOEXEC);
    device.fromPc = open((device.folder + "/from_pc").c_str(), O_RDWR | O_CLOEXEC);
    return device.toPc >= 0 && device.fromPc >= 0;
}

}  // namespace mvlfiles
