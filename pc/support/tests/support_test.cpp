// The support libraries: engineering texts, labels, the model's features, help
// and the foreground lock setting.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "base/journal.h"
#include "com/objbase.h"
#include "heskavel.h"
#include "kernel/module.h"
#include "pastrevin.h"
#include "registry/registry.h"
#include "server_list.h"
#include "support_environment.h"
#include "ulvastra.h"

namespace {

using supporttest::folder;

const auto* environment = ::testing::AddGlobalTestEnvironment(new supporttest::Environment);

TEST(Heskavel, EngineeringTexts)
{
    struct {
        double value;
        const char* text;
    } cases[] = {
        {0, "0.0"},          {0.0025, "2.5m"},         {1234, "1.234k"},  {123456, "123.46k"},
        {1e-6, "1.0\xB5"},   {-47.5e-9, "-47.5n"},     {1, "1.0"},        {999, "999.0"},
        {1000, "1.0k"},      {2.5e9, "2.5G"},          {12.345678, "12.346"}, {1e-30, "1.0000e-30"},
    };
    for (const auto& c : cases) EXPECT_EQ(EngFormat(c.value), c.text) << c.value;

    VARIANT v{};
    v.vt = VT_I2;
    v.iVal = 5;
    EXPECT_EQ(EngFormat(v, CString("div")), "5div");
    v.vt = VT_I4;
    v.lVal = -70000;
    EXPECT_EQ(EngFormat(v, CString("s")), "-70000s");
    v.vt = VT_R8;
    v.dblVal = 0.0025;
    EXPECT_EQ(EngFormat(v, CString("V")), "2.5mV");
    v.vt = VT_DECIMAL;
    EXPECT_EQ(EngFormat(v, CString("V")), "");
}

TEST(Heskavel, ParsingAndTypedTexts)
{
    double d = -1;
    EXPECT_NE(ParseEngFormat(CString("2.5m"), d), 0);
    EXPECT_DOUBLE_EQ(d, 0.0025);
    EXPECT_NE(ParseEngFormat(CString(" 1.234kV"), d), 0);
    EXPECT_DOUBLE_EQ(d, 1234);
    EXPECT_NE(ParseEngFormat(CString("1.0\xB5"), d), 0);
    EXPECT_DOUBLE_EQ(d, 1e-6);
    d = 7;
    EXPECT_EQ(ParseEngFormat(CString("abc"), d), 0);
    EXPECT_EQ(d, 7);

    VARIANT v{};
    CString units("V");
    v.vt = VT_I4;
    v.lVal = 0x4004;   // enumerator ACQbuttonStop of the definition
    long type = 28;
    EXPECT_EQ(GetEngFormat(type, v, units, 25), "Run/Stop");
    type = 25;
    EXPECT_EQ(GetEngFormat(type, v, units, 25), "");
    type = 24;
    v.vt = VT_R8;
    v.dblVal = 0.0025;
    EXPECT_EQ(GetEngFormat(type, v, units, 25), "2.5mV");
    EXPECT_EQ(GetEngFormat(type, v, units, 3), "2.5");
    long id = 0x4004;
    EXPECT_EQ(GetEnumLabel(id), "Run/Stop");
    id = 0x7FFF4004;
    EXPECT_EQ(GetEnumLabel(id), "");
    EXPECT_EQ(GetLabel(5001), "Acquisition Count");
    EXPECT_EQ(GetLabel(4999), "");
}

// Whole-number kinds (short, long, long list) read as integers with their units;
// a number too long for the room falls back to the engineering form, never cut.
TEST(Heskavel, WholeNumbersReadAsIntegers)
{
    struct Case {
        long type;
        VARTYPE vt;
        long value;
        const char* units;
        long room;
        const char* text;
    } cases[] = {
        {21, VT_I4, 16, "", 9, "16"},              // an average count
        {21, VT_I4, 0, "", 9, "0"},
        {21, VT_I4, -3, "div", 9, "-3div"},
        {20, VT_I2, 250, "", 9, "250"},
        {29, VT_I4, 5000, "pts", 9, "5000pts"},    // a record length from its list
        {29, VT_I4, 1250000, "pts", 9, "1.25Mpts"},
        {21, VT_I4, 2000000000, "", 9, "2.0G"},
        {21, VT_I4, 2000000000, "", 25, "2000000000"},
        {21, VT_I4, 1500, "", 0, "1500"},          // no room given: no limit
    };
    for (const Case& c : cases) {
        VARIANT v{};
        v.vt = c.vt;
        if (c.vt == VT_I2)
            v.iVal = static_cast<short>(c.value);
        else
            v.lVal = c.value;
        long type = c.type;
        CString units(c.units);
        EXPECT_EQ(GetEngFormat(type, v, units, c.room), c.text) << c.type << " " << c.value << c.units;
    }
    // A long that arrives as a double is still a whole number.
    VARIANT d{};
    d.vt = VT_R8;
    d.dblVal = 16.0;
    long type = 21;
    CString none;
    EXPECT_EQ(GetEngFormat(type, d, none, 9), "16");
    // Floats keep the engineering form.
    type = 23;
    d.vt = VT_R4;
    d.fltVal = 16.0f;
    EXPECT_EQ(GetEngFormat(type, d, none, 9), "16.0");
}

TEST(Ulvastra, ModelFromTheRegistryWhenTheParameterCannotBeRead)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\MvlScope", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const char model[] = "Bvq5110";
    ASSERT_EQ(RegSetValueExA(key, "Model", 0, REG_SZ, reinterpret_cast<const BYTE*>(model), sizeof model),
              ERROR_SUCCESS);
    ScopeServerInit();
    CUIFeatures features;
    EXPECT_FALSE(CUIFeatures::TestFeature(32));
    EXPECT_TRUE(features.InitializeFromISDB(CString("")));
    EXPECT_EQ(features.GetModelID(), "Bvq5110");
    EXPECT_EQ(CUIFeatures::csTheModelsID, "Bvq5110");
    EXPECT_FALSE(features.IsQrs5model());
    // The code's low two bits pick the word: only word 0 has features here.
    EXPECT_TRUE(CUIFeatures::TestFeature(32));
    EXPECT_TRUE(CUIFeatures::TestFeature(0x2000000));
    EXPECT_FALSE(CUIFeatures::TestFeature(32 | 1));
    EXPECT_FALSE(CUIFeatures::TestFeature(0x2000000 | 3));
    EXPECT_FALSE(CUIFeatures::TestFeature(0x100));   // no model has bit 8
    EXPECT_EQ(features.GetNumChannels(), 4);
    // Once per process: a later model in the registry changes nothing.
    const char other[] = "Qrs5105";
    RegSetValueExA(key, "Model", 0, REG_SZ, reinterpret_cast<const BYTE*>(other), sizeof other);
    RegCloseKey(key);
    EXPECT_TRUE(features.InitializeFromISDB(CString("")));
    EXPECT_EQ(features.GetModelID(), "Bvq5110");
    char* help = features.GetHelpFileName();
    EXPECT_STREQ(help, "Bvq5000.hlp");
    delete[] help;

    // Help opens that file at the topic (through the shell's help viewer).
    // No viewer program on the path: the call is recorded, nothing stays running.
    const std::string path = std::getenv("MVL_PROGRAM_PATH") ? std::getenv("MVL_PROGRAM_PATH") : "";
    setenv("MVL_PROGRAM_PATH", (folder + "/rt").c_str(), 1);
    EXPECT_FALSE(CallWinHelp(394101));
    if (path.empty())
        unsetenv("MVL_PROGRAM_PATH");
    else
        setenv("MVL_PROGRAM_PATH", path.c_str(), 1);
    std::ifstream log(folder + "/rt/outside.log");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("WinHelp"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("Bvq5000.hlp"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("394101"), std::string::npos) << text.str();
    ScopeServerClose();
}

TEST(Nolvesk, ForegroundLockTimeSetByItsExportedName)
{
    HMODULE library = LoadLibraryA("Nolvesk.dll");
    ASSERT_NE(library, nullptr);
    auto suppress = reinterpret_cast<BOOL (*)()>(GetProcAddress(library, "SuppressForegroundLockTime"));
    ASSERT_NE(suppress, nullptr);
    EXPECT_TRUE(suppress());
    std::string lines;
    for (const auto& e : win32::readJournal()) lines += e.call + ": " + e.detail + "\n";
    EXPECT_NE(lines.find("SystemParametersInfo: action 8193 parameter 0\n"), std::string::npos) << lines;
    FreeLibrary(library);
}

}  // namespace
