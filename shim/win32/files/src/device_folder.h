// Where the PC's devices live on the host.
//
// Link devices ("\\.\DBIO008" ...): the named pipe "<data root>/dbios/DBIOnnn"
// that the board's kernel serves; the board holds it open while it runs. The
// virtual GPIB channel's two are the board's stream pipes, opened in the board's
// order: "\\.\DBIO005" writes "GPIBIO.in" and reads "GPIBIO.out", "\\.\DBIO006"
// reads "GPIBCTL.out".
//
// Device interfaces: a peer program publishes instance I of interface class G as
// the folder "<runtime>/devices/{G}/I" with two named pipes, "to_pc" (the peer
// writes, the PC reads) and "from_pc" (the PC writes, the peer reads), and the
// file "control", to which the PC appends one line per control code. The peer
// keeps both pipes open for reading and writing while it publishes; an interface
// whose "from_pc" has no reader (the peer ended, even by SIGKILL) is not present.
// Its Win32 path is "\\?\devices#{G}#I".
#pragma once
#include <string>
#include <vector>

namespace mvlfiles {

struct DeviceNode {
    std::string readPipe;      // the PC reads here
    std::string writePipe;     // the PC writes here
    std::string controlFile;   // control codes are recorded here (empty: none)
    bool link = false;         // a "\\.\DBIOnnn" device
    bool streamPair = false;   // the board's stream pipes: the PC makes its read pipe
};

// The node of a Win32 device name ("\\.\DBIO010", "\\?\devices#{G}#I"); false
// for a name that is no device of ours.
bool deviceNode(const std::string& name, const std::string& runtime, DeviceNode& node);
bool isDeviceName(const std::string& name);

// A reader holds the pipe open: its peer is there.
bool peerPresent(const std::string& pipe);

// The published and present instances of an interface class, in name order.
std::vector<std::string> presentInstances(const std::string& runtime, const std::string& guidText);
std::string interfacePath(const std::string& guidText, const std::string& instance);

// The peer's side: publishes an instance, opening both pipes (false on failure).
// The instance is present while the peer keeps fromPc open; its end, even by
// SIGKILL, takes it away.
struct PublishedDevice {
    int toPc = -1;     // write the device's bytes here
    int fromPc = -1;   // read what the PC wrote here
    std::string folder;
};
bool publishDevice(const std::string& runtime, const std::string& guidText, const std::string& instance,
                   PublishedDevice& device);

}  // namespace mvlfiles
