// The screen a record is drawn on, as histogram and pixmap accumulation see it:
// 200 rows for eight vertical divisions, four above and four below the centre,
// and 500 columns across the record.
#pragma once
#include <cstdint>

class Conversions_Strategy;
class GenericResourceAdaptor;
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

    // The rows of the record's codes: code c lies on row c * rowsPerCode + rowOffset.
    static void columnAdaptor(Conversions_Strategy* strategy, double& topCode, double& bottomCode,
                              double& rowsPerCode, double& rowOffset);
    // The same on a display of displayRows rows, eight divisions of
    // rowsPerDivision rows about its centre (0 or less: displayRows / 8, which
    // it is then set to).
    static void columnAdaptor(Conversions_Strategy* strategy, double& topCode, double& bottomCode,
                              double& rowsPerCode, double& rowOffset, int32_t displayRows,
                              int32_t& rowsPerDivision);
    // The samples of the screen's columns: the result is samples per column
    // (negative: minus columns per sample, 0: nothing to draw); last is one past
    // the final sample.
    static int32_t rowAdaptor(Conversions_Strategy* strategy, int32_t& first, int32_t& last, double& rowFirst,
                              double& rowLast);
    // Gives a histogram or pixmap target the source's screen dimensions: 1 when
    // they changed, 0 when they were current (a target stamped with the source's
    // non-zero transaction stamp is left as it is).
    static int32_t updateTargetDimensionInfo(GenericResourceAdaptor* target, Conversions_Strategy* source);
    static void clearHistogram(GenericResourceAdaptor* target);
    static void clearPixmap(GenericResourceAdaptor* target);
};
