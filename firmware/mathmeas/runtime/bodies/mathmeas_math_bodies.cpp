/*
 * Evaluates the arithmetic, function and comparison operators of math expressions on the value
 * stack held by the SnipletContext. Apart from the null operator and the unary signs, each
 * operator has a small pass function that gives a lambda to binaryPass or unaryPass; these pop the
 * operands and push one result, and the class methods only forward to the pass. Scalar classes
 * define both a threaded and a non-threaded method here, Vector classes the threaded one alone.
 * MathMeasCreateMathTemplateCB builds these bodies together with the assignment bodies and leaves
 * them in global pointers.
 */
#include "mathmeas/runtime/bodies/mathmeas_math_bodies.h"

#include "mathmeas/runtime/bodies/mathmeas_assign_bodies.h"

#include <cmath>

#include "mathmeas/runtime/mathmeas_templates.h"
#include "platform/numeric/num_utils.h"
#include "shellSym.h"

namespace {

// The top of the stack is the right operand; no operand is tested.
template <typename F>
inline SnipletContext& binaryPass(SnipletContext& context, F f)
{
    MathMeasStack* stack = context.pExecutionStack;
    // The two pops must stay separate statements. Written as arguments of one call, their order
    // would be unspecified and l and r could change places, which matters for division,
    // subtraction and the ordering comparisons.
    const double r = stack->dPop();
    const double l = stack->dPop();
    // Two values go and one comes, so each binary operator leaves the stack one entry lower: 6
    // under 3 becomes the single value 2 for a division.
    stack->push(f(l, r));
    return context;
}

// Replaces the top of the stack with f of it, so the depth is the same before and after. The pop
// is an argument of push and is therefore complete before push runs. At least one value must be on
// the stack.
template <typename F>
inline SnipletContext& unaryPass(SnipletContext& context, F f)
{
    MathMeasStack* stack = context.pExecutionStack;
    stack->push(f(stack->dPop()));
    return context;
}

}  // namespace

// Neither pass touches the stack, so the value an earlier body left there goes on unchanged to the
// next one.
SnipletContext& MathMeasNullOp::scThreaded(SnipletContext& context) { return context; }
SnipletContext& MathMeasNullOp::scNonThreaded(SnipletContext& context) { return context; }
// One class serves the scalar and the vector form of the sign; the two differ only in which global
// pointer refers to the body. Negating 0.0 gives -0.0, which still compares equal to 0.0.
SnipletContext& MathMeasUnaryMinus::scThreaded(SnipletContext& context)
{
    return unaryPass(context, [](double x) { return -x; });
}
// Forwards through the virtual scThreaded, so a derived class that overrides scThreaded changes
// this pass as well.
SnipletContext& MathMeasUnaryMinus::scNonThreaded(SnipletContext& context) { return scThreaded(context); }
SnipletContext& MathMeasUnaryPlus::scThreaded(SnipletContext& context)
{
    // Pops the value and pushes it back as it was. Unlike the null operator this needs an operand
    // on the stack, although the result is the same number.
    return unaryPass(context, [](double x) { return x; });
}
SnipletContext& MathMeasUnaryPlus::scNonThreaded(SnipletContext& context) { return scThreaded(context); }

namespace {
// The left operand is the one pushed first: 6 then 3 gives 2. A zero divisor is not caught; with
// IEEE doubles 1 / 0 gives infinity and 0 / 0 gives NaN, and the result goes on to the next
// operator.
inline SnipletContext& passDiv(SnipletContext& context) { return binaryPass(context, [](double l, double r) { return l / r; }); }
}  // namespace
SnipletContext& MathMeasScalarDiv::scThreaded(SnipletContext& context) { return passDiv(context); }
// The scalar form runs the same pass in both kinds of block, so a constant expression gives the
// same number in either.
SnipletContext& MathMeasScalarDiv::scNonThreaded(SnipletContext& context) { return passDiv(context); }
// The vector class has no non-threaded method here: its operands are single sample values on the
// stack, taken in the threaded block.
SnipletContext& MathMeasVectorDiv::scThreaded(SnipletContext& context) { return passDiv(context); }

namespace {
// The operand order does not affect the product. A result too large for a double becomes infinity,
// and infinity times 0 gives NaN.
inline SnipletContext& passMult(SnipletContext& context) { return binaryPass(context, [](double l, double r) { return l * r; }); }
}  // namespace
SnipletContext& MathMeasScalarMult::scThreaded(SnipletContext& context) { return passMult(context); }
SnipletContext& MathMeasScalarMult::scNonThreaded(SnipletContext& context) { return passMult(context); }
SnipletContext& MathMeasVectorMult::scThreaded(SnipletContext& context) { return passMult(context); }

namespace {
// Order counts: 5 pushed first and 2 second gives 3, while the reverse gives -3. Subtracting
// infinity from infinity gives NaN.
inline SnipletContext& passMinus(SnipletContext& context) { return binaryPass(context, [](double l, double r) { return l - r; }); }
}  // namespace
SnipletContext& MathMeasScalarMinus::scThreaded(SnipletContext& context) { return passMinus(context); }
SnipletContext& MathMeasScalarMinus::scNonThreaded(SnipletContext& context) { return passMinus(context); }
SnipletContext& MathMeasVectorMinus::scThreaded(SnipletContext& context) { return passMinus(context); }

namespace {
// Works in double like the other passes, so a float sample is not rounded back to float between
// two operators of one expression.
inline SnipletContext& passPlus(SnipletContext& context) { return binaryPass(context, [](double l, double r) { return l + r; }); }
}  // namespace
SnipletContext& MathMeasScalarPlus::scThreaded(SnipletContext& context) { return passPlus(context); }
SnipletContext& MathMeasScalarPlus::scNonThreaded(SnipletContext& context) { return passPlus(context); }
SnipletContext& MathMeasVectorPlus::scThreaded(SnipletContext& context) { return passPlus(context); }

namespace {
// The right operand wins only if it is strictly greater, so a tie keeps the left one. A comparison
// with NaN is false, which also keeps the left: 3 with NaN on the right gives 3, but NaN on the
// left with 3 gives NaN. std::fmax would return 3 in both cases.
inline SnipletContext& passMaxOp(SnipletContext& context) { return binaryPass(context, [](double l, double r) { return r > l ? r : l; }); }
}  // namespace
SnipletContext& MathMeasScalarMaxOp::scThreaded(SnipletContext& context) { return passMaxOp(context); }
SnipletContext& MathMeasScalarMaxOp::scNonThreaded(SnipletContext& context) { return passMaxOp(context); }
SnipletContext& MathMeasVectorMaxOp::scThreaded(SnipletContext& context) { return passMaxOp(context); }

namespace {
// Mirrors the maximum: the right operand is taken only if strictly smaller, and a tie or a NaN on
// either side keeps the left one. Turning the comparison round would change which operand survives
// a NaN.
inline SnipletContext& passMinOp(SnipletContext& context) { return binaryPass(context, [](double l, double r) { return r < l ? r : l; }); }
}  // namespace
SnipletContext& MathMeasScalarMinOp::scThreaded(SnipletContext& context) { return passMinOp(context); }
SnipletContext& MathMeasScalarMinOp::scNonThreaded(SnipletContext& context) { return passMinOp(context); }
SnipletContext& MathMeasVectorMinOp::scThreaded(SnipletContext& context) { return passMinOp(context); }

namespace {
// Grows past the range of a double for arguments above about 709.78 and then gives infinity; large
// negative arguments fall towards 0 and end there.
inline SnipletContext& passExp(SnipletContext& context) { return unaryPass(context, [](double x) { return std::exp(x); }); }
}  // namespace
SnipletContext& MathMeasScalarExp::scThreaded(SnipletContext& context) { return passExp(context); }
SnipletContext& MathMeasScalarExp::scNonThreaded(SnipletContext& context) { return passExp(context); }
SnipletContext& MathMeasVectorExp::scThreaded(SnipletContext& context) { return passExp(context); }

namespace {
// Natural logarithm; the base 10 form is passLog. An argument of 0 gives minus infinity and a
// negative one gives NaN, so a record that crosses zero yields such samples.
inline SnipletContext& passLn(SnipletContext& context) { return unaryPass(context, [](double x) { return std::log(x); }); }
}  // namespace
SnipletContext& MathMeasScalarLn::scThreaded(SnipletContext& context) { return passLn(context); }
SnipletContext& MathMeasScalarLn::scNonThreaded(SnipletContext& context) { return passLn(context); }
SnipletContext& MathMeasVectorLn::scThreaded(SnipletContext& context) { return passLn(context); }

namespace {
// Base 10, although the class is named plain Log: 1000 gives 3 and 0.01 gives -2. Zero and
// negative arguments behave as in passLn.
inline SnipletContext& passLog(SnipletContext& context) { return unaryPass(context, [](double x) { return std::log10(x); }); }
}  // namespace
SnipletContext& MathMeasScalarLog::scThreaded(SnipletContext& context) { return passLog(context); }
SnipletContext& MathMeasScalarLog::scNonThreaded(SnipletContext& context) { return passLog(context); }
SnipletContext& MathMeasVectorLog::scThreaded(SnipletContext& context) { return passLog(context); }

namespace {
// A negative argument gives NaN and is not clamped to 0, so a small negative rounding error in a
// difference shows up as NaN: 9 gives 3, -1e-18 gives NaN.
inline SnipletContext& passSqrt(SnipletContext& context) { return unaryPass(context, [](double x) { return std::sqrt(x); }); }
}  // namespace
SnipletContext& MathMeasScalarSqrt::scThreaded(SnipletContext& context) { return passSqrt(context); }
SnipletContext& MathMeasScalarSqrt::scNonThreaded(SnipletContext& context) { return passSqrt(context); }
SnipletContext& MathMeasVectorSqrt::scThreaded(SnipletContext& context) { return passSqrt(context); }

namespace {
// Calls instfw::ceil and not the std function, unlike most of the other function passes. The floor
// pass does the same, so the two should be changed together if at all.
inline SnipletContext& passCeil(SnipletContext& context) { return unaryPass(context, [](double x) { return instfw::ceil(x); }); }
}  // namespace
SnipletContext& MathMeasScalarCeil::scThreaded(SnipletContext& context) { return passCeil(context); }
SnipletContext& MathMeasScalarCeil::scNonThreaded(SnipletContext& context) { return passCeil(context); }
SnipletContext& MathMeasVectorCeil::scThreaded(SnipletContext& context) { return passCeil(context); }

namespace {
// Uses the instfw routine as the partner of passCeil. The result stays a double on the stack and
// is not converted to an integer type here.
inline SnipletContext& passFloor(SnipletContext& context) { return unaryPass(context, [](double x) { return instfw::floor(x); }); }
}  // namespace
SnipletContext& MathMeasScalarFloor::scThreaded(SnipletContext& context) { return passFloor(context); }
SnipletContext& MathMeasScalarFloor::scNonThreaded(SnipletContext& context) { return passFloor(context); }
SnipletContext& MathMeasVectorFloor::scThreaded(SnipletContext& context) { return passFloor(context); }

namespace {
// The std overload for double keeps the fraction, which an integer abs would lose: -2.5 gives 2.5.
// A negative zero becomes a positive one, and NaN stays NaN.
inline SnipletContext& passFabs(SnipletContext& context) { return unaryPass(context, [](double x) { return std::fabs(x); }); }
}  // namespace
SnipletContext& MathMeasScalarFabs::scThreaded(SnipletContext& context) { return passFabs(context); }
SnipletContext& MathMeasScalarFabs::scNonThreaded(SnipletContext& context) { return passFabs(context); }
SnipletContext& MathMeasVectorFabs::scThreaded(SnipletContext& context) { return passFabs(context); }

namespace {
// The result is in radians from -pi/2 to pi/2. Arguments outside -1 to 1 give NaN, so a ratio that
// rounding pushes just past 1 has no angle.
inline SnipletContext& passASin(SnipletContext& context) { return unaryPass(context, [](double x) { return std::asin(x); }); }
}  // namespace
SnipletContext& MathMeasScalarASin::scThreaded(SnipletContext& context) { return passASin(context); }
SnipletContext& MathMeasScalarASin::scNonThreaded(SnipletContext& context) { return passASin(context); }
SnipletContext& MathMeasVectorASin::scThreaded(SnipletContext& context) { return passASin(context); }

namespace {
// Takes the same range of arguments as the arcsine but returns 0 to pi: 1 gives 0 and -1 gives pi.
// Outside -1 to 1 the result is NaN.
inline SnipletContext& passACos(SnipletContext& context) { return unaryPass(context, [](double x) { return std::acos(x); }); }
}  // namespace
SnipletContext& MathMeasScalarACos::scThreaded(SnipletContext& context) { return passACos(context); }
SnipletContext& MathMeasScalarACos::scNonThreaded(SnipletContext& context) { return passACos(context); }
SnipletContext& MathMeasVectorACos::scThreaded(SnipletContext& context) { return passACos(context); }

namespace {
// Accepts the whole range of doubles, with infinities giving plus or minus pi/2. With a single
// argument the quadrant is lost: the ratio y / x gives the same angle for (1, 1) and (-1, -1),
// namely pi/4.
inline SnipletContext& passATan(SnipletContext& context) { return unaryPass(context, [](double x) { return std::atan(x); }); }
}  // namespace
SnipletContext& MathMeasScalarATan::scThreaded(SnipletContext& context) { return passATan(context); }
SnipletContext& MathMeasScalarATan::scNonThreaded(SnipletContext& context) { return passATan(context); }
SnipletContext& MathMeasVectorATan::scThreaded(SnipletContext& context) { return passATan(context); }

namespace {
// The argument is in radians and no conversion from degrees is made here: 90 is taken as 90
// radians, while pi/2 gives 1. An infinite argument gives NaN.
inline SnipletContext& passSin(SnipletContext& context) { return unaryPass(context, [](double x) { return std::sin(x); }); }
}  // namespace
SnipletContext& MathMeasScalarSin::scThreaded(SnipletContext& context) { return passSin(context); }
SnipletContext& MathMeasScalarSin::scNonThreaded(SnipletContext& context) { return passSin(context); }
SnipletContext& MathMeasVectorSin::scThreaded(SnipletContext& context) { return passSin(context); }

namespace {
// Radians again, with 0 giving 1. For very large arguments neighbouring doubles lie further apart
// than one period, so the phase carries no meaning there.
inline SnipletContext& passCos(SnipletContext& context) { return unaryPass(context, [](double x) { return std::cos(x); }); }
}  // namespace
SnipletContext& MathMeasScalarCos::scThreaded(SnipletContext& context) { return passCos(context); }
SnipletContext& MathMeasScalarCos::scNonThreaded(SnipletContext& context) { return passCos(context); }
SnipletContext& MathMeasVectorCos::scThreaded(SnipletContext& context) { return passCos(context); }

namespace {
// Near odd multiples of pi/2 the result becomes very large but stays finite, since no double
// equals pi/2 exactly. A result scaled from such samples is ruled by these peaks.
inline SnipletContext& passTan(SnipletContext& context) { return unaryPass(context, [](double x) { return std::tan(x); }); }
}  // namespace
SnipletContext& MathMeasScalarTan::scThreaded(SnipletContext& context) { return passTan(context); }
SnipletContext& MathMeasScalarTan::scNonThreaded(SnipletContext& context) { return passTan(context); }
SnipletContext& MathMeasVectorTan::scThreaded(SnipletContext& context) { return passTan(context); }

namespace {
// Odd function that keeps the sign of its argument. It passes the range of a double at about 710
// in size and then gives an infinity of that sign.
inline SnipletContext& passSinh(SnipletContext& context) { return unaryPass(context, [](double x) { return std::sinh(x); }); }
}  // namespace
SnipletContext& MathMeasScalarSinh::scThreaded(SnipletContext& context) { return passSinh(context); }
SnipletContext& MathMeasScalarSinh::scNonThreaded(SnipletContext& context) { return passSinh(context); }
SnipletContext& MathMeasVectorSinh::scThreaded(SnipletContext& context) { return passSinh(context); }

namespace {
// Even function with its minimum of 1 at 0. It overflows at about the same size as the hyperbolic
// sine, but to positive infinity on both sides.
inline SnipletContext& passCosh(SnipletContext& context) { return unaryPass(context, [](double x) { return std::cosh(x); }); }
}  // namespace
SnipletContext& MathMeasScalarCosh::scThreaded(SnipletContext& context) { return passCosh(context); }
SnipletContext& MathMeasScalarCosh::scNonThreaded(SnipletContext& context) { return passCosh(context); }
SnipletContext& MathMeasVectorCosh::scThreaded(SnipletContext& context) { return passCosh(context); }

namespace {
// Stays between -1 and 1 for each finite or infinite argument, so unlike the two passes before it
// this one cannot overflow; by about 20 the result has rounded to exactly 1.
inline SnipletContext& passTanh(SnipletContext& context) { return unaryPass(context, [](double x) { return std::tanh(x); }); }
}  // namespace
SnipletContext& MathMeasScalarTanh::scThreaded(SnipletContext& context) { return passTanh(context); }
SnipletContext& MathMeasScalarTanh::scNonThreaded(SnipletContext& context) { return passTanh(context); }
SnipletContext& MathMeasVectorTanh::scThreaded(SnipletContext& context) { return passTanh(context); }

namespace {
// Comparisons push 1.0 or 0.0 as ordinary numbers, so the result can be an operand of further
// arithmetic: 2 under 3 gives 1.0, and multiplying a sample by it keeps or blanks that sample.
// With NaN on either side the result is 0.0.
inline SnipletContext& passLessThan(SnipletContext& context) { return binaryPass(context, [](double l, double r) { return l < r ? 1.0 : 0.0; }); }
}  // namespace
SnipletContext& MathMeasScalarLessThan::scThreaded(SnipletContext& context) { return passLessThan(context); }
SnipletContext& MathMeasScalarLessThan::scNonThreaded(SnipletContext& context) { return passLessThan(context); }
SnipletContext& MathMeasVectorLessThan::scThreaded(SnipletContext& context) { return passLessThan(context); }

namespace {
// Gives 1.0 for equal operands, where passLessThan gives 0.0. It is not the opposite of
// passGreaterThan once NaN is involved, because both then give 0.0.
inline SnipletContext& passLessThanEq(SnipletContext& context) { return binaryPass(context, [](double l, double r) { return l <= r ? 1.0 : 0.0; }); }
}  // namespace
SnipletContext& MathMeasScalarLessThanEq::scThreaded(SnipletContext& context) { return passLessThanEq(context); }
SnipletContext& MathMeasScalarLessThanEq::scNonThreaded(SnipletContext& context) { return passLessThanEq(context); }
SnipletContext& MathMeasVectorLessThanEq::scThreaded(SnipletContext& context) { return passLessThanEq(context); }

namespace {
// Tests the first pushed operand against the second: 3 under 2 gives 1.0, 2 under 3 and 2 under 2
// give 0.0.
inline SnipletContext& passGreaterThan(SnipletContext& context) { return binaryPass(context, [](double l, double r) { return l > r ? 1.0 : 0.0; }); }
}  // namespace
SnipletContext& MathMeasScalarGreaterThan::scThreaded(SnipletContext& context) { return passGreaterThan(context); }
SnipletContext& MathMeasScalarGreaterThan::scNonThreaded(SnipletContext& context) { return passGreaterThan(context); }
SnipletContext& MathMeasVectorGreaterThan::scThreaded(SnipletContext& context) { return passGreaterThan(context); }

namespace {
// Equal operands give 1.0 and NaN gives 0.0, so replacing it with the negation of passLessThan
// would turn the NaN case into 1.0.
inline SnipletContext& passGreaterThanEq(SnipletContext& context) { return binaryPass(context, [](double l, double r) { return l >= r ? 1.0 : 0.0; }); }
}  // namespace
SnipletContext& MathMeasScalarGreaterThanEq::scThreaded(SnipletContext& context) { return passGreaterThanEq(context); }
SnipletContext& MathMeasScalarGreaterThanEq::scNonThreaded(SnipletContext& context) { return passGreaterThanEq(context); }
SnipletContext& MathMeasVectorGreaterThanEq::scThreaded(SnipletContext& context) { return passGreaterThanEq(context); }

namespace {
// Exact comparison with no tolerance: 0.1 + 0.2 against 0.3 gives 0.0 in double arithmetic.
// Positive and negative zero count as equal, and NaN does not equal even itself.
inline SnipletContext& passEquivalent(SnipletContext& context) { return binaryPass(context, [](double l, double r) { return l == r ? 1.0 : 0.0; }); }
}  // namespace
SnipletContext& MathMeasScalarEquivalent::scThreaded(SnipletContext& context) { return passEquivalent(context); }
SnipletContext& MathMeasScalarEquivalent::scNonThreaded(SnipletContext& context) { return passEquivalent(context); }
SnipletContext& MathMeasVectorEquivalent::scThreaded(SnipletContext& context) { return passEquivalent(context); }

namespace {
// The one comparison of the six that gives 1.0 when an operand is NaN. It is therefore the exact
// opposite of passEquivalent for each pair of operands, and comparing a value with itself marks
// NaN samples.
inline SnipletContext& passNotEquivalent(SnipletContext& context) { return binaryPass(context, [](double l, double r) { return l != r ? 1.0 : 0.0; }); }
}  // namespace
SnipletContext& MathMeasScalarNotEquivalent::scThreaded(SnipletContext& context) { return passNotEquivalent(context); }
SnipletContext& MathMeasScalarNotEquivalent::scNonThreaded(SnipletContext& context) { return passNotEquivalent(context); }
SnipletContext& MathMeasVectorNotEquivalent::scThreaded(SnipletContext& context) { return passNotEquivalent(context); }

// These 61 pointers are one for the null operator and a scalar and vector pair for each of 30
// operators. They are null until the create functions below have run, so code that reads one
// earlier finds no body.
MathMeasTokenCodeBody* ptcbMathMeasNullOp = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarUnaryMinus = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorUnaryMinus = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarUnaryPlus = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorUnaryPlus = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarDiv = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorDiv = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarMult = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorMult = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarMinus = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorMinus = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarPlus = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorPlus = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarMaxOp = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorMaxOp = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarMinOp = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorMinOp = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarExp = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorExp = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarLn = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorLn = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarLog = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorLog = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarSqrt = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorSqrt = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarCeil = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorCeil = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarFloor = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorFloor = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarFabs = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorFabs = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarASin = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorASin = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarACos = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorACos = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarATan = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorATan = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarSin = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorSin = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarCos = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorCos = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarTan = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorTan = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarSinh = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorSinh = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarCosh = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorCosh = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarTanh = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorTanh = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarLessThan = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorLessThan = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarLessThanEq = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorLessThanEq = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarGreaterThan = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorGreaterThan = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarGreaterThanEq = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorGreaterThanEq = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarEquivalent = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorEquivalent = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasScalarNotEquivalent = nullptr;
MathMeasTokenCodeBody* ptcbMathMeasVectorNotEquivalent = nullptr;

// The null operator has no vector counterpart, so this one body is its only instance.
MathMeasTokenCodeBody* MathMeasCreateNullOpCB()
{
    return ptcbMathMeasNullOp = new MathMeasNullOp(MATHMEAS_SCALAR_CAPABILITIES);
}

// Makes two separate objects of one class, so the scalar and the vector pointer differ although
// the behaviour is the same. Only the vector body is returned; the scalar one is reached through
// its global.
MathMeasTokenCodeBody* MathMeasCreateUnaryMinusCB()
{
    ptcbMathMeasScalarUnaryMinus = new MathMeasUnaryMinus(MATHMEAS_SCALAR_CAPABILITIES);
    // The vector sign also gets the scalar capabilities, since the shared class defines both
    // passes, unlike the other vector classes.
    return ptcbMathMeasVectorUnaryMinus = new MathMeasUnaryMinus(MATHMEAS_SCALAR_CAPABILITIES);
}

// Follows the unary minus: two bodies of one class, both with scalar capabilities, and the vector
// one as the return value.
MathMeasTokenCodeBody* MathMeasCreateUnaryPlusCB()
{
    ptcbMathMeasScalarUnaryPlus = new MathMeasUnaryPlus(MATHMEAS_SCALAR_CAPABILITIES);
    return ptcbMathMeasVectorUnaryPlus = new MathMeasUnaryPlus(MATHMEAS_SCALAR_CAPABILITIES);
}

// From here on each function makes one body, stores it in its global and returns that same
// pointer. A further call allocates a new body and repoints the global, while a pointer taken
// earlier still refers to the previous body.
MathMeasTokenCodeBody* MathMeasCreateScalarDivCB()
{
    return ptcbMathMeasScalarDiv = new MathMeasScalarDiv(MATHMEAS_SCALAR_CAPABILITIES);
}
MathMeasTokenCodeBody* MathMeasCreateVectorDivCB()
{
    // The capability list has to suit the class: the scalar list goes with classes that define
    // both passes, the vector list with classes that define scThreaded alone.
    return ptcbMathMeasVectorDiv = new MathMeasVectorDiv(MATHMEAS_VECTOR_CAPABILITIES);
}

MathMeasTokenCodeBody* MathMeasCreateScalarMultCB()
{
    return ptcbMathMeasScalarMult = new MathMeasScalarMult(MATHMEAS_SCALAR_CAPABILITIES);
}
MathMeasTokenCodeBody* MathMeasCreateVectorMultCB()
{
    return ptcbMathMeasVectorMult = new MathMeasVectorMult(MATHMEAS_VECTOR_CAPABILITIES);
}

MathMeasTokenCodeBody* MathMeasCreateScalarMinusCB()
{
    return ptcbMathMeasScalarMinus = new MathMeasScalarMinus(MATHMEAS_SCALAR_CAPABILITIES);
}
// Class, global and capability list must name the same form. The globals share one base pointer
// type, so a scalar body stored under a vector name would compile without complaint.
MathMeasTokenCodeBody* MathMeasCreateVectorMinusCB()
{
    return ptcbMathMeasVectorMinus = new MathMeasVectorMinus(MATHMEAS_VECTOR_CAPABILITIES);
}

MathMeasTokenCodeBody* MathMeasCreateScalarPlusCB()
{
    return ptcbMathMeasScalarPlus = new MathMeasScalarPlus(MATHMEAS_SCALAR_CAPABILITIES);
}
MathMeasTokenCodeBody* MathMeasCreateVectorPlusCB()
{
    return ptcbMathMeasVectorPlus = new MathMeasVectorPlus(MATHMEAS_VECTOR_CAPABILITIES);
}

// The maximum and minimum are binary operators on the stack, created like the arithmetic ones.
MathMeasTokenCodeBody* MathMeasCreateScalarMaxOpCB()
{
    return ptcbMathMeasScalarMaxOp = new MathMeasScalarMaxOp(MATHMEAS_SCALAR_CAPABILITIES);
}
MathMeasTokenCodeBody* MathMeasCreateVectorMaxOpCB()
{
    return ptcbMathMeasVectorMaxOp = new MathMeasVectorMaxOp(MATHMEAS_VECTOR_CAPABILITIES);
}

MathMeasTokenCodeBody* MathMeasCreateScalarMinOpCB()
{
    return ptcbMathMeasScalarMinOp = new MathMeasScalarMinOp(MATHMEAS_SCALAR_CAPABILITIES);
}
MathMeasTokenCodeBody* MathMeasCreateVectorMinOpCB()
{
    return ptcbMathMeasVectorMinOp = new MathMeasVectorMinOp(MATHMEAS_VECTOR_CAPABILITIES);
}

MathMeasTokenCodeBody* MathMeasCreateScalarExpCB()
{
    return ptcbMathMeasScalarExp = new MathMeasScalarExp(MATHMEAS_SCALAR_CAPABILITIES);
}
MathMeasTokenCodeBody* MathMeasCreateVectorExpCB()
{
    return ptcbMathMeasVectorExp = new MathMeasVectorExp(MATHMEAS_VECTOR_CAPABILITIES);
}

// Ln and Log are separate bodies with different bases, so their globals cannot stand in for each
// other.
MathMeasTokenCodeBody* MathMeasCreateScalarLnCB()
{
    return ptcbMathMeasScalarLn = new MathMeasScalarLn(MATHMEAS_SCALAR_CAPABILITIES);
}
MathMeasTokenCodeBody* MathMeasCreateVectorLnCB()
{
    return ptcbMathMeasVectorLn = new MathMeasVectorLn(MATHMEAS_VECTOR_CAPABILITIES);
}

MathMeasTokenCodeBody* MathMeasCreateScalarLogCB()
{
    return ptcbMathMeasScalarLog = new MathMeasScalarLog(MATHMEAS_SCALAR_CAPABILITIES);
}
MathMeasTokenCodeBody* MathMeasCreateVectorLogCB()
{
    return ptcbMathMeasVectorLog = new MathMeasVectorLog(MATHMEAS_VECTOR_CAPABILITIES);
}

MathMeasTokenCodeBody* MathMeasCreateScalarSqrtCB()
{
    return ptcbMathMeasScalarSqrt = new MathMeasScalarSqrt(MATHMEAS_SCALAR_CAPABILITIES);
}
MathMeasTokenCodeBody* MathMeasCreateVectorSqrtCB()
{
    return ptcbMathMeasVectorSqrt = new MathMeasVectorSqrt(MATHMEAS_VECTOR_CAPABILITIES);
}

MathMeasTokenCodeBody* MathMeasCreateScalarCeilCB()
{
    return ptcbMathMeasScalarCeil = new MathMeasScalarCeil(MATHMEAS_SCALAR_CAPABILITIES);
}
MathMeasTokenCodeBody* MathMeasCreateVectorCeilCB()
{
    return ptcbMathMeasVectorCeil = new MathMeasVectorCeil(MATHMEAS_VECTOR_CAPABILITIES);
}

MathMeasTokenCodeBody* MathMeasCreateScalarFloorCB()
{
    return ptcbMathMeasScalarFloor = new MathMeasScalarFloor(MATHMEAS_SCALAR_CAPABILITIES);
}
MathMeasTokenCodeBody* MathMeasCreateVectorFloorCB()
{
    return ptcbMathMeasVectorFloor = new MathMeasVectorFloor(MATHMEAS_VECTOR_CAPABILITIES);
}

MathMeasTokenCodeBody* MathMeasCreateScalarFabsCB()
{
    return ptcbMathMeasScalarFabs = new MathMeasScalarFabs(MATHMEAS_SCALAR_CAPABILITIES);
}
MathMeasTokenCodeBody* MathMeasCreateVectorFabsCB()
{
    return ptcbMathMeasVectorFabs = new MathMeasVectorFabs(MATHMEAS_VECTOR_CAPABILITIES);
}

MathMeasTokenCodeBody* MathMeasCreateScalarASinCB()
{
    return ptcbMathMeasScalarASin = new MathMeasScalarASin(MATHMEAS_SCALAR_CAPABILITIES);
}
MathMeasTokenCodeBody* MathMeasCreateVectorASinCB()
{
    return ptcbMathMeasVectorASin = new MathMeasVectorASin(MATHMEAS_VECTOR_CAPABILITIES);
}

MathMeasTokenCodeBody* MathMeasCreateScalarACosCB()
{
    return ptcbMathMeasScalarACos = new MathMeasScalarACos(MATHMEAS_SCALAR_CAPABILITIES);
}
MathMeasTokenCodeBody* MathMeasCreateVectorACosCB()
{
    return ptcbMathMeasVectorACos = new MathMeasVectorACos(MATHMEAS_VECTOR_CAPABILITIES);
}

MathMeasTokenCodeBody* MathMeasCreateScalarATanCB()
{
    return ptcbMathMeasScalarATan = new MathMeasScalarATan(MATHMEAS_SCALAR_CAPABILITIES);
}
MathMeasTokenCodeBody* MathMeasCreateVectorATanCB()
{
    return ptcbMathMeasVectorATan = new MathMeasVectorATan(MATHMEAS_VECTOR_CAPABILITIES);
}

MathMeasTokenCodeBody* MathMeasCreateScalarSinCB()
{
    return ptcbMathMeasScalarSin = new MathMeasScalarSin(MATHMEAS_SCALAR_CAPABILITIES);
}
MathMeasTokenCodeBody* MathMeasCreateVectorSinCB()
{
    return ptcbMathMeasVectorSin = new MathMeasVectorSin(MATHMEAS_VECTOR_CAPABILITIES);
}

MathMeasTokenCodeBody* MathMeasCreateScalarCosCB()
{
    return ptcbMathMeasScalarCos = new MathMeasScalarCos(MATHMEAS_SCALAR_CAPABILITIES);
}
MathMeasTokenCodeBody* MathMeasCreateVectorCosCB()
{
    return ptcbMathMeasVectorCos = new MathMeasVectorCos(MATHMEAS_VECTOR_CAPABILITIES);
}

MathMeasTokenCodeBody* MathMeasCreateScalarTanCB()
{
    return ptcbMathMeasScalarTan = new MathMeasScalarTan(MATHMEAS_SCALAR_CAPABILITIES);
}
MathMeasTokenCodeBody* MathMeasCreateVectorTanCB()
{
    return ptcbMathMeasVectorTan = new MathMeasVectorTan(MATHMEAS_VECTOR_CAPABILITIES);
}

MathMeasTokenCodeBody* MathMeasCreateScalarSinhCB()
{
    return ptcbMathMeasScalarSinh = new MathMeasScalarSinh(MATHMEAS_SCALAR_CAPABILITIES);
}
MathMeasTokenCodeBody* MathMeasCreateVectorSinhCB()
{
    return ptcbMathMeasVectorSinh = new MathMeasVectorSinh(MATHMEAS_VECTOR_CAPABILITIES);
}

MathMeasTokenCodeBody* MathMeasCreateScalarCoshCB()
{
    return ptcbMathMeasScalarCosh = new MathMeasScalarCosh(MATHMEAS_SCALAR_CAPABILITIES);
}
MathMeasTokenCodeBody* MathMeasCreateVectorCoshCB()
{
    return ptcbMathMeasVectorCosh = new MathMeasVectorCosh(MATHMEAS_VECTOR_CAPABILITIES);
}

MathMeasTokenCodeBody* MathMeasCreateScalarTanhCB()
{
    return ptcbMathMeasScalarTanh = new MathMeasScalarTanh(MATHMEAS_SCALAR_CAPABILITIES);
}
MathMeasTokenCodeBody* MathMeasCreateVectorTanhCB()
{
    return ptcbMathMeasVectorTanh = new MathMeasVectorTanh(MATHMEAS_VECTOR_CAPABILITIES);
}

// The comparison bodies take the same scalar and vector capability lists as the arithmetic ones,
// because their 1.0 or 0.0 result is pushed as a plain double.
MathMeasTokenCodeBody* MathMeasCreateScalarLessThanCB()
{
    return ptcbMathMeasScalarLessThan = new MathMeasScalarLessThan(MATHMEAS_SCALAR_CAPABILITIES);
}
MathMeasTokenCodeBody* MathMeasCreateVectorLessThanCB()
{
    return ptcbMathMeasVectorLessThan = new MathMeasVectorLessThan(MATHMEAS_VECTOR_CAPABILITIES);
}

MathMeasTokenCodeBody* MathMeasCreateScalarLessThanEqCB()
{
    return ptcbMathMeasScalarLessThanEq = new MathMeasScalarLessThanEq(MATHMEAS_SCALAR_CAPABILITIES);
}
MathMeasTokenCodeBody* MathMeasCreateVectorLessThanEqCB()
{
    return ptcbMathMeasVectorLessThanEq = new MathMeasVectorLessThanEq(MATHMEAS_VECTOR_CAPABILITIES);
}

MathMeasTokenCodeBody* MathMeasCreateScalarGreaterThanCB()
{
    return ptcbMathMeasScalarGreaterThan = new MathMeasScalarGreaterThan(MATHMEAS_SCALAR_CAPABILITIES);
}
MathMeasTokenCodeBody* MathMeasCreateVectorGreaterThanCB()
{
    return ptcbMathMeasVectorGreaterThan = new MathMeasVectorGreaterThan(MATHMEAS_VECTOR_CAPABILITIES);
}

MathMeasTokenCodeBody* MathMeasCreateScalarGreaterThanEqCB()
{
    return ptcbMathMeasScalarGreaterThanEq = new MathMeasScalarGreaterThanEq(MATHMEAS_SCALAR_CAPABILITIES);
}
MathMeasTokenCodeBody* MathMeasCreateVectorGreaterThanEqCB()
{
    return ptcbMathMeasVectorGreaterThanEq = new MathMeasVectorGreaterThanEq(MATHMEAS_VECTOR_CAPABILITIES);
}

MathMeasTokenCodeBody* MathMeasCreateScalarEquivalentCB()
{
    return ptcbMathMeasScalarEquivalent = new MathMeasScalarEquivalent(MATHMEAS_SCALAR_CAPABILITIES);
}
MathMeasTokenCodeBody* MathMeasCreateVectorEquivalentCB()
{
    return ptcbMathMeasVectorEquivalent = new MathMeasVectorEquivalent(MATHMEAS_VECTOR_CAPABILITIES);
}

MathMeasTokenCodeBody* MathMeasCreateScalarNotEquivalentCB()
{
    return ptcbMathMeasScalarNotEquivalent = new MathMeasScalarNotEquivalent(MATHMEAS_SCALAR_CAPABILITIES);
}
MathMeasTokenCodeBody* MathMeasCreateVectorNotEquivalentCB()
{
    return ptcbMathMeasVectorNotEquivalent = new MathMeasVectorNotEquivalent(MATHMEAS_VECTOR_CAPABILITIES);
}

// Fills all the body pointers with 66 calls that make 68 bodies, as the two unary sign functions
// make two each. The return values are dropped because the globals hold the result. No create
// function reads a global that another one sets, so the calls do not depend on their order.
// Calling this again would repoint all the globals to new bodies, so it belongs before anything
// that keeps these pointers.
void MathMeasCreateMathTemplateCB()
{
    MathMeasCreateNullOpCB();
    MathMeasCreateUnaryMinusCB();
    MathMeasCreateUnaryPlusCB();
    MathMeasCreateScalarDivCB();
    MathMeasCreateVectorDivCB();
    MathMeasCreateScalarMultCB();
    MathMeasCreateVectorMultCB();
    MathMeasCreateScalarMinusCB();
    MathMeasCreateVectorMinusCB();
    MathMeasCreateScalarPlusCB();
    MathMeasCreateVectorPlusCB();
    MathMeasCreateScalarMaxOpCB();
    MathMeasCreateVectorMaxOpCB();
    MathMeasCreateScalarMinOpCB();
    MathMeasCreateVectorMinOpCB();
    MathMeasCreateScalarExpCB();
    MathMeasCreateVectorExpCB();
    MathMeasCreateScalarLnCB();
    MathMeasCreateVectorLnCB();
    MathMeasCreateScalarLogCB();
    MathMeasCreateVectorLogCB();
    MathMeasCreateScalarSqrtCB();
    MathMeasCreateVectorSqrtCB();
    MathMeasCreateScalarCeilCB();
    MathMeasCreateVectorCeilCB();
    MathMeasCreateScalarFloorCB();
    MathMeasCreateVectorFloorCB();
    MathMeasCreateScalarFabsCB();
    MathMeasCreateVectorFabsCB();
    MathMeasCreateScalarASinCB();
    MathMeasCreateVectorASinCB();
    MathMeasCreateScalarACosCB();
    MathMeasCreateVectorACosCB();
    MathMeasCreateScalarATanCB();
    MathMeasCreateVectorATanCB();
    MathMeasCreateScalarSinCB();
    MathMeasCreateVectorSinCB();
    MathMeasCreateScalarCosCB();
    MathMeasCreateVectorCosCB();
    MathMeasCreateScalarTanCB();
    MathMeasCreateVectorTanCB();
    MathMeasCreateScalarSinhCB();
    MathMeasCreateVectorSinhCB();
    MathMeasCreateScalarCoshCB();
    MathMeasCreateVectorCoshCB();
    MathMeasCreateScalarTanhCB();
    MathMeasCreateVectorTanhCB();
    // The next seven calls build the assignment and histogram bodies, whose globals are defined
    // beside their classes in the assignment source. A caller thus needs only this one function
    // for both sets.
    MathMeasCreateVectorAssignCB();
    MathMeasCreateVectorDotAssignCB();
    MathMeasCreateScalarAssignCB();
    MathMeasCreateConstDotAssignCB();
    MathMeasCreateMinMaxAssignCB();
    MathMeasCreateAssignYTHistoCB();
    MathMeasCreateAssignPixmapHistoCB();
    // The comparisons complete the set. An operator added to the tables above also needs its call
    // in this function, or its global stays null.
    MathMeasCreateScalarLessThanCB();
    MathMeasCreateVectorLessThanCB();
    MathMeasCreateScalarLessThanEqCB();
    MathMeasCreateVectorLessThanEqCB();
    MathMeasCreateScalarGreaterThanCB();
    MathMeasCreateVectorGreaterThanCB();
    MathMeasCreateScalarGreaterThanEqCB();
    MathMeasCreateVectorGreaterThanEqCB();
    MathMeasCreateScalarEquivalentCB();
    MathMeasCreateVectorEquivalentCB();
    MathMeasCreateScalarNotEquivalentCB();
    MathMeasCreateVectorNotEquivalentCB();
}

// Lists the 61 pointers in the order of their definitions, so the two lists can be compared line
// by line. The seven assignment pointers have their entries next to their own definitions and are
// not repeated here.
SHELL_VAR(ptcbMathMeasNullOp);
SHELL_VAR(ptcbMathMeasScalarUnaryMinus);
SHELL_VAR(ptcbMathMeasVectorUnaryMinus);
SHELL_VAR(ptcbMathMeasScalarUnaryPlus);
SHELL_VAR(ptcbMathMeasVectorUnaryPlus);
SHELL_VAR(ptcbMathMeasScalarDiv);
SHELL_VAR(ptcbMathMeasVectorDiv);
SHELL_VAR(ptcbMathMeasScalarMult);
SHELL_VAR(ptcbMathMeasVectorMult);
SHELL_VAR(ptcbMathMeasScalarMinus);
SHELL_VAR(ptcbMathMeasVectorMinus);
SHELL_VAR(ptcbMathMeasScalarPlus);
SHELL_VAR(ptcbMathMeasVectorPlus);
SHELL_VAR(ptcbMathMeasScalarMaxOp);
SHELL_VAR(ptcbMathMeasVectorMaxOp);
SHELL_VAR(ptcbMathMeasScalarMinOp);
SHELL_VAR(ptcbMathMeasVectorMinOp);
SHELL_VAR(ptcbMathMeasScalarExp);
SHELL_VAR(ptcbMathMeasVectorExp);
SHELL_VAR(ptcbMathMeasScalarLn);
SHELL_VAR(ptcbMathMeasVectorLn);
SHELL_VAR(ptcbMathMeasScalarLog);
SHELL_VAR(ptcbMathMeasVectorLog);
SHELL_VAR(ptcbMathMeasScalarSqrt);
SHELL_VAR(ptcbMathMeasVectorSqrt);
SHELL_VAR(ptcbMathMeasScalarCeil);
SHELL_VAR(ptcbMathMeasVectorCeil);
SHELL_VAR(ptcbMathMeasScalarFloor);
SHELL_VAR(ptcbMathMeasVectorFloor);
SHELL_VAR(ptcbMathMeasScalarFabs);
SHELL_VAR(ptcbMathMeasVectorFabs);
SHELL_VAR(ptcbMathMeasScalarASin);
SHELL_VAR(ptcbMathMeasVectorASin);
SHELL_VAR(ptcbMathMeasScalarACos);
SHELL_VAR(ptcbMathMeasVectorACos);
SHELL_VAR(ptcbMathMeasScalarATan);
SHELL_VAR(ptcbMathMeasVectorATan);
SHELL_VAR(ptcbMathMeasScalarSin);
SHELL_VAR(ptcbMathMeasVectorSin);
SHELL_VAR(ptcbMathMeasScalarCos);
SHELL_VAR(ptcbMathMeasVectorCos);
SHELL_VAR(ptcbMathMeasScalarTan);
SHELL_VAR(ptcbMathMeasVectorTan);
SHELL_VAR(ptcbMathMeasScalarSinh);
SHELL_VAR(ptcbMathMeasVectorSinh);
SHELL_VAR(ptcbMathMeasScalarCosh);
SHELL_VAR(ptcbMathMeasVectorCosh);
SHELL_VAR(ptcbMathMeasScalarTanh);
SHELL_VAR(ptcbMathMeasVectorTanh);
SHELL_VAR(ptcbMathMeasScalarLessThan);
SHELL_VAR(ptcbMathMeasVectorLessThan);
SHELL_VAR(ptcbMathMeasScalarLessThanEq);
SHELL_VAR(ptcbMathMeasVectorLessThanEq);
SHELL_VAR(ptcbMathMeasScalarGreaterThan);
SHELL_VAR(ptcbMathMeasVectorGreaterThan);
SHELL_VAR(ptcbMathMeasScalarGreaterThanEq);
SHELL_VAR(ptcbMathMeasVectorGreaterThanEq);
SHELL_VAR(ptcbMathMeasScalarEquivalent);
SHELL_VAR(ptcbMathMeasVectorEquivalent);
SHELL_VAR(ptcbMathMeasScalarNotEquivalent);
SHELL_VAR(ptcbMathMeasVectorNotEquivalent);
