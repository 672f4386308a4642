// What rtboard does before the shell: options, the data root with the NVRAM file,
// the boot disk holding the start-up files, and loading the firmware object.
#pragma once
#include <string>

struct RtboardOptions {
    std::string firmware;     // --firmware: the firmware object to load (none: a bare kernel)
    std::string startupDir;   // --startup-dir: start-up files, copied onto the boot disk
    std::string script;       // --script: start-up script run before the shell
    std::string dataRoot;     // --data-root
    bool shell = true;        // --no-shell clears it
    bool help = false;
};

// Parses "--name value" and "--name=value". False with the reason on a bad command line.
bool rtboardParseOptions(int argc, char** argv, RtboardOptions& options, std::string& error);
const char* rtboardUsage();

// $MVL_DATA_ROOT, else $XDG_STATE_HOME/mvlscope, else ~/.local/state/mvlscope.
std::string rtboardDefaultDataRoot();

// The boot disk, as the firmware names it.
constexpr const char* kBootDiskName = "C:\\vxBoot";
// The instrument's own disk (reference waveforms and exports); the boot disk stays
// its own device, the longer name matching first.
constexpr const char* kInstrumentDiskName = "C:";
constexpr const char* kWaveformFolder = "C:\\MvlScope\\Waveforms";
// The mask files' default folder.
constexpr const char* kMaskFolder = "C:\\MvlScope\\Masks";

// Data root, NVRAM file "<data root>/nvram.img", boot disk with the start-up files.
bool rtboardPrepareBoard(const RtboardOptions& options, std::string& error);
// Copies every regular file of dir onto the boot disk (replacing files of the same
// name, whatever their case); other files on the disk stay.
bool rtboardCopyStartupFiles(const std::string& dir, std::string& error);
// dlopen with RTLD_NOW | RTLD_GLOBAL, so the shell finds the firmware's symbols.
bool rtboardLoadFirmware(const std::string& path, std::string& error);
