/*
 * Defines the one shared deferred-write list pointer, which starts out null.
 */
#include "vertical/vert_defer_list.h"

RaxDeferredList vertDeferList = nullptr;
