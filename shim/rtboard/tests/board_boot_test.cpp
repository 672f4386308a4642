/*
 * Checks rtboard's option parsing, its default data root, the preparation of the board's disk and
 * memory images, and the error for firmware that cannot be loaded. The boot tests build a
 * throwaway directory tree, call rtboardPrepareBoard() on it and inspect the result both through
 * the vxfs calls and as plain host files. They then reset the vxfs devices and prepare again, as a
 * second power-up would, to see which files are refreshed and which are kept. The device and image
 * settings outlive a single call, so the order of reset, prepare and clean-up matters.
 */
#include "board_boot.h"

#include <gtest/gtest.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "acqboard.h"
#include "boardsim.h"
#include "sysLib.h"
#include "vxfs.h"

namespace fs = std::filesystem;

namespace {

// Builds an argv as main() would get it, with the program name first. The pointers lead into the
// strings of args, the function's own copy, which must not change once argv is filled.
bool parse(std::vector<std::string> args, RtboardOptions& options, std::string& error)
{
    args.insert(args.begin(), "rtboard");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    return rtboardParseOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(RtboardOptions, TheCommandLineOfRunSh)
{
    RtboardOptions o;
    std::string error;
    ASSERT_TRUE(parse({"--firmware", "b/firmware/libinstfw.so", "--startup-dir", "b/startup", "--script",
                       "b/startup/startup.cmd", "--data-root", "/tmp/root", "--no-shell"},
                      o, error))
        << error;
    EXPECT_EQ("b/firmware/libinstfw.so", o.firmware);
    EXPECT_EQ("b/startup", o.startupDir);
    EXPECT_EQ("b/startup/startup.cmd", o.script);
    EXPECT_EQ("/tmp/root", o.dataRoot);
    EXPECT_FALSE(o.shell);

    // The same options object is parsed into again on purpose: firmware and --no-shell from the
    // first call must not survive, so the parser has to start from its defaults. This line also
    // covers the "--name=value" spelling.
    ASSERT_TRUE(parse({"--script=s.cmd", "--data-root=/r"}, o, error)) << error;
    EXPECT_EQ("s.cmd", o.script);
    EXPECT_EQ("/r", o.dataRoot);
    EXPECT_TRUE(o.shell);
    EXPECT_TRUE(o.firmware.empty());
}

TEST(RtboardOptions, BadCommandLines)
{
    // The error is matched as a part of the message. "--script" with nothing behind it and
    // "--data-root=" with an empty value are separate mistakes with separate texts.
    struct Case {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--bogus"}, "unknown argument: --bogus"},
        {{"startup.cmd"}, "unknown argument: startup.cmd"},
        {{"--script"}, "--script needs a value"},
        {{"--data-root="}, "must not be empty"},
    };
    for (const Case& c : cases) {
        RtboardOptions o;
        std::string error;
        EXPECT_FALSE(parse(c.args, o, error)) << c.args[0];
        EXPECT_NE(std::string::npos, error.find(c.error)) << error;
    }
}

TEST(RtboardOptions, DataRootComesFromTheEnvironment)
{
    // MVL_DATA_ROOT is used as it stands, while the two fallbacks below get a path ending in
    // mvlscope appended. Each variable is removed before the next source is tried, since it could
    // otherwise hide it.
    setenv("MVL_DATA_ROOT", "/srv/scope", 1);
    EXPECT_EQ("/srv/scope", rtboardDefaultDataRoot());
    unsetenv("MVL_DATA_ROOT");
    setenv("XDG_STATE_HOME", "/home/u/.state", 1);
    EXPECT_EQ("/home/u/.state/mvlscope", rtboardDefaultDataRoot());
    unsetenv("XDG_STATE_HOME");
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ("/home/u/.local/state/mvlscope", rtboardDefaultDataRoot());
}

// Reads through the board's file system and not the host's, so path and name lookup are tested as
// well. A missing file gives a marker text, which a comparison shows plainly and which differs
// from an empty file.
std::string bootFile(const char* name)
{
    std::string path = std::string("C:/vxBoot/") + name;
    FILE* f = vxfsFopen(path.c_str(), "rb");
    if (!f)
        return "<missing>";
    std::string text;
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    std::fclose(f);
    return text;
}

void writeBootFile(const char* name, const std::string& text)
{
    std::string path = std::string("C:/vxBoot/") + name;
    FILE* f = vxfsFopen(path.c_str(), "wb");
    // A failed assertion leaves only this helper; the calling test goes on and fails at its later
    // checks.
    ASSERT_NE(nullptr, f);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

TEST(RtboardBoot, BootDiskCarriesTheStartupFilesAndKeepsItsOwn)
{
    const char* tmp = std::getenv("MVL_TEST_TMP");
    // The process id keeps test runs at the same time apart, and remove_all() clears what an
    // earlier process with the same id may have left.
    fs::path base = fs::path(tmp ? tmp : "/tmp") / ("rtboard_boot_" + std::to_string(getpid()));
    fs::remove_all(base);
    fs::create_directories(base / "startup");
    std::ofstream(base / "startup" / "MvlScope.DBF") << "definition v1";
    std::ofstream(base / "startup" / "Qrs5100.CVF") << "factory";

    RtboardOptions o;
    o.dataRoot = (base / "root").string();
    o.startupDir = (base / "startup").string();
    std::string error;
    ASSERT_TRUE(rtboardPrepareBoard(o, error)) << error;
    // The file was supplied as MvlScope.DBF: lookup on the boot disk ignores case.
    EXPECT_EQ("definition v1", bootFile("mvlscope.dbf"));
    EXPECT_EQ("factory", bootFile("Qrs5100.CVF"));
    EXPECT_EQ(NV_RAM_SIZE, static_cast<long>(fs::file_size(base / "root" / "nvram.img")));
    writeBootFile(".sn", "serial backup");
    // Spelled in another case than the supplied file, so this must overwrite Qrs5100.CVF and not
    // add a second file. The next preparation has to replace the stale text with the start-up
    // copy.
    writeBootFile("qrs5100.cvf", "stale copy");

    // The next power-up, with a newer build.
    std::ofstream(base / "startup" / "MvlScope.DBF") << "definition v2";
    // Stands for the power-off between two boots. The data root on the host stays, so the second
    // preparation meets the files of the first.
    vxfsResetDevices();
    ASSERT_TRUE(rtboardPrepareBoard(o, error)) << error;
    EXPECT_EQ("definition v2", bootFile("MvlScope.DBF"));
    EXPECT_EQ("factory", bootFile("Qrs5100.CVF"));
    // No start-up file has this name, so the board's own file must survive the refresh.
    EXPECT_EQ("serial backup", bootFile(".sn"));
    auto names = vxfsListDir("C:/vxBoot");
    // Counts without regard to case, so two files differing only in their spelling would give 2.
    EXPECT_EQ(1, std::count_if(names.begin(), names.end(), [](const std::string& n) {
                  return strcasecmp(n.c_str(), "qrs5100.cvf") == 0;
              }));

    o.startupDir = (base / "missing").string();
    EXPECT_FALSE(rtboardPrepareBoard(o, error));
    EXPECT_NE(std::string::npos, error.find("start-up directory"));
    boardsimSetNvramFile("");
    fs::remove_all(base);
}

TEST(RtboardBoot, ANewBoardLeavesTheFactoryCalibratedAndKeepsItsOwnAfterwards)
{
    const char* tmp = std::getenv("MVL_TEST_TMP");
    fs::path base = fs::path(tmp ? tmp : "/tmp") / ("rtboard_factory_" + std::to_string(getpid()));
    fs::remove_all(base);
    fs::create_directories(base / "startup" / "factory" / "calCons");
    // Each EEPROM image is one repeated byte, so a comparison tells whose it is: 0x5A the
    // factory's, 0x11 the board's later one, 0x22 that of the board without a disk.
    const std::string image(2048, '\x5A');
    std::ofstream(base / "startup" / "factory" / "eeprom.img", std::ios::binary) << image;
    std::ofstream(base / "startup" / "factory" / "calCons" / "9") << "bank 9";
    std::ofstream(base / "startup" / "factory" / "calCons" / "9.stat") << "stats 9";
    // Reads straight from the host, because the EEPROM image lies in the data root beside the disk
    // and not on it. A missing file reads as empty and fails the comparison.
    auto hostFile = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };

    RtboardOptions o;
    o.dataRoot = (base / "root").string();
    o.startupDir = (base / "startup").string();
    std::string error;
    ASSERT_TRUE(rtboardPrepareBoard(o, error)) << error;
    EXPECT_EQ(image, hostFile(base / "root" / "eeprom.img"));
    EXPECT_EQ("bank 9", bootFile("calCons/9"));
    EXPECT_EQ("stats 9", bootFile("calCons/9.stat"));
    // The contents of the factory folder go to their own places, the image to the data root and
    // the banks to calCons; the folder itself must not appear on the boot disk.
    auto boot = vxfsListDir("C:/vxBoot");
    EXPECT_EQ(0, std::count(boot.begin(), boot.end(), "factory")) << "the factory folder is no start-up file";

    // The board's own calibration since: the next power-up keeps it.
    std::ofstream(base / "root" / "eeprom.img", std::ios::binary) << std::string(2048, '\x11');
    writeBootFile("calCons/9", "recalibrated");
    vxfsResetDevices();
    ASSERT_TRUE(rtboardPrepareBoard(o, error)) << error;
    EXPECT_EQ(std::string(2048, '\x11'), hostFile(base / "root" / "eeprom.img"));
    EXPECT_EQ("recalibrated", bootFile("calCons/9"));

    // A board that has an EEPROM image but lost its disk gets no factory banks: they
    // belong to the factory's service banks, not to the board's own.
    vxfsResetDevices();
    // A fresh data root holding just an EEPROM image. The start-up directory still offers the
    // factory files, so it is the existing image that must hold them back.
    o.dataRoot = (base / "kept").string();
    fs::create_directories(base / "kept");
    std::ofstream(base / "kept" / "eeprom.img", std::ios::binary) << std::string(2048, '\x22');
    ASSERT_TRUE(rtboardPrepareBoard(o, error)) << error;
    EXPECT_FALSE(vxfsExists("C:/vxBoot/calCons/9"));
    EXPECT_EQ(std::string(2048, '\x22'), hostFile(base / "kept" / "eeprom.img"));
    acqboardIicEepromSetImageFile("");
    boardsimSetNvramFile("");
    fs::remove_all(base);
}

TEST(RtboardBoot, FirmwareThatCannotLoadIsAnError)
{
    std::string error;
    // The path does not exist, so the load fails before any firmware code runs, and the failure
    // must come back as text.
    EXPECT_FALSE(rtboardLoadFirmware("/nonexistent/libinstfw.so", error));
    EXPECT_NE(std::string::npos, error.find("cannot load firmware"));
}

}  // namespace
