// The bodies that end a statement: they put the value or record the expression
// left on the value stack into the statement's target, through the adaptors; the
// histogram bodies hand the work to the source's conversion strategy.
#pragma once
#include "mathmeas/conversions/mathmeas_screen_adaptor.h"
#include "mathmeas/runtime/mathmeas_code.h"

constexpr uint32_t MATHMEAS_ASSIGN_CAPABILITIES = THREADED_REFERENCE_CODE | NONTHREADED_REFERENCE_CODE;   // 0x140
constexpr uint32_t MATHMEAS_MINMAX_ASSIGN_CAPABILITIES = MATHMEAS_ASSIGN_CAPABILITIES | TERMINATE_PER_ACQ_CODE;
constexpr uint32_t MATHMEAS_HISTO_ASSIGN_CAPABILITIES = NONTHREADED_REFERENCE_CODE | INITIALIZE_PER_ACQ_CODE;

// "=": the target's adaptor on top, the value under it.
class MathMeasVectorAssign : public MathMeasTokenCodeBody {
public:
    explicit MathMeasVectorAssign(uint32_t capabilities) : MathMeasTokenCodeBody(capabilities) {}
    MathMeasTokenCodeBody* clone() override { return new MathMeasVectorAssign(ulCapabilityList); }
    size_t howbig() override { return sizeof(MathMeasVectorAssign); }
    SnipletContext& scThreaded(SnipletContext& context) override;
    SnipletContext& scNonThreaded(SnipletContext& context) override;
};

// ".=": copies sample by sample in a threaded block, exchanges the two
// records' storage in a non-threaded one.
class MathMeasVectorDotAssign : public MathMeasTokenCodeBody {
public:
    explicit MathMeasVectorDotAssign(uint32_t capabilities) : MathMeasTokenCodeBody(capabilities) {}
    MathMeasTokenCodeBody* clone() override { return new MathMeasVectorDotAssign(ulCapabilityList); }
    size_t howbig() override { return sizeof(MathMeasVectorDotAssign); }
    SnipletContext& scThreaded(SnipletContext& context) override;
    SnipletContext& scNonThreaded(SnipletContext& context) override;
};

// ".=" of a constant: the value into the target in either block.
class MathMeasConstDotAssign : public MathMeasTokenCodeBody {
public:
    explicit MathMeasConstDotAssign(uint32_t capabilities) : MathMeasTokenCodeBody(capabilities) {}
    MathMeasTokenCodeBody* clone() override { return new MathMeasConstDotAssign(ulCapabilityList); }
    size_t howbig() override { return sizeof(MathMeasConstDotAssign); }
    SnipletContext& scThreaded(SnipletContext& context) override { return scRefGenericFn(context); }
    SnipletContext& scNonThreaded(SnipletContext& context) override { return scRefGenericFn(context); }
    SnipletContext& scRefGenericFn(SnipletContext& context);
};

// Beside the value assignment: orders the envelope pairs of the target after
// each frame and touches nothing otherwise.
class MathMeasMinMaxAssign : public MathMeasTokenCodeBody {
public:
    explicit MathMeasMinMaxAssign(uint32_t capabilities) : MathMeasTokenCodeBody(capabilities) {}
    MathMeasTokenCodeBody* clone() override { return new MathMeasMinMaxAssign(ulCapabilityList); }
    size_t howbig() override { return sizeof(MathMeasMinMaxAssign); }
    SnipletContext& scThreaded(SnipletContext& context) override { return context; }
    SnipletContext& scNonThreaded(SnipletContext& context) override { return context; }
    SnipletContext& scTerminatePerAcq(SnipletContext& context) override;
};

// "*=" and "/=": the source's adaptor on top, the histogram target under it.
// The screen adaptor is the source strategy's working geometry, kept from one
// acquisition to the next.
class MathMeasAssignHisto : public MathMeasTokenCodeBody {
public:
    explicit MathMeasAssignHisto(uint32_t capabilities) : MathMeasTokenCodeBody(capabilities) {}
    MathMeasTokenCodeBody* clone() override = 0;
    size_t howbig() override = 0;
    SnipletContext& scInitializePerAcq(SnipletContext& context) override;

    ScreenAdaptor sa;
};

class MathMeasAssignYTHisto : public MathMeasAssignHisto {
public:
    using MathMeasAssignHisto::MathMeasAssignHisto;
    MathMeasTokenCodeBody* clone() override { return new MathMeasAssignYTHisto(*this); }
    size_t howbig() override { return sizeof(MathMeasAssignYTHisto); }
    SnipletContext& scNonThreaded(SnipletContext& context) override;
};

class MathMeasAssignPixmapHisto : public MathMeasAssignHisto {
public:
    using MathMeasAssignHisto::MathMeasAssignHisto;
    MathMeasTokenCodeBody* clone() override { return new MathMeasAssignPixmapHisto(*this); }
    size_t howbig() override { return sizeof(MathMeasAssignPixmapHisto); }
    SnipletContext& scNonThreaded(SnipletContext& context) override;
};

// No library holds it: every pass is the interface's default.
class MathMeasScalarAssign : public MathMeasTokenCodeBody {
public:
    explicit MathMeasScalarAssign(uint32_t capabilities) : MathMeasTokenCodeBody(capabilities) {}
    MathMeasTokenCodeBody* clone() override { return new MathMeasScalarAssign(ulCapabilityList); }
    size_t howbig() override { return sizeof(MathMeasScalarAssign); }
};

extern MathMeasTokenCodeBody* ptcbMathMeasVectorAssign;
extern MathMeasTokenCodeBody* ptcbMathMeasVectorDotAssign;
extern MathMeasTokenCodeBody* ptcbMathMeasScalarAssign;
extern MathMeasTokenCodeBody* ptcbMathMeasConstDotAssign;
extern MathMeasTokenCodeBody* ptcbMathMeasMinMaxAssign;
extern MathMeasTokenCodeBody* ptcbMathMeasAssignYTHisto;
extern MathMeasTokenCodeBody* ptcbMathMeasAssignPixmapHisto;

MathMeasTokenCodeBody* MathMeasCreateVectorAssignCB();
MathMeasTokenCodeBody* MathMeasCreateVectorDotAssignCB();
MathMeasTokenCodeBody* MathMeasCreateScalarAssignCB();
MathMeasTokenCodeBody* MathMeasCreateConstDotAssignCB();
MathMeasTokenCodeBody* MathMeasCreateMinMaxAssignCB();
MathMeasTokenCodeBody* MathMeasCreateAssignYTHistoCB();
MathMeasTokenCodeBody* MathMeasCreateAssignPixmapHistoCB();
