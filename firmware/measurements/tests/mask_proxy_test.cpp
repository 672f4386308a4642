// Mask pixels to envelope columns and rows: rows turn from upwards to downwards,
// the mask area's edges go to the outermost rows, and out-of-range pixels clamp.
#include "measurements/mask_proxy.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

TEST(MaskProxyCoordinates, PixelsMapToEnvelopeRowsAndColumns)
{
    const std::vector<std::pair<double, int32_t>> rows = {
        {0.0, 199}, {1.0, 197}, {196.0, 2}, {197.0, 0}, {2.7, 196}, {-5.0, 199}, {300.0, 0}, {98.0, 100}};
    for (const auto& [y, row] : rows)
        EXPECT_EQ(MaskProxy::maskPixelToYCoord(y), row) << y;
    const std::vector<std::pair<double, int32_t>> columns = {
        {-1.0, 0}, {0.0, 0}, {12.9, 12}, {499.0, 499}, {499.5, 499}, {600.0, 499}};
    for (const auto& [x, column] : columns)
        EXPECT_EQ(MaskProxy::maskPixelToXCoord(x), column) << x;
}
