// The two-channel model's features. The model is read once per process, so this
// test has a program of its own: after another model's test it would keep that one.
#include <gtest/gtest.h>

#include "registry/registry.h"
#include "server_list.h"
#include "support_environment.h"
#include "ulvastra.h"

namespace {

const auto* environment = ::testing::AddGlobalTestEnvironment(new supporttest::Environment);

}  // namespace

TEST(Ulvastra, TheTwoChannelModelCountsTwoChannels)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\MvlScope", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const char model[] = "Qrs5810";
    ASSERT_EQ(RegSetValueExA(key, "Model", 0, REG_SZ, reinterpret_cast<const BYTE*>(model), sizeof model),
              ERROR_SUCCESS);
    RegCloseKey(key);
    ScopeServerInit();
    CUIFeatures features;
    EXPECT_TRUE(features.InitializeFromISDB(CString("")));
    EXPECT_TRUE(features.IsQrs5model());
    EXPECT_FALSE(CUIFeatures::TestFeature(0x2000000));
    EXPECT_EQ(features.GetNumChannels(), 2);
    ScopeServerClose();
}
