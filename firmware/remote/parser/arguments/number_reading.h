// Helpers the numeric readers share.
#pragma once

class DriverSrun;
class DriverMsgSrun;
class ParseStatusSrun;

namespace numreading {

// Neither a character nor a terminator: an event that ends the reading.
bool isEventMsg(const DriverMsgSrun& msg);
// When the next message is such an event: it becomes the status and is consumed.
bool takeEvent(DriverSrun* driver, ParseStatusSrun& status);

}  // namespace numreading
