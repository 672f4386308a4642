#include "board_boot.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "acqboard.h"
#include "acqproc_flash_sim.h"
#include "acqproc_sim.h"
#include "boardsim.h"
#include "dsy_sim.h"
#include "gpib_chip_sim.h"
#include "ioLib.h"
#include "pai_sim.h"
#include "ramDrv.h"
#include "vxfs.h"

namespace fs = std::filesystem;

namespace {

// The instrument's hard disk: 1 GiB of 512-byte blocks. The geometry must stay the
// same from run to run, or the disk made earlier would no longer mount.
constexpr int kBootDiskBlockSize = 512;
constexpr int kBootDiskBlocks = 2 * 1024 * 1024;
constexpr int kBootDiskBlocksPerTrack = 32;
// Where the calibration-constant store keeps its bank files.
constexpr const char* kFactoryBankFolder = "C:\\vxBoot\\calCons";

bool takeValue(int argc, char** argv, int& k, const std::string& arg, const std::string& name,
               std::string& value, std::string& error)
{
    if (arg.size() > name.size() && arg.compare(0, name.size() + 1, name + "=") == 0) {
        value = arg.substr(name.size() + 1);
        return true;
    }
    if (k + 1 >= argc) {
        error = name + " needs a value";
        return false;
    }
    value = argv[++k];
    return true;
}

// A host file into the boot disk's folder `folder`.
bool copyOne(const fs::path& from, const std::string& folder, std::string& error)
{
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        error = "cannot read " + from.string();
        return false;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string target = folder + "\\" + from.filename().string();
    FILE* out = vxfsFopen(target.c_str(), "wb");
    if (!out) {
        error = "cannot write " + target;
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    ok = std::fclose(out) == 0 && ok;
    if (!ok)
        error = "boot disk full while writing " + target;
    return ok;
}

}  // namespace

const char* rtboardUsage()
{
    return "usage: rtboard [--firmware LIB] [--startup-dir DIR] [--script FILE] [--data-root DIR]"
           " [--no-shell]\n"
           "  --firmware LIB     firmware object to load (libinstfw.so)\n"
           "  --startup-dir DIR  start-up files (MvlScope.DBF ...), copied onto the boot disk C:\\vxBoot\n"
           "  --script FILE      start-up script, one shell line per line, run before the shell\n"
           "  --data-root DIR    folder of the NVRAM image and the disks\n"
           "                     (default $MVL_DATA_ROOT, else ~/.local/state/mvlscope)\n"
           "  --no-shell         end after the script instead of serving the shell\n";
}

std::string rtboardDefaultDataRoot()
{
    if (const char* env = std::getenv("MVL_DATA_ROOT"); env && *env)
        return env;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state)
        return std::string(state) + "/mvlscope";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/state/mvlscope";
    return "/tmp/mvlscope";
}

bool rtboardParseOptions(int argc, char** argv, RtboardOptions& options, std::string& error)
{
    options = RtboardOptions{};
    options.dataRoot = rtboardDefaultDataRoot();
    for (int k = 1; k < argc; ++k) {
        std::string arg = argv[k];
        auto is = [&](const std::string& name) {
            return arg == name || arg.compare(0, name.size() + 1, name + "=") == 0;
        };
        bool ok = true;
        if (is("--firmware"))
            ok = takeValue(argc, argv, k, arg, "--firmware", options.firmware, error);
        else if (is("--startup-dir"))
            ok = takeValue(argc, argv, k, arg, "--startup-dir", options.startupDir, error);
        else if (is("--script"))
            ok = takeValue(argc, argv, k, arg, "--script", options.script, error);
        else if (is("--data-root"))
            ok = takeValue(argc, argv, k, arg, "--data-root", options.dataRoot, error);
        else if (arg == "--no-shell")
            options.shell = false;
        else if (arg == "--help" || arg == "-h")
            options.help = true;
        else {
            error = "unknown argument: " + arg;
            return false;
        }
        if (!ok)
            return false;
    }
    if (options.dataRoot.empty()) {
        error = "--data-root must not be empty";
        return false;
    }
    return true;
}

bool rtboardCopyStartupFiles(const std::string& dir, std::string& error)
{
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) {
        error = "cannot read start-up directory " + dir + ": " + ec.message();
        return false;
    }
    for (const fs::directory_entry& entry : it) {
        if (!entry.is_regular_file(ec))
            continue;
        if (!copyOne(entry.path(), kBootDiskName, error))
            return false;
    }
    return true;
}

bool rtboardPrepareBoard(const RtboardOptions& options, std::string& error)
{
    std::error_code ec;
    fs::create_directories(options.dataRoot, ec);
    if (ec) {
        error = "cannot create data root " + options.dataRoot + ": " + ec.message();
        return false;
    }
    vxfsSetDataRoot(options.dataRoot);
    boardsimSetNvramFile(options.dataRoot + "/nvram.img");
    // A new board leaves the factory calibrated: its EEPROM holds the service banks
    // the production station stored (the start-up directory's factory/eeprom.img).
    const fs::path factory = options.startupDir.empty() ? fs::path() : fs::path(options.startupDir) / "factory";
    const fs::path eeprom = fs::path(options.dataRoot) / "eeprom.img";
    const bool newBoard = !factory.empty() && !fs::exists(eeprom, ec) && fs::exists(factory / "eeprom.img", ec);
    if (newBoard) {
        fs::copy_file(factory / "eeprom.img", eeprom, ec);
        if (ec) {
            error = "cannot copy the factory EEPROM image: " + ec.message();
            return false;
        }
    }
    // The board's serial EEPROM keeps its cells across restarts as the NVRAM does.
    acqboardIicEepromSetImageFile(eeprom.string());
    if (const char* silent = std::getenv("MVL_EEPROM_SILENT"); silent && std::strcmp(silent, "1") == 0)
        acqboardIicEepromSetSilent(true);
    // The processor board's DIP switches as set before power-on (the power-up tests'
    // bits among them).
    if (const char* dip = std::getenv("MVL_DIP_SWITCHES"); dip && *dip)
        boardsimSetDipSwitches(static_cast<int>(std::strtol(dip, nullptr, 0)) & 0xFFFF);
    // The acquisition board's devices: co-processor behind its UART (and its
    // programming interface on the SPI lines) and the PAI chip with its DMA.
    acqprocSimInstall();
    acqprocFlashSimInstall();
    paiSimInstall();
    // The GPIB port's interface chip and its set-up words.
    gpibChipSimInstall();
    // The display controller scans out: a vertical interval at every clock tick.
    dsySimRunVerticalInterval(true);

    BLK_DEV* disk = ramDevCreate(nullptr, kBootDiskBlockSize, kBootDiskBlocksPerTrack, kBootDiskBlocks, 0);
    if (!disk || (!dosFsDevInit(kBootDiskName, disk, nullptr) && !dosFsMkfs(kBootDiskName, disk))) {
        error = std::string("cannot make the boot disk ") + kBootDiskName;
        return false;
    }
    BLK_DEV* instrumentDisk = ramDevCreate(nullptr, kBootDiskBlockSize, kBootDiskBlocksPerTrack, kBootDiskBlocks, 0);
    if (!instrumentDisk || (!dosFsDevInit(kInstrumentDiskName, instrumentDisk, nullptr) &&
                            !dosFsMkfs(kInstrumentDiskName, instrumentDisk))) {
        error = std::string("cannot make the instrument disk ") + kInstrumentDiskName;
        return false;
    }
    // The reference waveform files' folder, made when missing.
    if (!vxfsExists("C:\\MvlScope"))
        vxfsMkdir("C:\\MvlScope");
    if (!vxfsExists(kWaveformFolder) && vxfsMkdir(kWaveformFolder) != 0) {
        error = std::string("cannot make ") + kWaveformFolder;
        return false;
    }
    if (!vxfsExists(kMaskFolder) && vxfsMkdir(kMaskFolder) != 0) {
        error = std::string("cannot make ") + kMaskFolder;
        return false;
    }
    // Its disk holds the calibration banks the factory saved against those service
    // banks.
    if (newBoard && fs::is_directory(factory / "calCons", ec) && !vxfsExists(kFactoryBankFolder)) {
        if (vxfsMkdir(kFactoryBankFolder) != 0) {
            error = std::string("cannot make ") + kFactoryBankFolder;
            return false;
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(factory / "calCons", ec))
            if (entry.is_regular_file(ec) && !copyOne(entry.path(), kFactoryBankFolder, error))
                return false;
    }
    // The board boots from this disk: relative file names resolve onto it.
    ioDefPathSet(kBootDiskName);
    if (!options.startupDir.empty() && !rtboardCopyStartupFiles(options.startupDir, error))
        return false;
    return true;
}

bool rtboardLoadFirmware(const std::string& path, std::string& error)
{
    // A bare file name would send dlopen through the library search path.
    std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    if (!dlopen(file.c_str(), RTLD_NOW | RTLD_GLOBAL)) {
        const char* why = dlerror();
        error = "cannot load firmware: " + std::string(why ? why : path);
        return false;
    }
    return true;
}
