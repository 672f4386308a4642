// The comparator warehouse: owns the seven trigger comparators of the hardware
// (alpha, beta, gamma, delta, line, aux and a dummy that drives nothing) and says
// which one serves a trigger level, by the level's allocation rule and source:
//
//   rule      source                comparator
//   main      WFMch1, WFMch2         alpha
//   main      WFMch3, WFMch4         gamma
//   main      AUXtrigSrc             aux
//   main      LINEtrigSrc            line
//   delayed   WFMch1, WFMch2         beta
//   delayed   WFMch3, WFMch4         delta
//   delayed   AUXtrigSrc             dummy while the main trigger is an edge on
//                                    AUXtrigSrc (it holds aux), else aux
//   logic     WFMch1 .. WFMch4       alpha, beta, gamma, delta
//
// Any other pair is an assertion failure. The warehouse keeps no lease state of its
// own: a comparator knows its lessee.
#pragma once
#include <cstdint>

class AbstractComparator;
class CvxComparator;
class ITriggerLevel;
struct ChannelTriggerInfo;

class IComparatorWarehouse {
public:
    // Every comparator gives up its lease.
    virtual void newResourceNeed() = 0;
    // The comparator that serves the level; it must be free.
    virtual AbstractComparator* leaseComparatorFor(ITriggerLevel* level) = 0;
    // False while the level is still served by the comparator named; otherwise every
    // lease is dropped and true.
    virtual bool refreshAllocation(ITriggerLevel* level, AbstractComparator* comparator) = 0;
    // Self-calibration of alpha, beta, gamma, delta, line and aux in that order (the
    // dummy never); each reports failure to the trigger calibrator.
    virtual void calibrateComparators() = 0;
    // Start-up hookup of the comparators.
    virtual void hookup() = 0;
    virtual void sanityCheck(char*) {}
    virtual ~IComparatorWarehouse() = default;
};

class CvxComparatorWarehouse : public IComparatorWarehouse {
public:
    // channelInfo: the four channels' trigger records the comparators read.
    explicit CvxComparatorWarehouse(ChannelTriggerInfo* channelInfo);
    // The comparators live until power-off (a lease may still name one): the
    // destructor releases the warehouse alone.
    ~CvxComparatorWarehouse() override = default;

    void newResourceNeed() override;
    AbstractComparator* leaseComparatorFor(ITriggerLevel* level) override;
    bool refreshAllocation(ITriggerLevel* level, AbstractComparator* comparator) override;
    void calibrateComparators() override;
    void hookup() override;

    // Look-ups; they touch no lease.
    CvxComparator* getComparatorFor(ITriggerLevel* level);
    CvxComparator* getMainComparatorFor(ITriggerLevel* level);
    CvxComparator* getDelayComparatorFor(ITriggerLevel* level);
    CvxComparator* getLogicComparatorFor(ITriggerLevel* level);
    // The comparator of an allocation rule and a source.
    CvxComparator* comparatorFor(int32_t rule, uint32_t source);

    // Index 0-3: alpha, beta, gamma, delta.
    CvxComparator* channelComparator(int32_t index) const { return comparators[index]; }
    CvxComparator* lineComparator() const { return line; }
    CvxComparator* auxComparator() const { return aux; }
    CvxComparator* dummyComparator() const { return dummy; }

private:
    CvxComparator* mainFor(uint32_t source);
    CvxComparator* delayFor(uint32_t source);
    CvxComparator* logicFor(uint32_t source);

    CvxComparator* dummy = nullptr;
    CvxComparator* comparators[4] = {};
    CvxComparator* line = nullptr;
    CvxComparator* aux = nullptr;
};

// Made by the trigger factory at start-up; the one warehouse every part reaches.
extern CvxComparatorWarehouse* trigComparatorWarehouse;
// The same pointer under the name the level models and their tests use.
inline CvxComparatorWarehouse*& trigCompWarehouse = trigComparatorWarehouse;
using TriggerCompWarehouse = CvxComparatorWarehouse;

// The main edge source and main trigger type the delayed aux look-up reads (the
// factory's records); null: a delayed aux level takes the aux comparator.
extern const uint32_t* trigMainEdgeSourceRecord;
extern const uint32_t* trigMainTriggerTypeRecord;
