/*
 * Lets stage settings, probe records and the optical receiver take part in a route like accessory
 * elements: each declares its effect on a PathBehavior, and those that drive hardware also
 * register there and act later in updateHardware. HWIdentity turns such elements into small stable
 * numbers.
 */
#include "vertical/kv_stage_elements.h"

#include <algorithm>

#include "vertical/path_behavior.h"
#include "vertical/probe_desc.h"
#include "vertical/vert_defer_list.h"
#include "vertical/vert_signal_path.h"
#include "vertical/vert_stage.h"

KvstageSetter::KvstageSetter(int ch, vertSelectableStage& st, int set, KvSS_purpose p, const char* text)
    : channel(ch), selectedStage(st), setting(set), purpose(p), label(text == nullptr ? "" : text)
{
}

void KvstageSetter::updatePathBehavior(PathBehavior& pb)
{
    switch (purpose) {
    case KvSS_attenRange:
        pb.declareAttenRange(setting);
        break;
    case KvSS_preampRange:
        pb.declarePreampRange(setting);
        break;
    case KvSS_termination:
        // Setting 0 declares high impedance; every other setting declares 50 Ohm.
        pb.declareTermination(setting == 0 ? VERT_TERM_HIGH_Z : VERT_TERM_50_OHM);
        break;
    case KvSS_none:
        break;
    }
    pb.addHardwareDriver(this);
}

void KvstageSetter::updateHardware() { setStage(&selectedStage, channel, setting, &vertDeferList); }

KvprobeModelChanger::KvprobeModelChanger(int ch, int rec) : channel(ch), record(rec) {}

void KvprobeModelChanger::updatePathBehavior(PathBehavior& pb)
{
    pb.addHardwareDriver(this);
    // Stores what the route has accumulated up to this element, so its place on the route decides
    // what the record holds.
    pb.storeProbeNominals(record);
    // Elements further along the route lie beyond the probe record.
    pb.markProbePartComplete();
}

void KvprobeModelChanger::updateHardware() { selectProbeCalValueBank(channel, record); }

KvopticalRefReceiver::KvopticalRefReceiver(bool p) : present(p ? 1 : 0) {}

void KvopticalRefReceiver::updatePathBehavior(PathBehavior& pb)
{
    if (present != 0)
        pb.declareORR();
}

// Numbers follow the order of first request: a third new element gets 2, and asking for it again
// returns 2 without growing the list. After clear() numbering restarts, so numbers kept from
// before no longer apply.
int HWIdentity::index(KvElement* e)
{
    auto it = std::find(elements.begin(), elements.end(), e);
    if (it != elements.end())
        return static_cast<int>(it - elements.begin());
    elements.push_back(e);
    return length() - 1;
}

KvElement* HWIdentity::element(int position) const
{
    if (position < 0 || position >= length())
        return nullptr;
    return elements[static_cast<size_t>(position)];
}
