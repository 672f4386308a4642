#include "remote/commands/gpib_cmd_groups.h"

// Every group is built from its table (tables/).
