// The failure and completion notifications on a harness: batches recorded at a
// sender of the test's own, the remote error reports, waveform saves and the
// report's inputs replaced by the test's, files written to a RAM disk under a
// test directory and read back from the host, and the AUX output's expander port
// on the simulated board's IIC bus.
#include "masks/mask_notifications.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "acqboard.h"
#include "acqproc_sim.h"
#include "acquisition/horizontal/time_stamp.h"
#include "masks/mask_pass_fail.h"
#include "masks/tests/up_batch_recorder.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/device_table_iic.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "ramDrv.h"
#include "serial_trace.h"
#include "vxfs.h"
#include "waveform/wfm_facade.h"

namespace {

using masktest::Batch;
using masktest::Recorder;

// Runs once for the whole program, before the first test, so board preparation and the simulator's
// installation are shared by the tests; what has to be fresh for each test is done in the
// fixture's SetUp instead.
class Board : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Names and report times as the board's clock reads them: no zone.
        setenv("TZ", "UTC0", 1);
        // The C library may keep a zone it read earlier; tzset makes it take up the TZ just set,
        // on which the expected file names and report times depend.
        tzset();
        hwtest::prepareBoard();
        acqprocSimInstall();
        acqprocSimReset();
        raxRequireInitOf(&GTL);
        raxRequireInitOf(&IIC);
    }
};
// Registered during static initialisation, thus before the tests start. Googletest takes ownership
// of the Board and deletes it, so nothing here may do so.
const auto* environment = ::testing::AddGlobalTestEnvironment(new Board);

constexpr uint32_t ON = 0x00268004u, OFF = 0x00264004u;
// The settings hold these values as uint32_t and the batches carry them as int64_t; ACQrun and
// ACQstop are used in both, hence the casts where they go into a setting.
constexpr int64_t START = 0x002B4004, ACQrun = 0x00660004, ACQstop = 0x00664004;
constexpr int64_t MASKviolation = 0x013E0004, HARDCOPYmaskStart = 0x01564004;
constexpr uint32_t AUXpositive = 0x00500004u, AUXnegative = 0x00504004u;
constexpr uint32_t MASKpolarityBoth = 0x00CD8004u, MASKpolarityNegative = 0x00CDC004u,
                   MASKpolarityPositive = 0x00CE0004u;
constexpr uint32_t WFMch1 = 0x00448004u, MASKuser = 0x00828084u;
// These are ids, compared with the first member of a published pair; the constants above are
// values that go with them or sit in the settings.
constexpr int32_t acqMgr_runStop = 0x00938070, bellMgr_ringBell = 0x019F4070, hardcopyMgr_toggle = 0x0171C170,
                  maskCount_testStatus = 0x018180F0;
// 3 June 2004 14:05:09 (UTC, the board's local time here).
constexpr int32_t kJune3 = 1086271509;

// What the notifications reached outside, as the fake services saw it.
struct Outside {
    // Static because the services installed below are lambdas without captures, which can reach
    // only state that exists without an object.
    static inline int32_t now = kJune3;
    static inline int16_t zone = 0;
    static inline std::vector<uint32_t> errors;
    static inline std::vector<std::string> saves;
    static inline std::vector<uint32_t> saveEnums;
    static inline MaskReportInputs inputs = {};

    // Puts the recorded calls and the inputs back to a known start, then replaces the services. A
    // test can call it between cases to forget earlier errors and saves without touching the mask
    // settings.
    static void install()
    {
        now = kJune3;
        zone = 0;
        errors.clear();
        saves.clear();
        saveEnums.clear();
        inputs = {};
        inputs.source = WFMch1;
        // The zero left by clearing the inputs is neither ON nor OFF, so both modes are set
        // explicitly.
        inputs.autofitMode = OFF;
        inputs.marginMode = OFF;
        // Filled by position, so the order must follow the members of maskNotifyServices: report
        // inputs, current time, zone in minutes, mask, text for an enum, error report, waveform
        // save. Inputs, time and zone are read at each call, so a test may change them after
        // install.
        maskNotifyServices = {[](MaskReportInputs* in) { *in = inputs; },
                              [] { return now; },
                              [] { return zone; },
                              [] { return MASKuser; },
                              [](uint32_t value, char* out) {
                                  // The buffer passed in must have room for 128 bytes. An
                                  // unexpected value turns up as "?" in the report, where the text
                                  // comparison shows it.
                                  std::snprintf(out, 128, "%s",
                                                value == WFMch1     ? "Channel 1"
                                                : value == MASKuser ? "User Mask"
                                                                    : "?");
                              },
                              [](uint32_t n) { errors.push_back(n); },
                              [](WfmFacade*, const char* path, uint32_t wfmEnum) {
                                  // Records the request and writes nothing, which is why written()
                                  // lists no .wfm file even when the waveform save is enabled.
                                  saves.emplace_back(path);
                                  saveEnums.push_back(wfmEnum);
                                  return uint32_t{1};
                              }};
    }
};

// Binary mode leaves the line ends untouched, as the report is compared with its carriage returns.
// A file that can't be opened reads as an empty string.
std::string readHostFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test gets its own RAM disk, recorder, services and a settings block with the enables off.
// Tests with several cases also call SetUp themselves, so it has to work when run repeatedly
// within one test.
class Notifications : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("MVL_TEST_TMP");
        // The process id and the test's name keep runs in parallel out of each other's directory.
        // Without MVL_TEST_TMP the directory lies under /tmp.
        dir = std::filesystem::path(base ? base : "/tmp") /
              ("masknotif_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // SetUp makes the disk C: anew each time, so earlier devices go first. The data root is
        // set before the disk is made, so that the disk's files land under dir, where written()
        // and hostFile() search.
        vxfsResetDevices();
        vxfsSetDataRoot(dir.string());
        // 8192 blocks of 512 bytes give a disk of 4 MiB; the null address leaves it to the driver
        // to provide the memory.
        ASSERT_NE(dosFsMkfs("C:", ramDevCreate(nullptr, 512, 64, 8192, 0)), nullptr);
        ASSERT_EQ(vxfsMkdir("C:/masks"), 0);
        Recorder::install();
        Outside::install();
        saved = ExecMaskTestMode;
        // Assigning in place keeps the address, so references and pointers into ExecMaskTestMode
        // that a test has taken stay valid over another SetUp.
        ExecMaskTestMode = {};
        MaskTestMode& m = ExecMaskTestMode;
        // After the clearing above the enables are zero, which is not the OFF value, so each is
        // switched off by name.
        for (uint32_t* e : {&m.bellOnFailure, &m.auxOnFailure, &m.srqOnFailure, &m.logDateTimeOnFailure,
                            &m.saveWfmOnFailure, &m.stopOnFailure, &m.stopOnViolation, &m.hardcopyOnFailure,
                            &m.bellOnCompletion, &m.srqOnCompletion, &m.auxOnCompletion})
            *e = OFF;
        m.auxPolarity = AUXpositive;
        m.polarityOption = MASKpolarityPositive;
        m.acqRunStop = static_cast<uint32_t>(ACQrun);
        m.wfmsPerTest = 100;
        std::snprintf(m.saveDirectory, sizeof m.saveDirectory, "C:/masks/");
        theMaskTestData.cleanAcquisitions = 0;
        theMaskTestData.failures = 0;
        theMaskTestData.resumeAfterHardCopy = 0;
        wfm.setWfmSetSlotID(1);
        // A NaN fraction marks the waveform as unstamped, and the report then uses the current
        // time. It is set again here because wfm keeps a stamp given earlier in the same test.
        const TimeStamp none = {0, std::nan("")};
        wfmSetTimeStamp(&wfm, &none, 0);
    }
    void TearDown() override
    {
        ExecMaskTestMode = saved;
        theMaskTestData.resumeAfterHardCopy = 0;
        maskNotifyServicesDefaults();
        Recorder::uninstall();
        // The devices are dropped before the host directory that holds their files is removed.
        vxfsResetDevices();
        std::filesystem::remove_all(dir);
    }
    // The host files under the RAM disk's directory, by name (not the disk's own).
    std::vector<std::string> written()
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
            if (e.is_regular_file() && e.path().filename().string()[0] != '.')
                names.push_back(e.path().filename().string());
        // Directory iteration has no defined order; sorting lets a test compare the list with a
        // fixed one.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string hostFile(const std::string& name)
    {
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
            if (e.is_regular_file() && e.path().filename().string() == name)
                return readHostFile(e.path());
        // A file that was not written gives a text naming it, so a failed comparison shows the
        // cause instead of an empty string.
        return "<missing " + name + ">";
    }
    // The parameters of the recorded batches, in order (each batch of one value).
    static std::vector<std::pair<int32_t, int64_t>> published()
    {
        std::vector<std::pair<int32_t, int64_t>> out;
        // Draining empties the recorder: a second call returns just what was sent since the first.
        // Tests use this to check one step at a time.
        for (const Batch& b : Recorder::drain()) {
            // Flattening the batches would hide how values were grouped, so a batch with more than
            // one value is reported here as a failure.
            EXPECT_EQ(b.size(), 1u);
            for (const auto& s : b)
                out.emplace_back(s.id, s.value);
        }
        return out;
    }

    std::filesystem::path dir;
    MaskTestMode saved{};
    WfmFacade wfm{WFMDATA_VECTOR, 1};
};

using Published = std::vector<std::pair<int32_t, int64_t>>;

// The month is padded to two digits but the day is not: 3 June 2004 gives 04, 06, 3 and so
// "04063", while 25 December gives "041225". The part before the extension is therefore 12 or 13
// characters long.
TEST_F(Notifications, NamesAreYearMonthDayAndTimeAfterTheDirectory)
{
    const struct {
        int year, month, day, hour, minute, second;
        const char* name;
    } cases[] = {
        {2004, 6, 3, 14, 5, 9, "04063_140509"},
        {2004, 12, 25, 1, 2, 3, "041225_010203"},
        {1999, 1, 31, 23, 59, 59, "990131_235959"},
        {2010, 10, 1, 0, 0, 0, "10101_000000"},
    };
    for (const auto& c : cases) {
        struct tm t = {};
        t.tm_year = c.year - 1900;
        t.tm_mon = c.month - 1;
        t.tm_mday = c.day;
        t.tm_hour = c.hour;
        t.tm_min = c.minute;
        t.tm_sec = c.second;
        // timegm reads the fields as UTC, and the board's zone is UTC too, so the name must show
        // the same fields again.
        const auto when = static_cast<int32_t>(timegm(&t));
        char out[128];
        EXPECT_EQ(maskTest_formUniqueFilename(out, when, "C:/masks/", ".txt"), when);
        EXPECT_EQ(std::string(out), std::string("C:/masks/") + c.name + ".txt");
    }
    // 110 characters of directory still fit with the longest name; one more does not.
    const std::string fits = "C:/" + std::string(106, 'd') + "/";
    // The limit follows from the 128-byte buffer: 110 for the directory, 13 for the longest name,
    // 4 for the extension and 1 for the terminating null.
    ASSERT_EQ(fits.size(), 110u);
    char out[128];
    maskTest_formUniqueFilename(out, kJune3, fits.c_str(), ".wfm");
    EXPECT_EQ(std::string(out), fits + "04063_140509.wfm");
    const std::string tooLong = fits + "x";
    maskTest_formUniqueFilename(out, kJune3, tooLong.c_str(), ".wfm");
    // The result is an empty string, not a shortened path. The check is on the directory alone:
    // 111 + 12 + 4 + 1 would still be 128 with this date's shorter name, yet it is refused.
    EXPECT_EQ(std::string(out), "");
}

TEST_F(Notifications, EachEnableAddsItsActionInTheFailureOrder)
{
    MaskTestMode& m = ExecMaskTestMode;
    struct Case {
        const char* name;
        // Points into the global settings, so that one loop can switch on whatever a case lists.
        std::vector<uint32_t*> on;
        Published published;
        std::vector<uint32_t> errors;
        std::vector<std::string> files;
    };
    // Two stops in the last case are intended: the first comes from stopOnFailure, the second from
    // the hard copy, which sends its own. With stopOnViolation also on, the failure publishes only
    // the violation status, as acquisitions are then not stopped a second time.
    const Case cases[] = {
        {"all off", {}, {}, {}, {}},
        {"stop on failure", {&m.stopOnFailure}, {{acqMgr_runStop, ACQstop}}, {}, {}},
        {"stop on violation too: one status, no second stop",
         {&m.stopOnFailure, &m.stopOnViolation},
         {{maskCount_testStatus, MASKviolation}},
         {},
         {}},
        {"service request", {&m.srqOnFailure}, {}, {61}, {}},
        {"bell", {&m.bellOnFailure}, {{bellMgr_ringBell, START}}, {}, {}},
        {"report and waveform share a name",
         {&m.logDateTimeOnFailure, &m.saveWfmOnFailure},
         {},
         {},
         {"04063_140509.txt"}},
        {"everything",
         {&m.stopOnFailure, &m.srqOnFailure, &m.bellOnFailure, &m.logDateTimeOnFailure, &m.saveWfmOnFailure,
          &m.hardcopyOnFailure, &m.auxOnFailure},
         {{acqMgr_runStop, ACQstop},
          {bellMgr_ringBell, START},
          {acqMgr_runStop, ACQstop},
          {hardcopyMgr_toggle, HARDCOPYmaskStart}},
         {61},
         {"04063_140509.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A full SetUp for each case switches off the enables of the case before, empties the
        // recorder and starts with an empty disk, so files and batches can be compared exactly.
        SetUp();
        for (uint32_t* e : c.on)
            *e = ON;
        maskTest_violationThresholdExceeded(&wfm);
        EXPECT_EQ(published(), c.published);
        EXPECT_EQ(Outside::errors, c.errors);
        EXPECT_EQ(written(), c.files);
        if (m.saveWfmOnFailure == ON) {
            EXPECT_EQ(Outside::saves, std::vector<std::string>{"C:/masks/04063_140509.wfm"});
            EXPECT_EQ(Outside::saveEnums, std::vector<uint32_t>{WFMch1});
        } else {
            EXPECT_TRUE(Outside::saves.empty());
        }
        TearDown();
    }
    // The loop ended with a TearDown, and Googletest calls one more after the body; this gives it
    // an installed state to undo.
    SetUp();
}

// The report as the formats give it, written out here line by line.
TEST_F(Notifications, TheReportFileReadsAsTheFormatsGiveIt)
{
    MaskTestMode& m = ExecMaskTestMode;
    m.logDateTimeOnFailure = ON;
    m.pretestDelay = 0.5f;
    // Tested waveforms are the clean ones plus the failures: 41 + 3 gives the "44 out of 100"
    // expected below.
    theMaskTestData.cleanAcquisitions = 41;
    theMaskTestData.failures = 3;
    MaskReportInputs& in = Outside::inputs;
    // Segments 1, 3 and 11 have vertices; 2 has none and is left out.
    in.vertices[0] = 4;
    // The arrays count from 0 and the report from 1, so index 2 is printed as Seg3 and index 10 as
    // Seg11.
    in.vertices[2] = 5;
    in.vertices[10] = 3;
    in.segmentHits[0] = 17;
    in.segmentHits[1] = 99;   // no vertices: never printed
    // One more than the largest number of nine digits. It switches to 1.000e+09, while 999999999
    // in the next printed segment still appears in full.
    in.segmentHits[2] = 1000000000;
    in.segmentHits[10] = 999999999;
    // The sum of the three printed segments, 17 + 1000000000 + 999999999; the 99 of the segment
    // without vertices is not in it.
    in.totalHits = 2000000016;
    in.marginMode = ON;
    in.marginPercent = 5.0f;
    // A waveform stamped 15:05:09.25 GMT, an hour east of GMT (-60 minutes).
    const TimeStamp stamp = {kJune3 + 3600, 0.25};
    wfmSetTimeStamp(&wfm, &stamp, 0);
    // The zone is subtracted: 15:05:09.25 minus -60 minutes is printed as 16:05:09.250.
    Outside::zone = -60;
    // Seven seconds after kJune3 is 14:05:16, the time in the file's name. The name thus follows
    // the clock, while the date inside the report follows the waveform's stamp.
    Outside::now = kJune3 + 7;
    maskTest_violationThresholdExceeded(&wfm);
    const std::string expected = "Mask test failed on Channel 1 for std User Mask.\r\n\r\n"
                                 "03 Jun 2004 16:05:09.250\r\n"
                                 "Waveforms tested: 44 out of 100\r\n"
                                 "Source     Status       Total Hits       Failed Wfms\r\n"
                                 " Channel 1      Failed      2.000e+09               3\r\n"
                                 "\r\nHits per segment\r\n"
                                 "Source    Seg1      Seg3      Seg11  \r\n"
                                 "Channel 1        17 1.000e+09 999999999\r\n"
                                 "\r\nTest Parameters\r\n"
                                 "Mask Polarity   Mask Autofit   Mask Margin Mode           Test Delay\r\n"
                                 "  Positive          OFF        ON, +5% (less tolerence)     0.5s \r\n";
    EXPECT_EQ(hostFile("04063_140516.txt"), expected);

    // No time stamp on the waveform: the current local time, no fraction; the
    // other settings' texts.
    SetUp();
    ExecMaskTestMode.logDateTimeOnFailure = ON;
    ExecMaskTestMode.polarityOption = MASKpolarityNegative;
    theMaskTestData.cleanAcquisitions = 0;
    theMaskTestData.failures = 1;
    // The sixteenth segment alone, so the heading has to start at Seg16 with no gaps for the
    // fifteen before it.
    Outside::inputs.vertices[15] = 3;
    Outside::inputs.segmentHits[15] = 2;
    Outside::inputs.totalHits = 2;
    Outside::inputs.autofitMode = ON;
    Outside::inputs.marginMode = ON;
    // The sign chooses the wording: a negative margin reads "more", a positive one "less", and
    // only the positive one gets a printed sign added.
    Outside::inputs.marginPercent = -2.5f;
    maskTest_violationThresholdExceeded(&wfm);
    EXPECT_EQ(hostFile("04063_140509.txt"), "Mask test failed on Channel 1 for std User Mask.\r\n\r\n"
                                            "03 Jun 2004 14:05:09.000\r\n"
                                            "Waveforms tested: 1 out of 100\r\n"
                                            "Source     Status       Total Hits       Failed Wfms\r\n"
                                            " Channel 1      Failed              2               1\r\n"
                                            "\r\nHits per segment\r\n"
                                            "Source    Seg16  \r\n"
                                            "Channel 1         2\r\n"
                                            "\r\nTest Parameters\r\n"
                                            "Mask Polarity   Mask Autofit   Mask Margin Mode           Test Delay\r\n"
                                            "  Negative          ON         ON, -2.5% (more tolerence)     0s \r\n");
    SetUp();
    ExecMaskTestMode.logDateTimeOnFailure = ON;
    ExecMaskTestMode.polarityOption = MASKpolarityBoth;
    maskTest_violationThresholdExceeded(&wfm);
    const std::string both = hostFile("04063_140509.txt");
    // Only the parameter line is compared here: polarity Both, autofit and margin off, and a delay
    // of 0.
    EXPECT_NE(both.find("\r\n  Both              OFF              OFF                    0s \r\n"), std::string::npos)
        << both;
}

TEST_F(Notifications, ALaterFailureInTheSameSecondReplacesTheReport)
{
    ExecMaskTestMode.logDateTimeOnFailure = ON;
    ExecMaskTestMode.saveWfmOnFailure = ON;
    theMaskTestData.failures = 1;
    maskTest_violationThresholdExceeded(&wfm);
    // The first report counted 0 + 1 waveforms; with 5 clean ones the second counts 5 + 1. Finding
    // 6 in the single file shows that its content was replaced.
    theMaskTestData.cleanAcquisitions = 5;
    maskTest_violationThresholdExceeded(&wfm);
    EXPECT_EQ(written(), std::vector<std::string>{"04063_140509.txt"});
    EXPECT_NE(hostFile("04063_140509.txt").find("Waveforms tested: 6 out of 100\r\n"), std::string::npos);
    EXPECT_EQ(Outside::saves, (std::vector<std::string>{"C:/masks/04063_140509.wfm", "C:/masks/04063_140509.wfm"}));
}

TEST_F(Notifications, AFileThatCannotBeWrittenStopsNoOtherAction)
{
    // The long directory has 3 + 108 = 111 characters, one over the limit, so neither file gets a
    // name and no save is requested. In the missing directory the report fails at opening, but the
    // waveform save is still handed on, giving one save.
    MaskTestMode& m = ExecMaskTestMode;
    for (uint32_t* e : {&m.logDateTimeOnFailure, &m.saveWfmOnFailure, &m.bellOnFailure, &m.srqOnFailure})
        *e = ON;
    const struct {
        std::string directory;
        std::string console;
        size_t saves;
    } cases[] = {
        {"C:/nowhere/", "ERROR: Can't open the file C:/nowhere/04063_140509.txt\n", 1},
        {"C:/" + std::string(108, 'd'),
         "ERROR: mask test save directory longer than 110 characters, no .txt file: C:/" + std::string(108, 'd') +
             "\nERROR: mask test save directory longer than 110 characters, no .wfm file: C:/" +
             std::string(108, 'd') + "\n",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.directory);
        // Only the services and the recorder are reset between cases; a SetUp would switch off the
        // enables set above.
        Outside::install();
        Recorder::forget();
        std::snprintf(m.saveDirectory, sizeof m.saveDirectory, "%s", c.directory.c_str());
        ::testing::internal::CaptureStdout();
        maskTest_violationThresholdExceeded(&wfm);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.console);
        EXPECT_EQ(published(), (Published{{bellMgr_ringBell, START}}));
        EXPECT_EQ(Outside::errors, std::vector<uint32_t>{61});
        EXPECT_EQ(Outside::saves.size(), c.saves);
        EXPECT_TRUE(written().empty());
    }
}

TEST_F(Notifications, AHardCopyResumesOnlyAcquisitionsItStopped)
{
    MaskTestMode& m = ExecMaskTestMode;
    // The hard copy may restart acquisitions only if it was the one to stop them: not when
    // stopOnFailure wants them stopped, and not when they were stopped already.
    const struct {
        uint32_t stopOnFailure, runState;
        bool resumes;
    } cases[] = {
        {OFF, static_cast<uint32_t>(ACQrun), true},
        {ON, static_cast<uint32_t>(ACQrun), false},
        {OFF, static_cast<uint32_t>(ACQstop), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resumes);
        Recorder::forget();
        m.hardcopyOnFailure = ON;
        m.stopOnFailure = c.stopOnFailure;
        m.acqRunStop = c.runState;
        theMaskTestData.resumeAfterHardCopy = 0;
        maskTest_violationThresholdExceeded(&wfm);
        Published expected;
        if (c.stopOnFailure == ON)
            expected.emplace_back(acqMgr_runStop, ACQstop);
        // The hard copy sends its stop in all three cases, even with acquisitions already stopped,
        // and before it asks for the copy.
        expected.emplace_back(acqMgr_runStop, ACQstop);
        expected.emplace_back(hardcopyMgr_toggle, HARDCOPYmaskStart);
        EXPECT_EQ(published(), expected);
        // The copy is done: acquisitions run again once, and only when stopped here.
        maskTest_hardCopyDone();
        // The first call uses up resumeAfterHardCopy, so the second must publish nothing; a second
        // run command would show in the comparison.
        maskTest_hardCopyDone();
        EXPECT_EQ(published(), (c.resumes ? Published{{acqMgr_runStop, ACQrun}} : Published{}));
        EXPECT_EQ(theMaskTestData.resumeAfterHardCopy, 0);
    }
}

TEST_F(Notifications, AuxPulsesDriveTheStrobeLineInThePolaritysOrder)
{
    // The strobe is bit 4 of the expander at 0x3A; each write sends the port byte.
    const auto strobeLevels = [](size_t from) {
        // The simulator's record of received bytes keeps growing, so the caller passes the length
        // before the action and only later bytes are decoded.
        const std::vector<UINT8> port = acqboardIicReceived(0x3A);
        std::vector<int> levels;
        for (size_t i = from; i < port.size(); ++i)
            levels.push_back((port[i] >> 4) & 1);
        return levels;
    };
    // The order of the two writes sets the pulse's direction. A polarity of 0, neither of the two
    // enums, pulses like AUXpositive.
    const struct {
        uint32_t polarity;
        std::vector<int> levels;   // 0 HIGH, 1 LOW as written
    } cases[] = {
        {AUXnegative, {1, 0}},
        {AUXpositive, {0, 1}},
        {0, {0, 1}},
    };
    MaskTestMode& m = ExecMaskTestMode;
    m.auxOnFailure = ON;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.polarity);
        m.auxPolarity = c.polarity;
        const size_t before = acqboardIicReceived(0x3A).size();
        maskTest_violationThresholdExceeded(&wfm);
        EXPECT_EQ(strobeLevels(before), c.levels);
    }
    EXPECT_TRUE(published().empty());

    // The diagnostics: the software strobe saves and restores the source.
    raxWrite(iicRegister(IIC_AuxSource), 0, 0, 2, nullptr);
    // Source 2 was written first, so the three reads show the sequence: 4 while the strobe is on,
    // also in the port's low three bits, and 2 again once it is off.
    pelnorSoftStrobe(true);
    EXPECT_EQ(raxRead(iicRegister(IIC_AuxSource), 0, 0), 4);
    EXPECT_EQ(acqboardIicExpanderPort(0x3A) & 7, 4);
    pelnorSoftStrobe(false);
    EXPECT_EQ(raxRead(iicRegister(IIC_AuxSource), 0, 0), 2);
    const size_t before = acqboardIicReceived(0x3A).size();
    repetitiveAuxOutPulse(3);
    // Each pulse is two port writes, so three pulses give six levels.
    EXPECT_EQ(strobeLevels(before), (std::vector<int>{0, 1, 0, 1, 0, 1}));
}

TEST_F(Notifications, CompletionRingsPulsesAndRequestsServiceAsEnabled)
{
    MaskTestMode& m = ExecMaskTestMode;
    maskTest_notifyCompletion();
    EXPECT_TRUE(published().empty());
    EXPECT_TRUE(Outside::errors.empty());
    m.bellOnCompletion = ON;
    m.srqOnCompletion = ON;
    m.auxOnCompletion = ON;
    const size_t before = acqboardIicReceived(0x3A).size();
    maskTest_notifyCompletion();
    EXPECT_EQ(published(), (Published{{bellMgr_ringBell, START}}));
    // Two more bytes at the expander are one pulse, the same count as on a failure.
    EXPECT_EQ(acqboardIicReceived(0x3A).size(), before + 2);
    // Completion reports 60 where a failure reports 61, so the remote side can tell them apart.
    EXPECT_EQ(Outside::errors, std::vector<uint32_t>{60});
}

TEST_F(Notifications, TheShellCommandSwitchesFailureEnables)
{
    ::testing::internal::CaptureStdout();
    maskTest_setNotificationsOnFailure(0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "USAGE: maskTest_setNotificationsOnFailure ( long )\n"
              "   ring bell\t\t0x1000000\n"
              "   send AUX out\t\t0x100000\n"
              "   send SRQ\t\t\t0x10000\n"
              "   save time stamp  0x1000\n"
              "   save waveform\t0x100\n"
              "   stop acqs\t\t0x10\n"
              "   hardcopy \t\t0x1\n"
              "   NOTIF OFF\t\t0xffffffff\n"
              "\n\n");
    MaskTestMode& m = ExecMaskTestMode;
    // In the order of the command's hex digits, from 0x1000000 down to 0x1, so that a state list
    // reads like the argument.
    uint32_t* const enables[] = {&m.bellOnFailure,        &m.auxOnFailure,     &m.srqOnFailure,
                                 &m.logDateTimeOnFailure, &m.saveWfmOnFailure, &m.stopOnFailure,
                                 &m.hardcopyOnFailure};
    const auto states = [&] {
        std::vector<bool> on;
        for (uint32_t* e : enables)
            on.push_back(*e == ON);
        return on;
    };
    EXPECT_EQ(states(), std::vector<bool>(7, false));
    maskTest_setNotificationsOnFailure(0x1000100);
    EXPECT_EQ(states(), (std::vector<bool>{true, false, false, false, true, false, false}));
    // The digits add AUX, SRQ, stop and hardcopy; bell and waveform stay on from the call before.
    // Bits that are not given therefore leave their enables alone, and only the time stamp is
    // still off.
    maskTest_setNotificationsOnFailure(0x0110011);
    EXPECT_EQ(states(), (std::vector<bool>{true, true, true, false, true, true, true}));
    m.stopOnViolation = ON;
    // Taken as the off command, not as every bit set. With a 64-bit intptr_t the argument is
    // 4294967295, not -1.
    maskTest_setNotificationsOnFailure(static_cast<intptr_t>(0xffffffff));
    EXPECT_EQ(states(), std::vector<bool>(7, false));
    // stopOnViolation has no digit in the command, so even the off command leaves it as it was.
    EXPECT_EQ(m.stopOnViolation, ON);
}

}  // namespace
