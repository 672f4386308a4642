// The base of the accessories: supply budgets and invalidation, the attributes
// elements declare, and the cascade links.
#include "vertical/attached_accessory.h"

#include <gtest/gtest.h>

#include <string>

#include "vertical/accessory_port.h"
#include "vertical/kv_element_kinds.h"

namespace {

// Checks the accessory base class without probe memory, using bare AttachedAccessory objects with
// a port or with none. Current draws are taken from per-supply budgets, and overrunning one
// invalidates the accessory, which prints a single line and decides whether the port is powered.
// Other tests cover the attribute defaults and the chain, where a host owns its input accessory.
// Printed lines are checked by capturing standard output around the call.
struct Draw {
    const char* what;
    double plus5, minus5, plus15, minus15;
    bool valid;
    const char* printed;   // the invalidation line, or ""
};

TEST(AttachedAccessory, CurrentDrawsComeOutOfTheSupplyBudgets)
{
    const Draw draws[] = {
        {"within every budget", 0.25, 0.25, 0.15, 0.15, true, ""},
        {"+5 V over", 0.26, 0.0, 0.0, 0.0, false,
         "Channel 3 AttachedAccessory invalidated because not enough +5V current available\n"},
        {"-15 V over", 0.0, 0.0, 0.0, 0.2, false,
         "Channel 3 AttachedAccessory invalidated because not enough -15V current available\n"},
        // Two budgets overrun: one line, for the first supply in order.
        {"-5 V and +15 V over", 0.0, 0.3, 0.2, 0.0, false,
         "Channel 3 AttachedAccessory invalidated because not enough -5V current available\n"},
    };
    for (const Draw& d : draws) {
        SCOPED_TRACE(d.what);
        // Port 2 appears as channel 3 in the printed lines, which count from 1.
        AccessoryPort port(2);
        AttachedAccessory a(&port, 0);
        a.initialize();
        testing::internal::CaptureStdout();
        // Drawing a budget down to exactly zero is allowed, as the first row does; 0.26 from 0.25
        // is not.
        a.addCurrentDraw(d.plus5, d.minus5, d.plus15, d.minus15);
        EXPECT_EQ(d.printed, testing::internal::GetCapturedStdout());
        EXPECT_EQ(d.valid, a.isValid());
        // The remainder may go negative: the +5 V row leaves -0.01, not 0.
        EXPECT_DOUBLE_EQ(0.25 - d.plus5, a.budget(AttachedAccessory::plus5V));
        EXPECT_DOUBLE_EQ(0.15 - d.minus15, a.budget(AttachedAccessory::minus15V));
    }

    // Draws add up over several elements; initialize gives the full budgets back.
    AttachedAccessory a(nullptr, 0);
    a.initialize();
    a.addCurrentDraw(0.1, 0, 0, 0);
    a.addCurrentDraw(0.1, 0, 0, 0);
    EXPECT_TRUE(a.isValid());
    // Without this reset the 0.2 already drawn would still count. From the full 0.25, 0.2 fits and
    // the further 0.1 brings the total to 0.3, which is over.
    a.initialize();
    EXPECT_DOUBLE_EQ(0.25, a.budget(AttachedAccessory::plus5V));
    testing::internal::CaptureStdout();
    a.addCurrentDraw(0.2, 0, 0, 0);
    a.addCurrentDraw(0.1, 0, 0, 0);
    // The text is not needed, but the call is what ends the capture.
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(a.isValid());
}

TEST(AttachedAccessory, InvalidationIsSaidOnceAndStays)
{
    AccessoryPort port(0);
    AttachedAccessory a(&port, 0);
    testing::internal::CaptureStdout();
    // invalidate returns false, so a failing step can return its result directly. The first reason
    // is the one reported.
    EXPECT_FALSE(a.invalidate("first"));
    EXPECT_FALSE(a.invalidate("second"));
    EXPECT_EQ("Channel 1 AttachedAccessory invalidated because first\n",
              testing::internal::GetCapturedStdout());

    AttachedAccessory quiet(&port, 0);
    // The flag silences the line but not the invalidation. It is global, so it is reset right
    // after the call.
    ProbeIIC::automatedTestInProgress = true;
    testing::internal::CaptureStdout();
    quiet.invalidate("during a test");
    ProbeIIC::automatedTestInProgress = false;
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_FALSE(quiet.isValid());

    // The port's power follows the validity.
    a.updateHardware();
    EXPECT_EQ(0, port.powered);
    AttachedAccessory good(&port, 0);
    EXPECT_TRUE(good.attach());
    EXPECT_EQ(1, port.powered);
    EXPECT_DOUBLE_EQ(0.15, good.budget(AttachedAccessory::plus15V));
}

TEST(AttachedAccessory, AttributesHaveTheirDefaultsUntilDeclared)
{
    AttachedAccessory a(nullptr, 0);
    EXPECT_EQ("UNKNOWN", a.model());
    EXPECT_EQ("N/A", a.serialNumber());
    EXPECT_EQ("V", a.units());
    EXPECT_FLOAT_EQ(-1.0f, a.inputR());
    EXPECT_FLOAT_EQ(500.0f, a.maxSafeInput());
    EXPECT_FLOAT_EQ(-500.0f, a.minSafeInput());
    // With one argument the limits are symmetric; a second argument sets the lower one by itself.
    a.setInputLimits(10.0f);
    EXPECT_FLOAT_EQ(-10.0f, a.minSafeInput());
    a.setInputLimits(10.0f, -2.0f);
    EXPECT_FLOAT_EQ(-2.0f, a.minSafeInput());
    // Level 3 holds while no cascade control is set; with one, its declared level is used.
    EXPECT_EQ(3, a.mvlConnectProtocolLevel());
}

// An accessory that says when it is destroyed.
class Watched : public AttachedAccessory {
public:
    Watched(int stage, int* destroyed) : AttachedAccessory(nullptr, stage), destroyed(destroyed) {}
    // Deletion happens through the base class, so the count rises only if its destructor is
    // virtual.
    ~Watched() override { ++*destroyed; }
    int* destroyed;
};

TEST(AttachedAccessory, TheHostOwnsItsInputAccessory)
{
    int destroyed = 0;
    {
        AttachedAccessory host(nullptr, 0);
        auto* input = new Watched(1, &destroyed);
        host.setInputAccessory(input);
        input->setHostAccessory(&host);
        EXPECT_EQ(input, host.input());
        EXPECT_EQ(&host, input->host());
        EXPECT_EQ(1, input->cascadeStage());
        // From here input points at a deleted object, so the code below goes through host.input().
        host.setInputAccessory(new Watched(1, &destroyed));   // replaces the first
        EXPECT_EQ(1, destroyed);

        KvCascadeCapable control(0, 0);
        control.declareMvlConnectLevel(4);
        host.input()->setCascadeControl(&control);
        EXPECT_EQ(4, host.input()->mvlConnectProtocolLevel());
        // control is destroyed before host at the end of the block, so the input must not keep its
        // address.
        host.input()->setCascadeControl(nullptr);
    }
    // The second input was deleted along with its host.
    EXPECT_EQ(2, destroyed);
}

}  // namespace
