// The element kinds: their defaults and records, what they add to a route's
// path behaviour, the attributes they give their accessory and the hardware
// they drive through it.
#include "vertical/kv_element_kinds.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "../../probes/tests/probe_port_fixture.h"
#include "kv_format_fixture.h"
#include "platform/inventory/hw_account.h"
#include "platform/tasks/tests/run_in_task.h"
#include "taskLib.h"
#include "tickLib.h"
#include "vertical/accessory_port.h"
#include "vertical/attached_accessory.h"
#include "vertical/kv_accessory.h"
#include "vertical/kv_checksum_block.h"
#include "vertical/path_behavior.h"
#include "vertical/vert_channel_context.h"
#include "vxsim.h"

namespace {

// Register writes travel to the simulated co-processor.
class LinkEnvironment : public ::testing::Environment {
public:
    void SetUp() override { probetest::installLink(); }
};
const auto* linkEnvironment = ::testing::AddGlobalTestEnvironment(new LinkEnvironment);

using kvtest::block;
using kvtest::Bytes;
using kvtest::record;

Bytes writeBlockOf(KvElement* element)
{
    KvChecksumBlock b;
    b.addElement(element);
    Bytes image(64, 0xEE);
    image.resize(static_cast<size_t>(b.writeTo(image.data(), 0, 64)));
    return image;
}

// The factory's element of every kind, written back, shows its defaults.
TEST(KvElementKinds, FactoryDefaultsAsWritten)
{
    const Bytes one{0x00, 0x00, 0x80, 0x3F}, zero{0, 0, 0, 0};
    const struct {
        int tag;
        Bytes parameters;
    } cases[] = {
        {2, {'I', 'n', 's', 'a', 'n', 'e', 0, 'N', '/', 'A', 0}},
        {3, {}},
        {5, {0, 0}},
        {7, {0, 0}},
        {8, {0, 0, 0xFF}},
        {16, one},
        {17, {'V', 0}},
        {18, zero},
        {20, zero},
        {21, {0, 15}},
        {22, {0x00, 0x24, 0x74, 0x49}},   // 1.0e6
        {24, zero},
        {25, zero},
        {26, zero},
        {27, {0xA5, 0xD4, 0x68, 0x53}},   // 1.0e12
        {28, {0x00, 0x00, 0xFA, 0x43}},   // 500: the lower limit was not given
        {30, {0}},
        {34, {0}},
        {37, kvtest::cat({one, one})},
        {39, {0, 0, 0, 0}},
        {59, {0, 0, 0}},
        {70, kvtest::cat({Bytes{0, 0}, zero})},
        {75, {}},
        {81, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        KvElement* e = KvElement::make(static_cast<MvlConnectTags>(c.tag));
        EXPECT_EQ(c.tag, e->getTag());
        EXPECT_TRUE(e->supported());
        EXPECT_EQ(block(record(static_cast<uint8_t>(c.tag), c.parameters)), writeBlockOf(e));
    }
}

TEST(KvElementKinds, AuthoringConstructorsWriteWhatTheParserReads)
{
    struct Case {
        const char* what;
        KvElement* element;
        Bytes parameters;
    } cases[] = {
        {"dynamic range, lower minus the upper", new KvDynamicRange(10.0), {0, 0, 0x20, 0x41}},
        {"dynamic range of two limits", new KvDynamicRange(10.0, -1.0),
         {0, 0, 0x20, 0x41, 0, 0, 0x80, 0xBF}},
        {"operating range", new KvMaxOperRange(10.0f), {0, 0, 0x20, 0x41}},
        {"nondestructive range of one limit", new KvMaxNondestructRange(10.0f), {0, 0, 0x20, 0x41}},
        {"nondestructive range of two limits", new KvMaxNondestructRange(10.0f, -10.0f),
         {0, 0, 0x20, 0x41, 0, 0, 0x20, 0xC1}},
        {"offset injector with default limits", new KvOffsetInjector(10.0), {0, 0, 0x20, 0x41}},
        {"offset injector with its limits", new KvOffsetInjector(10.0, 1.0, -10.0),
         {0, 0, 0x20, 0x41, 0, 0, 0x80, 0x3F, 0, 0, 0x20, 0xC1}},
        // 12 mA rounds to 2 units of 5 mA; 3.1 mA to 2 units of 2 mA.
        {"current draw", new KvCurrentDraw(0.012, 0.005, 0.0031, 0.0), {2, 1, 2, 0}},
        {"post-compensation", new KvPostCompensation(1, 2, 10.0), {1, 2, 0, 0, 0x20, 0x41}},
        {"post-compensation switches", new KvPostCompensation1(3, 0x15), {3, 5}},
        {"loopback", new KvLoopback, {}},
        // 300 ms is 30 units of 10 ms, one varint byte.
        {"rising-edge strobe", new KvRisingEdgeStrobe(0x41, 0x0F, 0x05, 30), {0x41, 0x0F, 0x05, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes image = block(record(static_cast<uint8_t>(c.element->getTag()), c.parameters));
        EXPECT_EQ(image, writeBlockOf(c.element));
        Bytes copy = image;
        KvChecksumBlock parsed;
        ASSERT_EQ(static_cast<int>(copy.size()), parsed.parseFrom(copy.data(), 0, static_cast<int>(copy.size())));
        Bytes again(64, 0xEE);
        again.resize(static_cast<size_t>(parsed.writeTo(again.data(), 0, 64)));
        EXPECT_EQ(image, again);
    }
}

// A route's path behaviour from its elements in order.
class Route : public ::testing::Test {
protected:
    PathBehavior run(std::vector<KvElement*> elements)
    {
        PathBehavior pb(&context);
        for (KvElement* e : elements) {
            e->updatePathBehavior(pb);
            owned.emplace_back(e);
        }
        return pb;
    }
    VertChannelContext context;
    std::vector<std::unique_ptr<KvElement>> owned;
};

TEST_F(Route, OperatingRangeIsReferredToTheRouteInput)
{
    const struct {
        const char* what;
        std::function<std::vector<KvElement*>()> elements;
        float limit;
    } cases[] = {
        {"scale 10 then 40", [] { return std::vector<KvElement*>{new KvScale(10.0), new KvMaxOperRange(40.0f)}; }, 4.0f},
        {"40 then scale 10", [] { return std::vector<KvElement*>{new KvMaxOperRange(40.0f), new KvScale(10.0)}; }, 40.0f},
        {"scale 10 then 40 and -25", [] { return std::vector<KvElement*>{new KvScale(10.0), new KvMaxOperRange(40.0f, -25.0f)}; }, 2.5f},
        {"scale 0.1 then 40", [] { return std::vector<KvElement*>{new KvScale(0.1), new KvMaxOperRange(40.0f)}; }, 400.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(c.limit, run(c.elements()).getSafetyLimit());
    }
}

TEST_F(Route, PostCompensationActsOnlyWhenItsFlagSaysSo)
{
    const PathBehavior plain = run({new KvScale(2.0)});
    const struct {
        unsigned flags;
        int kind;
        float actualScale;
        float imbalance;
    } cases[] = {
        {0, 0, plain.getActualScale(), plain.getImbalance()},
        {0, 3, plain.getActualScale(), plain.getImbalance()},
        {0xFE, 3, plain.getActualScale(), plain.getImbalance()},
        {1, 0, plain.getActualScale(), plain.getImbalance() + 0.25f},
        {1, 3, plain.getActualScale() * 0.25f, plain.getImbalance() * 0.25f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags << " " << c.kind);
        const PathBehavior pb = run({new KvScale(2.0), new KvPostCompensation(c.flags, c.kind, 0.25)});
        EXPECT_FLOAT_EQ(c.actualScale, pb.getActualScale());
        EXPECT_FLOAT_EQ(c.imbalance, pb.getImbalance());
    }
}

TEST_F(Route, InputResistanceDeclaresTerminationOnlyBeforeACascadedAccessory)
{
    AttachedAccessory host(nullptr, 0);
    AttachedAccessory lonely(nullptr, 0);
    host.setInputAccessory(new AttachedAccessory(nullptr, 1));
    const struct {
        const char* what;
        AttachedAccessory* accessory;
        double ohms;
        int32_t preference;
    } cases[] = {
        {"1 MOhm alone", &lonely, 1.0e6, VERT_TERM_NONE},
        {"50 Ohm alone", &lonely, 50.0, VERT_TERM_NONE},
        {"1 MOhm before an input accessory", &host, 1.0e6, VERT_TERM_HIGH_Z},
        {"100 Ohm before an input accessory", &host, 100.0, VERT_TERM_50_OHM},
        {"50 Ohm before an input accessory", &host, 50.0, VERT_TERM_50_OHM},
        {"internal element", nullptr, 50.0, VERT_TERM_NONE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* r = new KvInputResistance(c.ohms);
        r->setAccessory(c.accessory);
        EXPECT_EQ(c.preference, run({r}).getTerminationPreference());
    }
}

TEST_F(Route, EachKindPassesItsValuesInTheirOrder)
{
    const PathBehavior pb = run({new KvInsertDelay(2e-9), new KvInsertDelay(3e-9),
                                 new KvLowpass(1.0e9), new KvDynamicRange(2.0, -0.5),
                                 new KvOffsetInjector(4.0, 1.5, -2.5), new KvScaleMinMax(0.5, 2.0)});
    EXPECT_FLOAT_EQ(5e-9f, pb.getPropDelay());
    EXPECT_DOUBLE_EQ(1.0e-18, pb.getInverseSquareBW());
    EXPECT_FLOAT_EQ(2.0f, pb.getMaxInput());
    EXPECT_FLOAT_EQ(-0.5f, pb.getMinInput());
    EXPECT_FLOAT_EQ(-4.0f, pb.getOffsetScale());
    EXPECT_FLOAT_EQ(1.5f, pb.getOffsetDacUpper());
    EXPECT_FLOAT_EQ(-2.5f, pb.getOffsetDacLower());
    // The maximum factor widens the envelope's top, the minimum its bottom.
    EXPECT_FLOAT_EQ(2.0f, pb.getScaleEnvelopeHigh());
    EXPECT_FLOAT_EQ(0.5f, pb.getScaleEnvelopeLow());
    EXPECT_TRUE(pb.getHardwareDrivers().nextMember(-1) < 0);

    EXPECT_FALSE(KvCoupling(KvCouplingMode{0}).inhibitsCalibration());
    EXPECT_TRUE(KvCoupling(KvCouplingMode{3}).inhibitsCalibration());
    EXPECT_EQ(7, KvPostCompensation1(7, 0).imperfection());
}

TEST(KvElementKindsAttributes, ElementsTellTheirAccessoryWhatItIs)
{
    AttachedAccessory a(nullptr, 0);
    a.initialize();
    for (KvElement* e : std::vector<KvElement*>{
             new KvInstrumentInstance("TAP1500", "B012345"), new KvInputTransducer("A"),
             new KvInputResistance(50.0), new KvMaxNondestructRange(42.0f),
             new KvCurrentDraw(0.1, 0.05, 0.02, 0.0)})
        a.addAccessoryElement(e);
    a.setupAccessoryAttributes();
    EXPECT_EQ("TAP1500", a.model());
    EXPECT_EQ("B012345", a.serialNumber());
    EXPECT_EQ("A", a.units());
    EXPECT_FLOAT_EQ(50.0f, a.inputR());
    EXPECT_FLOAT_EQ(42.0f, a.maxSafeInput());
    EXPECT_FLOAT_EQ(-42.0f, a.minSafeInput());
    EXPECT_DOUBLE_EQ(0.15, a.budget(AttachedAccessory::plus5V));
    EXPECT_DOUBLE_EQ(0.20, a.budget(AttachedAccessory::minus5V));
    EXPECT_DOUBLE_EQ(0.13, a.budget(AttachedAccessory::plus15V));
    EXPECT_TRUE(a.isValid());
}

TEST(KvElementKindsCascade, TheLastCascadeElementRegisteredGovernsTheInput)
{
    AccessoryPort port(1);
    KvAccessory a(&port, 0);
    auto* first = new KvCascadeCapable(1, 2);
    auto* second = new KvCascadeCapable(3, 4);
    a.initializeToSize(256);
    a.add(first);
    a.add(new KvScale(10.0));
    a.add(second);
    a.getElementList();
    EXPECT_EQ(second, a.getCascadeElement());
    EXPECT_EQ(a.getElements().size(), 3u);

    // An automated test of the ports keeps cascade elements to themselves.
    KvAccessory b(&port, 0);
    b.initializeToSize(256);
    b.add(new KvCascadeCapable);
    ProbeIIC::automatedTestInProgress = true;
    b.getElementList();
    ProbeIIC::automatedTestInProgress = false;
    EXPECT_EQ(nullptr, b.getCascadeElement());
}

TEST(KvElementKindsHardware, DriversWriteTheAccessoryThroughItsPort)
{
    AccessoryPort port(0);
    KvAccessory a(&port, 0);
    auto* expander = new KvIOExpander(0x41, 0x0F, 0x05);
    auto* pot = new KvPotSetting(0x58, 0x12, 0x34);
    a.initializeToSize(256);
    a.add(expander);
    a.add(pot);
    a.getElementList();

    VertChannelContext context;
    PathBehavior pb(&context);
    expander->updatePathBehavior(pb);
    pot->updatePathBehavior(pb);
    EXPECT_EQ(expander, context.hardwareIdentity.element(pb.getHardwareDrivers().nextMember(-1)));
    EXPECT_TRUE(expander->outputsToHardware());
    EXPECT_TRUE(pot->outputsToHardware());

    expander->updateHardware();
    pot->updateHardware();
    expander->updateHardware();   // the register holds the value already
    EXPECT_EQ((std::vector<AccessoryPort::Write>{{0x40, {0xF5}}, {0x58, {0x12, 0x34}}}), port.writes);

    // Without an accessory there is no hardware to write.
    KvIOExpander orphan(0x41, 1, 1);
    EXPECT_EQ(1, fwtest::runInTaskState([&] { orphan.updateHardware(); }));
}

// A stored delay of 300 (3 s) is taken as 255: the sequence writes its step
// through the accessory's register shadow, then waits 2.55 s on the kernel clock.
TEST(KvElementKindsHardware, TimedSequenceWaitsOnTheKernelClockAfterItsStep)
{
    Bytes image = block(record(7, {0x41, 0x0F, 0x05, 0xAC, 0x02}));
    KvChecksumBlock b;
    ASSERT_EQ(static_cast<int>(image.size()), b.parseFrom(image.data(), 0, static_cast<int>(image.size())));
    KvElement* sequence = b.elementIterate(nullptr);
    AccessoryPort port(0);
    KvAccessory a(&port, 0);
    sequence->setAccessory(&a);
    // Without the co-processor the write returns at once, so that the only
    // wait of the task is the sequence's own delay on the manual clock.
    AcqProcDriver* driver = acqProcDriver;
    acqProcDriver = nullptr;

    vxsimClockManual(true);
    std::function<void()> body = [&] { sequence->updateHardware(); };
    const TASK_ID tid = fwtest::spawnFunction("tSequence", &body);
    ASSERT_NE(ERROR, tid);
    // The task blocks in its delay once its step is written.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (taskIsReady(tid) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ((std::vector<AccessoryPort::Write>{{0x40, {0xF5}}}), port.writes);

    const int ticks = 255 * sysClkRateGet() / 100;   // 2.55 s
    vxsimClockAdvance(static_cast<ULONG>(ticks - 1));
    EXPECT_EQ(-1, vxsimTaskWait(tid, 200));
    vxsimClockAdvance(1);
    EXPECT_EQ(0, vxsimTaskWait(tid, 5000));
    vxsimClockManual(false);
    acqProcDriver = driver;
}

}  // namespace

namespace {

TEST(KvElementKindsLoopback, ALoopbackIsOnlyForChannelOneOfAnInstrumentWithAnOpticalReceiver)
{
    const int16_t saved = hwAccount.Acq_hasOpticalRR;
    struct Case {
        int16_t optical;
        int port;
        bool valid;
    } cases[] = {{1, 0, true}, {1, 1, false}, {0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "optical " << c.optical << ", port " << c.port);
        hwAccount.Acq_hasOpticalRR = c.optical;
        AccessoryPort port(c.port);
        AttachedAccessory a(&port, 0);
        a.initialize();
        a.addAccessoryElement(new KvLoopback);
        a.setupAccessoryAttributes();
        EXPECT_EQ(c.valid, a.isValid());
        if (c.valid) {
            EXPECT_EQ("W", a.units());
        }
    }
    hwAccount.Acq_hasOpticalRR = saved;
}

TEST_F(Route, ALoopbackPermitsTheOpticalRangeWithinItsDynamicRange)
{
    const PathBehavior plain = run({new KvScale(1.0)});
    const PathBehavior loop = run({new KvScale(1.0), new KvLoopback});
    const PathBehavior range = run({new KvScale(1.0), new KvDynamicRange(0.2, 0.0)});
    EXPECT_FALSE(plain.isORRCapable());
    EXPECT_TRUE(loop.isORRCapable());
    EXPECT_FLOAT_EQ(range.getMaxInput(), loop.getMaxInput());
    EXPECT_FLOAT_EQ(range.getMinInput(), loop.getMinInput());
}

// An accessory that records what its elements drive.
class StrobeAccessory : public AttachedAccessory {
public:
    StrobeAccessory() : AttachedAccessory(nullptr, 0) {}
    void IOControl(uint8_t device, uint8_t mask, uint8_t value) override
    {
        writes.push_back({device, mask, value});
    }
    std::vector<std::vector<int>> writes;
};

TEST(KvElementKindsHardware, ARisingEdgeStrobeTakesTheBitsLowThenToItsValueAndWaits)
{
    StrobeAccessory a;
    auto* strobe = new KvRisingEdgeStrobe(0x41, 0x0C, 0x08, 15);   // 150 ms
    a.addAccessoryElement(strobe);
    EXPECT_DOUBLE_EQ(0.15, strobe->delaySeconds());

    VertChannelContext context;
    PathBehavior pb(&context);
    strobe->updatePathBehavior(pb);
    EXPECT_TRUE(strobe->outputsToHardware());
    EXPECT_EQ(strobe, context.hardwareIdentity.element(pb.getHardwareDrivers().nextMember(-1)));

    const auto start = std::chrono::steady_clock::now();
    strobe->updateHardware();
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ((std::vector<std::vector<int>>{{0x41, 0x0C, 0}, {0x41, 0x0C, 0x08}}), a.writes);
    EXPECT_GE(waited, std::chrono::milliseconds(150));

    KvRisingEdgeStrobe orphan(0x41, 1, 1, 0);
    EXPECT_EQ(1, fwtest::runInTaskState([&] { orphan.updateHardware(); }));
}

}  // namespace
