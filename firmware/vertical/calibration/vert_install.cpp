#include "vertical/vert_install.h"

void vertInstall() {}
