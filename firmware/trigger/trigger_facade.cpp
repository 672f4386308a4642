#include "trigger/trigger_facade.h"

TriggerFacade* trigger = nullptr;

void rtlAuxTrigHookup() {}
