// The five horizontal modes, one per acquisition type: each reads the horizontal
// records, calls the timebase's operations in its own order and queues the
// consumers that must follow (state -> trigger position -> user units and engine).
#pragma once
#include <cstdint>

#include "acquisition/horiz_selector.h"

class WfmFacade;

class RtHorizType : public virtual AbstractHorizInterface {
public:
    // Makes ACQrt the acquisition type until data arrives.
    RtHorizType();
    void activate() override;
    void deactivate() override;
    void updateStartStop() override;
    void updateState() override;
    void updateTrigPos() override;
    void updateAverages() override;
    void updateUserUnits() override;
    void updateAcqEngine() override;
    // The optical reference receiver's data: no mode acts on it.
    void updateORR() {}
};

class ZvhHorizType : public virtual AbstractHorizInterface {
public:
    void activate() override;
    void deactivate() override;
    void updateStartStop() override;
    void updateState() override;
    void updateTrigPos() override;
    void updateAverages() override;
    void updateUserUnits() override;
    void updateAcqEngine() override;
    void updateZvhDsyInfo();
    // The pixmap header's axes after the channel's vector header.
    void zvhTransformFields(const WfmFacade* yt, WfmFacade* pix);
    // Interleave ratio (into *ilvOut) and interleave mode for k channels on, from the
    // interleave mask of the fast-raster constraint row of the timebase node.
    int32_t returnInterleaveMode(int32_t node, int32_t k, uint32_t mode, int16_t* ilvOut);
};

class EtHorizType : public virtual AbstractHorizInterface {
public:
    void activate() override;
    void deactivate() override;
    void updateStartStop() override;
    void updateState() override;
    void updateTrigPos() override;
    void updateAverages() override;
    void updateUserUnits() override;
    void updateAcqEngine() override;
};

class TrevanishHorizType : public virtual AbstractHorizInterface {
public:
    void activate() override;
    void deactivate() override;
    void updateStartStop() override;
    void updateState() override;
    void updateTrigPos() override;
    void updateAverages() override;
    void updateUserUnits() override;
    void updateAcqEngine() override;
};

class RollHorizType : public virtual AbstractHorizInterface {
public:
    void activate() override;
    void deactivate() override;
    void updateStartStop() override;
    void updateState() override;
    void updateTrigPos() override;
    void updateAverages() override;
    void updateUserUnits() override;
    void updateAcqEngine() override;
};

// The fast raster's interleave tables, indexed by the number of channels on (0-4)
// and, for the mode, by the interleave ratio (0-4).
extern const uint32_t maskToCheck[5][3];
extern const uint32_t chanToShiftVal[5];
extern const int32_t ilvCountToMode[5];
