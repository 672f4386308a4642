// The calibration-constant store's banks: the files' layout and checksum read by
// a reader of its own, a damaged file at start-up, the statistics, the start-up
// modes, the service banks in the simulated EEPROM and the integrity tests that
// read the result, and concurrent saves and writes.
#include "diagnostics/cal_bank_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "acqboard.h"
#include "cal_store_test_root.h"
#include "diagnostics/cal_cc_console.h"
#include "diagnostics/cal_const_ids.h"
#include "diagnostics/cal_const_store.h"
#include "diagnostics/cal_integrity_tests.h"
#include "diagnostics/cal_phase_consts.h"
#include "diagnostics/cal_service_banks.h"
#include "diagnostics/cal_statuses.h"
#include "diagnostics/cal_ti_consts.h"
#include "diagnostics/vert_cal_tables.h"
#include "platform/hw/rax_init.h"
#include "run_in_task.h"

namespace {

// The task running fn stopped at an assertion with that text.
template <typename F>
bool stopsWithAssertion(F fn, const char* text)
{
    fwtest::LogCapture log;
    if (fwtest::runInTaskState(fn) != 1)
        return false;
    for (const std::string& line : log.lines())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

class CalBankStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        raxInit();
        acqboardIicReset();
        root = useFreshCalStoreRoot("ccbanks");
        calConStatus = 0x3FFFF;
    }
    void TearDown() override
    {
        acqboardIicReset();
        useFreshCalStoreRoot("ccbanks");
        std::filesystem::remove_all(root);
    }

    static std::vector<uint8_t> fileBytes(int bank, const char* suffix = "")
    {
        const std::string path = vxfsHostPath(("C:/vxBoot/calCons/" + std::to_string(bank) + suffix).c_str());
        std::ifstream f(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }
    static void writeFile(int bank, const std::vector<uint8_t>& bytes)
    {
        std::ofstream f(vxfsHostPath(("C:/vxBoot/calCons/" + std::to_string(bank)).c_str()), std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // The checksum written out independently: per constant c = sum, then for each
    // byte c = (c << 1) ^ 0x04C11DB7 when its top bit was set, else c << 1, c ^= byte;
    // sum += c.
    static uint32_t bankSum(const std::vector<uint8_t>& data, const std::vector<int>& widths)
    {
        uint32_t sum = 0x42;
        size_t at = 0;
        for (int w : widths) {
            uint32_t c = sum;
            for (int i = 0; i < w; ++i) {
                c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
                c ^= data[at++];
            }
            sum += c;
        }
        return sum;
    }
    static uint32_t big(const std::vector<uint8_t>& d, size_t at)
    {
        return (uint32_t{d[at]} << 24) | (uint32_t{d[at + 1]} << 16) | (uint32_t{d[at + 2]} << 8) | d[at + 3];
    }

    std::filesystem::path root;
};

// The time-interpolator bank: 12 unsigned and 4 signed 16-bit, 8 32-bit and 12
// float constants, then the service tag and the checksum, all big-endian.
TEST_F(CalBankStore, ABankFileIsItsDataThenTagAndChecksum)
{
    cc_acqTICons[0][0].fullScale = 812;            // CC_ACQTI_MAIN_ET_RANGE, the first 32-bit value
    cc_acqTICons[0][0].slowRamp = 0x1234;          // CC_ACQTI_MAIN_ET_DAC, the first value
    bank1ExtndTag = 0xA1B2C3D4;
    ASSERT_EQ(0, cc_saveBank(16));
    const std::vector<uint8_t> f = fileBytes(16);
    ASSERT_EQ(size_t(12 * 2 + 4 * 2 + 8 * 4 + 12 * 4 + 8), f.size());
    EXPECT_EQ(0x12, f[0]);
    EXPECT_EQ(0x34, f[1]);
    EXPECT_EQ(812u, big(f, 32));
    std::vector<int> widths(12 + 4, 2);
    widths.insert(widths.end(), 8 + 12, 4);
    EXPECT_EQ(0xA1B2C3D4u, big(f, 112));
    EXPECT_EQ(bankSum(f, widths), big(f, 116));
    // Statistics beside it: 16 bytes per scalar constant.
    EXPECT_EQ(size_t(36 * 16), fileBytes(16, ".stat").size());
    EXPECT_EQ(cc_sizeBank(16) + 8, static_cast<int32_t>(f.size()));
    EXPECT_EQ(0, calConStatus & (1 << 16));
}

// One changed byte fails the checksum at the next start: the bank comes back at
// its factory values, its bit is set and its file saved again; the other banks
// keep what they saved. A file saved under another service tag is accepted and
// flagged.
TEST_F(CalBankStore, ADamagedFileGoesBackToFactoryAtTheNextStart)
{
    ASSERT_EQ(0x3FFFF, cc_init(0));   // a new data root: every bank reset, EEPROM images written
    cc_acqTICons[0][0].fullScale = 812;
    phaseCalCenteringSkew = 300;
    ASSERT_EQ(0, cc_saveBank(16));
    ASSERT_EQ(0, cc_saveBank(15));
    std::vector<uint8_t> f = fileBytes(16);
    f[33] ^= 0x01;
    writeFile(16, f);

    fwtest::LogCapture log;
    const int32_t mask = cc_init(0);
    EXPECT_EQ(1 << 16, mask);
    EXPECT_EQ(800, cc_acqTICons[0][0].fullScale);
    EXPECT_EQ(300, phaseCalCenteringSkew);
    EXPECT_EQ(1, log.count("cc_init: bank 16 reset to factory"));
    EXPECT_NE(f, fileBytes(16)) << "the factory values were saved";

    // Mode 2 reports and leaves the file alone.
    f = fileBytes(15);
    f[0] ^= 0x80;
    writeFile(15, f);
    EXPECT_EQ(1 << 15, cc_init(2));
    EXPECT_EQ(1, log.count("cc_init: bank 15 chksum failed, NOT reset to factory"));
    EXPECT_EQ(f, fileBytes(15));

    // Another service calibration's tag.
    ASSERT_EQ(0, cc_saveBank(9));
    bank1ExtndTag ^= 1;
    EXPECT_EQ(0, cc_restoreBank(9));
    EXPECT_EQ(1u << 9, spcExtendedMismatch & (1u << 9));
    EXPECT_EQ(0, cc_saveBank(9));
    EXPECT_EQ(0u, spcExtendedMismatch & (1u << 9));
}

// A missing or short file fails the restore; the constants keep what was read.
TEST_F(CalBankStore, MissingAndShortFilesFailTheRestore)
{
    fwtest::LogCapture log;
    EXPECT_EQ(1, cc_restoreBank(9));
    EXPECT_EQ(1, log.count("cc_restoreBank: can't open file C:/vxBoot/calCons/9"));
    ASSERT_EQ(1, cc_setFloat("CC_TRIGalpha1dcGain", 0.05f));
    ASSERT_EQ(0, cc_saveBank(9));
    std::vector<uint8_t> f = fileBytes(9);
    f.resize(10);
    writeFile(9, f);
    cc_setFloat("CC_TRIGalpha1dcGain", 0.04f);
    EXPECT_EQ(1, cc_restoreBank(9));
    EXPECT_EQ(1, log.count("cc_restoreBank: read of file C:/vxBoot/calCons/9 failed"));
    float v = 0;
    cc_getFloat("CC_TRIGalpha1dcGain", &v);
    EXPECT_EQ(0.05f, v) << "the first value was read";
}

// Each save folds a marked constant into its statistics; the count stops at 255.
TEST_F(CalBankStore, StatisticsFoldChangedValuesAndSaturate)
{
    const int32_t id = cc_idForString("CC_SPCTEMP");
    for (int k = 0; k < 300; ++k) {
        const int16_t t = static_cast<int16_t>(20 + k % 3);   // 20, 21, 22, ...
        ASSERT_EQ(1, cc_atIdPut(id, &t));
        ASSERT_EQ(0, cc_saveBank(12));
    }
    int32_t count = 0;
    float minimum = 0, mean = 0, maximum = 0;
    ASSERT_EQ(0, cc_statQuery(id, &count, &minimum, &mean, &maximum));
    EXPECT_EQ(255, count);
    EXPECT_EQ(20.0f, minimum);
    EXPECT_EQ(22.0f, maximum);
    EXPECT_NEAR(21.0, mean, 0.05);
    // Unchanged values are not folded again.
    ASSERT_EQ(0, cc_saveBank(12));
    EXPECT_EQ(255, cc_statRecord(id).count);

    // The statistics file brings them back; clearing marks every record changed.
    cc_statClearBank(12);
    EXPECT_EQ(0, cc_statRecord(id).count);
    EXPECT_EQ(1, cc_statRecord(id).updated);
    ASSERT_EQ(0, cc_statRestoreBank(12));
    EXPECT_EQ(255, cc_statRecord(id).count);
    EXPECT_EQ(1, cc_statQuery(cc_idForString("CC_PROBECATALOG"), &count, &minimum, &mean, &maximum));
}

// Cold start: every bank back to factory and saved; the mask names all 18.
TEST_F(CalBankStore, ColdStartResetsEveryBankAndARestartKeepsTheSavedValues)
{
    ASSERT_EQ(0x3FFFF, cc_init(0));
    cc_acqIlvCons[3][2] = 1234;   // a per-mode interleave phase of a channel bank
    cc_acqA2DHfTrim[1][1] = 1500;   // a service-bank HF trim
    cc_statFlagUpdate(&cc_acqIlvCons[3][2]);
    for (int32_t bank : {10, 11, 13, 14})
        ASSERT_EQ(0, cc_saveBank(bank));
    ASSERT_EQ(0, cc_extendedCommit());

    // A restart: the variables lose their values, the start brings them back.
    cc_acqIlvCons[3][2] = 0;
    cc_acqA2DHfTrim[1][1] = 0;
    EXPECT_EQ(0, cc_init(0));
    EXPECT_EQ(1234, cc_acqIlvCons[3][2]);
    EXPECT_EQ(1500, cc_acqA2DHfTrim[1][1]);

    EXPECT_EQ(0x3FFFF, cc_init(1));
    EXPECT_EQ(2048, cc_acqIlvCons[3][2]);
    EXPECT_EQ(2048, cc_acqA2DHfTrim[1][1]);
    EXPECT_EQ(0, cc_init(0)) << "the cold start saved its factory values";
}

// The limit check replaces out-of-limit values by their factory values.
TEST_F(CalBankStore, TheLimitCheckResetsOutOfLimitValues)
{
    fwtest::LogCapture log;
    cvrCalStatus = 9;
    vert100mVDac[2][1] = 5;
    cc_chkLimits();
    EXPECT_EQ(1, cvrCalStatus);
    EXPECT_EQ(151126016u, vert100mVDac[2][1]);
    EXPECT_EQ(1, log.count("cc_chkLimits: CC_CVRCALSTAT was 9; reset to factory"));
    EXPECT_EQ(1, log.count("cc_chkLimits: CC_VERT_VP100MVDAC_CH3 was 5; reset to factory"));
}

// Banks and bank ids: the map of bank ids, the refused bank numbers, value cells.
TEST_F(CalBankStore, BankIdsValueCellsAndLimits)
{
    EXPECT_EQ(12, cc_bankOfId(CC_STATUS_BANK));
    EXPECT_EQ(16, cc_bankOfId(CC_TI_BANK));
    EXPECT_EQ(10, cc_bankOfId(0));
    // Bank numbers 18-30 were once room for more banks: refused like any other.
    EXPECT_TRUE(stopsWithAssertion([] { cc_saveBank(18); }, "Assertion failed: bank < CC_BANKS"));
    EXPECT_TRUE(stopsWithAssertion([] { cc_saveBank(30); }, "Assertion failed: bank < CC_BANKS"));
    EXPECT_TRUE(stopsWithAssertion([] { cc_saveIDBank(18); }, "Assertion failed: bankId >= 0 && bankId < CC_BANKS"));

    int32_t type = 0;
    cvrCalStatus = 2;
    EXPECT_EQ(0x00020000u, cc_atId(cc_idForString("CC_CVRCALSTAT"), &type));
    EXPECT_EQ(CC_TYPE_UWORD, type);
    EXPECT_EQ(0x00010000u, cc_getFactory(cc_idForString("CC_CVRCALSTAT")));
    int32_t lo = 0, hi = 0;
    cc_getLimits(cc_idForString("CC_VERT_VP100MVDAC_CH1"), &lo, &hi);
    EXPECT_EQ(134152192, lo);
    EXPECT_EQ(168099840, hi);
    float flo = 0, fhi = 0;
    cc_getLimits(cc_idForString("CC_ACQTI_MAIN_ET_TC"), &flo, &fhi);
    EXPECT_EQ(0.001f, flo);
    EXPECT_EQ(1.0f, fhi);
    EXPECT_EQ(0.2f, cc_getFloatById(cc_idForString("CC_ACQTI_MAIN_ET_TC")));
    EXPECT_TRUE(stopsWithAssertion([] { cc_getFloatById(cc_idForString("CC_CVRCALSTAT")); },
                                   "Assertion failed: theType == FLTCON"));
    EXPECT_EQ(0, cc_setFloatById(cc_idForString("CC_CVRCALSTAT"), 2.0f));
    EXPECT_EQ(2, cvrCalStatus);

    // Probe-slot banks share one buffer: a slot's file loaded into two banks.
    std::vector<uint8_t> slot(236, 0x5A);
    ASSERT_EQ(1, cc_setBlock("CC_PROBESLOT2", slot.data()));
    ASSERT_EQ(0, cc_saveBank(2));
    std::filesystem::copy_file(vxfsHostPath("C:/vxBoot/calCons/2"), vxfsHostPath("C:/vxBoot/calCons/6"));
    std::vector<uint8_t> zero(236, 0);
    cc_setBlock("CC_PROBESLOT0", zero.data());
    EXPECT_EQ(0, cc_restoreBank(6));
    std::vector<uint8_t> back(236);
    ASSERT_EQ(1, cc_getBlock("CC_PROBESLOT5", back.data()));
    EXPECT_EQ(slot, back);
}

// The service banks: "service" at 0 (276 + 4 bytes), "service2" behind it at
// 280 (62 + 4); a corrupt byte of service2 sends it back to factory, rewritten.
TEST_F(CalBankStore, ServiceBanksLiveInTheEepromWithTheirChecksums)
{
    EXPECT_EQ(276, cc_sizeBank(4));
    EXPECT_EQ(62, cc_sizeBank(17));
    EXPECT_EQ((1 << 4) | (1 << 17), cc_init(0) & ((1 << 4) | (1 << 17)));   // all 0xFF
    cvrCalStatus = 2;
    ASSERT_EQ(1, cc_setLong("CC_SPARE_CC3", 77));
    ASSERT_EQ(0, cc_extendedCommit());
    std::vector<uint8_t> image(346);
    acqboardIicEepromPeek(0, image.data(), 346);
    std::vector<int> service(59 + 1, 2);
    service.insert(service.end(), 39, 4);
    const std::vector<uint8_t> first(image.begin(), image.begin() + 280);
    EXPECT_EQ(bankSum(first, service), big(image, 276));
    EXPECT_EQ(big(image, 276), bank1ExtndTag);
    std::vector<int> service2(1, 2);
    service2.insert(service2.end(), 12 + 3, 4);
    const std::vector<uint8_t> second(image.begin() + 280, image.end());
    EXPECT_EQ(bankSum(second, service2), big(image, 342));
    EXPECT_EQ(77u, big(image, 280 + 2 + 4 * 5));   // the third spare after the three phase offsets
    EXPECT_EQ(0x0002, (image[2 * 56] << 8) | image[2 * 56 + 1]) << "CC_CVRCALSTAT";
    EXPECT_NEAR(static_cast<double>(std::time(nullptr)), static_cast<double>(factoryCalDate), 5.0);

    EXPECT_EQ(0, cc_init(0));
    EXPECT_EQ(2, cvrCalStatus);
    int32_t spare = 0;
    cc_getLong("CC_SPARE_CC3", &spare);
    EXPECT_EQ(77, spare);

    fwtest::LogCapture log;
    uint8_t cell = 0;
    acqboardIicEepromPeek(290, &cell, 1);
    cell ^= 0xFF;
    acqboardIicEepromPoke(290, &cell, 1);
    EXPECT_EQ(1 << 17, cc_init(0));
    EXPECT_EQ(1, log.count("cc_init: extended bank17 reset to factory"));
    cc_getLong("CC_SPARE_CC3", &spare);
    EXPECT_EQ(0, spare);
    EXPECT_EQ(0, cc_init(0)) << "the factory image was written back";
    EXPECT_EQ(2, cvrCalStatus) << "service itself was sound";

    // A cell that always reads wrong: the rewrite does not verify.
    acqboardIicEepromCorruptByte(300);
    EXPECT_EQ(1 << 17, cc_init(0));
    EXPECT_EQ(1, log.count("EEPROM service cal data FAILED to verify."));
    EXPECT_EQ(1, log.count("cc_init: cc_extCommitBank failed"));
}

// The integrity tests read the start-up result, the statuses and the tags.
TEST_F(CalBankStore, IntegrityTestsReportTheirTexts)
{
    TestParams_s params{};
    char result[80];
    struct Case {
        int32_t status;
        uint16_t cvr, freq, pulse;
        int32_t answer;
        const char* text;
    } cases[] = {
        {1 << 4, 2, 2, 2, 'F', "1: Factory calibration values invalid."},
        {0, 2, 1, 3, 'F', "2: Factory HF,Trigger, values Failed."},
        {1 << 17, 2, 2, 2, 'P', " "},
    };
    for (const Case& c : cases) {
        calConStatus = c.status;
        cvrCalStatus = c.cvr;
        freqCalStatus = c.freq;
        pulseTriggerCalStatus = c.pulse;
        EXPECT_EQ(c.answer, testFactCalcons(&params, result)) << c.text;
        EXPECT_STREQ(c.text, result);
    }
    calConStatus = 1 << 11;
    EXPECT_EQ('F', testSpcCalcons(&params, result));
    EXPECT_STREQ("1: SPC data values invalid. (Run SPC to correct)", result);
    calConStatus = 1 << 4;   // not an SPC bank
    spcExtendedMismatch = 1 << 16;
    EXPECT_EQ('F', testSpcCalcons(&params, result));
    EXPECT_STREQ("2: SPC inconsistent with Factory cal. (Run SPC to correct)", result);
    spcExtendedMismatch = 1 << 17;
    EXPECT_EQ('P', testSpcCalcons(&params, result));
}

// A silent EEPROM is no valid calibration: the service banks' bits are set, so
// test 79 fails, and nothing is written to the device.
TEST_F(CalBankStore, ASilentEepromCountsAsInvalid)
{
    acqboardIicEepromSetSilent(true);
    const int32_t mask = cc_init(0);
    EXPECT_EQ((1 << 4) | (1 << 17), mask & ((1 << 4) | (1 << 17)));
    EXPECT_EQ(0u, extndTag);
    calConStatus = mask;
    cvrCalStatus = freqCalStatus = pulseTriggerCalStatus = 2;
    TestParams_s params{};
    char result[80];
    EXPECT_EQ('F', testFactCalcons(&params, result));
    EXPECT_STREQ("1: Factory calibration values invalid.", result);
    acqboardIicEepromSetSilent(false);
    std::vector<uint8_t> image(346);
    acqboardIicEepromPeek(0, image.data(), 346);
    EXPECT_EQ(std::vector<uint8_t>(346, 0xFF), image);
}

// Console: a float from two integers, a pattern's listing with its header once.
TEST_F(CalBankStore, ConsoleCommands)
{
    EXPECT_EQ(1, setFloatCCatDigits("CC_TRIGabsDataDelaySkew", 3, 14159));
    float v = 0;
    cc_getFloat("CC_TRIGabsDataDelaySkew", &v);
    EXPECT_FLOAT_EQ(3.14159f, v);
    EXPECT_EQ(1, setFloatCCatDigits("CC_TRIGabsDataDelaySkew", 2, 0));
    cc_getFloat("CC_TRIGabsDataDelaySkew", &v);
    EXPECT_FLOAT_EQ(2.0f, v);
    EXPECT_EQ(1, setFloatCCat("CC_VERT_HFCAL_TEMP", 31.7));
    int16_t t = 0;
    cc_getWord("CC_VERT_HFCAL_TEMP", &t);
    EXPECT_EQ(31, t);

    testing::internal::CaptureStdout();
    showCCstatAtString("HFCAL_TEMP");
    showCCat("CC_NO_SUCH");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(1u, [&] {
        size_t n = 0;
        for (size_t at = out.find("Constant Name"); at != std::string::npos; at = out.find("Constant Name", at + 1))
            ++n;
        return n;
    }());
    EXPECT_NE(std::string::npos, out.find("CC_VERT_HFCAL_TEMP"));
    EXPECT_NE(std::string::npos, out.find("UNKOWN: CC_NO_SUCH"));
}

// Calibration tasks save banks while the shell writes constants of other banks and
// reads them back: every save is whole (its checksum holds) and no write is lost.
TEST_F(CalBankStore, ConcurrentSavesAndWritesLoseNothing)
{
    std::atomic<bool> failed{false};
    std::thread saver([&] {
        for (int k = 0; k < 150 && !failed; ++k)
            for (int32_t bank : {9, 12, 16})
                if (cc_saveBank(bank) != 0 || cc_restoreBank(bank) != 0)
                    failed = true;
    });
    std::thread writer([&] {
        for (int k = 0; k < 2000 && !failed; ++k) {
            const int32_t value = k;
            if (cc_setLong("CC_SPARE_CC1", value) != 1)
                failed = true;
            int32_t back = -1;
            if (cc_getLong("CC_SPARE_CC1", &back) != 1 || back != value)
                failed = true;
            const uint16_t dac = static_cast<uint16_t>(k % 4096);
            cc_atIdPut(cc_idForString("CC_ACQTI_MAIN_ET_DAC"), &dac);
        }
    });
    saver.join();
    writer.join();
    EXPECT_FALSE(failed);
    EXPECT_EQ(0, cc_restoreBank(16));
}

}  // namespace
