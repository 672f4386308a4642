// What a run needs to know of its sources before its code blocks run, and what
// its target's header takes from them after: the change word of the run (0x2000
// alone: nothing to compute), kept against the characteristics the current
// environment's persistent context remembers from the previous run.
#pragma once
#include <cstdint>

class SnipletContext;

uint32_t characterizeSourceHeader(SnipletContext& sc);
void characterizeTargetHeader(SnipletContext& sc, uint32_t status);

// Tests of the executor replace both; null restores the characterisation above.
typedef uint32_t (*MathMeasCharacterizeSourceFn)(SnipletContext& context);
typedef void (*MathMeasCharacterizeTargetFn)(SnipletContext& context, uint32_t mask);
void mathmeasSetCharacterizers(MathMeasCharacterizeSourceFn source, MathMeasCharacterizeTargetFn target);
