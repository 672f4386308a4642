// Identifying what hangs on a probe port from its code and memory, and the
// accessories that makes: level-1 and level-2 probes, nothing attached, and the
// IIC messages they travel on.
#include "vertical/attached_accessory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/tasks/tests/run_in_task.h"
#include "probe_port_fixture.h"
#include "vertical/accessory_port.h"
#include "vertical/kv_accessory.h"
#include "vertical/kv_checksum_block.h"
#include "vertical/kv_element_kinds.h"
#include "vertical/kv_rom_read_config.h"
#include "vertical/mvlprobe2_accessory.h"
#include "vertical/mvlprobe_accessory.h"
#include "vertical/no_accessory.h"
#include "vertical/probe_desc.h"

namespace {

using probetest::Bytes;
using probetest::Level2;
using probetest::level2Record;
using probetest::plug;

// Puts memory images and probe codes on simulated ports and checks which accessory comes out, what
// it declares and how it refuses bad data. In the identification tests plug gives a port its
// memory and code, an AccessoryPort is built for it, and the accessory is either chosen by
// AttachedAccessory::makeNew or built directly and attached. Interrupt lines and later code
// changes go through the shared theProbeMonitor, so what one case sets stays until it is set
// again. The remaining tests cover the first-byte read, the IIC messages and the port's names and
// units.
fwtest::LogCapture* logs = nullptr;

class LinkEnvironment : public ::testing::Environment {
public:
    // Runs once, before the first test. The log capture is created ahead of the link, so it
    // already exists when the link is installed.
    void SetUp() override
    {
        logs = new fwtest::LogCapture;
        probetest::installLink();
    }
};
// Registration has to happen before the tests start, hence the static initializer; the variable
// exists to make the call run. The test framework takes ownership of the environment.
const auto* environment = ::testing::AddGlobalTestEnvironment(new LinkEnvironment);

// A level-3 description: a configuration block for a 256-byte memory, then
// the describing block; extra records in the first block make it longer.
Bytes description(int firstBlockPadding = 0)
{
    // Needs no port: this accessory serves as a serializer, and its elements are written out as
    // the bytes a probe memory would hold.
    KvAccessory a(nullptr, 0);
    a.initializeToSize(256);
    // Each padding element makes the first block longer, and with it the length in the image's
    // first byte. The describing elements go through add instead, into the block that follows.
    for (int i = 0; i < firstBlockPadding; ++i)
        a.getBlocks()[0]->addElement(new KvInstrumentInstance("PADDING-MODEL", "PAD"));
    a.add(new KvInstrumentInstance("TAP1500", "C012345"));
    a.add(new KvScale(0.1));
    Bytes image(256, 0);
    const int end = a.writeTo(image.data(), 256);
    // Bytes 0 to end are kept and the unused zeros of the 256 are cut off, so the image can be
    // joined to other records with cat.
    image.resize(static_cast<size_t>(end) + 1);
    return image;
}

Bytes cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The invalidation lines printed while attaching; "" when attached. (The log
// task may print its lines on the same output meanwhile.)
std::string attachOutcome(AttachedAccessory& a)
{
    testing::internal::CaptureStdout();
    bool ok = false;
    probetest::withoutProblemPosting([&] { ok = a.attach(); });
    return ok ? "" : probetest::invalidationLines(testing::internal::GetCapturedStdout());
}

// The port's interrupt line as the monitor holds it: the word reported, then a
// pass that applies it (no channel contexts here, so nothing is attached).
void setLine(int port, bool high)
{
    // The word states the level of every line at once, so raising port 0 sends 0x10 and reports
    // the other three ports as low. Lowering one port sends 0 and lowers them all.
    theProbeMonitor->detectInterrupt(high ? 1u << (port + 4) : 0u);
    // detectInterrupt just records the change; interruptAt follows after a pass. A failed ASSERT
    // here leaves this helper, not the test that called it.
    ASSERT_TRUE(fwtest::runInTask([] { theProbeMonitor->servicePorts(); }));
    ASSERT_EQ(high ? 1 : 0, theProbeMonitor->interruptAt(port));
}

// Rows are ordered by what decides. Code 51 or a high line gives NoAccessory even over good
// memory. With erased or unusable memory the code decides: 14 gives level 1, 12 gives level 2. A
// good level-2 record outweighs the code, so it stays level 2 with code 14. A level-3 description
// behind it counts if the separator is intact, with or without a zero byte before it.
TEST(AccessoryIdentification, CodeAndMemoryChooseTheKind)
{
    const Bytes level2 = level2Record({});
    const Bytes separator{0xA5, 0x5A, 0x3C};
    const Bytes longFirstBlock = description(3);
    // The rows using this image depend on a first byte from 47 to 124. If the element sizes
    // change, the test stops here instead of quietly checking a different case below.
    ASSERT_GE(longFirstBlock[0], 47);
    ASSERT_LE(longFirstBlock[0], 124);
    const struct {
        const char* what;
        Bytes memory;
        int code;
        const char* kind;
        bool lineHigh;
    } cases[] = {
        {"no code yet, whatever the memory", level2, 51, "NoAccessory", false},
        {"line high over a level-2 record", level2, 12, "NoAccessory", true},
        {"line high over a level-3 description", longFirstBlock, 12, "NoAccessory", true},
        {"erased memory, level-1 code", {}, 14, "MvlprobeAccessory", false},
        {"erased memory, level-2 code", {}, 12, "Mvlprobe2Accessory", false},
        {"level-2 record", level2, 12, "Mvlprobe2Accessory", false},
        {"level-2 record, other code", level2, 14, "Mvlprobe2Accessory", false},
        {"level-2 then level-3", cat(cat(level2, separator), description()), 12, "KvAccessory", false},
        {"level-2, zero byte, level-3", cat(cat(cat(level2, {0}), separator), description()), 12, "KvAccessory", false},
        {"level-2, broken separator", cat(cat(level2, {0xA5, 0x5A, 0x3D}), description()), 12, "Mvlprobe2Accessory", false},
        {"long level-3 at offset 0, level-2 code", longFirstBlock, 12, "KvAccessory", false},
        {"bad checksum, level-1 code", {30, 1, 2, 3}, 14, "MvlprobeAccessory", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        plug(0, c.memory, c.code);
        // The line is set before the accessory is chosen, because makeNew must already see its
        // level.
        setLine(0, c.lineHigh);
        AccessoryPort port(0);
        // The accessory refers to the port, so it is declared after it and destroyed first.
        std::unique_ptr<AttachedAccessory> a(AttachedAccessory::makeNew(&port, 0));
        EXPECT_STREQ(c.kind, a->name());
        // The monitor outlives the case; a line left high would turn later rows and tests on this
        // port into NoAccessory.
        setLine(0, false);
    }
}

TEST(AccessoryIdentification, LevelOneProbesComeFromTheCodeTable)
{
    const struct {
        int code;
        const char* model;
        float storedR;
        int elements;   // scale, and a dynamic range for a 1X probe
    } cases[] = {
        {15, "1X", 1.0e6f, 2},
        {14, "10X", 500.0f, 1},   // no host: 50 ohms / 0.1
        {3, "X100", 0.5f, 1},
        {13, "100X", 5000.0f, 1},
    };
    // The accessory is built directly, without makeNew, so a row tests the table lookup in attach
    // and not the choice of kind. The stored resistance of the attenuating and amplifying probes
    // is 50 ohms over the gain: 50 / 0.01 = 5000 for 100X and 50 / 100 = 0.5 for X100. The 1X
    // probe stores 1 Mohm instead.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        plug(1, {}, c.code);
        AccessoryPort port(1);
        MvlprobeAccessory a(&port, 0);
        ASSERT_TRUE(a.attach());
        EXPECT_EQ(c.model, a.model());
        EXPECT_EQ("V", a.units());
        EXPECT_FLOAT_EQ(c.storedR, a.storedInputR());
        EXPECT_EQ(c.elements, static_cast<int>(a.getElements().size()));
        // The cast relies on the scale being the first element of a level-1 probe.
        EXPECT_FLOAT_EQ(level1Probes[c.code].gain, static_cast<KvScale*>(a.getElements()[0])->scale());
        EXPECT_EQ(1, port.powered);
        // A fresh attach leaves the paths outdated until pathChanged has run; the path count is
        // read after that.
        EXPECT_TRUE(a.areValidPathsOutdated());
        a.pathChanged();
        EXPECT_FALSE(a.areValidPathsOutdated());
        EXPECT_EQ(1, a.getNumberOfPaths());
    }
    plug(1, {}, 15);
    AccessoryPort port(1);
    MvlprobeAccessory oneX(&port, 0);
    oneX.attach();
    EXPECT_FLOAT_EQ(10.0f, oneX.dynamicRange());
}

// Without a monitor the port reads code 51, beyond the 16 rows of the table.
TEST(AccessoryIdentification, ACodeBeyondTheTableIsRefused)
{
    plug(2, {}, 14);
    AccessoryPort port(2);
    MvlprobeAccessory a(&port, 0);
    EXPECT_EQ("Channel 3 MvlprobeAccessory invalidated because unsupported probe code\n", attachOutcome(a));
    EXPECT_FALSE(a.isValid());
}

TEST(AccessoryIdentification, TerminationPreferenceOfALevelOneProbe)
{
    ProbeConfigBehavior behavior{};
    ProbeDesc description{&behavior, 0, 1, 0, 0};
    // The global table will point at a local object, so the old entry is saved and must be put
    // back before the test returns. The loop uses EXPECT checks alone, since a failing ASSERT
    // would return early and leave a dangling pointer.
    ProbeDesc* saved = probeDescriptions[3];
    probeDescriptions[3] = &description;
    const struct {
        int code;
        uint8_t preferenceNibble;
        int preference;
        float inputR;
    } cases[] = {
        {14, 0, 0, 500.0f},   // none: the stored value
        {14, 1, 2, 500.0f},   // 50 ohms / 0.1
        {14, 2, 1, 1.0e7f},   // 1 Mohm / 0.1
        {15, 2, 1, 1.0e6f},
        {3, 1, 1, 0.5f},      // gain above 1: always the 1 Mohm input
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " nibble " << int(c.preferenceNibble));
        // The preference sits in the upper four bits of the flags: nibble 2 is stored as 0x20. The
        // numbering is swapped on the way out, so nibble 1 reads as preference 2 (50 ohms) and
        // nibble 2 as preference 1 (1 Mohm).
        description.flags = static_cast<uint8_t>(c.preferenceNibble << 4);
        plug(3, {}, c.code);
        AccessoryPort port(3);
        MvlprobeAccessory a(&port, 0);
        a.attach();
        EXPECT_EQ(c.preference, a.getTermPreference());
        EXPECT_FLOAT_EQ(c.inputR, a.inputR());
    }
    probeDescriptions[3] = saved;
}

TEST(AccessoryIdentification, LevelTwoRecordsGiveTheirAttributesAndElements)
{
    struct Case {
        const char* what;
        Level2 record;
        const char* calModel;
        float inputR;
        std::vector<int> tags;
        double injectorHi, injectorLo, rangeHi, rangeLo;
    };
    Level2 tenX;
    Level2 fiveTimes;
    fiveTimes.scale = 5.0f;
    fiveTimes.flags = 0;
    Level2 injector;
    // Gives 0xE0. Both one-sided rows set 0x20 and get an injector element. Of the two, this one
    // also has 0x40 set and reads 1 Mohm, while 0xA0 reads 0.
    injector.flags = 0xC0 | 0x20;
    injector.offsetScale = 2.0f;
    injector.range = 4.0f;
    Level2 negative;
    negative.flags = 0xA0;
    negative.offsetScale = 2.0f;
    negative.range = -4.0f;
    // With the negative scale the limits change sides: the range of -4 comes out as upper 0 and
    // lower 4. The limits are therefore not sorted by size. The calibration model for this scale
    // is X0.
    negative.scale = -1.0f;
    const Case cases[] = {
        {"10X", tenX, "P6139-10X", 1.0e6f, {22, 16, 26}, 0, 0, 8.0, -8.0},
        {"scale 5, no resistance", fiveTimes, "P6139-X5", 0.0f, {22, 16, 26}, 0, 0, 8.0, -8.0},
        {"one-sided with injector", injector, "P6139-10X", 1.0e6f, {22, 16, 25, 26}, 0.0, -1.0, 4.0, 0.0},
        {"negative one-sided", negative, "P6139-X0", 0.0f, {22, 16, 25, 26}, 1.0, 0.0, 0.0, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plug(0, level2Record(c.record), 12);
        AccessoryPort port(0);
        Mvlprobe2Accessory a(&port, 0);
        ASSERT_TRUE(a.attach());
        EXPECT_EQ("P6139", a.model());
        EXPECT_EQ("B010203", a.serialNumber());
        EXPECT_EQ("V", a.units());
        EXPECT_STREQ(c.calModel, a.calModel());
        EXPECT_FLOAT_EQ(c.inputR, a.inputR());
        std::vector<int> tags;
        for (KvElement* e : a.getElements())
            tags.push_back(e->getTag());
        // The order matters as well as the set, because the casts below pick elements by position.
        EXPECT_EQ(c.tags, tags);
        // Rows with four elements have the injector (tag 25) at index 2. The dynamic range (tag
        // 26) comes last in every row, so it is taken from the back.
        if (c.tags.size() == 4) {
            auto* inj = static_cast<KvOffsetInjector*>(a.getElements()[2]);
            EXPECT_DOUBLE_EQ(c.injectorHi, inj->firstLimit());
            EXPECT_DOUBLE_EQ(c.injectorLo, inj->secondLimit());
        }
        auto* range = static_cast<KvDynamicRange*>(a.getElements().back());
        EXPECT_DOUBLE_EQ(c.rangeHi, range->upper());
        EXPECT_DOUBLE_EQ(c.rangeLo, range->lower());
    }
}

// The strings end with the record even without their terminating zero: the
// bytes after it (erased, 0xFF) never join the serial number.
TEST(AccessoryIdentification, LevelTwoStringsStayWithinTheRecord)
{
    Level2 r;
    r.serial = "SERIAL-NUMBER-IS-LONG";
    // The first argument is a copy, so the level-2 record can be reused by several rows.
    r.length = 40;
    Bytes record = level2Record(r);
    plug(0, record, 12);
    AccessoryPort port(0);
    Mvlprobe2Accessory a(&port, 0);
    ASSERT_TRUE(a.attach());
    // The serial number follows 22 fixed bytes, the units "V" with their zero (2) and the model
    // "P6139" with its zero (6), so it starts at byte 30. What the record holds from there to its
    // end is the expected text.
    const size_t serialAt = 22 + 2 + 6;
    EXPECT_EQ(std::string(record.begin() + static_cast<long>(serialAt), record.end()), a.serialNumber());
    EXPECT_EQ(std::string::npos, a.serialNumber().find('\xFF'));
}

TEST(AccessoryIdentification, BadLevelTwoMemoriesAreReportedByKind)
{
    Bytes badSum = level2Record({});
    // One flipped bit leaves the length byte right, so the record gets past the length checks and
    // fails on its sum.
    badSum[5] ^= 0x01;
    const struct {
        const char* what;
        Bytes memory;
        const char* logged;
        const char* invalidation;
        uint32_t problem;
    } cases[] = {
        // 27 and 28 pass the unpowered test as level 2 but not the record's own;
        // they are read errors, shorter records unsupportable ones.
        {"length 27", {27}, "Bad length for LevelII dataset: 27 bytes.", "Bad or unsupported probe ROM",
         AttachedAccessory::PROBEromReadError},
        {"length 28", {28}, "Bad length for LevelII dataset: 28 bytes.", "Bad or unsupported probe ROM",
         AttachedAccessory::PROBEromReadError},
        {"length 26", {26}, "Bad length for LevelII dataset: 26 bytes.", "Bad or unsupported probe ROM",
         AttachedAccessory::PROBEunsupportable},
        {"length 20", {20}, "Bad length for LevelII dataset: 20 bytes.", "Bad or unsupported probe ROM",
         AttachedAccessory::PROBEunsupportable},
        {"length 1", {1}, "Bad length for LevelII dataset: 1 bytes.", "Bad or unsupported probe ROM",
         AttachedAccessory::PROBEunsupportable},
        {"bad checksum", badSum, "Bad Lvl2 checksum on read from channel 2.", "Bad or unsupported probe ROM",
         AttachedAccessory::PROBEromReadError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        plug(1, c.memory, 12);
        // Cleared for each row so that the count of 1 below covers this attach alone. All rows
        // print the same invalidation line; the logged text and the problem code tell them apart.
        logs->clear();
        AccessoryPort port(1);
        Mvlprobe2Accessory a(&port, 0);
        EXPECT_EQ(std::string("Channel 2 Mvlprobe2Accessory invalidated because ") + c.invalidation + "\n",
                  attachOutcome(a));
        EXPECT_EQ(1, logs->count(c.logged));
        EXPECT_EQ(c.problem, a.reportedProblem());
    }
}

TEST(AccessoryIdentification, ALevelTwoProbeCannotHangBehindAProtocolOneHost)
{
    plug(0, level2Record({}), 12);
    AccessoryPort port(0);
    // Stage 1 puts the probe behind a host. The default record attaches at stage 0 elsewhere, so
    // the protocol level is what refuses it here.
    Mvlprobe2Accessory a(&port, 1);
    KvCascadeCapable control(0, 0);
    control.declareMvlConnectLevel(1);
    a.setCascadeControl(&control);
    EXPECT_EQ("Channel 1 Mvlprobe2Accessory invalidated because Cannot cascade these accessories together\n",
              attachOutcome(a));
    // control was declared after the accessory and is destroyed before it, so the link is cleared
    // first.
    a.setCascadeControl(nullptr);
}

TEST(AccessoryIdentification, ChangesALevelTwoProbeSurvives)
{
    Bytes record = level2Record({});
    plug(2, record, 12);
    AccessoryPort port(2);
    Mvlprobe2Accessory a(&port, 0);
    ASSERT_TRUE(a.attach());
    // A result of 1 means the accessory can stay, 0 that it has to be replaced.
    EXPECT_EQ(1, a.handleChange(false));   // same code, same memory
    theProbeMonitor->detectProbecode(2, 14);
    EXPECT_EQ(0, a.handleChange(false));   // another code
    // The first code is restored before the memory changes, so the next 0 comes from the record
    // and not from the code.
    theProbeMonitor->detectProbecode(2, 12);
    record[static_cast<size_t>(record[0] - 2)] ^= 0x10;   // another probe's record
    plug(2, record, 12);
    EXPECT_EQ(0, a.handleChange(false));

    plug(2, {}, 14);
    MvlprobeAccessory one(&port, 0);
    ASSERT_TRUE(one.attach());
    EXPECT_EQ(0, one.handleChange(false));   // a level-1 probe goes with any real code
    NoAccessory none(&port, 0);
    EXPECT_EQ(0, none.handleChange(false));
}

TEST(AccessoryIdentification, NoAccessoryCouplesTheChannelOff)
{
    plug(3, {}, 51);
    AccessoryPort port(3);
    // Power is switched on beforehand, so the 0 checked after attach shows that attaching turned
    // it off.
    port.turnPowerOn();
    NoAccessory a(&port, 0);
    ASSERT_TRUE(a.attach());
    EXPECT_EQ(0, port.powered);
    EXPECT_EQ("No Connection", a.model());
    ASSERT_EQ(1u, a.getElements().size());
    EXPECT_EQ(kvTagCoupling, a.getElements()[0]->getTag());
    EXPECT_EQ(3, static_cast<KvCoupling*>(a.getElements()[0])->mode());
    EXPECT_TRUE(a.areValidPathsOutdated());
    a.pathChanged();
    EXPECT_EQ(1, a.getNumberOfPaths());
}

// The first byte counts once two consecutive reads agree; one that keeps
// changing, or a failed read, gives 0 and identification by code alone.
TEST(AccessoryPort, TheFirstByteIsReadUntilItSettles)
{
    const Bytes record = level2Record({});
    const struct {
        const char* what;
        int unstableReads, failedQueries;
        int byte1;
        const char* kind;
    } cases[] = {
        {"settled", 0, 0, record[0], "Mvlprobe2Accessory"},
        {"settles after a few reads", 4, 0, record[0], "Mvlprobe2Accessory"},
        {"never settles", 60, 0, 0, "MvlprobeAccessory"},
        {"read fails", 0, 1, 0, "MvlprobeAccessory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Code 14 is paired with a level-2 record on purpose: if the first byte is read, the kind
        // is level 2; if it reads as 0, the code alone gives level 1. The kind thus shows which
        // way was taken.
        plug(2, record, 14);
        AccessoryPort port(2);
        acqprocSimUnstableFirstByte(2, c.unstableReads);
        acqprocSimFailProbeReads(2, c.failedQueries);
        EXPECT_EQ(c.byte1, port.readByte1());
        // The simulated faults are set again because readByte1 has already used reads, and makeNew
        // has to meet the same conditions.
        acqprocSimUnstableFirstByte(2, c.unstableReads);
        acqprocSimFailProbeReads(2, c.failedQueries);
        std::unique_ptr<AttachedAccessory> a(AttachedAccessory::makeNew(&port, 0));
        EXPECT_STREQ(c.kind, a->name());
        // Sixty unstable reads can outlast the case, so the rest are cancelled before the next
        // one.
        acqprocSimUnstableFirstByte(2, 0);
    }
}

TEST(ProbeIIC, MessagesAndTheirResults)
{
    acqprocSimSetProbeRom(1, Bytes(2048, 0x5A));
    acqprocSimSetProbeBusByte(1, 0x3C);
    // The command list already holds earlier traffic, so the messages are counted from here.
    // Ending at before + 3 also proves that the 18-byte write sent nothing.
    const size_t before = acqprocSimCommands().size();
    EXPECT_EQ(0x5A, ProbeIIC::readRomByte(1, 0xA0, 7));
    EXPECT_EQ(0x3C, ProbeIIC::readByte(1, 0x71));
    const uint8_t data[18] = {1, 2, 3};
    EXPECT_EQ(1, ProbeIIC::writeBytes(1, 0x43, 3, data));
    EXPECT_EQ(0, ProbeIIC::writeBytes(1, 0x43, 18, data));   // too long: nothing sent
    const auto commands = acqprocSimCommands();
    ASSERT_EQ(before + 3, commands.size());
    // The device address travels without its lowest bit: 0xA0 becomes 0x50, 0x71 becomes 0x38 and
    // 0x43 becomes 0x21. The offset or byte count follows where there is one.
    EXPECT_EQ((Bytes{0x61, 0x50, 7, 1}), commands[before]);
    EXPECT_EQ((Bytes{0x51, 0x38}), commands[before + 1]);
    EXPECT_EQ((Bytes{0x41, 0x21, 3, 1, 2, 3}), commands[before + 2]);

    // A failed query fails the read and the write.
    acqprocSimAnswerWithStatus(6, 0x20, 3);
    // A failed read gives -1, which cannot be mistaken for a byte from the memory; a failed write
    // gives 0, where a successful one gives 1.
    EXPECT_EQ(-1, ProbeIIC::readRomByte(1, 0xA0, 0));
    acqprocSimAnswerWithStatus(4, 0x20, 3);
    EXPECT_EQ(0, ProbeIIC::writeByte(1, 0x40, 9));
}

TEST(AccessoryPort, NamesChainAndUnits)
{
    AccessoryPort port(0);
    // Names are joined in the order they are added, and a missing serial number still takes its
    // place, so both lists keep the same number of entries.
    port.addAccessoryNameAndNumber("TCP0030", "C1");
    port.addAccessoryNameAndNumber("TPA-BNC", "N/A");
    EXPECT_EQ("TCP0030=>TPA-BNC", port.models);
    EXPECT_EQ("C1=>N/A", port.serialNumbers);
    port.clearAccessoryNames();
    EXPECT_EQ("", port.models);
    EXPECT_EQ(0, port.namesDirty);
    const struct {
        const char* units;
        bool amps, volts;
    } units[] = {{"A", true, false}, {"amps", true, false}, {"V", false, true}, {"W", false, false}, {"", false, false}};
    // "W" and the empty text match neither test, so not measuring amps does not imply volts.
    for (const auto& u : units) {
        port.setEndUnits(u.units);
        EXPECT_EQ(u.amps, port.measuresAmps()) << u.units;
        EXPECT_EQ(u.volts, port.measuresVolts()) << u.units;
    }
}

}  // namespace
