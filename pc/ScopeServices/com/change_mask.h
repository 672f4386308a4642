// The changed-field mask of a parameter change and the list position of a
// value, as the change-notification fan-out computes them.
#pragma once

#include <cstdint>

#include "param_info_record.h"

namespace osv {

// The tagCHGD_FIELDS bits of fresh against the cached record of the same
// identifier and index; 0 without a cached record or for an unknown kind.
long ChangedFields(const ParamInfoRecord* cached, const ParamInfoRecord& fresh, int32_t paramId);

// The position of the current value among the list's usable entries; -1 when
// it is not there or the record has no list.
int32_t ListPosition(const ParamInfoRecord& rec);

}  // namespace osv
