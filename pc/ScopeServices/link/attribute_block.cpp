#include "link_chunks.h"
#include "param_info_record.h"

#include "mfc/memfile.h"

int DecodeAttributeBlock(CMemFile&, ParamInfoRecord&)
{
    return 0;   // not written yet
}
