// The front-panel bindings against a parameter server in the test's process: the
// fixed list in its order, the stop at a name that cannot be bound, the model's
// list on a model without the communication features, and the release of what
// was bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "../../../client/tests/fresh_environment.h"
#include "../../../client/tests/server_fake.h"
#include "FrontPanelBindings.h"
#include "client_dictionary.h"
#include "scope_server.h"
#include "server_list.h"
#include "ulvastra.h"

namespace {

// Registered during static initialisation, before any test runs; the test framework takes
// ownership of the object.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new FreshEnvironment("mainapp_bindings"));

// Writes an identifier the way the recorded calls spell it, in lower-case hexadecimal: 26 becomes
// "0x1a".
std::string hexId(const char* name)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(brv::clientDictionary().GetID(name)));
    return text;
}

class Bindings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ScopeServerInit();
        local = GetScopeServer(CString(""));
        ASSERT_NE(local, nullptr);
        // Connects the in-process server to the fake, so what the bindings request can be read
        // back from fake.calls.
        local->Initialize(&fake);
    }
    void TearDown() override
    {
        // Runs even after a failed assertion, so a name set by one test cannot stop the binding in
        // the next.
        unsetenv("MVL_MAINAPP_UNBOUND_PARAM");
        ScopeServerClose();
    }
    size_t bound(const char* name) const { return fake.count("AddISDBParamNotification 0 " + hexId(name)); }
    size_t released(const char* name) const { return fake.count("RemoveISDBParamNotification 0 " + hexId(name)); }

    FakeServer fake;
    CScopeServer* local = nullptr;
};

TEST_F(Bindings, EveryNameInOrderThenReleasedOnce)
{
    CFrontPanelBindings b;
    ASSERT_TRUE(b.Bind());
    EXPECT_TRUE(b.gainRequest.IsConnected());
    for (const char* name : CFrontPanelBindings::kFixedNames)
        EXPECT_NE(b.Get(name), nullptr) << name;
    // The two snapshot objects are distinct.
    EXPECT_NE(b.Fixed(43), b.Fixed(71));
    // The same name stands at two places in the list, each with its own object but with one
    // identifier on the server.
    EXPECT_STREQ(CFrontPanelBindings::kFixedNames[43], "measMgr_snapshot");
    EXPECT_STREQ(CFrontPanelBindings::kFixedNames[71], "measMgr_snapshot");
    // The server hears of each identifier once, in the list's order.
    std::vector<std::string> order, expected;
    for (const std::string& c : fake.calls)
        if (c.rfind("AddISDBParamNotification", 0) == 0)
            order.push_back(c);
    for (const char* name : CFrontPanelBindings::kFixedNames) {
        const std::string call = "AddISDBParamNotification 0 " + hexId(name);
        // Skips a repeated identifier and keeps its first position: "measMgr_snapshot" is expected
        // at the place of entry 43 and not again for entry 71.
        if (std::find(expected.begin(), expected.end(), call) == expected.end())
            expected.push_back(call);
    }
    EXPECT_EQ(order, expected);
    b.Release();
    EXPECT_FALSE(b.gainRequest.IsConnected());
    EXPECT_EQ(released("hardcopyMgr_toggle"), 1u);
    // One removal although two objects were bound to this identifier.
    EXPECT_EQ(released("measMgr_snapshot"), 1u);
    EXPECT_EQ(released("extAppMgr_appButtonState"), 1u);
    EXPECT_EQ(fake.count("AddISDBParamNotification"), fake.count("RemoveISDBParamNotification"));
    EXPECT_EQ(b.Get("hardcopyMgr_toggle"), nullptr);
}

TEST_F(Bindings, AnUnboundNameStopsTheListAndReleaseTakesOnlyWhatWasBound)
{
    // Names the parameter whose binding is to fail; it has to be set before Bind runs.
    setenv("MVL_MAINAPP_UNBOUND_PARAM", "dsyMgr_format", 1);
    CFrontPanelBindings b;
    EXPECT_FALSE(b.Bind());
    // A failed Bind does not undo its earlier work: names ahead of the failure stay bound until
    // Release.
    EXPECT_NE(b.Get("dsyMgr_UIstyle"), nullptr);   // just before it
    EXPECT_EQ(b.Get("dsyMgr_format"), nullptr);
    EXPECT_EQ(b.Get("dsyMgr_palette"), nullptr);   // never tried
    EXPECT_EQ(bound("dsyMgr_palette"), 0u);
    b.Release();
    EXPECT_EQ(released("dsyMgr_UIstyle"), 1u);
    EXPECT_EQ(released("dsyMgr_palette"), 0u);
    EXPECT_EQ(fake.count("AddISDBParamNotification"), fake.count("RemoveISDBParamNotification"));
}

TEST_F(Bindings, ASmallSeriesModelBindsNoMaskOrCommunicationParameter)
{
    // The text the fake supplies as the model name, which InitializeFromISDB then reads.
    fake.text = "Qrs5105";
    CUIFeatures features;
    ASSERT_TRUE(features.InitializeFromISDB(""));
    ASSERT_EQ(features.GetModelID(), "Qrs5105");
    // Checks the premise: with this feature present, the zero counts below would not be the
    // expected result.
    ASSERT_FALSE(CUIModelSpecificFeatures::TestFeature(32));
    CFrontPanelBindings b;
    // Having nothing to bind counts as success, not as a failure.
    EXPECT_TRUE(b.BindModelSpecific());
    for (const char* name : CFrontPanelBindings::kModelNames)
        EXPECT_EQ(bound(name), 0u) << name;
}

}  // namespace
