#include "mathmeas/compiler/math_syntax_error.h"

int32_t mathmeas_mathSyntaxErrorIndex = 0;
