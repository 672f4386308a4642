// Least-squares straight-line fit over entered points (probe calibration).
#pragma once

class LineFit {
public:
    LineFit();
    void clear();
    void enterPoint(double x, double y);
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
