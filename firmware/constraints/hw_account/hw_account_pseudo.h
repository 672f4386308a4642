// The hardware inventory as read-only pseudo parameters: each get function copies
// one field of hwAccount (or a firmware version text) into its output, args[0].
// All return 0 and write nothing else; initVertLUT is the one constraint here.
#pragma once
#include <cstdint>

// long outputs
int32_t hwAccountCpu_timerIntervalGet(int32_t argCount, void** args);
int32_t hwAccountAcq_nvMemSizeGet(int32_t argCount, void** args);
int32_t hwAccountAcq_memActualGet(int32_t argCount, void** args);
int32_t hwAccountCpu_memActualGet(int32_t argCount, void** args);
int32_t hwAccountDsy_ASICRevisionGet(int32_t argCount, void** args);
int32_t hwAccountAcq_procVersionGet(int32_t argCount, void** args);
int32_t hwAccountAcq_boardIDGet(int32_t argCount, void** args);
int32_t hwAccountAcq_bandwidthGet(int32_t argCount, void** args);
int32_t hwAccountAcq_sampleRateGet(int32_t argCount, void** args);
int32_t hwAccountSystemWfmMemSizeGet(int32_t argCount, void** args);
int32_t hwAccountAcq_DemuxASICRevGet(int32_t argCount, void** args);
int32_t hwAccountPAI_ASICRevisionGet(int32_t argCount, void** args);

// short outputs
int32_t hwAccountAcq_numChannelsGet(int32_t argCount, void** args);
int32_t hwAccountAcq_numDigitizersGet(int32_t argCount, void** args);
int32_t hwAccountAcq_has1MOhmPathGet(int32_t argCount, void** args);
int32_t hwAccountAcq_has50OhmPathGet(int32_t argCount, void** args);
int32_t hwAccountCpuBoardIdGetPseudo(int32_t argCount, void** args);
int32_t hwAccountCpuBoardIdOptGetPsd(int32_t argCount, void** args);
int32_t hwAccountScope_allowsExtRefGet(int32_t argCount, void** args);

// string outputs (dbmsNString)
// The address printed from its highest-addressed byte down: the record keeps it reversed.
int32_t hwAccountCpu_ethernetAddrGet(int32_t argCount, void** args);
int32_t hwAccountScope_config(int32_t argCount, void** args);
int32_t hwAccountBuildVersion(int32_t argCount, void** args);
// embedded_version, a blank and the build stamp.
int32_t hwAccountEmbeddedVersGetPsd(int32_t argCount, void** args);

// Constraint: its four long outputs (bound to force-set flags of the vertical
// look-up tables) become 1, so that those tables' constraints and mappings run.
int32_t initVertLUT(int32_t argCount, void** args);
