// Trigger sources, coupling, slope, comparator levels and hysteresis: routes a
// source to the main (45) or delayed (46) event through the four comparator chips
// (DTC) or straight into the BTL (aux, line, fast edge), and keeps the comparators'
// programmed state in dtcStateInfo. Multi-step sequences hold the supervisor lock.
#pragma once
#include <cstdint>

struct DtcStateInfo;
struct RaxDeferralNode;

// Codes these operations take besides the events and the edge class: database
// enumerators of the definition and the trigger system's own source codes.
namespace trigcode {
constexpr int32_t FEDGE_SOURCE = 1043822;   // the GTL's fast-edge generator
constexpr int32_t LOGIC_SETUP_HOLD = 1334;

constexpr int32_t WFMch1 = 0x00448004;
constexpr int32_t WFMch2 = 0x0044C004;
constexpr int32_t WFMch3 = 0x00450004;
constexpr int32_t WFMch4 = 0x00454004;
constexpr int32_t AUXtrigSrc = 0x0001C004;
constexpr int32_t LINEtrigSrc = 0x001B8004;

constexpr int32_t TRIGdc = 0x002EC004;
constexpr int32_t TRIGac = 0x002D4004;
constexpr int32_t TRIGhfRej = 0x00324004;
constexpr int32_t TRIGlfRej = 0x0033C004;
constexpr int32_t TRIGnoiseRej = 0x008DC004;

constexpr int32_t TRIGslopePositive = 0x003B0004;
constexpr int32_t TRIGslopeNegative = 0x003AC004;

constexpr int32_t TRIGpulse = 0x008EC004;
constexpr int32_t TRIGlogic = 0x008D0004;
constexpr int32_t TRIGpattern = 0x008E8004;
}  // namespace trigcode

// dtcStateInfo and its initialisers are the supervisor's (trig_supervisor.h).
// Merges the request's non-zero fields into dtcStateInfo (then clears the request)
// and programs all four comparators and the BW bits from the merged state.
void sigCompHwAction(DtcStateInfo* request);

// Argument orders differ between these three; callers depend on them.
void selectSourceForTrigger(int32_t source, int32_t event, int32_t trigClass);
void selectTypeForTrigger(int32_t trigClass, int32_t event, int32_t source);
void selectSlopeForTrigger(int32_t event, int32_t slope, int32_t source);
void selectCouplingForTrigger(int32_t coupling, int32_t event);

// Fraction of full scale (clamped to 0..1, NaN as 0) to the source's level DAC.
void setLevelForSource(int32_t source, int32_t event, double fraction);
void setDebugLevelForSource(int32_t percent, int32_t source, int32_t event);

// Hysteresis index 0-3: main 1/2, delayed 1/2, main 3/4, delayed 3/4 comparators.
// Other indices fail the firmware assertion and touch nothing.
void setHysteresis(int32_t index, int32_t code);
int16_t getHysteresis(int32_t index);

// Routing steps.
int32_t ChannelMap(int32_t source);
int32_t srcMap(int32_t event, int32_t source, RaxDeferralNode** list);
void cplMap(int32_t coupling, int32_t chip, RaxDeferralNode** list);
void selectLineOrAux(int32_t event, int32_t source);
void selectFedgeAsTrigSrc();
void selectDtcSourceForTrig(int32_t event, int32_t source);
void setupForAuxSourceOnBTrigger();
void clearAuxSourceOnBTrigger();
int32_t selectATrigger(int32_t arg);
int32_t selectBTrigger(int32_t arg);
