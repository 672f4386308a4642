/*
 * Defines the words of the init-50 exchange and builds only where both atomic types are lock-free;
 * the three integer words are also registered for the shell.
 */
#include "trigger/trigger_ipc.h"

#include "shellSym.h"

std::atomic<uint32_t> triggerIPCmaskRequest{0};
std::atomic<uint32_t> triggerIPCchangeLevels{0};
std::atomic<uint32_t> triggerLevelMinMaxReady{0};
std::atomic<float> triggerIPClevelMin{0.0f};
std::atomic<float> triggerIPClevelMax{0.0f};

static_assert(std::atomic<uint32_t>::is_always_lock_free && std::atomic<float>::is_always_lock_free,
              "the exchange words are shared with another task without a lock");

SHELL_VAR(triggerIPCmaskRequest);
SHELL_VAR(triggerIPCchangeLevels);
SHELL_VAR(triggerLevelMinMaxReady);
