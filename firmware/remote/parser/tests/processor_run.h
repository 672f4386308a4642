// Runs text through a command processor as the terminal does: a stream driver over
// the text, with a primary driver of the test's own beneath it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "remote/parser/cp_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/status_handler_srun.h"
#include "remote/parser/stream_driver_srun.h"

namespace parsertest {

struct ProcessorRun {
    std::string output;            // as the stream driver wrote it
    std::vector<int32_t> events;   // the codes the run queued, oldest first
};

inline ProcessorRun runThroughProcessor(CPSrun& cp, DriverSrun* primary, const std::string& text)
{
    ProcessorRun run;
    FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    char* outText = nullptr;
    size_t outSize = 0;
    FILE* out = open_memstream(&outText, &outSize);
    {
        StreamDriverSrun driver(primary, in, out, NoTranslationSrun, FalseSrun);
        cp.startup(&driver, 1);
        EEInfoSrun info;
        cp.getStatusHandler()->syncQueueSESR(&driver);
        for (cp.getStatusHandler()->getEvent(info, &driver); info.errorCode() != kEventQueueEmpty;
             cp.getStatusHandler()->getEvent(info, &driver))
            run.events.push_back(info.errorCode());
    }
    std::fclose(in);
    std::fclose(out);
    run.output.assign(outText, outSize);
    std::free(outText);
    return run;
}

}  // namespace parsertest
