/*
 * Produces its response only when it is formatted, by calling the stored writer with the stored
 * words. An error the writer sets stays in its copy of the status, so the response counts as
 * written whatever happens there.
 */
#include "remote/parser/arguments/async_dto.h"

#include "remote/parser/driver_srun.h"
#include "remote/parser/ee_info_srun.h"

void AsyncDTO::parse(DriverSrun*, ParseStatusSrun&, SuffixDTO*)
{
    SYS_ASSERT(false && "a deferred response is never read");
}

void AsyncDTO::errorForParseToPDUS(ErrorCodeSrun&, const char*&)
{
    SYS_ASSERT(false && "a deferred response is never read");
}

void AsyncDTO::dtoFormatter(DriverSrun* driver, ParseStatusSrun& status)
{
    SYS_ASSERT(driver != nullptr && count >= 0 && count <= MAX_ASYNC_ARGS_SRUN);
    ParseStatusSrun copy = status;
    write(processor, driver, copy, words[0], words[1], words[2], words[3], words[4], words[5], words[6], words[7],
          words[8], words[9]);
    outputComplete();
    status.setSuccess();
}
