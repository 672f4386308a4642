// Install entry of the vertical system (start-up script).
#pragma once

void vertInstall();
