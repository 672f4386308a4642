// The re-entrant lock of the remote command framework; the parser declares it
// with the other services it needs of the host link, and it is defined here.
#pragma once
#include "remote/parser/host_services_srun.h"
