// Look-up tables as objects: trait lists, gain segments, the choice between two
// settings, and tables written into a block and read back as the constraints read them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "vertical/mvl_connect_tags.h"
#include "vertical/vclut.h"
#include "vertical/vert_lut.h"
#include "vertical/vert_trait.h"

namespace {

struct Scale {
    float nominal, top, high, low, safety, trim, reference;
    float dynamicRange = -1.0f;   // < 0: the default merit
    float scaleMerit = 0.0f;
};

VertScaleTrait scaleOf(const Scale& s)
{
    FigureOfMerit m;
    if (s.dynamicRange >= 0.0f)
        m.set(kvTagDynamicRange, s.dynamicRange);
    m.set(kvTagScale, s.scaleMerit);
    return VertScaleTrait(s.nominal, s.top, s.high, s.low, s.safety, s.trim, s.reference, m);
}

uint32_t bitsOf(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

uint32_t fromBig(uint32_t w)
{
    const auto* b = reinterpret_cast<const uint8_t*>(&w);
    return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

// A table of gain settings, as the channel context fills one before cutting it.
struct GainTable {
    TraitList traits;
    VertLUT table;

    void add(const Scale& s, int32_t hardware) { table.addGainTraitSetting(traits, scaleOf(s), hardware, nullptr); }

    // (top scale, hardware setting) of each segment, in the order they were stored.
    std::vector<std::pair<float, int32_t>> segments() const
    {
        std::vector<std::pair<float, int32_t>> out;
        for (size_t i = table.size(); i-- > 0;)
            out.emplace_back(table.setting(i)->trait()->scaleFactor()->topScale, table.setting(i)->setting());
        return out;
    }
};

// A sensitive path (gain 2, trimmed down to 0.8) and the unity path (gain 1, down
// to 0.4); the table ends at 0.5, a 1-2-5 step above the unity path's 0.05 V/div.
const Scale kSensitive{2.0f, 2.0f, 2.0f, 2.0f, 0.0f, 2.5f, 1.0f};
const Scale kUnity{1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 2.5f, 1.0f};

}  // namespace

TEST(TraitList, OrderAndOneTraitPerValue)
{
    TraitList codes;
    for (int32_t c : {5, -1, 2, 5})   // -1 is the largest code unsigned
        codes.insert(std::make_unique<VertTrait>(VertNCI{c}));
    ASSERT_EQ(codes.size(), 3u);
    EXPECT_EQ(codes[0]->id(), 2);
    EXPECT_EQ(codes[1]->id(), 5);
    EXPECT_EQ(codes[2]->id(), -1);

    // Scale traits: the larger top scale first; a trait differing only in the
    // safety scale is the same value and is reused.
    TraitList scales;
    VertTrait* low = scales.insert(std::make_unique<VertTrait>(scaleOf(kUnity)));
    VertTrait* high = scales.insert(std::make_unique<VertTrait>(scaleOf(kSensitive)));
    Scale safer = kUnity;
    safer.safety = 0.3f;
    EXPECT_EQ(scales.insert(std::make_unique<VertTrait>(scaleOf(safer))), low);
    Scale better = kUnity;
    better.scaleMerit = 3.0f;
    VertTrait* merited = scales.insert(std::make_unique<VertTrait>(scaleOf(better)));
    EXPECT_NE(merited, low);   // a different figure of merit is a different value
    ASSERT_EQ(scales.size(), 3u);
    EXPECT_EQ(scales[0], high);
    EXPECT_EQ(scales.indexOf(merited), 2);   // among equal gains the greater merit after

    // Signal limits by name, then extra, then value; reals by value.
    TraitList limits;
    limits.insert(std::make_unique<VertTrait>(VertSigLimitsTrait(VERT_SIGLIM_MAX_OFFSET, 1.0f, 0)));
    limits.insert(std::make_unique<VertTrait>(VertSigLimitsTrait(VERT_SIGLIM_MIN_OFFSET, 9.0f, 1)));
    limits.insert(std::make_unique<VertTrait>(VertSigLimitsTrait(VERT_SIGLIM_MIN_OFFSET, 2.0f, 1)));
    ASSERT_EQ(limits.size(), 3u);
    EXPECT_FLOAT_EQ(limits[0]->sigLimits()->value, 2.0f);
    EXPECT_FLOAT_EQ(limits[1]->sigLimits()->value, 9.0f);
    EXPECT_EQ(limits[2]->sigLimits()->name, VERT_SIGLIM_MAX_OFFSET);
}

TEST(VertTrait, TableEntryOfEachKind)
{
    struct Case {
        VertTrait trait;
        uint32_t value;
        uint16_t setting;
    } cases[] = {
        {VertTrait(VertNCI{0x00428004}), 0x00428004u, 7},
        {VertTrait(VertNCF{2.0e7f}), bitsOf(2.0e7f), 7},
        {VertTrait(scaleOf(kSensitive)), bitsOf(0.05f / 2.0f), 7},
        {VertTrait(VertSigLimitsTrait(VERT_SIGLIM_REFERENCE_SCALE, 0.25f, -1)), bitsOf(0.25f), 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trait.kind());
        VertUpmapData d{};
        c.trait.upmapData(&d, 7);
        EXPECT_EQ(d.value, c.value);
        EXPECT_EQ(d.setting, c.setting);
        // A copy owns its own payload and is equal to the original.
        const VertTrait copy(c.trait);
        EXPECT_TRUE(copy == c.trait);
        if (c.trait.isScale()) {
            EXPECT_NE(copy.scaleFactor(), c.trait.scaleFactor());
        }
    }
    Scale flat = kUnity;
    flat.top = 0.0f;
    VertUpmapData d{};
    VertTrait(scaleOf(flat)).upmapData(&d, 1);
    EXPECT_EQ(d.value, 0u);   // no gain: no volts per division
}

TEST(VertLUT, AdjacentGroupsOfOneBestSettingMakeOneSegment)
{
    GainTable t;
    t.add(kUnity, 2);
    t.add(kSensitive, 1);
    t.table.selectGainRangeSegments(1000.0f, t.traits);
    // Gains 2 and 1 are both best served by the sensitive path: one segment from 2.
    // Below its trim (0.8) the unity path takes over, and the lowest group (0.5)
    // makes its own segment although its hardware setting is the same.
    const std::vector<std::pair<float, int32_t>> expected = {{2.0f, 1}, {0.8f, 2}, {0.5f, 2}};
    EXPECT_EQ(t.segments(), expected);

    // Gains above the limit store nothing.
    GainTable limited;
    limited.add(kUnity, 2);
    limited.add(kSensitive, 1);
    limited.table.selectGainRangeSegments(1.5f, limited.traits);
    const std::vector<std::pair<float, int32_t>> below = {{1.0f, 1}, {0.8f, 2}, {0.5f, 2}};
    EXPECT_EQ(limited.segments(), below);

    // One path alone: its top and the table's lowest gain.
    GainTable single;
    Scale enveloped = kUnity;
    enveloped.high = 0.8f;   // a third group at 0.8 with the same best setting
    single.add(enveloped, 9);
    single.table.selectGainRangeSegments(1000.0f, single.traits);
    const std::vector<std::pair<float, int32_t>> one = {{1.0f, 9}, {0.5f, 9}};
    EXPECT_EQ(single.segments(), one);
}

TEST(VertLUT, SettingThatNeverReachesTheLowestGainAddsNoPoints)
{
    TraitList traits;
    std::vector<std::unique_ptr<VertSetting>> settings;
    auto setting = [&traits](const Scale& s, int32_t hw) {
        return std::make_unique<VertSetting>(traits.insert(std::make_unique<VertTrait>(scaleOf(s))), hw, nullptr);
    };
    settings.push_back(setting(kSensitive, 1));
    settings.push_back(setting(kUnity, 2));
    const std::vector<VertLUT::PointOfInterest> without = VertLUT::pointsOfInterest(settings);
    // Its safety limit keeps it above its own top.
    Scale unsafe = kSensitive;
    unsafe.nominal = unsafe.top = unsafe.high = unsafe.low = 1.5f;
    unsafe.safety = 3.0f;
    settings.push_back(setting(unsafe, 3));
    const std::vector<VertLUT::PointOfInterest> with = VertLUT::pointsOfInterest(settings);
    ASSERT_EQ(with.size(), without.size());
    for (size_t i = 0; i < with.size(); ++i) {
        EXPECT_FLOAT_EQ(with[i].gain, without[i].gain);
        EXPECT_EQ(with[i].settingIndex, without[i].settingIndex);
        EXPECT_EQ(with[i].lowerEnd, without[i].lowerEnd);
    }
    // The points of the two paths, ascending (a lower end marks 0.8).
    const float gains[] = {0.5f, 0.8f, 1.0f, 2.0f};
    const int32_t lowerEnds[] = {0, 1, 0, 0};
    ASSERT_EQ(with.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(with[i].gain, gains[i]);
        EXPECT_EQ(with[i].lowerEnd, lowerEnds[i]);
    }
}

TEST(VertLUT, BetterSettingOfTwo)
{
    struct Case {
        const char* why;
        Scale a, b;
        float g;
        bool aWins;
    } cases[] = {
        {"only B's range is at least half used", {1, 1, 1, 1, 0, 2.5f, 1, 0.1f}, {1, 1, 1, 1, 0, 2.5f, 1, 1.0f}, 1.0f,
         false},
        {"only A supports the gain on every path", {1, 1, 1, 0.5f, 0, 2.5f, 1, 2.0f}, {1, 1, 0.5f, 1, 0, 2.5f, 1, 2.0f},
         0.9f, true},
        {"the smaller used range wins", {1, 1, 1, 1, 0, 2.5f, 1, 4.0f}, {1, 1, 1, 1, 0, 2.5f, 1, 2.0f}, 1.0f, false},
        {"below 1 counts as unused", {1, 1, 1, 1, 0, 2.5f, 1, 0.6f}, {1, 1, 1, 1, 0, 2.5f, 1, 3.0f}, 1.0f, false},
        {"equal ranges: the greater merit", {1, 1, 1, 1, 0, 2.5f, 1, 2.0f, 1.0f}, {1, 1, 1, 1, 0, 2.5f, 1, 2.0f, 2.0f},
         1.0f, false},
        {"all equal: A", {1, 1, 1, 1, 0, 2.5f, 1, 2.0f, 2.0f}, {1, 1, 1, 1, 0, 2.5f, 1, 2.0f, 2.0f}, 1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        VertTrait ta(scaleOf(c.a)), tb(scaleOf(c.b));
        VertSetting a(&ta, 1, nullptr), b(&tb, 2, nullptr);
        EXPECT_EQ(betterVertSettingOf(&a, &b, c.g), c.aWins ? &a : &b);
    }
}

TEST(VertLUT, SettingsOnceEachNewestFirst)
{
    VertTrait x(VertNCI{1}), y(VertNCI{2});
    VertLUT nested;
    VertLUT t, u;
    VertSetting* first = t.addSetting(std::make_unique<VertSetting>(&x, 0, &nested));
    t.addSetting(std::make_unique<VertSetting>(&y, 1, nullptr));
    EXPECT_EQ(t.addSetting(std::make_unique<VertSetting>(&x, 0, &nested)), first);   // equal: kept once
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t.firstSetting()->trait(), &y);
    EXPECT_EQ(t.setting(0)->setting(), 1);

    u.addSetting(std::make_unique<VertSetting>(&x, 0, &nested));
    EXPECT_FALSE(t == u);
    u.addSetting(std::make_unique<VertSetting>(&y, 1, nullptr));
    EXPECT_TRUE(t == u);
    VertLUT v;   // same settings, other order
    v.addSetting(std::make_unique<VertSetting>(&y, 1, nullptr));
    v.addSetting(std::make_unique<VertSetting>(&x, 0, &nested));
    EXPECT_FALSE(t == v);
    EXPECT_FALSE(*t.setting(0) == *u.setting(0));   // equal settings are not the same setting
    EXPECT_TRUE(t.setting(0)->testEquality(*u.setting(0)));
}

TEST(VertLUT, WrittenTablesReadBackThroughHandles)
{
    // Top table: coupling codes, the first leading to a gain table, the second to none.
    TraitList traits;
    VertLUT gains;
    gains.addGainTraitSetting(traits, scaleOf(kSensitive), 4, nullptr);
    gains.addGainTraitSetting(traits, scaleOf(kUnity), 5, nullptr);
    VertTrait dc(VertNCI{0x00428004}), ac(VertNCI{0x00418004});
    VertLUT top;
    top.addSetting(std::make_unique<VertSetting>(&dc, 1, &gains));
    top.addSetting(std::make_unique<VertSetting>(&ac, 2, nullptr));
    top.setIndex(0);
    gains.setIndex(1);
    const uint32_t offsets[2] = {1, 6};
    std::vector<uint32_t> block(11, 0xDEADBEEFu);
    const uint8_t header[4] = {0x01, 0x00, 0x00, 0x32};
    std::memcpy(&block[0], header, 4);
    top.outputContent(block.data(), offsets);
    gains.outputContent(block.data(), offsets);
    // Entries in the order added; the entry without a nested table links to word 0.
    const uint32_t expectedWords[11] = {0x01000032, 2, 0x00428004, 0x00010006, 0x00418004, 0x00020000,
                                        2, bitsOf(0.025f), 0x00040000, bitsOf(0.05f), 0x00050000};
    for (size_t i = 0; i < block.size(); ++i)
        EXPECT_EQ(fromBig(block[i]), expectedWords[i]) << i;

    VertLutBlock* held = vertLutBlockCreate(reinterpret_cast<const uint8_t*>(block.data()),
                                            static_cast<int32_t>(block.size() * 4));
    ASSERT_NE(held, nullptr);
    const VCLUT couplings(vertLutValue(0x2, vertLutBlockHandle(held, 1)));
    ASSERT_EQ(couplings.length(), 2);
    EXPECT_EQ(couplings[0].enumValue(), 0x00428004u);
    EXPECT_EQ(couplings[0].rtlSetting(), 1);
    EXPECT_EQ(couplings[1].enumValue(), 0x00418004u);
    EXPECT_FALSE(couplings[1].nextTable().hasData());
    int64_t lut = vertLutValue(0x3, 0);
    couplings[0].updateLUTin(&lut);
    const VCLUT gainTable(lut);
    ASSERT_EQ(gainTable.length(), 2);
    EXPECT_FLOAT_EQ(gainTable[0].realValue(), 0.025f);
    EXPECT_EQ(gainTable[0].rtlSetting(), 4);
    EXPECT_FLOAT_EQ(gainTable[1].realValue(), 0.05f);
    EXPECT_EQ(gainTable[1].rtlSetting(), 5);
    EXPECT_EQ(VCLUT(couplings[0]).length(), 2);   // the entry's nested table directly
    vertLutBlockFree(held);

    // The same block read in place, without a handle.
    const VCLUT inPlace(block.data(), static_cast<uint32_t>(block.size()), 1);
    ASSERT_EQ(inPlace.length(), 2);
    EXPECT_FLOAT_EQ(inPlace[0].nextTable()[1].realValue(), 0.05f);
}
