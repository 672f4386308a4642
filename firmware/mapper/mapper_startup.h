// Start-up phase of the mapper, called by the transaction manager's start-up.
#pragma once

// Registers the mapper's change-notification function with the notifier. Returns 0.
int mapperStartup();
