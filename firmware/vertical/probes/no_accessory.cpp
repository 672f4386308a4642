#include "vertical/no_accessory.h"

#include "vertical/accessory_port.h"
#include "vertical/kv_element_kinds.h"

namespace {

constexpr KvCouplingMode kCouplingOff{3};

}  // namespace

bool NoAccessory::attach()
{
    if (port() != nullptr)
        port()->turnPowerOff();
    initialize();
    addAccessoryElement(new KvCoupling(kCouplingOff));
    setupAccessoryAttributes();
    addTypeAndSerialNumber("No Connection", "N/A");
    validPathsOutdated = 1;
    return true;
}

void NoAccessory::pathChanged()
{
    validPathsOutdated = 0;
    getNetwork().clear();
    KvERoute route;
    buildElementRoute(route);
    getNetwork().addRoute(&route);
}
