/*
 * Builds an accessory from the probe code alone: attach() looks up name and gain in the table,
 * derives the input resistance and range, and adds the matching elements. getTermPreference() and
 * inputR() are worked out on each call from the gain and the port's probe description, so their
 * answers can change after attach. pathChanged() rebuilds the one route once attach has marked the
 * paths outdated.
 */
#include "vertical/mvlprobe_accessory.h"

#include "platform/log/sys_assert.h"
#include "vertical/accessory_port.h"
#include "vertical/kv_element_kinds.h"
#include "vertical/probe_desc.h"

// The position is the probe code, so entries must keep their order. Code 14 is "10X" with gain
// 0.1, while code 4 is "X10" with gain 10.
const Level1Probe level1Probes[LEVEL1_PROBE_CODES] = {
    {"ident0", 1.0f},   {"ident1", 1.0f},  {"ident2", 1.0f},   {"X100", 100.0f},
    {"X10", 10.0f},     {"1000X", 0.001f}, {"500X", 0.002f},   {"200X", 0.005f},
    {"50X", 0.02f},     {"20X", 0.05f},    {"5X", 0.2f},       {"2X", 0.5f},
    {"Level II", 0.1f}, {"100X", 0.01f},   {"10X", 0.1f},      {"1X", 1.0f},
};

bool MvlprobeAccessory::attach()
{
    AttachedAccessory::attach();
    const int code = port() != nullptr ? port()->probeCode() : kNoCode;
    const int probecode = code;
    SYS_ASSERT(kIdent2Code < probecode);
    // A code beyond the table is a probe this instrument does not know.
    if (code >= LEVEL1_PROBE_CODES) {
        reportProbeProblem(PROBEunsupportable, "unsupported probe code");
        return false;
    }
    const Level1Probe& probe = level1Probes[code];
    addTypeAndSerialNumber(probe.name, "N/A");
    applyTransducer("V");
    probeGain = probe.gain;
    setInputResistance(1.0e6f);
    // Unity gain keeps the 1 megohm set above. Other gains divide the host's resistance: 50 ohms
    // and 0.1 give 500. Their range stays 0, which means no range element is added.
    if (probeGain == 1.0f)
        range = 10.0f;
    else
        setInputResistance(hostInputR() / probeGain);
    addAccessoryElement(new KvScale(probeGain));
    if (range != 0.0f)
        addAccessoryElement(new KvDynamicRange(range, KvDynamicRange::kMinusUpper));
    setupAccessoryAttributes();
    validPathsOutdated = 1;
    return true;
}

int MvlprobeAccessory::getTermPreference() const
{
    if (probeGain > 1.0f)
        return 1;
    const ProbeDesc* description = port() != nullptr ? probeDescriptions[port()->index] : nullptr;
    // The bits above the low four hold the preference: 0 stays 0, 1 becomes 2 and the rest become
    // 1.
    const int preference = description != nullptr ? description->flags >> 4 : 0;
    if (preference == 0)
        return 0;
    return preference == 1 ? 2 : 1;
}

float MvlprobeAccessory::inputR() const
{
    // With gain 0.1, preference 1 gives 10 megohms and preference 2 gives 500 ohms. Gains above 1
    // use the value stored at attach.
    if (probeGain <= 1.0f) {
        const int preference = getTermPreference();
        if (preference == 1)
            return 1.0e6f / probeGain;
        if (preference == 2)
            return 50.0f / probeGain;
    }
    return storedInputR();
}

void MvlprobeAccessory::pathChanged()
{
    validPathsOutdated = 0;
    getNetwork().clear();
    KvERoute route;
    buildElementRoute(route);
    getNetwork().addRoute(&route);
}

int MvlprobeAccessory::handleLegalChange(bool)
{
    return port() != nullptr && !port()->interruptIsHigh() && port()->probeCode() != kLevel2Code &&
           codeIsIdentify();
}
