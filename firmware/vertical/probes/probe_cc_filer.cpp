#include "vertical/probe_cc_filer.h"

int32_t ProbeCCFiler::read(ProbeDesc*) const { return -1; }

int32_t ProbeCCFiler::write(const ProbeDesc*) const { return -1; }
