#include "vertical/attached_accessory.h"

AttachedAccessory::AttachedAccessory(AccessoryPort* p, int s) : accessoryPort(p), stage(s) {}

AttachedAccessory::~AttachedAccessory() = default;

void AttachedAccessory::IOControl(uint8_t, uint8_t, uint8_t) {}
