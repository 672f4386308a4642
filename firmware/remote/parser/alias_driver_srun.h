// A driver that feeds a text held in memory to a command processor and writes its
// responses into the output of the driver beneath it (the primary): alias
// expansions, the defined-device-trigger text and command strings that actions
// compose run through it. Response objects and free requests stay the primary's.
#pragma once
#include <cstdint>

#include "remote/parser/secondary_driver_srun.h"

class AliasDriverSrun : public SecondaryDriverSrun {
public:
    // The text belongs to the caller and must outlive the driver.
    AliasDriverSrun(DriverSrun* primary, const char* text, int32_t length, void* dataHandle);

    // The text's characters in the primary's terminator style, a high-priority
    // event of this driver or the primary first when one waits; EOMMsgSrun after
    // the last character or once flushing (the end of a nested run).
    void nextMsg(DriverMsgSrun& msg) override;
    // A character steps back in the text; other messages go back to the primary.
    BoolSrun pushBack(const DriverMsgSrun& msg) override;
    void terminateFlushMode() override;
    int32_t getBuffer(char* buffer, int32_t length, const uint8_t* classTable, uint8_t mask,
                      BoolSrun takeAll, DriverMsgSrun& stop) override;

private:
    const char* text;
    int32_t length;
    int32_t position = 0;
    BoolSrun flushing = FalseSrun;
    PMTStyleSrun style;
};
