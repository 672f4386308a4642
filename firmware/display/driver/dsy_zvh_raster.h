// The start of the next fast-raster transfer at the vertical interval. Least form
// until the raster display mode exists: it only enables the transfer.
#pragma once

void dsyZVHStartNextRaster();
