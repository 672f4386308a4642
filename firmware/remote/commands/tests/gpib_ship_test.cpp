// The curve transfer as it would go out: the range clipped to the record, ASCII
// values or a definite-length block of the byte count, and the last source.
#include <gtest/gtest.h>

#include <string>

#include "remote/commands/gpib_ship.h"
#include "waveform/wfm_facade.h"

namespace {

constexpr uint32_t kAscii = 0x0094C004, kRiBinary = 0x00950004;   // WFMDATAascii, another encoding
constexpr uint32_t kCh3 = 0x00450004;

TEST(GpibShip, SendsTheClippedRangeInTheEncoding)
{
    WfmFacade set;
    set.setSrSource(kCh3);
    set.setSrPoints({-1, 2, 300, 4});
    struct Case {
        uint32_t encoding;
        int32_t byteCount, first, last;
        int16_t header;
        std::string text;
    };
    const Case cases[] = {
        {kAscii, 1, 1, 4, 0, "-1,2,300,4"},
        {kAscii, 1, 2, 99, 0, "2,300,4"},
        {kAscii, 1, 0, 2, 1, ":WFMPRE:NR_PT 2;:CURVE -1,2"},
        {kRiBinary, 2, 2, 3, 0, std::string("#14\x00\x02\x01\x2C", 7)},
        {kRiBinary, 1, 3, 3, 0, std::string("#11\x2C", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        gpibShipClear();
        ASSERT_EQ(gpibShipData(&set, c.encoding, c.byteCount, 4, c.first, c.last, c.header), 0);
        const std::vector<GpibShipment> sent = gpibShipments();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].text, c.text);
        EXPECT_EQ(sent[0].source, kCh3);
    }
    EXPECT_EQ(lastWfm_source, kCh3);
    EXPECT_EQ(gpibShipData(nullptr, kAscii, 1, 4, 1, 4, 0), -1);
}

}  // namespace
