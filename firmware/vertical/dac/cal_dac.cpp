#include "vertical/cal_dac.h"

float vertSPCsanityGainTap = 0.0f;

float calSetDac(const DACHANDLE*, int, RaxDeferredList*, const char*, float) { return 0.0f; }
float dacAchieveValue(const DACHANDLE*, int, int, RaxDeferredList*, float) { return 0.0f; }
float dacScalingOf(const DACHANDLE*, int, int) { return 0.0f; }
const CCTAG* cctagOfDac(const DACHANDLE* handle) { return handle->scaling; }
const RaxRegister* regOfDac(const DACHANDLE* handle) { return handle->reg; }
bool isVirtual(const DACHANDLE* handle) { return handle->parent != nullptr; }
float driveDualOffset(int, const DACHANDLE*, const DACHANDLE*, RaxDeferredList*, float) { return 0.0f; }
