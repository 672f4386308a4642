/*
 * Accumulates five running sums as points come in and solves for the line from them on demand, so
 * no point is stored. The points (0,1), (1,3), (2,5) give the denominator 3*5 - 3*3 = 6 and the
 * slope (3*13 - 3*9) / 6 = 2.
 */
#include "platform/line_fit.h"

#include "platform/sys_assert.h"

LineFit::LineFit()
{
    clear();
}

void LineFit::clear()
{
    nPoints = 0;
    sumX = sumXX = sumY = sumXY = 0.0;
}

void LineFit::enterPoint(double x, double y)
{
    sumX += x;
    sumXX += x * x;
    sumY += y;
    sumXY += x * y;
    nPoints += 1;
}

bool LineFit::isDetermined() const
{
    return 1 < nPoints && 0.0 != nPoints * sumXX - sumX * sumX;
}

double LineFit::slope() const
{
    double denominator = nPoints * sumXX - sumX * sumX;
    SYS_ASSERT((1 < nPoints) && (0.0 != denominator));
    return (nPoints * sumXY - sumX * sumY) / denominator;
}

double LineFit::intercept() const
{
    double denominator = nPoints * sumXX - sumX * sumX;
    SYS_ASSERT((1 < nPoints) && (0.0 != denominator));
    return (sumY * sumXX - sumX * sumXY) / denominator;
}
