// The waveform facade through which firmware code reaches a waveform set, here in
// the least form the platform needs: the reference point of explicit dimension 0 of
// record 0, which is the waveform's vertical position.
#pragma once

class WfmFacade {
public:
    double getExplicitDimensionReferencePoint() const { return verticalReference; }
    void setExplicitDimensionReferencePoint(double value) { verticalReference = value; }

private:
    double verticalReference = 0.0;
};
