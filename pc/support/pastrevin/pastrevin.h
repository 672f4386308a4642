// Pastrevin: the model's help file at a topic.
#pragma once

#include "base/types.h"

BOOL CallWinHelp(long helpId);
