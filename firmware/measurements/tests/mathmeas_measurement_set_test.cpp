// Name sets: the bit layout, lists ending at the end mark, and the class sets
// checked against what each class is said to leave out.
#include "measurements/mathmeas_measurement_set.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Unpacks measurement name sets into ordered integer sets and compares them with expectations
// built from plain numbers. The probe runs from -2 to 259, past the names at both ends, so a stray
// bit or a missing bounds check shows up as an extra member. The larger expectations are derived:
// the plain library's from the names it leaves out, the pixel map's from the plain set with
// additions and removals.
std::set<int> members(const MeasurementSet& s)
{
    std::set<int> out;
    for (int n = -2; n < 260; ++n)
        if (s.has(n))
            out.insert(n);
    return out;
}

// Both ends are included.
void insertRange(std::set<int>& s, int first, int last)
{
    for (int n = first; n <= last; ++n)
        s.insert(n);
}

TEST(MeasurementSet, BitLayoutListsAndEndMark)
{
    MeasurementSet s;
    EXPECT_FALSE(s.built());
    // MEAS_MAX stands behind the end mark and must therefore stay out of the set.
    const MathMeas_MeasName list[] = {MEAS_MIN, MEAS_RMS_JITTER, MEAS_HISTBINSIZE, MEAS_NAMES_END, MEAS_MAX};
    s.add(list);
    // Name n is bit n % 32 of word n / 32: 70 lands in word 2 as bit 6, and 177 in word 5 as bit
    // 17.
    EXPECT_EQ(s.word(0), 1u << 1);
    EXPECT_EQ(s.word(2), 1u << (70 - 64));
    EXPECT_EQ(s.word(5), 1u << (177 - 160));
    EXPECT_EQ(members(s), (std::set<int>{1, 70, 177}));  // nothing after the end mark
    // A null list adds and removes nothing.
    s.add(nullptr);
    s.remove(nullptr);
    EXPECT_EQ(members(s).size(), 3u);

    const MathMeas_MeasName drop[] = {MEAS_RMS_JITTER, MEAS_NAMES_END};
    s.remove(drop);
    EXPECT_EQ(members(s), (std::set<int>{1, 177}));
    // 178 is the first number past the last name, and negative numbers must be refused too.
    EXPECT_FALSE(s.has(178));
    EXPECT_FALSE(s.has(-1));

    MeasurementSet c;
    c.copy(s);
    for (int w = 0; w < 8; ++w)
        EXPECT_EQ(c.word(w), s.word(w));
}

TEST(MeasurementSet, PlainLibraryLeavesOutTimesEyesHistogramsAndMostPositions)
{
    MeasurementSet s;
    fillBaseMeasurementSet(s);
    EXPECT_TRUE(s.built());
    std::set<int> left;
    left.insert(3);
    left.insert(6);
    insertRange(left, 50, 74);
    insertRange(left, 85, 97);
    insertRange(left, 102, 108);
    left.insert(129);
    // Of the names from 132 up, two runs of four remain in the set: 158 to 161 and 168 to 171.
    for (int n = 132; n <= 177; ++n)
        if (!(n >= 158 && n <= 161) && !(n >= 168 && n <= 171))
            left.insert(n);
    std::set<int> expected;
    for (int n = 0; n <= 177; ++n)
        if (!left.count(n))
            expected.insert(n);
    EXPECT_EQ(members(s), expected);
}

TEST(MeasurementSet, HistogramAndPixmapSets)
{
    MeasurementSet h;
    fillHistogramMeasurementSet(h);
    std::set<int> hist{0, 1, 4, 7, 41};
    insertRange(hist, 50, 57);
    EXPECT_EQ(members(h), hist);

    MeasurementSet base, p;
    fillBaseMeasurementSet(base);
    fillPixmapMeasurementSet(p);
    std::set<int> expected = members(base);
    insertRange(expected, 65, 71);
    expected.insert(95);
    for (int n : {58, 59, 60, 64, 96, 97, 102, 103, 108, 129})
        expected.insert(n);
    insertRange(expected, 72, 94);
    // The plain set holds 48 and 49, so they have to be taken out after copying it.
    expected.erase(48);
    expected.erase(49);
    EXPECT_EQ(members(p), expected);
}

TEST(MeasurementSet, SampleIndexNames)
{
    MeasurementSet s;
    s.add(horzIndexMeasurementList);
    EXPECT_EQ(members(s), (std::set<int>{19, 20, 21, 22, 25, 130, 131, 132, 133, 134, 135, 136, 137, 146, 148, 150,
                                         151, 152, 153, 155, 156, 158, 159, 160, 161}));
}

}  // namespace
