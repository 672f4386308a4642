#include "acquisition/acq_eng_params.h"

#include "acquisition/acq_setup_records.h"
#include "shellSym.h"

int32_t use_acq_engine = 2;
int32_t acqEngMaxTotalFrameCount[ACQ_ENG_DEMUX_SLOTS] = {0, 7900, 7900, 7900, 7900};
int32_t acqEngCurTotalFrameCount[ACQ_ENG_DEMUX_SLOTS] = {0, 1, 1, 1, 1};
int32_t acqEngFrameSize[ACQ_ENG_DEMUX_SLOTS] = {0, 768, 768, 768, 768};
int32_t acqEngAcceptMetaStables[ACQ_ENG_DEMUX_SLOTS] = {};
int32_t acqEngNumberOfBanks = 1;
int16_t acqEngActiveBank = 0;
int32_t acqEngDemuxControllingAcquisitions = 1;
int32_t acqEngWhichTI = 0;
int32_t acqEngTimeout = 0;
int32_t acqEngLongTimeoutTickCount = 0;
int32_t acqEngShortTimeoutTickCount = 0;

namespace {

void storeForMask(int32_t* perDemux, int32_t mask, int32_t value)
{
    for (int index = 1; index < ACQ_ENG_DEMUX_SLOTS; ++index)
        if (mask & (1 << (index - 1)))
            perDemux[index] = value;
}

// Frames are dealt only by the one-splat engine among more than one group.
int32_t dealingGroups()
{
    return use_acq_engine == 2 && tSetup.frameDemuxCount > 1 ? tSetup.frameDemuxCount : 0;
}

}  // namespace

void acqEngSetMaxTotalFrameCount(int32_t mask, int32_t count) { storeForMask(acqEngMaxTotalFrameCount, mask, count); }
void acqEngSetCurTotalFrameCount(int32_t mask, int32_t count) { storeForMask(acqEngCurTotalFrameCount, mask, count); }
void acqEngSetFrameSize(int32_t mask, int32_t bytes) { storeForMask(acqEngFrameSize, mask, bytes); }
void acqEngAcceptMetaStableAcqs(int32_t mask, int32_t flag) { storeForMask(acqEngAcceptMetaStables, mask, flag); }
void acqEngDefineBankCount(int32_t banks) { acqEngNumberOfBanks = banks; }
void acqEngSetActiveBank(int32_t bank) { acqEngActiveBank = static_cast<int16_t>(bank); }
void acqEngSelectTI(int32_t which) { acqEngWhichTI = which; }

void acqEngSetTimeout(int32_t onOff, int32_t longTicks, int32_t shortTicks)
{
    acqEngTimeout = onOff;
    acqEngLongTimeoutTickCount = longTicks;
    acqEngShortTimeoutTickCount = shortTicks;
}

void acqEngSetControllingDemux(int32_t id, int32_t frameCount)
{
    acqEngDemuxControllingAcquisitions = tSetup.frameDemuxCount < 2 ? id : demuxWhichAcquiresTheLastFrame(frameCount);
}

void acqEngInit()
{
    acqEngDefineBankCount(1);
    acqEngSetActiveBank(0);
    acqEngSetMaxTotalFrameCount(15, ACQ_ENG_MAX_FRAMES);
    acqEngSetControllingDemux(tSetup.trigDemuxId[0], 1);
    acqEngAcceptMetaStableAcqs(15, 0);
    acqEngSetFrameSize(15, 768);
    acqEngSetCurTotalFrameCount(15, 1);
}

int32_t acqEngSizeOfTrigPosElement() { return ACQ_ENG_TRIG_POS_ELEMENT_BYTES; }
int32_t getAvailableStartAddress() { return ACQ_ENG_FRAMES_START; }
int32_t acqEngAcqMemStartOffset() { return ACQ_ENG_FRAMES_START; }
int32_t acqEngReservedAcqMemory() { return ACQ_ENG_FRAMES_START; }

int32_t digHasTrigInfo(int32_t frame)
{
    const int32_t n = dealingGroups();
    return n > 1 ? tSetup.trigDemuxIndex[frame % n] : tSetup.trigDemuxIndex[0];
}

int32_t digFrameNumber(int32_t frame)
{
    const int32_t n = dealingGroups();
    return n > 1 ? frame / n : frame;
}

int32_t framesInEachDemux(int32_t frames)
{
    const int32_t n = dealingGroups();
    return n > 1 ? (frames + n - 1) / n : frames;
}

int32_t demuxWhichAcquiresTheLastFrame(int32_t frames)
{
    const int32_t n = dealingGroups();
    if (n > 1) {
        const int32_t place = (frames - 1) % n;
        // Only indexes 1 to 4 have a place in the turn.
        for (int index = 1; index < TSETUP_DEMUX_INDEXES; ++index)
            if (tSetup.demuxFrameOrder[index] == place)
                return 1 << (index - 1);
    }
    return acqEngDemuxControllingAcquisitions;
}

const int32_t* digMapForFrame(int32_t frame, int32_t channel)
{
    const int32_t n = dealingGroups();
    return n > 1 ? tSetup.frameChanDemuxIds[frame % n][channel] : tSetup.chanDemuxIds[channel];
}

SHELL_VAR(use_acq_engine);
SHELL_VAR(acqEngDemuxControllingAcquisitions);
SHELL_FUNC(acqEngInit);
SHELL_FUNC(framesInEachDemux);
SHELL_FUNC(digHasTrigInfo);
SHELL_FUNC(digFrameNumber);
