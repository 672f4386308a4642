// The description accessory on a port: reading and refusing memories, the
// block that describes it, its routes and their validity, the cascade it
// attaches at its input, probe interrupts and retried register writes.
#include "vertical/kv_accessory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../probes/tests/probe_port_fixture.h"
#include "kv_format_fixture.h"
#include "vertical/accessory_port.h"
#include "vertical/kv_checksum_block.h"
#include "vertical/kv_element_kinds.h"
#include "vertical/kv_enum.h"

namespace {

using kvtest::block;
using kvtest::Bytes;
using kvtest::cat;
using kvtest::record;

class LinkEnvironment : public ::testing::Environment {
public:
    void SetUp() override { probetest::installLink(); }
};
const auto* environment = ::testing::AddGlobalTestEnvironment(new LinkEnvironment);

// The image a description accessory built in memory writes.
Bytes written(KvAccessory& a)
{
    Bytes image(512, 0);
    const int end = a.writeTo(image.data(), 512);
    image.resize(static_cast<size_t>(end) + 1);
    return image;
}

template <typename Fill>
Bytes describe(Fill fill)
{
    KvAccessory a(nullptr, 0);
    a.initializeToSize(256);
    fill(a);
    return written(a);
}

// Attaches a description accessory to port 0 holding the memory; the printed
// invalidation line, "" when attached. An attach expected to fail runs without
// a monitor to post its problem to (a cascade needs the monitor's codes).
std::string attachFrom(const Bytes& memory, std::unique_ptr<KvAccessory>& a, int stage = 0, bool failing = false)
{
    probetest::plug(0, memory, 12);
    static AccessoryPort port(0);
    a = std::make_unique<KvAccessory>(&port, stage);
    testing::internal::CaptureStdout();
    bool ok = false;
    if (failing)
        probetest::withoutProblemPosting([&] { ok = a->attach(); });
    else
        ok = a->attach();
    const std::string printed = probetest::invalidationLines(testing::internal::GetCapturedStdout());
    EXPECT_EQ(ok, printed.empty()) << printed;
    return printed;
}

std::vector<int> tagsOf(const KvAccessory& a)
{
    std::vector<int> tags;
    for (KvElement* e : a.getElements())
        tags.push_back(e->getTag());
    return tags;
}

TEST(KvAccessoryAttach, UnusableMemoriesAreRefusedWithTheirReason)
{
    const Bytes config = block(record(49, {0xFF}));
    Bytes badConfig = config;
    badConfig.back() ^= 1;
    Bytes badSecond = block(record(16, {0, 0, 0x80, 0x3F}));
    badSecond.back() ^= 1;
    const Bytes unknownRequired = describe([](KvAccessory& a) {
        auto* support = new KvElementsRequiringSupport;
        support->add(99);
        a.add(support);
        a.add(new KvUnknownElement(99));
    });
    const struct {
        const char* what;
        Bytes memory;
        const char* reason;
    } cases[] = {
        {"erased", {}, "no ROM to read"},
        {"configuration record of 2 bytes", cat({block(record(49, {})), {0}}),
         "the RomReadConfig tag length is too short to be valid"},
        {"first record not a configuration", cat({block(record(50, {0})), {0}}), "no RomReadConfig tag"},
        {"configuration block checksum", cat({badConfig, {0}}), "invalid RomReadConfig block"},
        {"second block checksum", cat({config, badSecond, {0}}), "bad parse"},
        // Eight full devices, then one byte more: refused before the read runs off
        // the 2048-byte image (every device of the port answers).
        {"partitions of 2049 bytes",
         cat({block(cat({record(49, {0xFF, 0xA2, 0xFF, 0xA4, 0xFF, 0xA6, 0xFF, 0xA8, 0xFF, 0xAA, 0xFF, 0xAC, 0xFF, 0xAE,
                                     0xFF}),
                         record(49, {0})})),
              {0}}),
         "can't get full ROM contents"},
        {"every route needs an unknown element", unknownRequired, "Unknown element is required"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<KvAccessory> a;
        EXPECT_EQ(std::string("Channel 1 KvAccessory invalidated because ") + c.reason + "\n", attachFrom(c.memory, a, 0, true));
        EXPECT_FALSE(a->isValid());
    }
}

// Three blocks: the last one describes the accessory; the middle one must
// still be a valid block.
TEST(KvAccessoryAttach, TheLastBlockDescribesTheAccessory)
{
    const Bytes second = describe([](KvAccessory& a) { a.add(new KvInstrumentInstance("OLD", "0")); });
    const Bytes third = describe([](KvAccessory& a) {
        a.add(new KvInstrumentInstance("TAP1500", "C012345"));
        a.add(new KvScale(0.1));
        a.add(new KvTimedSequenceSetting(0x40, 0x03, 1, "0101"));
    });
    const size_t configLength = second[0];
    Bytes image(second.begin(), second.end() - 1);   // without its end marker
    image.insert(image.end(), third.begin() + static_cast<long>(configLength), third.end());

    std::unique_ptr<KvAccessory> a;
    ASSERT_EQ("", attachFrom(image, a));
    EXPECT_EQ(3u, a->getBlocks().size());
    EXPECT_EQ((std::vector<int>{kvTagInstrumentInstance, kvTagScale, kvTagTimedSequenceSetting}), tagsOf(*a));
    EXPECT_EQ("TAP1500", a->model());
    EXPECT_EQ(1, a->numHardwareOutputElements());
    EXPECT_EQ(1, a->getNumberOfPaths());
    EXPECT_EQ(nullptr, a->input());
    EXPECT_TRUE(a->areValidPathsOutdated());
    a->pathChanged();
    EXPECT_FALSE(a->areValidPathsOutdated());
    EXPECT_EQ(1, a->getPath(0)->valid);

    // A corrupted middle block spoils the whole description.
    Bytes spoiled = image;
    spoiled[configLength + 3] ^= 0x40;
    std::unique_ptr<KvAccessory> b;
    EXPECT_NE("", attachFrom(spoiled, b, 0, true));
}

// Stand-ins for the enumeration elements: one joins its accessory and takes
// the identifier it is given; an assertion names an identifier and a value.
class Enumeration : public KvElement {
public:
    explicit Enumeration(int value) : value(value) {}
    MvlConnectTags getTag() const override { return kvTagEnumeration; }
    void setAccessory(AttachedAccessory* a) override
    {
        KvElement::setAccessory(a);
        id = a->addEnumerationElement(this);
    }
    int enumerationID() const override { return id; }
    int enumerationNumber() const override { return value; }
    int id = -1;
    int value;
};

TEST(KvAccessoryRoutes, AssertionsOnEnumerationValuesDecideWhichRoutesAreValid)
{
    const struct {
        const char* what;
        int id, value;
        int valid;
    } cases[] = {
        {"matches the second enumeration", 1, 7, 1},
        {"differs from the second enumeration", 1, 6, 0},
        {"matches the first", 0, 3, 1},
        {"names an enumeration not there", 5, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KvAccessory a(nullptr, 0);
        a.initializeToSize(256);
        a.add(new Enumeration(3));
        a.add(new Enumeration(7));
        a.add(new KvEnumAssertion(c.id, c.value));
        a.getElementList();
        a.buildPaths();
        a.setPathValidity();
        ASSERT_EQ(1, a.getNumberOfPaths());
        EXPECT_EQ(c.valid, a.getPath(0)->valid);
        EXPECT_EQ(2u, a.getEnumerations().size());
    }

    // A switch whose branches assert different values: only the matching one
    // stays valid, and none once the accessory is invalid.
    KvAccessory a(nullptr, 0);
    a.initializeToSize(256);
    a.add(new Enumeration(1));
    auto* sw = new KvPathSwitch;
    for (int v = 0; v < 3; ++v) {
        auto* branch = new KvPathBranch;
        branch->add(new KvEnumAssertion(0, v));
        sw->add(branch);
    }
    a.add(sw);
    a.getElementList();
    a.buildPaths();
    a.setPathValidity();
    ASSERT_EQ(3, a.getNumberOfPaths());
    EXPECT_EQ((std::vector<int>{0, 1, 0}),
              (std::vector<int>{a.getPath(0)->valid, a.getPath(1)->valid, a.getPath(2)->valid}));
    a.scheduleValidPathCheck();
    EXPECT_TRUE(a.areValidPathsOutdated());
    ProbeIIC::automatedTestInProgress = true;
    a.invalidate("test");
    ProbeIIC::automatedTestInProgress = false;
    a.setPathValidity();
    EXPECT_EQ(0, a.getPath(1)->valid);
    EXPECT_FALSE(a.areValidPathsOutdated());
}

TEST(KvAccessoryRoutes, RoutesNeedingAnUnsupportedElementAreDropped)
{
    KvAccessory a(nullptr, 0);
    a.initializeToSize(256);
    auto* sw = new KvPathSwitch;
    for (int i = 0; i < 3; ++i) {
        auto* branch = new KvPathBranch;
        if (i != 1) {
            auto* support = new KvElementsRequiringSupport;
            support->add(99);
            branch->add(support);
        }
        if (i != 2)
            branch->add(new KvUnknownElement(99));
        sw->add(branch);
    }
    a.add(sw);
    a.getElementList();
    a.buildPaths();
    ASSERT_EQ(3, a.getNumberOfPaths());
    a.removeUnsupportedPaths();
    // Branch 0 requires the unknown element it holds; branch 1 holds it
    // without requiring it; branch 2 requires it without holding it.
    ASSERT_EQ(2, a.getNumberOfPaths());
    for (int r = 0; r < 2; ++r) {
        bool needs = false, holds = false;
        for (KvElement* e : a.getPath(r)->getElements()) {
            needs |= e->checksRequiredTags();
            holds |= !e->supported();
        }
        EXPECT_FALSE(needs && holds) << "route " << r;
    }
    EXPECT_TRUE(a.isValid());
}

Bytes cascadeDescription(int cascadeElements)
{
    return describe([&](KvAccessory& a) {
        a.add(new KvInstrumentInstance("TPA-N-VPI", "B1"));
        for (int i = 0; i < cascadeElements; ++i)
            a.add(new KvCascadeCapable(static_cast<uint8_t>(i), 0));
    });
}

TEST(KvAccessoryCascade, EachStageAttachesTheNextUpToStageSix)
{
    std::unique_ptr<KvAccessory> a;
    ASSERT_EQ("", attachFrom(cascadeDescription(2), a));
    int stages = 0;
    for (AttachedAccessory* s = a.get(); s != nullptr; s = s->input()) {
        EXPECT_EQ(stages, s->cascadeStage());
        EXPECT_STREQ("KvAccessory", s->name());
        if (s->host() != nullptr) {
            EXPECT_EQ(s->host()->input(), s);
            // The host's last cascade element governs its input.
            EXPECT_EQ(1, static_cast<KvCascadeCapable*>(s->cascadeControl())->firstByte());
        }
        ++stages;
    }
    EXPECT_EQ(7, stages);
    EXPECT_EQ(7, a->gpibStage());
    EXPECT_EQ(6, a->endAccessory()->cascadeStage());
    EXPECT_EQ(1, a->endAccessory()->gpibStage());

    std::unique_ptr<KvAccessory> last;
    ASSERT_EQ("", attachFrom(cascadeDescription(1), last, 6));
    EXPECT_EQ(nullptr, last->input());
    EXPECT_EQ(1, last->gpibStage());
}

// An element that answers probe interrupts as told and counts the calls.
class Button : public KvElement {
public:
    explicit Button(bool answer) : answer(answer) {}
    MvlConnectTags getTag() const override { return kvTagEnumNextButton; }
    void setAccessory(AttachedAccessory* a) override
    {
        KvElement::setAccessory(a);
        a->addInterruptServiceElement(this);
    }
    bool interruptHandler(bool) override
    {
        ++calls;
        return answer;
    }
    bool answer;
    int calls = 0;
};

TEST(KvAccessoryInterrupts, ButtonsFirstThenTheInputAccessory)
{
    const struct {
        const char* what;
        std::vector<bool> buttons;
        bool level;
        int result;
    } cases[] = {
        {"no button, low", {}, false, 0},
        {"no button, high", {}, true, 0},
        {"a button that did not act, low", {false}, false, 1},
        {"a button that did not act, high", {false}, true, 0},
        {"the second button acts", {false, true}, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KvAccessory a(nullptr, 0);
        a.initializeToSize(256);
        std::vector<Button*> buttons;
        for (bool answer : c.buttons) {
            buttons.push_back(new Button(answer));
            a.add(buttons.back());
        }
        a.getElementList();
        EXPECT_EQ(c.result, a.handleChange(c.level));
        for (Button* b : buttons)
            EXPECT_EQ(1, b->calls);   // every button hears every interrupt
    }

    // Without a button acting, the input accessory decides.
    KvAccessory host(nullptr, 0);
    auto* input = new KvAccessory(nullptr, 1);
    host.setInputAccessory(input);
    input->initializeToSize(256);
    input->add(new Button(true));
    input->getElementList();
    EXPECT_EQ(1, host.handleChange(true));
    ProbeIIC::automatedTestInProgress = true;
    input->invalidate("test");
    ProbeIIC::automatedTestInProgress = false;
    EXPECT_EQ(0, host.handleChange(true));
}

// A write the device never got leaves the register's shadow as it was, so the
// same call writes again.
TEST(KvAccessoryHardware, AFailedRegisterWriteIsRetriedByTheNextCall)
{
    AccessoryPort port(0);
    KvAccessory a(&port, 0);
    acqprocSimAnswerWithStatus(4, 0x20, 3);
    a.IOControl(0x41, 0x0F, 0x05);
    EXPECT_EQ(KvAccessory::KvShadowMemory::kNotWritten, a.findShadow(0x40).value);
    a.IOControl(0x41, 0x0F, 0x05);
    EXPECT_EQ(0xF5, a.findShadow(0x40).value);
    a.IOControl(0x41, 0x0F, 0x05);
    EXPECT_EQ((std::vector<AccessoryPort::Write>{{0x40, {0xF5}}, {0x40, {0xF5}}}), port.writes);
}

}  // namespace
