// What the horizontal constraints rely on before a standard mask can be selected:
// no selection, no standard time/div, 500 points for an optical standard.
#include "masks/mask_selection.h"

#include <gtest/gtest.h>

TEST(MaskSelection, NothingIsSelectedAtLoad)
{
    EXPECT_EQ(maskEnumId, 0);
    EXPECT_EQ(maskEnumIdForAutoset, 0);
    for (int32_t index : {0, 1, 145}) {
        EXPECT_EQ(getOpticalStanRecLen(index), 500) << index;
        EXPECT_EQ(getStanMaskTimePerDiv(index), 0.0) << index;
    }
}
