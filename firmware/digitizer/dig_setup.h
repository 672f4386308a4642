// Start-up of the digitizer side: what must exist before the first acquisition-memory
// transfer.
#pragma once

// Once, from the start-up script after the register layer's device initialisation.
void digitizerSetup();
