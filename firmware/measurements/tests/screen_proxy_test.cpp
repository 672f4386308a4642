// A record's view on the screen by its data type: sampled records by their
// explicit dimension, pixel maps by their rows, any other kind an internal
// error.
#include "measurements/screen_proxy.h"

#include <gtest/gtest.h>

#include "run_in_task.h"
#include "waveform/wfm_facade.h"

namespace {

// A header of one data type whose views differ in every dimension (a pixel
// map has the two implicit dimensions).
class Header : public WfmFacade {
public:
    // The base is built as a pixel map whatever t is, so the setters for implicit dimension 1 have
    // a dimension to write to; only the reported type differs between headers.
    explicit Header(WfmDataType t) : WfmFacade(WFMDATA_PIXMAP, 1), type(t)
    {
        // No two views share a number, so a result read from the wrong dimension shows up as a
        // wrong value.
        setExplicitDimensionUserViewScale(0.5, 0, 0);
        setExplicitDimensionUserViewOffset(1.0, 0, 0);
        setImplicitDimensionUserViewScale(2e-6, 0, 0);
        setImplicitDimensionUserViewOffset(3e-6, 0, 0);
        setImplicitDimensionOffset(-4e-6, 0, 0);
        setImplicitDimensionUserViewScale(0.2, 1, 0);
        setImplicitDimensionUserViewOffset(-0.3, 1, 0);
        setImplicitDimensionOffset(0.9, 1, 0);
    }
    // Answers with the type given to the constructor, not the one the base was built with.
    WfmDataType getWaveformDataType(uint32_t) const override { return type; }
    WfmDataType type;
};

TEST(ScreenViews, ScaleOffsetAndTopByDataType)
{
    // For the vector the display's 400 rows of 50 make 8 divisions, half of them 4, so displayTop
    // is 0.5 * (4 - 1) = 1.5, equal to top. The other two take top straight from the 0.9 offset of
    // dimension 1.
    struct Case {
        WfmDataType type;
        double scale, offset, top, displayTop;   // display: 400 rows of 50
    } cases[] = {
        {WFMDATA_VECTOR, 0.5, 1.0, 0.5 * (4 - 1.0), 0.5 * (400 * 0.5 / 50 - 1.0)},
        {WFMDATA_PIXMAP, 0.2, -0.3, 0.9, 0.9},
        {WFMDATA_ZIZIR, 0.2, -0.3, 0.9, 0.9},
    };
    for (const Case& c : cases) {
        Header h(c.type);
        double scale = 0, offset = 0, top = 0;
        ScreenProxy::getVertScaleAndOffset(&h, scale, offset, top);
        EXPECT_DOUBLE_EQ(scale, c.scale) << c.type;
        EXPECT_DOUBLE_EQ(offset, c.offset) << c.type;
        EXPECT_DOUBLE_EQ(top, c.top) << c.type;
        int32_t perDivision = 50, rows = 400;
        ScreenProxy::dsyGetVertScaleAndOffset(&h, perDivision, rows, scale, offset, top);
        EXPECT_DOUBLE_EQ(top, c.displayTop) << c.type;
        // The horizontal view comes from implicit dimension 0 for each of the three types.
        double origin = 0;
        ScreenProxy::getHorzScaleAndOffset(&h, scale, offset, origin);
        EXPECT_DOUBLE_EQ(scale, 2e-6);
        EXPECT_DOUBLE_EQ(offset, 3e-6);
        EXPECT_DOUBLE_EQ(origin, -4e-6);
    }
}

TEST(ScreenViews, AnotherDataTypeStopsTheTask)
{
    // Form 0 takes the plain call and form 1 the display call, each with its own log capture, so
    // the count below is per form.
    for (int form = 0; form < 2; ++form) {
        fwtest::LogCapture log;
        EXPECT_EQ(1, fwtest::runInTaskState([form] {
                      Header h(WFMDATA_INVALID);
                      double scale, offset, top;
                      int32_t perDivision = 25, rows = 200;
                      if (form == 0)
                          ScreenProxy::getVertScaleAndOffset(&h, scale, offset, top);
                      else
                          ScreenProxy::dsyGetVertScaleAndOffset(&h, perDivision, rows, scale, offset, top);
                  }));
        // The text stops at the file name, so the assertion may move to another line of its file.
        EXPECT_EQ(log.count("Assertion failed: 0, file mathmeas/mathmeas_screenproxy"), 1) << form;
    }
}

}  // namespace
