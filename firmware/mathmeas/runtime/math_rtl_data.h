// A compiled math or measurement program, as the compiler bridge hands it to
// the mapper and the mapper to the math block. The least form keeps the text
// it was compiled from and the shape the executors need: the target slot, the
// source slots, how sources are read and the target consumed, the immediate and
// static flags and the number of code blocks. A program made from its text alone
// takes its shape from the text ("MATH1=CH1+CH2": target slot 5, sources 1 and
// 2). The run time destroys it through the virtual destructor.
#pragma once
#include <cstdint>
#include <string>

constexpr int32_t MATHMEAS_MAX_SOURCES = 10;

struct MathMeasProgramShape {
    uint32_t target = 0;                           // slot id, 0 when the text names none
    uint16_t sourceCount = 0;
    uint32_t sources[MATHMEAS_MAX_SOURCES] = {};   // slot ids
    uint16_t readMode = 1;                         // 0 undefined, 1 asynchronous, 2 synchronous
    uint16_t consumptionMode = 0;                  // 1: the target waits until consumed
    bool immediate = false;                        // the immediate and snapshot measurement
    bool staticTarget = false;                     // the target waveform set is static
    int32_t codeBlockCount = 1;
    uint32_t targetSamples = 1024;                 // 16-bit samples of the target's waveform
};

class MathMeas_RTL_Data {
public:
    explicit MathMeas_RTL_Data(const char* source = "");
    MathMeas_RTL_Data(const char* source, const MathMeasProgramShape& shape);
    virtual ~MathMeas_RTL_Data();

    MathMeas_RTL_Data(const MathMeas_RTL_Data&) = delete;
    MathMeas_RTL_Data& operator=(const MathMeas_RTL_Data&) = delete;

    const std::string& source() const { return source_; }
    const MathMeasProgramShape& shape() const { return shape_; }
    // A separate object with the same text and shape.
    MathMeas_RTL_Data* copy() const { return new MathMeas_RTL_Data(source_.c_str(), shape_); }

private:
    std::string source_;
    MathMeasProgramShape shape_;
};

// The shape a program's text gives: "MATHm=" targets slot 4 + m, "MEASk=" slot
// 13 + k (k 0 the immediate measurement), "HISTO" slot 22; every CHn, MATHn and
// REFn of the body is a source (slots n, 4 + n, 8 + n), in order, once each. A
// program without sources, or reading references only, is static.
MathMeasProgramShape mathMeasShapeOfText(const std::string& text);
