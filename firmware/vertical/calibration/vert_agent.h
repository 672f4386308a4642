// The vertical agent: the one object through which table rebuilds (and, once
// they exist, the compensation's channel and hardware steps) reach the channels.
// Its semaphore serialises table uploads.
#pragma once
#include <cstdint>

#include "semLib.h"

class VertAbstractAgent {
public:
    VertAbstractAgent();
    virtual ~VertAbstractAgent();
    VertAbstractAgent(const VertAbstractAgent&) = delete;
    VertAbstractAgent& operator=(const VertAbstractAgent&) = delete;

    // Rebuilds and uploads the channel's tables while holding the semaphore.
    void installChannelLUT(int32_t channel);

    void setupForInterleaveCal(uint8_t on);
    uint8_t performInterleaveCal(int32_t pass);   // 1 passed
    uint8_t performTriggerCal();                  // 1 passed
    uint32_t sanityCheck();                       // mask of the channels that fail
    void finalizeSPC();

protected:
    virtual void interleaveSetup(uint8_t on) = 0;
    virtual uint8_t interleaveCal(int32_t pass) = 0;
    virtual uint8_t triggerCal() = 0;
    virtual uint32_t checkSanity() = 0;
    virtual void spcEpilogue() = 0;

private:
    SEM_ID semaphore;
};

// The instrument's agent.
class VertAgent : public VertAbstractAgent {
protected:
    void interleaveSetup(uint8_t on) override;
    uint8_t interleaveCal(int32_t pass) override;
    uint8_t triggerCal() override;
    uint32_t checkSanity() override;
    void spcEpilogue() override;
};

extern VertAbstractAgent* theVertAgent;

// The rebuild of one channel's tables on its context: the empty table first, the
// routes, then (holding the probe-characteristics section) behaviours, tables and
// stored calibration, and last the database tables.
void buildAndUploadLUT(int32_t channel);
// Asks for a rebuild of channels 4, 3, 2 and 1 through the probe monitor.
void vertUploadTables();
