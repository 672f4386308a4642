// Results of a time-stamp query, sent up by the utility block, go out to the remote
// client; a query for all frames asks for the next result, any other ends.
#include "constraints/trevanish/trevanish_constraints.h"

#include "constraints/trevanish/trevanish_ids.h"
#include "remote/commands/ts_query.h"

using namespace trevcons;

// Outputs: results ready, query mode (saveRecallWfm_mode), next-result request.
// Inputs: query type, first and last frame, source, frame, seconds, fraction.
// Force flag: next-result request, so that each all-frames answer releases its read.
int32_t trevanishTsQueryResultsRcvd(int32_t, void** args)
{
    uint32_t& ready = arg<uint32_t>(args, 2);
    if (ready != kTrue)
        return 0;
    const uint32_t type = arg<uint32_t>(args, 5);
    sendTSQueryResultsByHandle(static_cast<int32_t>(type), arg<int32_t>(args, 10), arg<double>(args, 11),
                               arg<int32_t>(args, 9), arg<int32_t>(args, 6), arg<int32_t>(args, 7));
    ready = kFalse;
    if (type == kTsAll) {
        arg<int32_t>(args, 12) = 1;
        arg<uint32_t>(args, 4) = kTrue;
    } else {
        arg<uint32_t>(args, 3) = kOff;
    }
    return 0;
}
