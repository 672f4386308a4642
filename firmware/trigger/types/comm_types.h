// The communication trigger types of the main event: serial data of one line code
// at one bit rate. AMI drives the transition-time trigger (as a transition model),
// CMI, NRZ and MLT3 the edge trigger; AMI and CMI also give the acquisition's
// trigger aborter the thresholds and time windows each acquired frame must keep
// (the frames that leave them are dropped before they are moved).
#pragma once
#include <cstdint>

#include "acquisition/acq_trig_aborter.h"
#include "trigger/edge_type.h"
#include "trigger/pulse_types.h"
#include "trigger/trigger_level.h"

using CommCommonInfo = TrigCommCommonRecord;
using CommBitInfo = TrigCommBitsRecord;
using CommCMIInfo = TrigCmiRecord;

namespace commcode {
// Pulse forms (AMI pulse-form record, CMI record).
constexpr uint32_t TRIGplusOne = 0x00E4C084u;
constexpr uint32_t TRIGminusOne = 0x00E48084u;
constexpr uint32_t TRIGzero = 0x00E58084u;
constexpr uint32_t TRIGeyeDiagram = 0x00E40084u;
constexpr uint32_t TRIGgreaterThan = 0x00AA4004u;
// Line codes (mainCommTriggerClass) and source types (commSourceType).
constexpr uint32_t MASKcodeAMI = 0x00E64004u;
constexpr uint32_t MASKcodeCMI = 0x00E70004u;
constexpr uint32_t MASKcodeNRZ = 0x00E80004u;
constexpr uint32_t MASKcodeMLT3 = 0x00E78004u;
constexpr uint32_t TRIGdata = 0x012D0004u;
constexpr uint32_t TRIGclock = 0x012CC004u;
constexpr uint32_t TRIGrecovered = 0x012D8004u;
}  // namespace commcode

// Load-time adjustments of the aborter's windows and the AMI transition time;
// only the kernel shell changes them.
extern double trigAMIDebug;          // seconds
extern int32_t trigSTdebug;          // picoseconds
extern int32_t trigETdebug;          // picoseconds
extern float trigStartTimeDebug;     // trigSTdebug in seconds
extern float trigEndTimeDebug;       // trigETdebug in seconds

// A level in volts in the form the aborter compares with acquired samples:
// position x gain + (level - offset) of the source channel's trigger information.
// A source that is not a channel fails the assertion.
float commAbortThreshold(float level, uint32_t source, const ChannelTriggerInfo* channels);

// AMI: the transition trigger on the presample bits, high and low thresholds, and
// one aborter window per remaining bit.
class CATypeModel : public AbstractTriggerType, public virtual ITrigAbortUser, public virtual IPNTypeModel {
public:
    // channels: the four channels' trigger information (abort thresholds).
    explicit CATypeModel(const ChannelTriggerInfo* channels);

    void attachToSource(AnEnumInfo* sourceArg);
    void attachToInfo(AnEnumInfo* pulseFormArg);
    void attachToCommon(CommCommonInfo* commonArg);
    void attachToBits(CommBitInfo* bitsArg);
    void setAborter(AcqTrigAborter* aborter);
    void setThresholdModel(TriggerLevelModel* high, TriggerLevelModel* low);
    void setCommImplementor(IPNImplementor* impl);

    void hookup() override;
    void activate() override { AbstractTriggerType::activate(); }
    void deactivate() override { AbstractTriggerType::deactivate(); }
    int32_t getTypeId() override;
    double timeSkew() override { return AbstractTriggerType::timeSkew(); }
    int32_t timeInterpolator() override { return AbstractTriggerType::timeInterpolator(); }
    void setOwner(TriggerEvent* owner) override { AbstractTriggerType::setOwner(owner); }
    void doInit50() override;

    // IPNTypeModel
    uint32_t getSource() override;
    uint32_t getWhen() override;
    float getTime() override;
    uint32_t getPolarity() override;
    double getTimeSkew() override;
    AbstractTriggerType* asAbstractTriggerType() override { return this; }

    // ITrigAbortUser
    float getAbortUpperThreshold() override;
    float getAbortLowerThreshold() override;
    void getAbortStartEndTime(short index, float* start, float* end) override;
    void fillTargetList(TRIGGER_TARGETS* targets) override;

    float getBitWidth() const;
    TriggerLevelModel* highThresholdModel() const { return highThreshold; }
    TriggerLevelModel* lowThresholdModel() const { return lowThreshold; }

protected:
    void doEarlyActivate() override;
    void doEarlyDeactivate() override;
    void doDataChanged() override;

private:
    void applyAborterRule();

    const ChannelTriggerInfo* channels;
    CommCommonInfo* common = nullptr;
    AnEnumInfo* pulseForm = nullptr;
    CommBitInfo* bits = nullptr;
    AnEnumInfo* source = nullptr;
    TriggerLevelModel* highThreshold = nullptr;
    TriggerLevelModel* lowThreshold = nullptr;
    IImplementor* aborter = nullptr;
};

// Common shape of the edge-driven line codes: one level model on the main trigger
// level, the common record (bit rate), an edge record that is never read, the
// communication source.
class CommEdgeTypeModel : public AbstractTriggerType, public virtual IEdgeTypeModel {
public:
    void attachToSource(AnEnumInfo* sourceArg);
    void attachToInfo(TriggerEdgeInfo* infoArg);
    void attachToCommon(CommCommonInfo* commonArg);
    void setLevelModel(TriggerLevelModel* tlm);
    virtual void setEdgeImplementor(IEdgeImplementor* impl);

    void hookup() override;
    void activate() override { AbstractTriggerType::activate(); }
    void deactivate() override { AbstractTriggerType::deactivate(); }
    int32_t getTypeId() override { return TRIG_TYPE_EDGE; }
    uint32_t getCoupling() override;
    uint32_t getSlope() override;
    uint32_t getSource() override;
    double getTimeSkew() override;
    AbstractTriggerType* asAbstractTriggerType() override { return this; }
    double timeSkew() override { return AbstractTriggerType::timeSkew(); }
    int32_t timeInterpolator() override { return AbstractTriggerType::timeInterpolator(); }
    void setOwner(TriggerEvent* owner) override { AbstractTriggerType::setOwner(owner); }
    void doInit50() override;

    float getBitWidth() const;
    TriggerLevelModel* levelModel() const { return level; }

protected:
    void doEarlyActivate() override;
    void doEarlyDeactivate() override;
    void doDataChanged() override;

    TriggerLevelModel* level = nullptr;
    CommCommonInfo* common = nullptr;
    TriggerEdgeInfo* info = nullptr;
    AnEnumInfo* source = nullptr;
};

class NRZTypeModel : public CommEdgeTypeModel {};

// MLT3 sets its level at 75 % of the signal's range on init-50.
class MLT3TypeModel : public CommEdgeTypeModel {
public:
    void doInit50() override;
};

// The clock-source model of the family; the factory builds the clock source types
// from the edge model instead.
class CommBasicClockTypeModel : public CommEdgeTypeModel {
public:
    CommBasicClockTypeModel();
    uint32_t getCoupling() override { return coupling; }
    double getTimeSkew() override { return 0.0; }

private:
    uint32_t coupling;
};

// CMI: the edge trigger on the pulse form's slope, and an aborter with a threshold
// pair per window around the main trigger level.
class CCTypeModel : public CommEdgeTypeModel, public virtual ITrigAbortUser {
public:
    explicit CCTypeModel(const ChannelTriggerInfo* channels);

    void attachToCmiInfo(CommCMIInfo* cmiArg);
    void setAborter(AcqTrigAborter* aborter);

    void hookup() override;
    uint32_t getCoupling() override;
    uint32_t getSlope() override;
    uint32_t getSource() override { return CommEdgeTypeModel::getSource(); }
    double getTimeSkew() override;

    float getAbortLevel();
    float getAbortUpperThreshold() override { return getAbortLevel(); }
    float getAbortLowerThreshold() override { return getAbortLevel(); }
    void getAbortStartEndTime(short index, float* start, float* end) override;
    void fillTargetList(TRIGGER_TARGETS* targets) override;

protected:
    void doEarlyActivate() override;
    void doEarlyDeactivate() override;
    void doDataChanged() override;

private:
    void applyAborterRule();

    const ChannelTriggerInfo* channels;
    CommCMIInfo* cmi = nullptr;
    IImplementor* aborter = nullptr;
};
