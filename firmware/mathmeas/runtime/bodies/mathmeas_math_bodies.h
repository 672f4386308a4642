// The operator, comparison and single-argument function bodies: each pops its
// operands from the value stack and pushes one double. A scalar class and its
// vector twin run the same pass; they differ in their capability lists (scalar
// 0xA0: threaded and non-threaded blocks; vector 0x20: threaded blocks only).
#pragma once
#include "mathmeas/runtime/mathmeas_code.h"

constexpr uint32_t MATHMEAS_SCALAR_CAPABILITIES = THREADED_CODE | NONTHREADED_CODE;   // 0xA0
constexpr uint32_t MATHMEAS_VECTOR_CAPABILITIES = THREADED_CODE;                      // 0x20

// Declares a body class whose passes run Pass.
#define MATHMEAS_BODY_CLASS(Name)                                                          \
    class Name : public MathMeasTokenCodeBody {                                            \
    public:                                                                                \
        explicit Name(uint32_t capabilities) : MathMeasTokenCodeBody(capabilities) {}      \
        ~Name() override = default;                                                        \
        MathMeasTokenCodeBody* clone() override { return new Name(ulCapabilityList); }    \
        size_t howbig() override { return sizeof(Name); }                                  \
        SnipletContext& scThreaded(SnipletContext& context) override;                      \
        SnipletContext& scNonThreaded(SnipletContext& context) override;                   \
    }
// The vector twin: no non-threaded pass.
#define MATHMEAS_VECTOR_BODY_CLASS(Name)                                                   \
    class Name : public MathMeasTokenCodeBody {                                            \
    public:                                                                                \
        explicit Name(uint32_t capabilities) : MathMeasTokenCodeBody(capabilities) {}      \
        ~Name() override = default;                                                        \
        MathMeasTokenCodeBody* clone() override { return new Name(ulCapabilityList); }    \
        size_t howbig() override { return sizeof(Name); }                                  \
        SnipletContext& scThreaded(SnipletContext& context) override;                      \
    }

MATHMEAS_BODY_CLASS(MathMeasNullOp);
MATHMEAS_BODY_CLASS(MathMeasUnaryMinus);
MATHMEAS_BODY_CLASS(MathMeasUnaryPlus);
MATHMEAS_BODY_CLASS(MathMeasScalarDiv);
MATHMEAS_VECTOR_BODY_CLASS(MathMeasVectorDiv);
MATHMEAS_BODY_CLASS(MathMeasScalarMult);
MATHMEAS_VECTOR_BODY_CLASS(MathMeasVectorMult);
MATHMEAS_BODY_CLASS(MathMeasScalarMinus);
MATHMEAS_VECTOR_BODY_CLASS(MathMeasVectorMinus);
MATHMEAS_BODY_CLASS(MathMeasScalarPlus);
MATHMEAS_VECTOR_BODY_CLASS(MathMeasVectorPlus);
MATHMEAS_BODY_CLASS(MathMeasScalarMaxOp);
MATHMEAS_VECTOR_BODY_CLASS(MathMeasVectorMaxOp);
MATHMEAS_BODY_CLASS(MathMeasScalarMinOp);
MATHMEAS_VECTOR_BODY_CLASS(MathMeasVectorMinOp);
MATHMEAS_BODY_CLASS(MathMeasScalarExp);
MATHMEAS_VECTOR_BODY_CLASS(MathMeasVectorExp);
MATHMEAS_BODY_CLASS(MathMeasScalarLn);
MATHMEAS_VECTOR_BODY_CLASS(MathMeasVectorLn);
MATHMEAS_BODY_CLASS(MathMeasScalarLog);
MATHMEAS_VECTOR_BODY_CLASS(MathMeasVectorLog);
MATHMEAS_BODY_CLASS(MathMeasScalarSqrt);
MATHMEAS_VECTOR_BODY_CLASS(MathMeasVectorSqrt);
MATHMEAS_BODY_CLASS(MathMeasScalarCeil);
MATHMEAS_VECTOR_BODY_CLASS(MathMeasVectorCeil);
MATHMEAS_BODY_CLASS(MathMeasScalarFloor);
MATHMEAS_VECTOR_BODY_CLASS(MathMeasVectorFloor);
MATHMEAS_BODY_CLASS(MathMeasScalarFabs);
MATHMEAS_VECTOR_BODY_CLASS(MathMeasVectorFabs);
MATHMEAS_BODY_CLASS(MathMeasScalarASin);
MATHMEAS_VECTOR_BODY_CLASS(MathMeasVectorASin);
MATHMEAS_BODY_CLASS(MathMeasScalarACos);
MATHMEAS_VECTOR_BODY_CLASS(MathMeasVectorACos);
MATHMEAS_BODY_CLASS(MathMeasScalarATan);
MATHMEAS_VECTOR_BODY_CLASS(MathMeasVectorATan);
MATHMEAS_BODY_CLASS(MathMeasScalarSin);
MATHMEAS_VECTOR_BODY_CLASS(MathMeasVectorSin);
MATHMEAS_BODY_CLASS(MathMeasScalarCos);
MATHMEAS_VECTOR_BODY_CLASS(MathMeasVectorCos);
MATHMEAS_BODY_CLASS(MathMeasScalarTan);
MATHMEAS_VECTOR_BODY_CLASS(MathMeasVectorTan);
MATHMEAS_BODY_CLASS(MathMeasScalarSinh);
MATHMEAS_VECTOR_BODY_CLASS(MathMeasVectorSinh);
MATHMEAS_BODY_CLASS(MathMeasScalarCosh);
MATHMEAS_VECTOR_BODY_CLASS(MathMeasVectorCosh);
MATHMEAS_BODY_CLASS(MathMeasScalarTanh);
MATHMEAS_VECTOR_BODY_CLASS(MathMeasVectorTanh);
MATHMEAS_BODY_CLASS(MathMeasScalarLessThan);
MATHMEAS_VECTOR_BODY_CLASS(MathMeasVectorLessThan);
MATHMEAS_BODY_CLASS(MathMeasScalarLessThanEq);
MATHMEAS_VECTOR_BODY_CLASS(MathMeasVectorLessThanEq);
MATHMEAS_BODY_CLASS(MathMeasScalarGreaterThan);
MATHMEAS_VECTOR_BODY_CLASS(MathMeasVectorGreaterThan);
MATHMEAS_BODY_CLASS(MathMeasScalarGreaterThanEq);
MATHMEAS_VECTOR_BODY_CLASS(MathMeasVectorGreaterThanEq);
MATHMEAS_BODY_CLASS(MathMeasScalarEquivalent);
MATHMEAS_VECTOR_BODY_CLASS(MathMeasVectorEquivalent);
MATHMEAS_BODY_CLASS(MathMeasScalarNotEquivalent);
MATHMEAS_VECTOR_BODY_CLASS(MathMeasVectorNotEquivalent);

// The prototypes, set once by their factories and only read afterwards.
extern MathMeasTokenCodeBody* ptcbMathMeasNullOp;
extern MathMeasTokenCodeBody* ptcbMathMeasScalarUnaryMinus;
extern MathMeasTokenCodeBody* ptcbMathMeasVectorUnaryMinus;
extern MathMeasTokenCodeBody* ptcbMathMeasScalarUnaryPlus;
extern MathMeasTokenCodeBody* ptcbMathMeasVectorUnaryPlus;
extern MathMeasTokenCodeBody* ptcbMathMeasScalarDiv;
extern MathMeasTokenCodeBody* ptcbMathMeasVectorDiv;
extern MathMeasTokenCodeBody* ptcbMathMeasScalarMult;
extern MathMeasTokenCodeBody* ptcbMathMeasVectorMult;
extern MathMeasTokenCodeBody* ptcbMathMeasScalarMinus;
extern MathMeasTokenCodeBody* ptcbMathMeasVectorMinus;
extern MathMeasTokenCodeBody* ptcbMathMeasScalarPlus;
extern MathMeasTokenCodeBody* ptcbMathMeasVectorPlus;
extern MathMeasTokenCodeBody* ptcbMathMeasScalarMaxOp;
extern MathMeasTokenCodeBody* ptcbMathMeasVectorMaxOp;
extern MathMeasTokenCodeBody* ptcbMathMeasScalarMinOp;
extern MathMeasTokenCodeBody* ptcbMathMeasVectorMinOp;
extern MathMeasTokenCodeBody* ptcbMathMeasScalarExp;
extern MathMeasTokenCodeBody* ptcbMathMeasVectorExp;
extern MathMeasTokenCodeBody* ptcbMathMeasScalarLn;
extern MathMeasTokenCodeBody* ptcbMathMeasVectorLn;
extern MathMeasTokenCodeBody* ptcbMathMeasScalarLog;
extern MathMeasTokenCodeBody* ptcbMathMeasVectorLog;
extern MathMeasTokenCodeBody* ptcbMathMeasScalarSqrt;
extern MathMeasTokenCodeBody* ptcbMathMeasVectorSqrt;
extern MathMeasTokenCodeBody* ptcbMathMeasScalarCeil;
extern MathMeasTokenCodeBody* ptcbMathMeasVectorCeil;
extern MathMeasTokenCodeBody* ptcbMathMeasScalarFloor;
extern MathMeasTokenCodeBody* ptcbMathMeasVectorFloor;
extern MathMeasTokenCodeBody* ptcbMathMeasScalarFabs;
extern MathMeasTokenCodeBody* ptcbMathMeasVectorFabs;
extern MathMeasTokenCodeBody* ptcbMathMeasScalarASin;
extern MathMeasTokenCodeBody* ptcbMathMeasVectorASin;
extern MathMeasTokenCodeBody* ptcbMathMeasScalarACos;
extern MathMeasTokenCodeBody* ptcbMathMeasVectorACos;
extern MathMeasTokenCodeBody* ptcbMathMeasScalarATan;
extern MathMeasTokenCodeBody* ptcbMathMeasVectorATan;
extern MathMeasTokenCodeBody* ptcbMathMeasScalarSin;
extern MathMeasTokenCodeBody* ptcbMathMeasVectorSin;
extern MathMeasTokenCodeBody* ptcbMathMeasScalarCos;
extern MathMeasTokenCodeBody* ptcbMathMeasVectorCos;
extern MathMeasTokenCodeBody* ptcbMathMeasScalarTan;
extern MathMeasTokenCodeBody* ptcbMathMeasVectorTan;
extern MathMeasTokenCodeBody* ptcbMathMeasScalarSinh;
extern MathMeasTokenCodeBody* ptcbMathMeasVectorSinh;
extern MathMeasTokenCodeBody* ptcbMathMeasScalarCosh;
extern MathMeasTokenCodeBody* ptcbMathMeasVectorCosh;
extern MathMeasTokenCodeBody* ptcbMathMeasScalarTanh;
extern MathMeasTokenCodeBody* ptcbMathMeasVectorTanh;
extern MathMeasTokenCodeBody* ptcbMathMeasScalarLessThan;
extern MathMeasTokenCodeBody* ptcbMathMeasVectorLessThan;
extern MathMeasTokenCodeBody* ptcbMathMeasScalarLessThanEq;
extern MathMeasTokenCodeBody* ptcbMathMeasVectorLessThanEq;
extern MathMeasTokenCodeBody* ptcbMathMeasScalarGreaterThan;
extern MathMeasTokenCodeBody* ptcbMathMeasVectorGreaterThan;
extern MathMeasTokenCodeBody* ptcbMathMeasScalarGreaterThanEq;
extern MathMeasTokenCodeBody* ptcbMathMeasVectorGreaterThanEq;
extern MathMeasTokenCodeBody* ptcbMathMeasScalarEquivalent;
extern MathMeasTokenCodeBody* ptcbMathMeasVectorEquivalent;
extern MathMeasTokenCodeBody* ptcbMathMeasScalarNotEquivalent;
extern MathMeasTokenCodeBody* ptcbMathMeasVectorNotEquivalent;

MathMeasTokenCodeBody* MathMeasCreateNullOpCB();
// Both create two bodies (scalar and vector role) and return the second.
MathMeasTokenCodeBody* MathMeasCreateUnaryMinusCB();
MathMeasTokenCodeBody* MathMeasCreateUnaryPlusCB();
MathMeasTokenCodeBody* MathMeasCreateScalarDivCB();
MathMeasTokenCodeBody* MathMeasCreateVectorDivCB();
MathMeasTokenCodeBody* MathMeasCreateScalarMultCB();
MathMeasTokenCodeBody* MathMeasCreateVectorMultCB();
MathMeasTokenCodeBody* MathMeasCreateScalarMinusCB();
MathMeasTokenCodeBody* MathMeasCreateVectorMinusCB();
MathMeasTokenCodeBody* MathMeasCreateScalarPlusCB();
MathMeasTokenCodeBody* MathMeasCreateVectorPlusCB();
MathMeasTokenCodeBody* MathMeasCreateScalarMaxOpCB();
MathMeasTokenCodeBody* MathMeasCreateVectorMaxOpCB();
MathMeasTokenCodeBody* MathMeasCreateScalarMinOpCB();
MathMeasTokenCodeBody* MathMeasCreateVectorMinOpCB();
MathMeasTokenCodeBody* MathMeasCreateScalarExpCB();
MathMeasTokenCodeBody* MathMeasCreateVectorExpCB();
MathMeasTokenCodeBody* MathMeasCreateScalarLnCB();
MathMeasTokenCodeBody* MathMeasCreateVectorLnCB();
MathMeasTokenCodeBody* MathMeasCreateScalarLogCB();
MathMeasTokenCodeBody* MathMeasCreateVectorLogCB();
MathMeasTokenCodeBody* MathMeasCreateScalarSqrtCB();
MathMeasTokenCodeBody* MathMeasCreateVectorSqrtCB();
MathMeasTokenCodeBody* MathMeasCreateScalarCeilCB();
MathMeasTokenCodeBody* MathMeasCreateVectorCeilCB();
MathMeasTokenCodeBody* MathMeasCreateScalarFloorCB();
MathMeasTokenCodeBody* MathMeasCreateVectorFloorCB();
MathMeasTokenCodeBody* MathMeasCreateScalarFabsCB();
MathMeasTokenCodeBody* MathMeasCreateVectorFabsCB();
MathMeasTokenCodeBody* MathMeasCreateScalarASinCB();
MathMeasTokenCodeBody* MathMeasCreateVectorASinCB();
MathMeasTokenCodeBody* MathMeasCreateScalarACosCB();
MathMeasTokenCodeBody* MathMeasCreateVectorACosCB();
MathMeasTokenCodeBody* MathMeasCreateScalarATanCB();
MathMeasTokenCodeBody* MathMeasCreateVectorATanCB();
MathMeasTokenCodeBody* MathMeasCreateScalarSinCB();
MathMeasTokenCodeBody* MathMeasCreateVectorSinCB();
MathMeasTokenCodeBody* MathMeasCreateScalarCosCB();
MathMeasTokenCodeBody* MathMeasCreateVectorCosCB();
MathMeasTokenCodeBody* MathMeasCreateScalarTanCB();
MathMeasTokenCodeBody* MathMeasCreateVectorTanCB();
MathMeasTokenCodeBody* MathMeasCreateScalarSinhCB();
MathMeasTokenCodeBody* MathMeasCreateVectorSinhCB();
MathMeasTokenCodeBody* MathMeasCreateScalarCoshCB();
MathMeasTokenCodeBody* MathMeasCreateVectorCoshCB();
MathMeasTokenCodeBody* MathMeasCreateScalarTanhCB();
MathMeasTokenCodeBody* MathMeasCreateVectorTanhCB();
MathMeasTokenCodeBody* MathMeasCreateScalarLessThanCB();
MathMeasTokenCodeBody* MathMeasCreateVectorLessThanCB();
MathMeasTokenCodeBody* MathMeasCreateScalarLessThanEqCB();
MathMeasTokenCodeBody* MathMeasCreateVectorLessThanEqCB();
MathMeasTokenCodeBody* MathMeasCreateScalarGreaterThanCB();
MathMeasTokenCodeBody* MathMeasCreateVectorGreaterThanCB();
MathMeasTokenCodeBody* MathMeasCreateScalarGreaterThanEqCB();
MathMeasTokenCodeBody* MathMeasCreateVectorGreaterThanEqCB();
MathMeasTokenCodeBody* MathMeasCreateScalarEquivalentCB();
MathMeasTokenCodeBody* MathMeasCreateVectorEquivalentCB();
MathMeasTokenCodeBody* MathMeasCreateScalarNotEquivalentCB();
MathMeasTokenCodeBody* MathMeasCreateVectorNotEquivalentCB();

// Every prototype of these bodies, in library order; the assignment bodies
// join it when they exist.
void MathMeasCreateMathTemplateCB();
