// Accessory enumerations: their text, name matching, records, the values they
// remember per channel, the next button, and the remote services over a channel's
// chain of accessories.
#include "vertical/kv_enum.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "acqproc_sim.h"
#include "vertical/accessory_port.h"
#include "vertical/kv_accessory.h"
#include "vertical/kv_checksum_block.h"
#include "vertical/kv_enum_remote.h"
#include "vertical/probe_monitor.h"
#include "vertical/vert_channel_context.h"
#include "kv_format_fixture.h"
#include "vertical_board_env.h"

namespace {

const auto* environment = ::testing::AddGlobalTestEnvironment(new vtest::BoardEnvironment);

TEST(KvEnumeration, TextRules)
{
    struct Case {
        const char* text;
        bool ok;
        const char* name;
        std::vector<std::string> values;
    } cases[] = {
        {"Gain:X1,X10", true, "Gain", {"X1", "X10"}},
        {"Filter:,,On,,Off,", true, "Filter", {"On", "Off"}},   // empty values skipped
        {"Empty:", true, "Empty", {}},
        {"NoColonAtAll", false, "", {}},                          // no value list: refused
        {"ABCDEFGHIJKLMNOPQRSTU:a", false, "", {}},               // 21-character name
        {"ABCDEFGHIJKLMNOPQRST:a", true, "ABCDEFGHIJKLMNOPQRST", {"a"}},
        {"Sel:abcdefghijklmnopqrstu", false, "", {}},             // 21-character value
    };
    for (const Case& c : cases) {
        KvEnumeration e;
        EXPECT_EQ(c.ok, e.scanString(c.text)) << c.text;
        EXPECT_STREQ(c.name, e.enumString()) << c.text;
        ASSERT_EQ(static_cast<int>(c.values.size()), e.enumerations()) << c.text;
        for (int i = 0; i < e.enumerations(); ++i)
            EXPECT_EQ(c.values[static_cast<std::size_t>(i)], e.enumValue(i)) << c.text;
    }
    EXPECT_EQ("Filter:On,Off", KvEnumeration(0, "Filter:,,On,,Off,").assembleString());
}

TEST(KvEnumeration, RemoteNameMatching)
{
    struct Case {
        const char* text;
        const char* name;
        bool match;
    } cases[] = {
        {"bwl", "BWLimit", true},  {"BWL", "BWLimit", true},  {"BWLi", "BWLimit", true},
        {"bwlimit", "BWLimit", true}, {"BW", "BWLimit", false}, {"BWLimitX", "BWLimit", false},
        {"", "gain", true},        {"", "Gain", false},       {"x1", "X10", false},
        {"lo", "low", true},       {"lo", "lo", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.match, KvEnumRemote::stringMatchGPIB(c.text, c.name)) << c.text << " / " << c.name;

    KvEnumeration levels(0, "Level:lo,low,high");
    EXPECT_EQ(1, levels.valueForName("lo"));   // the later of two matches
    KvEnumeration gains(0, "Gain:X1,X10");
    EXPECT_EQ(0, gains.valueForName("x1"));
    EXPECT_EQ(1, gains.valueForName("X10"));
    EXPECT_EQ(-1, gains.valueForName("x100"));

    char name[16];
    EXPECT_EQ(2, KvEnumRemote::extractGPIBNameStage("Gain2", name, sizeof name));
    EXPECT_STREQ("Gain", name);
    EXPECT_EQ(-1, KvEnumRemote::extractGPIBNameStage("Gain", name, sizeof name));
    EXPECT_STREQ("Gain", name);
    EXPECT_EQ(-1, KvEnumRemote::extractGPIBNameStage(nullptr, name, sizeof name));
    EXPECT_STREQ("", name);
}

// The three records as the format lays them out, written and parsed back through
// the factory.
TEST(KvEnumeration, RecordsRoundTrip)
{
    using kvtest::Bytes;
    const std::string text = "Gain:X1,X10";
    Bytes enumText(text.begin(), text.end());
    enumText.push_back(0);
    struct Case {
        KvElement* element;
        Bytes parameters;
    } cases[] = {
        {new KvEnumeration(0, "Gain:X1,X10"), enumText},
        {new KvEnumAssertion(3, 1), {3, 1}},
        {new KvEnumNextButton(2, 0x42, 0x15), {2, 0x42, 0x15}},   // bit 5, active high, backwards, no wrap
    };
    for (const Case& c : cases) {
        const Bytes image = kvtest::block(kvtest::record(static_cast<uint8_t>(c.element->getTag()), c.parameters));
        KvChecksumBlock written;
        written.addElement(c.element);
        Bytes out(64, 0xEE);
        out.resize(static_cast<size_t>(written.writeTo(out.data(), 0, 64)));
        EXPECT_EQ(image, out) << c.element->getTag();

        Bytes copy = image;
        KvChecksumBlock parsed;
        ASSERT_EQ(static_cast<int>(copy.size()), parsed.parseFrom(copy.data(), 0, static_cast<int>(copy.size())));
        KvElement* e = parsed.elementIterate(nullptr);
        ASSERT_NE(nullptr, e);
        EXPECT_EQ(c.element->getTag(), e->getTag());
        EXPECT_EQ(c.element->enumerationID(), e->enumerationID());
        EXPECT_EQ(c.element->enumerationNumber(), e->enumerationNumber());
        Bytes again(64, 0xEE);
        again.resize(static_cast<size_t>(parsed.writeTo(again.data(), 0, 64)));
        EXPECT_EQ(image, again) << c.element->getTag();
    }
    EXPECT_EQ(0x61, KvEnumNextButton().assembleFlags());   // bit 0, active high, steps forward, wraps
    // A description record without a value list is refused.
    const Bytes noColon{'G', 'a', 'i', 'n', 0};
    Bytes bad = kvtest::block(kvtest::record(kvTagEnumeration, noColon));
    KvChecksumBlock refused;
    EXPECT_EQ(-1, refused.parseFrom(bad.data(), 0, static_cast<int>(bad.size())));
}

// A channel whose chain is built in memory: one description accessory per stage,
// the farthest from the instrument last.
class KvEnumChain : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (theProbeMonitor == nullptr)
            theProbeMonitor = new ProbeMonitor;
        for (int c = 0; c < PROBE_PORTS; ++c)
            theProbeMonitor->port(c);   // the ports exist
        std::memset(const_cast<char*>(theProbeMonitor->persistentSettings(0)), 0, PROBE_SETTINGS_CHARS);
        saved = contexts[0];
        contexts[0] = new VertChannelContext(0);
    }
    void TearDown() override
    {
        contexts[0]->accessory = nullptr;
        delete stage0;
        delete contexts[0];
        contexts[0] = saved;
    }
    // Builds the accessory with these enumeration texts and plugs it in at the far end.
    KvAccessory* plug(const std::vector<const char*>& enums)
    {
        const int stage = stage0 == nullptr ? 0 : far->cascadeStage() + 1;
        auto* a = new KvAccessory(&port, stage);
        a->initializeToSize(256);
        for (const char* text : enums)
            a->add(new KvEnumeration(0, text));
        if (stage0 == nullptr) {
            stage0 = a;
            contexts[0]->accessory = a;
        } else {
            far->setInputAccessory(a);
            a->setHostAccessory(far);
        }
        far = a;
        a->getElementList();
        a->setupAccessoryAttributes();
        return a;
    }
    KvEnumeration* enumeration(KvAccessory* a, int id) { return dynamic_cast<KvEnumeration*>(a->findEnumeration(id)); }

    AccessoryPort port{0};
    KvAccessory* stage0 = nullptr;
    KvAccessory* far = nullptr;
    VertChannelContext* saved = nullptr;
};

TEST_F(KvEnumChain, SetByNameRemembersAndSchedulesPathCheck)
{
    KvAccessory* a = plug({"Gain:X1,X10"});
    EXPECT_STREQ("Gain1 X1", theProbeMonitor->persistentSettings(0));   // attach remembers the first value
    a->setPathValidity();
    ASSERT_FALSE(a->areValidPathsOutdated());

    EXPECT_EQ(KvEnumRemote::kSet, KvEnumRemote::probeSet(0, "gain", "x10"));
    EXPECT_TRUE(a->areValidPathsOutdated());
    EXPECT_EQ(1, enumeration(a, 0)->enumerationNumber());
    EXPECT_STREQ("Gain1 X10", theProbeMonitor->persistentSettings(0));

    a->setPathValidity();
    EXPECT_EQ(KvEnumRemote::kSet, KvEnumRemote::probeSet(0, "gain", "x10"));
    EXPECT_FALSE(a->areValidPathsOutdated());   // no change, no check
    EXPECT_EQ(KvEnumRemote::kNoSuchValue, KvEnumRemote::probeSet(0, "gain", "x100"));
    EXPECT_EQ(KvEnumRemote::kNoSuchEnumeration, KvEnumRemote::probeSet(0, "offs", "x1"));
    EXPECT_EQ(1, enumeration(a, 0)->enumerationNumber());
}

TEST_F(KvEnumChain, AttachTakesTheRememberedValueOrFallsBack)
{
    theProbeMonitor->addPersistentSetting(0, "Gain1", "X10");
    theProbeMonitor->addPersistentSetting(0, "Mode1", "Gone");
    KvAccessory* a = plug({"Gain:X1,X10", "Mode:Fast,Slow"});
    EXPECT_EQ(1, enumeration(a, 0)->enumerationNumber());
    EXPECT_EQ(0, enumeration(a, 1)->enumerationNumber());
    EXPECT_STREQ("Gain1 X10,Mode1 Fast", theProbeMonitor->persistentSettings(0));
}

TEST_F(KvEnumChain, QueriesWalkFromTheFarEnd)
{
    KvAccessory* near = plug({"Gain:X1,X10", "Mode:Fast,Slow"});
    KvAccessory* tip = plug({"Gain:G1,G2", "Filter:Off,On", "Coupling:DC,AC"});
    ASSERT_EQ(tip, contexts[0]->endAccessory());
    // Stage numbers come from the chain: the tip counts 1 here.
    char text[256];
    EXPECT_EQ(1, KvEnumRemote::probeQuery(0, "Gain2", text, sizeof text));
    EXPECT_STREQ("Gain2 X1", text);
    EXPECT_EQ(1, KvEnumRemote::probeQuery(0, "Gain", text, sizeof text));
    EXPECT_STREQ("Gain1 G1", text);
    EXPECT_EQ(0, KvEnumRemote::probeQuery(0, "Nothing", text, sizeof text));
    EXPECT_STREQ("", text);
    EXPECT_EQ(1, KvEnumRemote::probeQuery(0, "Gain", text, 4));
    EXPECT_STREQ("Gai", text);

    char storage[3][256];
    char* buffers[3] = {storage[0], storage[1], storage[2]};
    int count = -1;
    EXPECT_EQ(2, KvEnumRemote::probeQueryOptions(0, 2, 256, buffers, &count));
    EXPECT_EQ(2, count);
    EXPECT_STREQ("Gain1 G1", storage[0]);
    EXPECT_STREQ("Filter1 Off", storage[1]);

    KvEnumeration* list[8];
    KvEnumRemote::listEnumerations(0, list, 4);   // room for three
    EXPECT_EQ(enumeration(tip, 0), list[0]);
    EXPECT_EQ(enumeration(tip, 2), list[2]);
    EXPECT_EQ(nullptr, list[3]);
    // Listing resets the pending values: a commit then takes the first value.
    enumeration(near, 1)->setEnum(1);
    enumeration(near, 1)->setEnumPending(1);
    KvEnumRemote::listEnumerations(0, list, 8);
    EXPECT_EQ(enumeration(near, 1), list[4]);
    EXPECT_EQ(nullptr, list[5]);
    list[4]->commit();
    EXPECT_EQ(0, enumeration(near, 1)->enumerationNumber());
}

TEST_F(KvEnumChain, OneAccessoryAnswersWithoutStageDigit)
{
    plug({"Gain:X1,X10"});
    char text[256];
    EXPECT_EQ(1, KvEnumRemote::probeQuery(0, "GAIN", text, sizeof text));
    EXPECT_STREQ("Gain X1", text);
    EXPECT_EQ(nullptr, KvEnumRemote::findKvEnumeration(1, "Gain"));   // nothing on channel 2
}

// The button reads its input port on the simulated bus: it acts on the edge into
// its active level, and without wrapping it stays on the last value.
TEST_F(KvEnumChain, NextButtonStepsOnTheEdgeWithoutWrapping)
{
    acqprocSimSetProbeRom(0, {0x05});   // the memory answers: the accessory is there
    KvAccessory* a = plug({"Gain:X1,X10"});
    KvEnumeration* gain = enumeration(a, 0);
    KvEnumNextButton button(0, 0x42, 0x50);   // bit 0, active high, forward, no wrap
    button.setAccessory(a);
    ASSERT_EQ(1u, a->getInterruptServiceElements().size());
    struct Step {
        int input;
        bool level, handled;
        int value;
        bool pathCheck;
    } steps[] = {
        {0x00, true, true, 0, false},    // inactive, as last seen
        {0x01, true, true, 1, true},     // pressed: X1 -> X10
        {0x01, true, true, 1, false},    // still held
        {0x00, true, true, 1, false},    // released
        {0x01, true, true, 1, false},    // pressed on the last value: stays, no change
        {0x00, false, false, 1, false},  // a low line is not the button's
    };
    for (const Step& s : steps) {
        a->setPathValidity();
        acqprocSimSetIicByte(0, 0x42, s.input);
        EXPECT_EQ(s.handled, button.interruptHandler(s.level)) << s.input;
        EXPECT_EQ(s.value, gain->enumerationNumber()) << s.input;
        EXPECT_EQ(s.pathCheck, a->areValidPathsOutdated()) << s.input;
    }
    EXPECT_STREQ("Gain1 X10", theProbeMonitor->persistentSettings(0));
    acqprocSimFailProbeReads(0, 1);
    EXPECT_FALSE(button.interruptHandler(true));   // an unreadable input is not handled
    acqprocSimSetProbeRom(0, {});
}

}  // namespace
