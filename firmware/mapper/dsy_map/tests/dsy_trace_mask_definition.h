// The definition lines of the parameters that the trace, vertical-limit, mask
// drawing and mask test layers read, taken from the instrument's definition
// (without their constraint and function records), so that a test's small
// definition can hold them beside its own.
#pragma once
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include "mvl_test_paths.h"

namespace dsytest {

// The lines base lacks: the parameters, then every enumerator they list.
inline std::string traceAndMaskLayerDefinition(const std::string& base)
{
    // Names are compared for exact equality, and the result follows the order of the definition
    // file, so the order here has no effect and a repeated name would change nothing.
    static const char* const kNames[] = {
        // trace and vertical limits
        "wfmMgr_state", "wfmMgr_activationState", "acqMgr_rollAllowsMathMeasToRun", "acqMgr_acqType",
        "horzCmdr_acqMode", "dsyMgr_format", "dsyMgr_UIstyle", "dsyMgr_interpolationFilter", "dsyMgr_persistence",
        "dsyMgr_persistenceTime", "dsyMgr_persistenceReset", "dsyMgr_traceIntensity", "dsyMgr_autoBright",
        "dsyMgr_gratType", "dsyMgr_palette", "dsyMgr_mathColor", "dsyMgr_refColor", "dsyMgr_refUpdate",
        "hardcopyMgr_toggle", "extAppMgr_grendavik", "refMgr_impDimCnt", "dsyMgr_usrPaletteColorsH",
        "dsyMgr_usrPaletteColorsL", "dsyMgr_usrPaletteColorsS", "signalPathMgr_maxValidInput",
        "signalPathMgr_minValidInput",
        // mask drawing
        "maskCount_source", "mask_selection", "mask_displayMask", "mask_marginMode", "mask_marginPercentage",
        "mask_invertMask", "mask_invertAllowed", "mask_lockToWfm", "mask_maskAutoFitMode", "mask_maskAutoFitHorz",
        "mask_maskAutoFitVert", "maskPre_horzScale", "maskPre_horzPosition", "horzCmdr_mainTDiv",
        "maskPre_vertScale", "maskPre_vertOffset", "maskPre_vertPosition", "maskPre_boundaryPoints",
        "autosetMgr_autosetInProgress", "maskAutoset_oneAutofit", "maskAutoset_horzScale",
        "maskAutoset_horzPosition", "maskAutoset_vertScale", "maskAutoset_vertPosition",
        "maskEdit_selectedSegment", "maskEdit_selectedVertex", "mask_highlightHits", "mask_filterOption",
        "extAppMgr_UIctrlWin",
        // mask test
        "maskCount_testState", "maskCount_numberOfWfmsOnATest", "maskCount_numberOfSamplesOnATest",
        "maskCount_thresholdForFailure", "maskCount_samplesThresholdForFailure", "maskCount_pretestDelay",
        "maskCount_beepOnFailure", "maskCount_AuxoutOnFailure", "maskCount_SRQOnFailure",
        "maskCount_logDateTimeOnFailure", "maskCount_saveWfmOnFailureDir", "maskCount_saveWfmOnFailure",
        "maskCount_stopOnFailure", "maskCount_stopOnViolation", "maskCount_hardcopyOnFailure",
        "maskCount_repeatOnCompletion", "maskCount_beepOnCompletion", "maskCount_SRQOnCompletion",
        "maskCount_AuxoutOnCompletion", "auxOutMgr_auxPolarity", "mask_polarityOption", "acqMgr_runAgg",
        "acqMgr_runStop", "maskCount_UserState", "mask_proxyCountReset",
    };
    // If the file can't be opened, the loop below never runs and the function returns an empty
    // string.
    std::ifstream in(MVL_DBDEF_SOURCE);
    std::string line, enums, params;
    std::set<std::string> listed;
    // Enum lines are held back until every parameter has been read, because an enum may stand
    // before the parameter whose list names it.
    std::stringstream enumSource;
    while (std::getline(in, line)) {
        // Without a '#', find gives npos and the whole line is kept. A blank line leaves kind
        // empty and is skipped further down.
        std::istringstream words(line.substr(0, line.find('#')));
        std::string kind, name, word;
        words >> kind >> name;
        if (kind == "enum") {
            // The name goes in front of the untouched line so that the last loop can read it with
            // >> and take the rest with getline.
            enumSource << name << ' ' << line << '\n';
            continue;
        }
        // The space after the name stops prefix matches: "param dsyMgr_persistence " is not found
        // in "param dsyMgr_persistenceTime ...".
        if (kind != "param" || base.find("param " + name + " ") != std::string::npos)
            continue;
        bool wanted = false;
        for (const char* n : kNames)
            wanted = wanted || name == n;
        if (!wanted)
            continue;
        std::string kept = kind + " " + name;
        while (words >> word) {
            // rfind with position 0 tests only the start of the word, so the same text later in a
            // word does not count.
            if (word.rfind("constraint=", 0) == 0 || word.rfind("function=", 0) == 0)
                continue;
            if (word.rfind("members=", 0) == 0) {
                // An aggregate keeps the members the small definition holds.
                std::string members;
                std::istringstream items(word.substr(8));
                for (std::string m; std::getline(items, m, ',');) {
                    // The lookup uses the name without its index, but the member is kept with it:
                    // "mask_selection[0]" is looked up as "mask_selection".
                    const std::string bare = m.substr(0, m.find('['));
                    bool held = base.find("param " + bare + " ") != std::string::npos;
                    for (const char* n : kNames)
                        held = held || bare == n;
                    // The comma goes only between kept members, so "A,B,C" without B held becomes
                    // "A,C".
                    if (held)
                        members += (members.empty() ? "" : ",") + m;
                }
                // With no member left, the whole members= word is dropped while the parameter
                // itself stays.
                if (members.empty())
                    continue;
                word = "members=" + members;
            }
            if (word.rfind("list=", 0) == 0) {
                std::istringstream items(word.substr(5));
                // The set keeps one entry for an enumerator that several parameters list.
                for (std::string e; std::getline(items, e, ',');)
                    listed.insert(e);
            }
            kept += " " + word;
        }
        params += kept + "\n";
    }
    // Reading the name stops before the separating space, so enumLine starts with that space and
    // substr(1) removes it. Enums that base already defines are left out to avoid a second
    // definition.
    for (std::string name, enumLine; enumSource >> name && std::getline(enumSource, enumLine);)
        if (listed.count(name) != 0 && base.find("enum " + name + " ") == std::string::npos)
            enums += enumLine.substr(1) + "\n";
    // In the returned text the enum lines come before the parameters that refer to them.
    return enums + params;
}

}  // namespace dsytest
