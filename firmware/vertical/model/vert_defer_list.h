// The vertical system's shared deferred-write list: the register writes of one
// settings delivery queue on it and are committed together.
#pragma once
#include "platform/hw/rax_types.h"

extern RaxDeferredList vertDeferList;
