// A compiled math or measurement program, as the compiler bridge hands it to
// the mapper and the mapper to the math block. The least form keeps the text
// it was compiled from; the run time destroys it through the virtual destructor.
#pragma once
#include <string>

class MathMeas_RTL_Data {
public:
    explicit MathMeas_RTL_Data(const char* source = "");
    virtual ~MathMeas_RTL_Data();

    MathMeas_RTL_Data(const MathMeas_RTL_Data&) = delete;
    MathMeas_RTL_Data& operator=(const MathMeas_RTL_Data&) = delete;

    const std::string& source() const { return source_; }

private:
    std::string source_;
};
