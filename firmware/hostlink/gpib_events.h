// The GPIB system's side of the transaction manager: the power-on event for the
// running command processors.
#pragma once
#include <cstdint>

// gpibReportPowerOnEvent: with the registry of running command processors.
#include "hostlink/gpib/grammar_stubs.h"
#include "paramdb/change_notify_records.h"

