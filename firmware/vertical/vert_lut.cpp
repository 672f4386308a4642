/*
 * Builds the gain part of a channel's look-up tables and writes tables out as blocks of big-endian
 * words. Segmentation takes the settings a table offers, turns their ranges into points of
 * interest, walks those points from the highest gain down and keeps a segment wherever another
 * hardware setting becomes the best one. Settings refer to traits held in a TraitList and to
 * nested tables they do not own, so both must outlive them. Before output every table needs its
 * index and its word offset, because the links between tables are made from those.
 */
#include "vertical/vert_lut.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/fuzzy_compare.h"
#include "platform/sys_assert.h"
#include "vertical/gain_click.h"
#include "vertical/mvl_connect_tags.h"
#include "vertical/vclut.h"
#include "vertical/vert_trait.h"

int VertSetting::classID() const { return kVertSettingClassID; }

void* VertSetting::asPointerTo(int kind) { return kind == kVertSettingClassID ? this : nullptr; }

// Traits and nested tables are compared by address. That works because addGainTraitSetting takes
// its trait from the list, which hands back the one already held when an equal trait exists.
bool VertSetting::testEquality(const EqualityTestable& other) const
{
    if (other.classID() != kVertSettingClassID)
        return false;
    const auto& o = static_cast<const VertSetting&>(other);
    return trait_ == o.trait_ && setting_ == o.setting_ && table_ == o.table_;
}

void VertSetting::outputContent(uint32_t entry, uint32_t* block, const uint32_t* offsets) const
{
    VertUpmapData data{};
    trait_->upmapData(&data, setting_);
    // Without a nested table the link names word 0 of the block: no table.
    const uint32_t* nested = table_ != nullptr ? block + offsets[table_->index()] : block;
    // The value and the setting number both come from what the trait put into data, so the trait
    // has the last word on how setting_ appears in the entry.
    VCLUTE(block, entry).initializeWithEnum(data.value, static_cast<int16_t>(data.setting), nested);
}

namespace {

// Gains that the fuzzy comparison calls equal pass both tests, so a point lying on the edge of an
// envelope still counts as inside it.
bool fuzzyLE(float a, float b) { return fuzzyFloatCompare(a, b) <= 0; }
bool fuzzyGE(float a, float b) { return fuzzyFloatCompare(a, b) >= 0; }

// The trim range extends the envelope downwards only. With envelopeHigh 0.5, envelopeLow 0.2 and
// trimRange 2, gains from 0.1 to 0.5 are supported.
bool pointSupportedByAll(const VertScaleTrait& s, float g)
{
    return fuzzyLE(g, s.envelopeHigh) && fuzzyGE(g, s.envelopeLow / s.trimRange);
}

}  // namespace

// The tests run in strict order and the first that separates the two decides: reaching half the
// range, support at g, least excess over 1, then the general merit comparison. With merits 12 and
// 30 at g = 0.1 the products are 1.2 and 3.0; if both are supported, the first setting wins.
VertSetting* betterVertSettingOf(VertSetting* a, VertSetting* b, float g)
{
    const VertScaleTrait& sa = *a->trait()->scaleFactor();
    const VertScaleTrait& sb = *b->trait()->scaleFactor();
    float da = sa.merit.merit(kvTagDynamicRange) * g;
    float db = sb.merit.merit(kvTagDynamicRange) * g;
    // A product that is not a number would fail every comparison below. 1.005 instead ranks it as
    // just past full range, above both the 0.5 and the 1 threshold.
    if (std::isnan(da))
        da = 1.005f;
    if (std::isnan(db))
        db = 1.005f;
    if ((da >= 0.5f) != (db >= 0.5f))
        return da >= 0.5f ? a : b;
    const bool supportedA = pointSupportedByAll(sa, g);
    const bool supportedB = pointSupportedByAll(sb, g);
    if (supportedA != supportedB)
        return supportedA ? a : b;
    // Below 1 the range is not used up; among those that reach it, the least beyond wins.
    if (da < 1.0f)
        da = 9e15f;
    if (db < 1.0f)
        db = 9e15f;
    if (fuzzyFloatCompare(da, db) != 0)
        return da < db ? a : b;
    // A full tie keeps a, so the setting that became active earlier stays the winner in
    // storeBestGainSetting.
    return sa.merit.compare(sb.merit) == 2 ? b : a;
}

int VertLUT::classID() const { return kVertLUTClassID; }

void* VertLUT::asPointerTo(int kind) { return kind == kVertLUTClassID ? this : nullptr; }

// Order matters: two tables with the same settings added in a different order are not equal.
bool VertLUT::testEquality(const EqualityTestable& other) const
{
    if (other.classID() != kVertLUTClassID)
        return false;
    const auto& o = static_cast<const VertLUT&>(other);
    if (settings_.size() != o.settings_.size())
        return false;
    for (size_t i = 0; i < settings_.size(); ++i)
        if (!settings_[i]->testEquality(*o.settings_[i]))
            return false;
    return true;
}

VertSetting* VertLUT::addSetting(std::unique_ptr<VertSetting> s)
{
    for (const auto& have : settings_)
        if (have->testEquality(*s))
            return have.get();
    // Adding at the front gives the newest-first order that outputContent relies on when it
    // numbers the entries.
    settings_.insert(settings_.begin(), std::move(s));
    return settings_.front().get();
}

VertSetting* VertLUT::addGainTraitSetting(TraitList& traits, const VertScaleTrait& scale, int32_t setting,
                                          VertLUT* table)
{
    VertTrait* trait = traits.insert(std::make_unique<VertTrait>(scale));
    return addSetting(std::make_unique<VertSetting>(trait, setting, table));
}

std::vector<VertLUT::PointOfInterest> VertLUT::pointsOfInterest(
    const std::vector<std::unique_ptr<VertSetting>>& settings)
{
    std::vector<PointOfInterest> points;
    // The table ends a 1-2-5 step above the least sensitive path's unity volts per division.
    float maxVperDiv = -1.0f;
    float reference = 0.0f;
    for (const auto& s : settings) {
        VertTrait* trait = s->trait();
        SYS_ASSERT(trait->isScale());
        const VertScaleTrait& st = *trait->scaleFactor();
        const float v = 0.05f / st.nominalScale;
        if (v > maxVperDiv) {
            maxVperDiv = v;
            reference = st.referenceScale;
        }
    }
    SYS_ASSERT(0.0f < maxVperDiv);
    const int32_t leastSensitiveStep = whichOneTwoFive(static_cast<float>(double{maxVperDiv} * reference * 1.005));
    const auto lowest = static_cast<float>(reference * 0.05 / oneTwoFiveFor(leastSensitiveStep + 1));

    // upper_bound puts a point behind those of equal gain, which keeps the list ascending. The
    // walk starts at the end, so of equal gains the last one added is met first.
    auto add = [&points](float gain, int32_t i, int32_t lowerEnd) {
        auto at = std::upper_bound(points.begin(), points.end(), gain,
                                   [](float g, const PointOfInterest& p) { return g < p.gain; });
        points.insert(at, PointOfInterest{gain, i, lowerEnd});
    };
    for (int32_t i = static_cast<int32_t>(settings.size()) - 1; i >= 0; --i) {
        const VertScaleTrait& s = *settings[static_cast<size_t>(i)]->trait()->scaleFactor();
        const float r = s.trimRange;
        const float lo = std::max(s.safetyScale, lowest);
        const float top = s.topScale;
        if (lo > top)
            continue;   // its trims never reach the table's lowest gain
        const float m = s.merit.merit(kvTagDynamicRange);
        // At gain 1/m the dynamic range product is exactly 1, where the ranking in
        // betterVertSettingOf changes. It is a point only if it lies strictly inside the trim
        // range: with m = 4, top 0.5 and r = 4, 0.25 lies between 0.125 and 0.5.
        if (m > 0.0f && top / r < 1.0f / m && 1.0f / m < top)
            add(1.0f / m, i, 0);
        if (lo > top / r)
            add(lo, i, 0);
        else if (s.envelopeLow != top)
            add(top / r, i, 1);
        add(top, i, 0);
        if (lo > s.envelopeHigh)
            continue;
        if (top > s.envelopeHigh)
            add(s.envelopeHigh, i, 0);
        if (lo < s.envelopeLow / r)
            add(s.envelopeLow / r, i, s.envelopeLow == top ? 1 : 0);
    }
    return points;
}

void VertLUT::storeBestGainSetting(const std::vector<VertSetting*>& active, TraitList& traits, int32_t* best,
                                   float g)
{
    if (active.empty())
        return;
    VertSetting* winner = active.front();
    for (size_t i = 1; i < active.size(); ++i)
        winner = betterVertSettingOf(winner, active[i], g);
    if (winner->setting() == *best)
        return;
    *best = winner->setting();
    VertScaleTrait segment(*winner->trait()->scaleFactor());
    segment.topScale = g;
    addGainTraitSetting(traits, segment, winner->setting(), winner->constrainedTable());
}

void VertLUT::selectGainRangeSegments(float limit, TraitList& traits)
{
    // The old settings move to a local list because the segments are added to settings_ while the
    // walk still points into the old ones.
    std::vector<std::unique_ptr<VertSetting>> working = std::move(settings_);
    settings_.clear();
    const std::vector<PointOfInterest> points = pointsOfInterest(working);
    std::vector<VertSetting*> active;
    int32_t best = -1;
    size_t next = points.size();   // walks down: points[next - 1] is the next point
    while (next > 0) {
        const float g = points[next - 1].gain;
        while (next > 0 && fuzzyFloatCompare(points[next - 1].gain, g) == 0) {
            const PointOfInterest& p = points[--next];
            VertSetting* s = working[static_cast<size_t>(p.settingIndex)].get();
            auto at = std::find(active.begin(), active.end(), s);
            // A lower end retires its setting before the group is judged. The very last point is
            // exempt, so its setting is still there to serve the lowest gain.
            if (next != 0 && p.lowerEnd != 0) {
                if (at != active.end())
                    active.erase(at);
            } else if (at == active.end()) {
                active.push_back(s);
            }
        }
        // The lowest group always makes its own segment.
        if (next == 0)
            best = -1;
        // Points above the limit still update the active list, so a setting that starts above the
        // limit can win below it. Winners 2, 2, 1 at gains 0.5, 0.2, 0.1 leave segments topped at
        // 0.5 and 0.1.
        if (fuzzyLE(g, limit))
            storeBestGainSetting(active, traits, &best, g);
    }
}

void VertLUT::outputContent(uint32_t* block, const uint32_t* offsets) const
{
    const uint32_t start = offsets[index_];
    uint32_t settingsNum = static_cast<uint32_t>(settings_.size());
    const uint32_t n = settingsNum;
    // The count is split into bytes by hand so that the word is big-endian on any host; 3 becomes
    // 00 00 00 03.
    const uint8_t count[4] = {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                              static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
    std::memcpy(&block[start], count, sizeof count);
    // List order is newest first: the oldest setting takes the first entry.
    for (const auto& s : settings_) {
        --settingsNum;
        // An entry takes two words after the count. With three settings the newest lands at start
        // + 5 and the oldest at start + 1, so a segmented gain table runs from the highest gain to
        // the lowest.
        s->outputContent(start + 1 + 2 * settingsNum, block, offsets);
    }
    SYS_ASSERT(0 == settingsNum);
}
