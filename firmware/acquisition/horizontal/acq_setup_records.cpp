#include "acquisition/acq_setup_records.h"

AcqSetup acqSetup = {};
TimebaseSetup tSetup = {};
