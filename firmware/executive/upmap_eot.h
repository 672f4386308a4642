// End of a math or measurement cycle: the batch collected on the fast or slow
// up-data queue goes to the database (or is dropped while the last is applied).
#pragma once

void upmapFastEot();
void upmapSlowEot();
