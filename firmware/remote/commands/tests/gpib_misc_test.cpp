// The instrument-wide texts of the miscellaneous group: the device-trigger
// text keeps at most 255 characters and zeros after them, and two tasks that
// write and read it (or build the identification) at once see whole texts.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "remote/commands/gpib_misc.h"

namespace {

TEST(GpibMisc, TriggerTextIsStoredWithZerosBehind)
{
    gpibDdtStore(std::string(255, 'x').c_str(), 255);
    EXPECT_EQ(GpibMisc_ddtCmd[254], 'x');
    EXPECT_EQ(GpibMisc_ddtCmd[255], '\0');

    gpibDdtStore("*CLS", 4);
    char copy[kDdtCmdSize];
    EXPECT_EQ(gpibDdtCopy(copy), 4);
    EXPECT_STREQ(copy, "*CLS");
    for (int i = 4; i < kDdtCmdSize; ++i)
        ASSERT_EQ(GpibMisc_ddtCmd[i], '\0') << i;

    gpibDdtClear();
    EXPECT_EQ(gpibDdtCopy(copy), 0);

    // A text written straight into the buffer without a terminator ends at 255.
    std::memset(GpibMisc_ddtCmd, 'A', kDdtCmdSize);
    EXPECT_EQ(gpibDdtCopy(copy), 255);
    gpibDdtClear();
}

TEST(GpibMisc, IdentificationHasABlankBeforeTheVersion)
{
    char text[kGpibIdnSize];
    const int32_t n = gpibIdnBuild("Qrs5110", "B051234", "1.0.1", text);
    EXPECT_STREQ(text, "MORVANTEL,Qrs5110,B051234,CF:91.1CT FV:1.0.1");
    EXPECT_EQ(n, static_cast<int32_t>(std::strlen(text)));
    EXPECT_STREQ(gpibIdn, text);
}

// Two tasks write different texts and read them back many times (a bounded
// number of rounds): every copy is one whole text, never a mixture.
TEST(GpibMisc, TwoTasksSeeWholeTexts)
{
    const std::string longText(250, 'a');
    const std::string shortText(100, 'b');
    std::atomic<int> torn{0};
    auto ddt = [&](const std::string& mine) {
        char copy[kDdtCmdSize];
        for (int round = 0; round < 20000; ++round) {
            gpibDdtStore(mine.c_str(), static_cast<int32_t>(mine.size()));
            const std::string seen(copy, static_cast<size_t>(gpibDdtCopy(copy)));
            if (seen != longText && seen != shortText)
                ++torn;
        }
    };
    auto idn = [&](const char* serial) {
        const std::string a = "MORVANTEL,M," + std::string(120, 's') + ",CF:91.1CT FV:" + std::string(120, 'v');
        const std::string b = "MORVANTEL,M,1,CF:91.1CT FV:2";
        char out[kGpibIdnSize];
        for (int round = 0; round < 20000; ++round) {
            const bool longOne = serial[0] == 's';
            gpibIdnBuild("M", serial, longOne ? std::string(120, 'v').c_str() : "2", out);
            // The answer is this task's own text, built and copied in one step.
            if (std::string(out) != (longOne ? a : b))
                ++torn;
        }
    };
    const std::string longSerial(120, 's');
    std::thread t1(ddt, longText), t2(ddt, shortText), t3(idn, longSerial.c_str()), t4(idn, "1");
    t1.join();
    t2.join();
    t3.join();
    t4.join();
    EXPECT_EQ(torn.load(), 0);
    gpibDdtClear();
}

}  // namespace
