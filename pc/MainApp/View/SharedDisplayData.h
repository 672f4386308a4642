// The program's display record: the table of graticule rectangles for the eight
// layouts and the instrument scales cached in it, kept current by notifications
// so that the readout manager needs no instrument access of its own.
#pragma once

#include "SharedData.h"
#include "listeners.h"

extern SharedData g_sharedData;

// Computes the layout table and binds and reads the scale caches.
void BuildSharedDisplayData();
// Unregisters and releases the scale bindings.
void ReleaseSharedDisplayData();

namespace shareddisplay {
// The eight layouts for the screen scale factors sx and sy.
void BuildLayoutTable(SharedData& data, double sx, double sy);
// Binds the twelve scale parameters and fills the caches; a two-channel model reads
// only the entries of its first two channels, maths and references.
void BindScales(SharedData& data, bool twoChannel);
void ReleaseScales();
// The bound object of a scale parameter by name, or null.
CParamBase* Binding(const char* name);
}  // namespace shareddisplay

class CZoomScaleListener : public CParamUpdateTarget {
public:
    void ParamChanged(long changedFields, long paramId, long index, CComPtr<IChgNotifyData> data,
                      CParamBase* param) override;
};
