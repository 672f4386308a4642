// The screen a record is drawn on, as histogram and pixmap accumulation see it:
// 200 rows for eight vertical divisions, four above and four below the centre,
// and 500 columns across the record.
#pragma once
#include <cstdint>

class Conversions_Strategy;
class WfmFacade;

class ScreenProxy {
public:
    static constexpr int32_t kRows = 200;
    static constexpr int32_t kColumns = 500;
    static constexpr int32_t kRowsPerDivision = 25;

    virtual ~ScreenProxy() = default;

    // A record's horizontal view: seconds per division, the view's offset and
    // the time of its first sample.
    static void getHorzScaleAndOffset(WfmFacade* wf, double& scale, double& offset, double& origin);
    // Its vertical view: units per division, the view's offset and the value at
    // the top of the eight-division screen (a pixel map's top row).
    static void getVertScaleAndOffset(WfmFacade* wf, double& scale, double& offset, double& top);
    // The same on a display of rows rows, rowsPerDivision a division.
    static void dsyGetVertScaleAndOffset(WfmFacade* wf, int32_t& rowsPerDivision, int32_t& rows, double& scale,
                                         double& offset, double& top);

    // The rows of the record's codes on the measurement screen: code c lies on
    // row rowOffset + c * rowsPerCode counted up from the bottom; topCode and
    // bottomCode are the codes at its edges, half a row inside.
    static void columnAdaptor(Conversions_Strategy* strategy, double& topCode, double& bottomCode,
                              double& rowsPerCode, double& rowOffset);
    // The same on a display of rows rows, rowsPerDivision a division (0 or
    // less: rows / 8, which it is then set to); rowOffset half a row lower.
    static void columnAdaptor(Conversions_Strategy* strategy, int32_t& rowsPerDivision, int32_t& rows,
                              double& topCode, double& bottomCode, double& rowsPerCode, double& rowOffset);
    // The samples of the screen's columns from the record's horizontal view:
    // the result is samples per column (negative: minus columns per sample);
    // first and last are the record's first and last sample.
    static int32_t rowAdaptor(Conversions_Strategy* strategy, int32_t& first, int32_t& last,
                              double& samplesPerColumn, double& columnOffset);
    // Gives a histogram or pixmap target the screen geometry of its source: 1
    // when set, 0 when the target carries the source's non-zero transaction
    // stamp already.
    static int32_t updateTargetDimensionInfo(WfmFacade* target, WfmFacade* source);
    // Empty the counts and restart the target's accumulation; a target with
    // nothing accumulated since its last clear is left alone.
    static void clearHistogram(WfmFacade* target);
    static void clearPixmap(WfmFacade* target);
};
