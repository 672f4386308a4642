#include "vertical/cal_messages.h"

const char* const calPhrases[CAL_PHRASE_QTY] = {};

int calMsgDecoder(const EveLogEvent*, CharBuf*) { return 0; }
