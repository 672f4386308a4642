// Least-squares straight-line fit over entered points (probe calibration).
#pragma once

class LineFit {
public:
    LineFit();
    void clear();
    void enterPoint(double x, double y);
    // False with fewer than two distinct x: a caller holding a lock checks this
    // first and reports the fault instead of reaching the assertion below.
    bool isDetermined() const;
    // Both need two points with distinct x (assertion otherwise).
    double slope() const;
    double intercept() const;

private:
    int nPoints;
    double sumX;
    double sumXX;
    double sumY;
    double sumXY;
};
