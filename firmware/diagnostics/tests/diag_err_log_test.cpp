// The diagnostics' event-log entries: their bytes, their text through the result
// tree, and the shell's listings and clear of the log.
#include "diagnostics/diag_err_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "diagnostics/cal_diag_exec.h"
#include "diagnostics/diag_rtl_hookups.h"
#include "diagnostics/event_logger.h"
#include "fioLib.h"
#include "platform/sys_log.h"
#include "ramDrv.h"
#include "run_in_task.h"
#include "nvram_test_disk.h"
#include "vxfs.h"

namespace {

int32_t degreesNow = 0;
int32_t fakeTemperature() { return degreesNow; }

class DiagErrLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        semInitForQueueCheckLogMsg();
        dir = mountTestNvram("diag_err_log_");
        ASSERT_FALSE(HasFailure());
        EventLoggerPtr = new EventLogger("/nvram/");
        diag1RegisterWithEventLogger();
        calDiagSetTemperatureSource(&fakeTemperature);
        saved = {rtlCalDiagRequest, rtlCalDiagPuCount};
    }
    void TearDown() override
    {
        rtlCalDiagRequest = saved[0];
        rtlCalDiagPuCount = saved[1];
        calDiagSetTemperatureSource(nullptr);
        diagErrMsgOut("");
        fioSetConsoleInput(nullptr);
        delete EventLoggerPtr;
        EventLoggerPtr = nullptr;
        vxfsResetDevices();
        std::filesystem::remove_all(dir);
    }

    static void logFailure(int32_t request, int32_t count, int32_t degrees, const char* id, const char* message)
    {
        rtlCalDiagRequest = request;
        rtlCalDiagPuCount = count;
        degreesNow = degrees;
        calDiagLogFailure(id, message);
    }
    static const EveLogEvent& last()
    {
        return EventLoggerPtr->logEntryAt(EventLoggerPtr->numberOfLogEntries() - 1);
    }
    // The entry's text as the event log gives it, without its 17-character time.
    static std::string decoded(const EveLogEvent& e)
    {
        char text[225];
        EXPECT_EQ(0, EventLoggerPtr->logEntryAsString(e, text, sizeof text));
        return std::string(text).substr(17);
    }
    static void addPlain(int n)
    {
        for (int k = 0; k < n; ++k)
            EventLoggerPtr->addLogEntry(0, 0, ("entry " + std::to_string(k)).c_str());
    }
    // What a listing printed on the console: the positions of its entries and
    // whether it ended on "no more entries".
    static std::vector<int> listed(const std::string& out)
    {
        std::vector<int> positions;
        std::istringstream in(out);
        std::string line;
        while (std::getline(in, line)) {
            int k;
            char colon;
            if (std::sscanf(line.c_str(), "%d%c", &k, &colon) == 2 && colon == ':')
                positions.push_back(k);
        }
        return positions;
    }
    static std::string run(int request)
    {
        testing::internal::CaptureStdout();
        diagErrLog_processReq(request);
        return testing::internal::GetCapturedStdout();
    }

    std::filesystem::path dir;
    std::vector<int32_t> saved;
};

std::vector<int> range(int from, int to)
{
    std::vector<int> v;
    for (int k = from; k <= to; ++k)
        v.push_back(k);
    return v;
}

}  // namespace

TEST_F(DiagErrLog, FailureEntryBytesAndText)
{
    logFailure(4, 70000, 41, "311", "bit 3 stuck");
    const EveLogEvent& e = last();
    EXPECT_EQ(DIAG_EVENT_LOG_CLIENT, e.client);
    EXPECT_EQ(0, e.code);
    const unsigned char head[] = {0x11, 0x70, 'D', 41, '3', '1', '1'};   // 70000 & 0xFFFF = 0x1170
    EXPECT_EQ(0, std::memcmp(head, e.text, sizeof head));
    EXPECT_STREQ("bit 3 stuck", e.text + 7);
    EXPECT_EQ("D Pu=4464 T=41 TestId=311\n DAC: \"bit 3 stuck\"", decoded(e));
}

TEST_F(DiagErrLog, FieldsDecodeAsTheyWereWritten)
{
    struct Case {
        int32_t request, count, degrees;
        const char* id;
        const char* message;
        const char* text;
    };
    const std::string longMessage(90, 'm');
    const Case cases[] = {
        // A temperature below zero is a signed byte (0xF6).
        {2, 5, -10, "453", "late", "T Pu=5 T=-10 TestId=453\n AfterDBT: \"late\""},
        // A guard band's 'G' is not stored; the tree names the test.
        {1, 3, 30, "341G", "slow", "P Pu=3 T=30 TestId=341\n Bit Tests : \"slow\""},
        // An entry that names no test.
        {1, 12, 25, "000", "Factory power-up passed", "P Pu=12 T=25 \"Factory power-up passed\""},
        // A key the tree lacks.
        {4, 9, 20, "399", "x", "D Pu=9 T=20 TestId=399\n Invalid TestId: \"x\""},
        // Zero bytes in the count and the temperature are kept.
        {4, 256, 0, "511", "no listener", "D Pu=256 T=0 TestId=511\n Interface: \"no listener\""},
        {2, 65536, 0, "112", "cell", "T Pu=0 T=0 TestId=112\n DRAMCell: \"cell\""},
        // The message is cut to 73 characters.
        {4, 1, 1, "111", longMessage.c_str(), nullptr},
    };
    for (const Case& c : cases) {
        logFailure(c.request, c.count, c.degrees, c.id, c.message);
        const std::string want = c.text ? c.text : "D Pu=1 T=1 TestId=111\n DRAMWalk1 : \"" + std::string(73, 'm') + "\"";
        EXPECT_EQ(want, decoded(last())) << c.id;
    }
}

TEST_F(DiagErrLog, OtherRequestsAreAProgrammingError)
{
    for (int32_t request : {0, 3, 5}) {
        rtlCalDiagRequest = request;
        EXPECT_EQ(1, fwtest::runInTaskState([] { calDiagLogFailure("311", "x"); })) << request;
        // The assertion's own entry (client 0) and no diagnostics entry.
        EXPECT_EQ(0, last().client) << request;
    }
    for (int k = 0; k < EventLoggerPtr->numberOfLogEntries(); ++k)
        EXPECT_NE(DIAG_EVENT_LOG_CLIENT, EventLoggerPtr->logEntryAt(k).client);
}

TEST_F(DiagErrLog, ListingsPickTheirEntries)
{
    addPlain(4);
    EXPECT_EQ(range(0, 3), listed(run('l')));   // the last ten of four
    EXPECT_EQ(range(0, 3), listed(run('A')));
    addPlain(8);                                 // 12 entries
    EXPECT_EQ(range(0, 9), listed(run('f')));
    const std::string next = run('n');
    EXPECT_EQ(range(10, 11), listed(next));
    EXPECT_NE(std::string::npos, next.find("\nThere are no more entries in the Event Log.\n\n"));
    EXPECT_EQ(range(2, 11), listed(run('l')));
    EXPECT_EQ(11, diagErrLogIndex());
    EXPECT_NE(std::string::npos, run('t').find("There are 12 entries in the Event Log. \n\n"));
    EXPECT_NE(std::string::npos, run('A').find("3: "));

    // A full log: after the last ten the next start is 75, so it starts over at 0.
    addPlain(63);
    ASSERT_EQ(EVENT_LOG_ENTRIES, EventLoggerPtr->numberOfLogEntries());
    EXPECT_EQ(range(65, 74), listed(run('l')));
    EXPECT_EQ(range(0, 9), listed(run('n')));
}

TEST_F(DiagErrLog, ListedEntriesCarryTheirDecodedText)
{
    logFailure(4, 7, 33, "372", "open pin");
    const std::string out = run('A');
    EXPECT_NE(std::string::npos, out.find(" D Pu=7 T=33 TestId=372\n ADC Connects : \"open pin\"\n")) << out;
    EXPECT_EQ(0u, out.find("\n0: ")) << out;
}

TEST_F(DiagErrLog, EmptyLogAndUnknownRequestsAreLogged)
{
    fwtest::LogCapture log;
    EXPECT_TRUE(listed(run('A')).empty());
    addPlain(1);
    EXPECT_TRUE(listed(run('q')).empty());
    EXPECT_EQ(1, log.count("There are no entries in the Event Log. \n\n"));
    EXPECT_EQ(1, log.count("Invalid  EveLogger request\n\n"));
}

TEST_F(DiagErrLog, ListingGoesToTheFileWhenNamed)
{
    addPlain(3);
    diagErrMsgOut("/nvram/LIST.TXT");
    const std::string console = run('A');
    EXPECT_TRUE(listed(console).empty()) << console;
    std::ifstream in(vxfsHostPath("/nvram/LIST.TXT"));
    std::stringstream file;
    file << in.rdbuf();
    EXPECT_EQ(range(0, 2), listed(file.str()));
    EXPECT_NE(std::string::npos, file.str().find("entry 2\n"));

    // A file that cannot be opened loses only the copy.
    diagErrMsgOut("/nodisk/LIST.TXT");
    const std::string fallback = run('A');
    EXPECT_NE(std::string::npos, fallback.find("\nUnable to open file: /nodisk/LIST.TXT\n"));
    EXPECT_EQ(range(0, 2), listed(fallback));

    // An empty name turns the copy off.
    diagErrMsgOut("");
    EXPECT_EQ(range(0, 2), listed(run('A')));
}

TEST_F(DiagErrLog, ClearAsksFirst)
{
    struct Case {
        const char* typed;
        bool cleared;
    };
    const Case cases[] = {{"n\n", false}, {"\n", false}, {"yes please\n", true}, {"  Y\n", true}, {"x\n", false}, {"", false}};
    for (const Case& c : cases) {
        addPlain(2);
        const int before = EventLoggerPtr->numberOfLogEntries();
        std::string typed = c.typed;
        FILE* in = typed.empty() ? std::fopen("/dev/null", "r") : fmemopen(typed.data(), typed.size(), "r");
        ASSERT_NE(nullptr, in);
        fioSetConsoleInput(in);
        testing::internal::CaptureStdout();
        cvxErrorLogClear();
        const std::string out = testing::internal::GetCapturedStdout();
        fioSetConsoleInput(nullptr);
        std::fclose(in);
        EXPECT_NE(std::string::npos, out.find("Would you like to proceed?(y/n): "));
        if (c.cleared) {
            EXPECT_EQ(0, EventLoggerPtr->numberOfLogEntries()) << c.typed;
            EXPECT_NE(std::string::npos, out.find(" Clearing the EventLog. Please wait... \n"));
        } else {
            EXPECT_EQ(before, EventLoggerPtr->numberOfLogEntries()) << c.typed;
            EXPECT_NE(std::string::npos, out.find("\n\nEvent Log has not been cleared. \n"));
        }
    }
}

// The entry's bytes survive the log's file: a new logger on the same disk
// decodes it the same.
TEST_F(DiagErrLog, EntryReadsBackAfterARestart)
{
    logFailure(4, 256, 0, "311", "after restart");
    delete EventLoggerPtr;
    EventLoggerPtr = new EventLogger("/nvram/");
    diag1RegisterWithEventLogger();
    ASSERT_EQ(1, EventLoggerPtr->numberOfLogEntries());
    EXPECT_EQ("D Pu=256 T=0 TestId=311\n DAC: \"after restart\"", decoded(last()));
}
