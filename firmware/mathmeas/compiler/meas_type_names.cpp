#include "mathmeas/compiler/meas_type_names.h"

const MeasTypeName measTypeNames[] = {
    {0x001D8084u, "Amplitude", false},    {0x001DC084u, "Area", false},
    {0x001E0084u, "Burst Width", false},  {0x001E4084u, "Cycle Area", false},
    {0x001E8084u, "Cycle Mean", false},   {0x001EC084u, "Cycle RMS", false},
    {0x00210084u, "Fall", false},         {0x00214084u, "Frequency", false},
    {0x00218084u, "High", false},         {0x00224084u, "Low", false},
    {0x00228084u, "Max", false},          {0x0022C084u, "Mean", false},
    {0x00230084u, "Min", false},          {0x00234084u, "Neg Duty", false},
    {0x00238084u, "Neg Overshoot", false}, {0x0023C084u, "Neg Width", false},
    {0x00240084u, "Pos Duty", false},     {0x00244084u, "Pos Overshoot", false},
    {0x00248084u, "Pos Width", false},    {0x0024C084u, "Pk-Pk", false},
    {0x00250084u, "Period", false},       {0x0025C084u, "Rise", false},
    {0x00260084u, "RMS", false},
    // Beyond the snapshot.
    {0x0050C084u, "Median", false},       {0x00534084u, "Std Dev", false},
    {0x006E8084u, "Eye Height", false},   {0x006EC084u, "Eye Width", false},
    {0x006F0084u, "Gain", true},
};

const int measTypeNameCount = static_cast<int>(sizeof measTypeNames / sizeof measTypeNames[0]);
