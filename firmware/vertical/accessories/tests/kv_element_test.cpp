// Elements, the factory, path switches, routes and networks, support rules and
// the timed sequence.
#include "vertical/kv_element.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/tests/run_in_task.h"
#include "vertical/attached_accessory.h"
#include "vertical/kv_element_kinds.h"
#include "vertical/kv_rom_read_config.h"
#include "vertical/path_behavior.h"
#include "vertical/vert_channel_context.h"

namespace {

using fwtest::runInTaskState;

// Marker elements that the routes carry; the fixture owns them.
class Network : public ::testing::Test {
protected:
    // Tags start at 1000 and follow the size of owned. release leaves an empty slot behind instead
    // of erasing it, so that size keeps growing and no two markers of one test share a tag.
    KvElement* marker(const char* name)
    {
        auto* e = new KvUnknownElement(1000 + static_cast<int32_t>(owned.size()));
        owned.emplace_back(e);
        names.emplace_back(e, name);
        return e;
    }
    // A switch owned by the fixture, one branch per list of elements; the
    // branches take ownership of the elements given to them.
    KvPathSwitch* pathSwitch(std::vector<std::vector<KvElement*>> branches)
    {
        auto* s = new KvPathSwitch;
        for (auto& list : branches) {
            auto* b = new KvPathBranch;
            for (KvElement* e : list) {
                // The fixture must let go of the element before the branch takes it, or both would
                // delete it.
                release(e);
                b->add(e);
            }
            s->add(b);
        }
        owned.emplace_back(s);
        return s;
    }
    // Resets the matching slot without deleting the element. An element that is not in the list,
    // or was released before, matches nothing, so a second call for it is harmless.
    void release(KvElement* e)
    {
        for (auto& p : owned)
            if (p.get() == e)
                (void)p.release();
    }
    // Looks the element up by address. A path switch is never given a name, so one that stays
    // unexpanded in a route would show up as "?" and fail the comparison.
    std::string nameOf(const KvElement* e) const
    {
        for (auto& [element, name] : names)
            if (element == e)
                return name;
        return "?";
    }
    // Turns each route into its element names joined by single spaces, for example "a b1 m", so
    // that expected routes can be written as plain strings in network order.
    std::vector<std::string> describe(const KvENetwork& n) const
    {
        std::vector<std::string> out;
        for (int i = 0; i < n.routeCount(); ++i) {
            std::string text;
            for (KvElement* e : n.route(i)->getElements())
                text += (text.empty() ? "" : " ") + nameOf(e);
            out.push_back(text);
        }
        return out;
    }
    // The route takes plain pointers. The elements stay with the fixture or with the branch that
    // holds them, so they must outlive the route.
    KvERoute route(std::vector<KvElement*> elements)
    {
        KvERoute r;
        for (KvElement* e : elements)
            r.add(e);
        return r;
    }

    // Holds one slot per marker and switch, null once released; what is still here is deleted with
    // the fixture.
    std::vector<std::unique_ptr<KvElement>> owned;
    // The pointers serve as lookup keys and are not dereferenced.
    std::vector<std::pair<const KvElement*, std::string>> names;
};

using Routes = std::vector<std::string>;

TEST_F(Network, SwitchesExpandWithTheFirstChoiceVaryingSlowest)
{
    KvElement* a = marker("a");
    KvElement* m = marker("m");
    KvElement* z = marker("z");
    KvPathSwitch* s1 = pathSwitch({{marker("b1")}, {marker("b2"), marker("b2'")}});
    KvPathSwitch* s2 = pathSwitch({{marker("c1")}, {marker("c2")}, {marker("c3")}});
    KvERoute r = route({a, s1, m, s2, z});
    // Set before addRoute, so that the loop over the network's routes can show that the expanded
    // routes carry the value over.
    r.valid = 0;

    KvENetwork n;
    n.addRoute(&r);
    // Two choices at s1 times three at s2 give six routes. s2 runs through c1, c2 and c3 before s1
    // moves on to its second branch, whose two elements stay together in order.
    EXPECT_EQ((Routes{"a b1 m c1 z", "a b1 m c2 z", "a b1 m c3 z", "a b2 b2' m c1 z",
                      "a b2 b2' m c2 z", "a b2 b2' m c3 z"}),
              describe(n));
    for (int i = 0; i < n.routeCount(); ++i)
        EXPECT_EQ(0, n.route(i)->valid) << i;
    // The route handed in stays as it was, switches and all.
    EXPECT_EQ(5, r.length());
    EXPECT_EQ(s2, r.at(3));
}

TEST_F(Network, NestedAndEmptySwitches)
{
    KvPathSwitch* inner = pathSwitch({{marker("p")}, {marker("q")}});
    release(inner);
    // The first branch holds a switch after x, so it splits into "x p" and "x q"; with the second
    // branch that makes three ways through outer.
    KvPathSwitch* outer = pathSwitch({{marker("x"), inner}, {marker("y")}});
    KvPathSwitch* empty = pathSwitch({});
    KvElement* a = marker("a");

    KvENetwork n;
    KvERoute nested = route({a, outer});
    n.addRoute(&nested);
    EXPECT_EQ((Routes{"a x p", "a x q", "a y"}), describe(n));

    // A switch without branches leaves no route through it.
    KvERoute dead = route({a, empty, outer});
    // Zero choices at empty multiply the three ways through outer down to none, so the network
    // gains nothing from this route.
    n.addRoute(&dead);
    KvERoute plain = route({a});
    n.addRoute(&plain);
    EXPECT_EQ((Routes{"a x p", "a x q", "a y", "a"}), describe(n));

    // Takes out "a x q"; the later routes move down one index.
    n.remove(1);
    EXPECT_EQ((Routes{"a x p", "a y", "a"}), describe(n));
    n.clear();
    EXPECT_EQ(0, n.routeCount());
}

TEST_F(Network, CombiningNetworksGivesEveryPairWithTheOtherVaryingSlowest)
{
    KvElement* r0 = marker("r0");
    KvElement* r1 = marker("r1");
    KvElement* s0 = marker("s0");
    KvElement* s1 = marker("s1");
    KvElement* s2 = marker("s2");
    // The local route is gone after each pass while the network is read later, so the network has
    // to keep routes of its own.
    auto network = [&](std::vector<std::vector<KvElement*>> routes) {
        auto n = std::make_unique<KvENetwork>();
        for (auto& list : routes) {
            KvERoute r = route(list);
            n->addRoute(&r);
        }
        return n;
    };
    // With routes on both sides the result is their product: the routes of the first network are
    // all repeated for s0, then for s1, then for s2. A side without routes does not make the
    // product empty; the other side's routes come through unchanged.
    struct Case {
        const char* what;
        std::vector<std::vector<KvElement*>> first, second;
        Routes expected;
    } cases[] = {
        {"2 with 3", {{r0}, {r1}}, {{s0}, {s1}, {s2}},
         {"r0 s0", "r1 s0", "r0 s1", "r1 s1", "r0 s2", "r1 s2"}},
        {"2 with 1", {{r0}, {r1}}, {{s0, s1}}, {"r0 s0 s1", "r1 s0 s1"}},
        {"2 with none", {{r0}, {r1}}, {}, {"r0", "r1"}},
        {"none with 2", {}, {{s0}, {s1}}, {"s0", "s1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto n1 = network(c.first);
        auto n2 = network(c.second);
        n1->addNetwork(n2.get());
        EXPECT_EQ(c.expected, describe(*n1));
        // The network passed in keeps its route count; the combination changes the one it is
        // called on.
        EXPECT_EQ(static_cast<int>(c.second.size()), n2->routeCount());
    }
}

TEST_F(Network, AppendingToARouteBeyondTheLastStopsTheCaller)
{
    KvElement* a = marker("a");
    KvERoute one = route({a});
    KvENetwork n;
    n.addRoute(&one);
    n.appendElementsToRoute(0, &one);
    EXPECT_EQ((Routes{"a a"}), describe(n));
    // With one route in the network, index 1 equals the route count and is the first one past the
    // end. The call runs inside runInTaskState because it is expected to stop its caller.
    EXPECT_EQ(1, runInTaskState([&] { n.appendElementsToRoute(1, &one); }));
    EXPECT_EQ(1, runInTaskState([&] { n.appendElementsToRoute(-1, &one); }));
}

TEST(KvElementFactory, EveryTagGivesAnElementOfItsKind)
{
    enum Kind { Unknown, Config, Support, Timed, Switch, Loopback, Strobe };
    const std::tuple<int32_t, Kind> cases[] = {
        {0, Unknown},  {1, Unknown},      {4, Unknown},   {6, Loopback},  {36, Strobe},
        {82, Unknown}, {0x9999, Unknown}, {49, Config},   {3, Support},   {7, Timed},
        {34, Switch},
    };
    for (auto [tag, kind] : cases) {
        SCOPED_TRACE(tag);
        // The plain number is cast to the tag type, so values such as 0x9999 can be tried too.
        // They must give a KvUnknownElement that still reports the number, not a null pointer.
        std::unique_ptr<KvElement> e(KvElement::make(static_cast<MvlConnectTags>(tag)));
        ASSERT_NE(nullptr, e);
        EXPECT_EQ(tag, e->getTag());
        // Each property is compared with a condition on the kind, so an element that wrongly has
        // the property fails just like one that lacks it.
        EXPECT_EQ(kind == Unknown, dynamic_cast<KvUnknownElement*>(e.get()) != nullptr);
        EXPECT_EQ(kind != Unknown, e->supported());
        EXPECT_EQ(kind == Support, e->checksRequiredTags());
        EXPECT_EQ(kind == Switch, e->branchedSignalPath());
        EXPECT_EQ(kind == Timed || kind == Strobe, e->outputsToHardware());
        if (kind == Config) {
            auto* config = dynamic_cast<KvRomReadConfig*>(e.get());
            ASSERT_NE(nullptr, config);
            EXPECT_EQ(0, config->getNumBytes());
            EXPECT_TRUE(config->getPartitions().empty());
        }
        if (kind == Timed) {
            EXPECT_EQ(nullptr, static_cast<KvTimedSequenceSetting*>(e.get())->getSteps());
        }
        if (kind == Unknown) {
            EXPECT_TRUE(static_cast<KvUnknownElement*>(e.get())->parameterBytes().empty());
        }
    }
}

// An accessory that records what its elements drive.
class RecordingAccessory : public AttachedAccessory {
public:
    explicit RecordingAccessory(int stage) : AttachedAccessory(nullptr, stage) {}
    // Stands in for the bus write: every call becomes one row of device, mask and value, widened
    // to int, such as {0x40, 0x0F, 1}.
    void IOControl(uint8_t device, uint8_t mask, uint8_t value) override
    {
        writes.push_back({device, mask, value});
    }
    std::vector<std::vector<int>> writes;
};

TEST(KvElementBase, SlotsKeepTheirBaseBehaviour)
{
    KvCalBreakoutAdapter e;   // overrides no slot
    // Without an accessory there is no place in a chain, hence -1; the end of the test attaches
    // one at stage 2.
    EXPECT_EQ(-1, e.stage());
    EXPECT_FALSE(e.outputsToHardware());
    EXPECT_FALSE(e.inhibitsCalibration());
    EXPECT_EQ(-1, e.imperfection());
    EXPECT_FALSE(e.interruptHandler(true));
    EXPECT_EQ(nullptr, e.branchIterate(nullptr));
    EXPECT_EQ(-1, e.enumerationID());
    EXPECT_EQ(-1, e.enumerationNumber());
    EXPECT_FALSE(e.enumerationAssertion());
    EXPECT_FALSE(e.supportIsRequired(kvTagScale));
    EXPECT_STREQ("", e.description());
    EXPECT_TRUE(e.parseParametersFrom(nullptr, 0));

    PathBehavior pb;
    e.updatePathBehavior(pb);
    EXPECT_TRUE(pb.isValid());
    // Asking for the member after -1 gives the first one, so -1 as the answer means that the
    // element added no hardware driver.
    EXPECT_EQ(-1, pb.getHardwareDrivers().nextMember(-1));

    // The stage is the accessory's place in its chain.
    RecordingAccessory cascaded(2);
    e.setAccessory(&cascaded);
    EXPECT_EQ(&cascaded, e.getAccessory());
    EXPECT_EQ(2, e.stage());
}

TEST(KvSupport, RequiredTagsAndUnknownElements)
{
    KvElementsRequiringSupport required;
    EXPECT_FALSE(required.supportIsRequired(kvTagLoopback));
    required.add(kvTagLoopback);
    required.add(99);
    EXPECT_TRUE(required.supportIsRequired(kvTagLoopback));
    EXPECT_TRUE(required.supportIsRequired(static_cast<MvlConnectTags>(99)));
    EXPECT_FALSE(required.supportIsRequired(kvTagRisingEdgeStrobe));

    KvUnknownElement unknown(99);
    EXPECT_FALSE(unknown.supported());
    EXPECT_EQ(99, unknown.getTag());
}

TEST(KvPathSwitch, IteratesItsBranchesAndTheirElementsInOrder)
{
    KvPathSwitch s;
    auto* b1 = new KvPathBranch;
    auto* b2 = new KvPathBranch;
    auto* e1 = new KvUnknownElement(100);
    auto* e2 = new KvUnknownElement(101);
    b1->add(e1);
    b1->add(e2);
    s.add(b1);
    s.add(b2);
    EXPECT_EQ(kvTagPathBranch, b1->getTag());
    EXPECT_EQ(2, b1->length());

    EXPECT_EQ(b1, s.branchIterate(nullptr));
    EXPECT_EQ(b2, s.branchIterate(b1));
    EXPECT_EQ(nullptr, s.branchIterate(b2));
    KvPathBranch stranger;
    // A branch that is not in the switch gives null, just as the last one does, so null alone does
    // not tell the end of the list from a wrong argument.
    EXPECT_EQ(nullptr, s.branchIterate(&stranger));

    EXPECT_EQ(e1, b1->elementIterate(nullptr));
    EXPECT_EQ(e2, b1->elementIterate(e1));
    EXPECT_EQ(nullptr, b1->elementIterate(e2));
    EXPECT_EQ(nullptr, b1->elementIterate(&stranger));
    EXPECT_EQ(nullptr, b2->elementIterate(nullptr));
}

TEST(KvERoute, EditsKeepOrderAndCopiesShareElements)
{
    // These elements live on the stack, so neither the route nor its copy may delete them, whether
    // in removeAt, in clear or on destruction.
    KvUnknownElement a(100), b(101), c(102);
    KvERoute r;
    r.add(&a);
    r.add(&c);
    r.insertAt(1, &b);
    r.valid = 0;
    KvERoute copy(r);
    EXPECT_EQ((std::vector<KvElement*>{&a, &b, &c}), copy.getElements());
    EXPECT_EQ(0, copy.valid);
    EXPECT_EQ(&a, r.removeAt(0));
    EXPECT_EQ((std::vector<KvElement*>{&b, &c}), r.getElements());
    // The copy has its own list of the shared pointers, so taking a out of r leaves it at three.
    EXPECT_EQ(3, copy.length());
    r.clear();
    EXPECT_EQ(0, r.length());
}

TEST(KvTimedSequence, KeepsStepsOnlyWhenTheTextHoldsExactlyThem)
{
    // A step takes four hex characters, so two steps need exactly eight. Text that is too long for
    // the count is dropped whole, not cut to fit.
    struct Case {
        int count;
        const char* text;
        const char* kept;
    } cases[] = {
        {2, "0A05FF00", "0A05FF00"},
        {2, "0A05FF0", nullptr},     // 7 characters for 2 steps
        {1, "0A05FF00", nullptr},
        {0, "", ""},
        {1, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text == nullptr ? "null" : c.text);
        KvTimedSequenceSetting t(0x40, 0x0F, c.count, c.text);
        if (c.kept == nullptr) {
            EXPECT_EQ(nullptr, t.getSteps());
        } else {
            EXPECT_STREQ(c.kept, t.getSteps());
        }
    }
}

TEST(KvTimedSequence, ScanGivesEachStepOnceAndRestarts)
{
    // Each step is a value byte followed by a delay byte: 0A05 reads as 10 and 5, FF00 as 255 and
    // 0, 80C8 as 128 and 200.
    KvTimedSequenceSetting t(0x40, 0x0F, 3, "0A05FF0080C8");
    std::vector<std::pair<int, int>> steps;
    int value = -1, delay = -1;
    EXPECT_FALSE(t.getNextParameters(&value, &delay));   // before the scan starts
    for (int pass = 0; pass < 2; ++pass) {
        steps.clear();
        // Needed before every pass; the second pass shows that it rewinds a scan that has run to
        // its end.
        t.initParameterScan();
        while (t.getNextParameters(&value, &delay))
            steps.emplace_back(value, delay);
        EXPECT_EQ((std::vector<std::pair<int, int>>{{10, 5}, {255, 0}, {128, 200}}), steps);
    }

    KvTimedSequenceSetting none;
    none.initParameterScan();
    EXPECT_FALSE(none.getNextParameters(&value, &delay));
}

TEST(KvTimedSequence, DrivesEachStepOntoTheExpanderAndWaitsItsDelay)
{
    // Delays count in units of 10 ms: "01000203" writes 1 with no delay, then 2 with delay 3,
    // which gives 30 ms. In the "no steps" case six characters do not fill two steps, so the text
    // is not kept and nothing is written.
    struct Case {
        const char* what;
        uint8_t device;
        int count;
        const char* steps;
        std::vector<std::vector<int>> writes;
        int waitMs;
    } cases[] = {
        {"device 0", 0, 2, "01000200", {}, 0},
        {"no steps", 0x40, 2, "010002", {}, 0},
        {"two steps", 0x40, 2, "01000203", {{0x40, 0x0F, 1}, {0x40, 0x0F, 2}}, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingAccessory accessory(0);
        KvTimedSequenceSetting t(c.device, 0x0F, c.count, c.steps);
        t.setAccessory(&accessory);
        const auto start = std::chrono::steady_clock::now();
        t.updateHardware();
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(c.writes, accessory.writes);
        // Checked from below, since a wait may last longer than asked on a busy machine.
        EXPECT_GE(waited, std::chrono::milliseconds(c.waitMs));
    }

    // Without its accessory a sequence with steps has nowhere to go.
    KvTimedSequenceSetting orphan(0x40, 0x0F, 1, "0100");
    // The device is not 0 and the text fits its count, so neither reason for doing nothing applies
    // and the missing accessory matters.
    EXPECT_EQ(1, runInTaskState([&] { orphan.updateHardware(); }));
}

TEST(KvTimedSequence, IsAHardwareDriverOfItsRoute)
{
    VertChannelContext context;
    // The context numbers the drivers in the order they register: first becomes 0 and second
    // becomes 1. The path behavior holds those numbers, and hardwareIdentity leads from a number
    // back to its element.
    PathBehavior pb(&context);
    KvTimedSequenceSetting first(0x40, 1, 1, "0100");
    KvTimedSequenceSetting second(0x42, 1, 1, "0100");
    first.updatePathBehavior(pb);
    second.updatePathBehavior(pb);
    EXPECT_EQ(0, pb.getHardwareDrivers().nextMember(-1));
    EXPECT_EQ(1, pb.getHardwareDrivers().nextMember(0));
    EXPECT_EQ(&second, context.hardwareIdentity.element(1));
    EXPECT_TRUE(pb.isValid());
}

}  // namespace
