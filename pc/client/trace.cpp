/*
 * Gives the static indent member its single definition, starting at zero.
 */
#include "listeners.h"

long Trace::m_indent = 0;
