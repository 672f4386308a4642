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

    // ---- Curve storage: the one block holding the curve buffers of the set, which
    // the set owns no more than its caller lends it (see wfm_curve_storage.h).
public:
    virtual ~WfmFacade() = default;
    virtual void* getCurveBufferStartPtr() const { return curveStorage; }
    virtual void* getCurveBufferEndPtr() const { return static_cast<char*>(curveStorage) + curveStorageBytes; }
    virtual void dataDump() const;
    void setCurveStorage(void* start, unsigned bytes)
    {
        curveStorage = start;
        curveStorageBytes = start ? bytes : 0;
    }

private:
    void* curveStorage = nullptr;
    unsigned curveStorageBytes = 0;
};
