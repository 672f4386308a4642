#include "vertical/vert_transforms.h"

// The channel model computes no transforms yet: the header keeps the template's
// scale and offset.
void vertUpdateInputTransform(int32_t) {}
void vertUpdateDisplayTransform(int32_t) {}
