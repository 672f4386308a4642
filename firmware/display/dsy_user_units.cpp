#include "display/dsy_user_units.h"

namespace {

// The reference point in percent of the screen.
double screenReference(double reference, double viewSize)
{
    if (viewSize == 0.0 || viewSize == 10.0)
        return reference;
    return (reference - 50.0) * viewSize / 10.0 + 50.0;
}

}  // namespace

double getHorzPositionInUserUnitsFromPct(double pct, double reference, double duration, double viewSize,
                                         double offset)
{
    return (pct - screenReference(reference, viewSize)) * duration / 100.0 + offset;
}

double setHorizPosFromUserUnitsToPct(double step, double reference, double duration, double viewSize,
                                     double offset, int32_t clicks, double value)
{
    if (step != 0.0)
        return step * clicks;
    const double r = screenReference(reference, viewSize);
    if (duration == 0.0)
        return r;
    return (value - offset) * 100.0 / duration + r;
}

double getVertPosInUserUnitsFromPct(double pct, double scale, double position, double offset)
{
    return (4.0 - pct / 100.0 * 8.0 - position) * scale + offset;
}

double setVertPosFromUserUnitsToPct(double step, int32_t clicks, double value, double scale, double position,
                                    double offset)
{
    if (step != 0.0)
        return step * clicks;
    if (scale == 0.0)
        return 50.0;
    return (4.0 - position - (value - offset) / scale) * 100.0 / 8.0;
}
