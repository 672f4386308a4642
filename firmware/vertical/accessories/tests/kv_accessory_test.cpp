// The description-driven accessory: its image of checksum blocks, the
// description it writes, its elements and the masked writes to its hardware.
#include "vertical/kv_accessory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../probes/tests/probe_port_fixture.h"
#include "kv_format_fixture.h"
#include "platform/tasks/tests/run_in_task.h"
#include "vertical/accessory_port.h"
#include "vertical/kv_checksum_block.h"
#include "vertical/kv_element_kinds.h"
#include "vertical/kv_rom_read_config.h"

namespace {

// Register writes travel to the simulated co-processor.
class LinkEnvironment : public ::testing::Environment {
public:
    void SetUp() override { probetest::installLink(); }
};
const auto* linkEnvironment = ::testing::AddGlobalTestEnvironment(new LinkEnvironment);

using fwtest::LogCapture;
using kvtest::block;
using kvtest::Bytes;
using kvtest::cat;
using kvtest::record;

Bytes writeImage(KvAccessory& a, int room = 256)
{
    Bytes image(static_cast<size_t>(room), 0xEE);
    const int end = a.writeTo(image.data(), room);
    image.resize(static_cast<size_t>(end) + 1);
    return image;
}

std::vector<int> tagsOf(const KvAccessory& a)
{
    std::vector<int> tags;
    for (KvElement* e : a.getElements())
        tags.push_back(e->getTag());
    return tags;
}

TEST(KvAccessoryImage, ParsesItsBlocksOrRefusesTheImage)
{
    const Bytes config = block(record(49, {0xFF}));
    const struct {
        const char* what;
        Bytes image;
        bool valid;
        int blocks;
        std::vector<int> described;   // tags of the last block
    } cases[] = {
        {"one configuration block", cat({config, Bytes{0}}), true, 1, {49}},
        {"three blocks: the last describes",
         cat({config, block(record(16, {0, 0, 0x20, 0x41})), block(record(17, {'A', 0})), Bytes{0}}),
         true, 3, {17}},
        {"no end marker before the image ends", config, true, 1, {49}},
        {"a bad block after a good one", cat({config, Bytes{0x02, 0xA7, 0}}), false, 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AccessoryPort port(2);
        KvAccessory a(&port, 0);
        Bytes image = c.image;
        LogCapture log;
        EXPECT_EQ(c.valid, a.parseFrom(image.data(), static_cast<int>(image.size())));
        EXPECT_EQ(c.valid, a.isValid());
        EXPECT_EQ(static_cast<size_t>(c.blocks), a.getBlocks().size());
        if (c.valid) {
            a.getElementList();
            EXPECT_EQ(c.described, tagsOf(a));
        } else {
            EXPECT_EQ(1, log.count("not a level3 block"));
        }
    }

    // The configuration element of the single block: one device of 256 bytes.
    Bytes image = cat({config, Bytes{0}});
    KvAccessory a(nullptr, 0);
    ASSERT_TRUE(a.parseFrom(image.data(), static_cast<int>(image.size())));
    auto* rc = dynamic_cast<KvRomReadConfig*>(a.getCurrentBlock()->elementIterate(nullptr));
    ASSERT_NE(nullptr, rc);
    EXPECT_EQ(256, rc->getNumBytes());
    ASSERT_EQ(1u, rc->getPartitions().size());
    EXPECT_EQ(0xA0, rc->getPartitions()[0].device);
}

TEST(KvAccessoryImage, AnImageWithoutAConfigurationStartIsRefusedUnchanged)
{
    const Bytes refused[] = {
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF},   // erased memory
        {0x00, 0x03, 0x31, 0xFF, 0x7F},   // sizes below 5
        {0x04, 0x03, 0x31, 0xFF, 0x7F},
        {0x05, 0x03, 0x30, 0xFF, 0x7F},   // not the configuration tag
        {0x05, 0x01, 0x31, 0xFF, 0x7F},   // configuration record too short
        {0x05, 0x15, 0x31, 0xFF, 0x7F},   // ... or too long
        {0x05, 0x03},
    };
    for (const Bytes& r : refused) {
        SCOPED_TRACE(testing::PrintToString(r));
        KvAccessory a(nullptr, 0);
        a.initializeToSize(512);
        KvChecksumBlock* before = a.getCurrentBlock();
        Bytes image = r;
        EXPECT_FALSE(a.parseFrom(image.data(), static_cast<int>(image.size())));
        EXPECT_EQ(2u, a.getBlocks().size());
        EXPECT_EQ(before, a.getCurrentBlock());
        EXPECT_TRUE(a.isValid());
    }
    KvAccessory a(nullptr, 0);
    EXPECT_FALSE(a.parseFrom(nullptr, 16));
}

TEST(KvAccessoryImage, WritesAConfigurationBlockAndTheDescribingBlock)
{
    const struct {
        int memory;
        Bytes config;   // the configuration element's parameters
    } cases[] = {
        {256, {0xFF}},
        {100, {0x63}},
        {512, {0xFF, 0xA2, 0xFF}},
        {2047, {0xFF, 0xA2, 0xFF, 0xA4, 0xFF, 0xA6, 0xFF, 0xA8, 0xFF, 0xAA, 0xFF, 0xAC, 0xFF, 0xAE, 0xFE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.memory);
        KvAccessory a(nullptr, 0);
        a.initializeToSize(c.memory);
        const Bytes image = writeImage(a);
        EXPECT_EQ(cat({block(record(49, c.config)), Bytes{0x02, 0xA6, 0x00}}), image);

        // Read back, the configuration tells the same memory.
        Bytes copy = image;
        KvAccessory b(nullptr, 0);
        ASSERT_TRUE(b.parseFrom(copy.data(), static_cast<int>(copy.size())));
        auto* rc = dynamic_cast<KvRomReadConfig*>(b.getBlocks().front()->elementIterate(nullptr));
        ASSERT_NE(nullptr, rc);
        EXPECT_EQ(c.memory, rc->getNumBytes());
        EXPECT_EQ(static_cast<size_t>((c.memory + 255) / 256), rc->getPartitions().size());
    }
    EXPECT_EQ((Bytes{0x07, 0x05, 0x31, 0xFF, 0xA2, 0xFF, 0xB5}), block(record(49, {0xFF, 0xA2, 0xFF})));
}

// A description with every kind the factory makes, switches nested, survives
// writing, parsing and writing again byte for byte.
TEST(KvAccessoryImage, AFullDescriptionRoundTrips)
{
    KvAccessory a(nullptr, 0);
    a.initializeToSize(512);
    a.add(new KvInstrumentInstance("TAP2500", "C001122"));
    a.add(new KvMvlprobeIdentify(4000, 12, KvConnectorType{2}, KvInputConnectorType{3}));
    auto* support = new KvElementsRequiringSupport;
    support->add(99);
    a.add(support);
    a.add(new KvScale(10.0));
    a.add(new KvInputTransducer("V"));
    a.add(new KvInsertDelay(1.5e-9));
    a.add(new KvLowpass(2.5e9));
    a.add(new KvPostCompensation1(2, 9));
    a.add(new KvInputResistance(1.0e6));
    a.add(new KvInputCapacitance(0.9e-12));
    a.add(new KvOffsetInjector(0.1, 2.0, -3.0));
    a.add(new KvDynamicRange(8.0, -4.0));
    a.add(new KvMaxOperRange(40.0f, -30.0f));
    a.add(new KvMaxNondestructRange(40.0f, -40.0f));
    a.add(new KvCurrentDraw(0.1, 0.02, 0.01, 0.004));
    a.add(new KvPotSetting(0x58, 1, 2));
    a.add(new KvPostCompensation(1, 1, 0.998));
    a.add(new KvCalBreakoutAdapter);
    a.add(new KvCascadeCapable(7, 8));
    a.add(new KvTimedSequenceSetting(0x40, 0x03, 2, "0105020A"));
    auto* outer = new KvPathSwitch;
    for (int i = 0; i < 2; ++i) {
        auto* branch = new KvPathBranch;
        branch->add(new KvIOExpander(0x42, 0x01, static_cast<uint8_t>(i)));
        branch->add(new KvCoupling(KvCouplingMode{i}));
        if (i == 1) {
            auto* inner = new KvPathSwitch;
            auto* innerBranch = new KvPathBranch;
            innerBranch->add(new KvScaleMinMax(0.5, 2.0));
            inner->add(innerBranch);
            branch->add(inner);
        }
        outer->add(branch);
    }
    a.add(outer);
    const Bytes first = writeImage(a, 512);

    Bytes copy = first;
    KvAccessory b(nullptr, 0);
    ASSERT_TRUE(b.parseFrom(copy.data(), static_cast<int>(copy.size())));
    EXPECT_EQ(first, writeImage(b, 512));

    a.getElementList();
    b.getElementList();
    EXPECT_EQ(tagsOf(a), tagsOf(b));
    // The switch's branches join right after it, depth first.
    const std::vector<int> tail{34, 8, 30, 8, 30, 34, 37};
    const std::vector<int> tags = tagsOf(b);
    ASSERT_GE(tags.size(), tail.size());
    EXPECT_EQ(tail, std::vector<int>(tags.end() - static_cast<long>(tail.size()), tags.end()));
}

TEST(KvAccessoryImage, WritingBeyondTheBufferStopsTheWriter)
{
    KvAccessory a(nullptr, 0);
    a.initializeToSize(256);
    Bytes image(7, 0);
    // Two blocks of 5 and 2 bytes fill 7 places; the end marker has none.
    EXPECT_EQ(1, fwtest::runInTaskState([&] { a.writeTo(image.data(), 7); }));
    EXPECT_EQ(1, fwtest::runInTaskState([&] { a.writeTo(nullptr, 7); }));
}

TEST(KvAccessoryHardware, OutputRegistersAreWrittenThroughTheirShadow)
{
    AccessoryPort port(0);
    KvAccessory a(&port, 0);
    const struct {
        uint8_t device, mask, value;
        std::vector<AccessoryPort::Write> writes;   // after this call
    } steps[] = {
        {0x41, 0x0F, 0x05, {{0x40, {0xF5}}}},   // bits outside the mask start at 1
        {0x40, 0x0F, 0x05, {{0x40, {0xF5}}}},   // unchanged: nothing written
        {0x41, 0xF0, 0x00, {{0x40, {0xF5}}, {0x40, {0x05}}}},
        {0x01, 0xFF, 0x12, {{0x40, {0xF5}}, {0x40, {0x05}}}},   // device 0: nothing
        {0x44, 0xFF, 0x12, {{0x40, {0xF5}}, {0x40, {0x05}}, {0x44, {0x12}}}},
        {0x40, 0x01, 0x01, {{0x40, {0xF5}}, {0x40, {0x05}}, {0x44, {0x12}}}},   // bit 0 set already
    };
    for (const auto& s : steps) {
        a.IOControl(s.device, s.mask, s.value);
        EXPECT_EQ(s.writes, port.writes);
    }
    EXPECT_EQ(0x05, a.findShadow(0x40).value);
    EXPECT_EQ(0x12, a.findShadow(0x44).value);
    a.outputCmd(0x58, 0xAB, 0xCD);
    EXPECT_EQ((AccessoryPort::Write{0x58, {0xAB, 0xCD}}), port.writes.back());
}

}  // namespace
