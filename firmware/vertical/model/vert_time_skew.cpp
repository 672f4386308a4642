#include "vertical/vert_time_skew.h"

// No signal path adds skew of its own yet.
double verticalTimeSkew(int) { return 0.0; }
