#include "async_socket_proxy.h"
