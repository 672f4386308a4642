// Programming the co-processor over the SPI channel, against the simulated chip's
// serial programming interface: type detection, comparison with the file, burning
// only when they differ and the chip is of the expected type, and EEPROM loading.
#include "platform/hw/acq_proc_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "acqboard.h"
#include "acqproc_flash_sim.h"
#include "platform/hw/avr_program.h"
#include "platform/hw/avr_serial.h"
#include "platform/hw/rax_init.h"
#include "platform/hw/spi_channel.h"
#include "platform/hw/tests/hex_file.h"
#include "platform/tests/run_in_task.h"

namespace {

using hextest::endOfFile;
using hextest::record;
using Instruction = std::array<UINT8, 4>;

// Signature, flash bytes, EEPROM bytes and page bytes, with 0 for a byte-wise chip. The first
// three agree with rows of supportedTypes, while the last signature matches none of them.
const AcqprocFlashChip kAtMega8535 = {{0x1E, 0x93, 0x08}, 8192, 512, 64};
const AcqprocFlashChip kAtMega8 = {{0x1E, 0x93, 0x07}, 8192, 512, 64};
const AcqprocFlashChip kAt90S8535 = {{0x1E, 0x93, 0x03}, 8192, 512, 0};
const AcqprocFlashChip kUnknown = {{0x1E, 0x97, 0x01}, 8192, 512, 64};

// Starts each test with an ATmega8535 in the simulator; a test that needs another chip resets the
// simulator again. Debug level 0 keeps the summary and per-instruction lines out of the captured
// log.
class AcqProcProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        raxInit();
        acqboardSpiReset();
        acqprocFlashSimInstall();
        acqprocFlashSimReset(kAtMega8535);
        AVRdebugLevel = 0;
    }

    // Searches once without waiting, since the programming functions run in the calling thread and
    // have logged by the time they return.
    bool logged(const std::string& text)
    {
        auto lines = log.lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }

    // The instructions the chip carried out with this first byte, in order. 0x40 and 0x48 load the
    // low and high byte of a flash word, and 0x4C writes a loaded page.
    static std::vector<Instruction> obeyed(UINT8 opcode)
    {
        std::vector<Instruction> all = acqprocFlashSimInstructions(), some;
        std::copy_if(all.begin(), all.end(), std::back_inserter(some),
                     [&](const Instruction& i) { return i[0] == opcode; });
        return some;
    }

    // The chip's flash as the file's image leaves it after an erase.
    static std::vector<UINT8> imageOf(const std::map<unsigned, UINT8>& bytes, size_t size)
    {
        // Erased flash reads 0xFF, so that is what addresses without data in the file must hold.
        std::vector<UINT8> image(size, 0xFF);
        for (auto [address, value] : bytes)
            image[address] = value;
        return image;
    }

    hextest::TempDir dir;
    fwtest::LogCapture log;
};

// Page 0 holds code with a 0xFE byte; page 2 (bytes 128-191) only a 0xFF byte.
const std::map<unsigned, UINT8> kCode = {{0x00, 0x0C}, {0x01, 0x94}, {0x02, 0x2A},
                                         {0x03, 0xFE}, {0x04, 0xFF}, {0x05, 0x11},
                                         {0x82, 0xFF}};

// The same bytes as kCode in record form; the two must be changed together. Six bytes plus one
// make the 7 that the burn reports.
std::vector<std::string> codeRecords()
{
    return {record(0x0000, {0x0C, 0x94, 0x2A, 0xFE, 0xFF, 0x11}), record(0x0082, {0xFF}),
            endOfFile()};
}

TEST_F(AcqProcProgram, FlashEqualToTheFileIsNotProgrammed)
{
    acqprocFlashSimSetFlash(0, imageOf(kCode, 8192));
    // The file has no data at this address, so its buffer entry stays 0xFFFF and the comparison
    // must pass over it. The byte's survival also shows that nothing was erased.
    acqprocFlashSimSetFlash(0x1000, {0x55});   // no data of the file there
    std::string path = dir.writeLines("code.hex", codeRecords());

    EXPECT_EQ(1, updateAcqProcFirmware(path.c_str(), "ATmega8535"));
    EXPECT_TRUE(logged("AVR FLASH contents match file " + path + " - no programming needed."));
    EXPECT_EQ(0, acqprocFlashSimErases());
    EXPECT_TRUE(obeyed(0x40).empty() && obeyed(0x48).empty() && obeyed(0x4C).empty());
    EXPECT_EQ(0x55, acqprocFlashSimFlash()[0x1000]);
    EXPECT_TRUE(acqboardCoprocessorInReset()) << "left held in reset for the link's reboot";
    EXPECT_FALSE(acqboardSpiSelected());
}

TEST_F(AcqProcProgram, DifferingFlashIsBurnedAndThenMatches)
{
    // Everything of the file is in place but the 0xFF byte at 0x82, which is
    // verified although it is never burned.
    std::vector<UINT8> old = imageOf(kCode, 8192);
    // The single difference from the file, enough to force a burn.
    old[0x82] = 0x00;
    // Outside the file, so the erase must turn it into 0xFF, as imageOf expects.
    old[0x1000] = 0x55;
    acqprocFlashSimSetFlash(0, old);
    std::string path = dir.writeLines("code.hex", codeRecords());

    EXPECT_EQ(1, updateAcqProcFirmware(path.c_str(), "ATmega8535"));
    EXPECT_TRUE(logged("Device failed to verify at address 0x0082."));
    EXPECT_TRUE(logged("Burning new code into ATmega8535 processor."));
    EXPECT_TRUE(logged("7 bytes successfully programmed."));
    EXPECT_EQ(imageOf(kCode, 8192), acqprocFlashSimFlash());

    // Fuses first, then the erase; one page written, the one of page 0; the page
    // holding only 0xFF is not loaded.
    std::vector<Instruction> all = acqprocFlashSimInstructions();
    auto erase = std::find_if(all.begin(), all.end(),
                              [](const Instruction& i) { return i[0] == 0xAC && i[1] == 0x80; });
    ASSERT_NE(all.end(), erase);
    // The two fuse instructions of atMega8SI, in table order, directly before the erase.
    EXPECT_EQ((Instruction{0xAC, 0xA8, 0x00, 0xC9}), *(erase - 2));
    EXPECT_EQ((Instruction{0xAC, 0xA0, 0x00, 0x10}), *(erase - 1));
    EXPECT_EQ(0xC9, acqprocFlashSimFuse(true));
    EXPECT_EQ(0x10, acqprocFlashSimFuse(false));
    EXPECT_EQ((std::vector<Instruction>{{0x4C, 0x00, 0x00, 0x00}}), obeyed(0x4C));
    // A page is loaded whole, all 64 bytes, although the file supplies only six of them.
    EXPECT_EQ(64u, obeyed(0x40).size() + obeyed(0x48).size());

    log.clear();
    // The second run compares the chip with the same file and finds it equal, so the erase count
    // stays at 1.
    EXPECT_EQ(1, updateAcqProcFirmware(path.c_str(), "ATmega8535"));
    EXPECT_TRUE(logged("no programming needed"));
    EXPECT_EQ(1, acqprocFlashSimErases());
    EXPECT_TRUE(acqboardCoprocessorInReset());
}

// Without pages each byte is written on its own and polled until it reads back. The erase has
// already left 0xFF everywhere, so 0xFF bytes need no write; 0xFE in the file is ordinary data and
// must not be skipped with them.
TEST_F(AcqProcProgram, ByteWiseChipBurnsEachByteButTheFFs)
{
    acqprocFlashSimReset(kAt90S8535);
    acqprocFlashSimSetBusyReads(3);   // polled until the byte reads back
    std::string path = dir.writeLines("code.hex", codeRecords());

    EXPECT_EQ(1, updateAcqProcFirmware(path.c_str(), "AT90S8535"));
    EXPECT_EQ(imageOf(kCode, 8192), acqprocFlashSimFlash());
    std::vector<Instruction> loads = obeyed(0x40), high = obeyed(0x48);
    loads.insert(loads.end(), high.begin(), high.end());
    std::vector<unsigned> addresses;
    for (const Instruction& i : loads)
        addresses.push_back(((i[1] << 8 | i[2]) << 1) | (i[0] == 0x48 ? 1 : 0));
    std::sort(addresses.begin(), addresses.end());
    EXPECT_EQ((std::vector<unsigned>{0, 1, 2, 3, 5}), addresses) << "0xFE burned, 0xFF not";
    EXPECT_TRUE(obeyed(0x4C).empty());
    // The simulated fuse still has its erased value.
    EXPECT_EQ(0xFF, acqprocFlashSimFuse(true)) << "no fuse commands for this type";
    EXPECT_EQ(1, acqprocFlashSimErases());
}

// Pins the polling limit: a page still busy after 40 reads fails the burn, while one that is ready
// after 39 passes. The byte polled is the one at 0x0005, the last of page 0 that is not 0xFF; the
// 0xFF before it could not tell a finished page from an erased one.
TEST_F(AcqProcProgram, BurnFailsWhenAPageNeverReadsBack)
{
    acqprocFlashSimSetBusyReads(40);
    std::string path = dir.writeLines("code.hex", codeRecords());
    EXPECT_EQ(0, progAcqProc(path.c_str()));
    EXPECT_TRUE(logged("Byte at address 0x0005 didn't echo during burn"));
    EXPECT_FALSE(logged("successfully programmed"));

    acqprocFlashSimSetBusyReads(39);
    EXPECT_EQ(1, progAcqProc(path.c_str()));
    EXPECT_EQ(imageOf(kCode, 8192), acqprocFlashSimFlash());
}

// progAcqProc goes straight to the burn. The comparison that spares an equal chip belongs to
// updateAcqProcFirmware, so here one erase is expected although the contents already match.
TEST_F(AcqProcProgram, ProgrammingWithoutComparingBurnsEvenAnEqualImage)
{
    acqprocFlashSimSetFlash(0, imageOf(kCode, 8192));
    std::string path = dir.writeLines("code.hex", codeRecords());
    EXPECT_EQ(1, progAcqProc(path.c_str()));
    EXPECT_EQ(1, acqprocFlashSimErases());
    EXPECT_FALSE(logged("no programming needed"));
}

// Whatever the reason for refusing, it must be found before the erase, so that the chip keeps its
// old program. The two marker bytes at the start of the flash would reveal an erase or a write.
TEST_F(AcqProcProgram, NothingIsProgrammedOnAnotherChipOrAFaultyFile)
{
    struct Case {
        const char* name;
        AcqprocFlashChip chip;
        const char* expectedType;
        std::vector<std::string> records;
        const char* expectedLog;
    };
    // 0x2000 is 8192, the first address past the flash of the chips used here.
    std::string outside = record(0x2000, {0x01});
    // A null expected type accepts whatever supported chip is found. The good records around the
    // faulty line must not be burned either, and a file holding just an end record yields 0 bytes,
    // which counts as a failure.
    const std::vector<Case> cases = {
        {"expected type differs", kAtMega8, "ATmega16", codeRecords(),
         "AVR chip type is ATmega8; no programming attempted"},
        {"unknown signature", kUnknown, nullptr, codeRecords(), "No AVR processor recognized."},
        {"address outside the chip", kAtMega8, nullptr, {record(0, {0x01}), outside},
         "Out-of-range address in line 2: $2000"},
        {"non-HEX line after good records", kAtMega8, nullptr,
         {record(0, {0x01}), "garbage", record(2, {0x02})}, "Non-intel ROM file format."},
        {"no data records", kAtMega8, nullptr, {endOfFile()}, "Couldn't get data from"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // Also resets the counters, so an erase in one case cannot be mistaken for one in the
        // next.
        acqprocFlashSimReset(c.chip);
        acqprocFlashSimSetFlash(0, {0x12, 0x34});
        std::string path = dir.writeLines("file.hex", c.records);
        EXPECT_EQ(0, updateAVRfirmware(path.c_str(), 0, c.expectedType));
        EXPECT_TRUE(logged(c.expectedLog)) << c.expectedLog;
        EXPECT_EQ(0, acqprocFlashSimErases());
        EXPECT_TRUE(obeyed(0x40).empty() && obeyed(0x48).empty());
        std::vector<UINT8> flash = acqprocFlashSimFlash();
        EXPECT_EQ(0x12, flash[0]);
        EXPECT_EQ(0x34, flash[1]);
    }
}

TEST_F(AcqProcProgram, ChipRunningItsProgramDoesNotEnterProgrammingMode)
{
    // The reset line released: programming enable is not echoed.
    putAVRReset(0);
    // The avr_serial functions expect the caller to hold the SPI transaction, so the test opens it
    // itself.
    spiStartTransactionWith(0);
    spiPutClock(0);
    EXPECT_EQ(0xFF, avrInstruction(0xAC, 0x53, 0x00, 0x00));
    // Programming enable sent byte by byte: a chip in programming mode shifts the second byte,
    // 0x53, back out during the third, which is the echo looked for here.
    spiShiftExchange(0xAC);
    spiShiftExchange(0x53);
    EXPECT_NE(0x53, spiShiftExchange(0x00));
    spiShiftExchange(0x00);
    // The reset pulse of programming-mode entry lets it in.
    EXPECT_EQ(1, initAVRforProgramming());
    // Reads the first signature byte, 0x1E, which the chip answers only in programming mode.
    EXPECT_EQ(0x1E, avrInstruction(0x30, 0x00, 0x00, 0x00));
    spiEndTransaction();

    // Nothing on the lines at all.
    acqboardSpiReset();
    // With no chip answering, type detection gives null and the update fails.
    EXPECT_EQ(nullptr, avrType(0));
    EXPECT_TRUE(logged("Program enable command didn't echo back properly."));
    EXPECT_EQ(0, updateAcqProcFirmware("unused.hex", nullptr));
}

// The log task prints to standard output too: the capture takes exactly the log
// lines of the report, none from before it and none that come later.
TEST_F(AcqProcProgram, ReportsTheChipType)
{
    // Pushes out lines logged earlier, which would otherwise be printed into the capture.
    vxsimLogFlush();
    testing::internal::CaptureStdout();
    EXPECT_EQ(1, reportAcqProcType());
    // The log task prints on its own time, so it must catch up before the captured text is taken.
    vxsimLogFlush();
    EXPECT_EQ("Type ATmega8535 AVR processor found.\n", testing::internal::GetCapturedStdout());

    // An unknown chip gets no report; the log says why.
    acqprocFlashSimReset(kUnknown);
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, reportAcqProcType());
    vxsimLogFlush();
    EXPECT_EQ("No AVR processor recognized.\n", testing::internal::GetCapturedStdout());
}

// Unlike flash, EEPROM is rewritten byte by byte with no erase before it, so a 0xFF in the file
// has to be stored like any other value: address 1 goes from 0x12 to 0xFF. The record at 0x1FF
// reaches the last of the 512 bytes.
TEST_F(AcqProcProgram, EepromIsLoadedWhenItDiffers)
{
    acqprocFlashSimSetEeprom(0, {0x00, 0x12, 0x34});
    std::string path = dir.writeLines("data.hex", {record(0x0000, {0x01, 0xFF, 0x34}),
                                                   record(0x01FF, {0xA5}), endOfFile()});
    EXPECT_EQ(1, loadAVRProm(path.c_str(), 0));
    EXPECT_TRUE(logged("Loading new data into EEPROM of ATmega8535 processor."));
    std::vector<UINT8> eeprom = acqprocFlashSimEeprom();
    EXPECT_EQ(0x01, eeprom[0]);
    EXPECT_EQ(0xFF, eeprom[1]) << "a 0xFF of the file replaces the old byte";
    EXPECT_EQ(0x34, eeprom[2]);
    EXPECT_EQ(0xA5, eeprom[0x1FF]);
    EXPECT_EQ(0, acqprocFlashSimErases()) << "the flash is left alone";

    log.clear();
    // The second load finds the EEPROM equal to the file, the stored 0xFF included.
    EXPECT_EQ(1, loadAVRProm(path.c_str(), 0));
    EXPECT_TRUE(logged("AVR EEPROM contents match file " + path + " - no programming needed."));

    // Data past the EEPROM's 512 bytes could never be stored.
    std::string tooLong = dir.writeLines("long.hex", {record(0x0200, {0x01})});
    EXPECT_EQ(0, loadAVRProm(tooLong.c_str(), 0));
    // Address 0x200 is 512, one past the end. The message pads the number to four places with a
    // blank, hence the space after the dollar sign.
    EXPECT_TRUE(logged("Out-of-range address in line 1: $ 200"));
}

}  // namespace
