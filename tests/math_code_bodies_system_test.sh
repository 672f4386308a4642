#!/usr/bin/env bash
# The code-body prototypes on the booted instrument: the start-up script builds
# the math libraries once, so the published prototypes of the template bodies
# (generic source, literal constant, immediate measurement, the three apply
# markers, the main iterator), of vector division, scalar unary minus and
# vector hyperbolic tangent and of the assignments are set, no assertion failed
# and no task is stopped.
# Usage: math_code_bodies_system_test.sh RTBOARD FIRMWARE STARTUP_DIR TMP_DIR
set -u
rtboard=$1 firmware=$2 startup=$3 tmp=$4
. "$(dirname "$0")/system_test_lib.sh"
systemTestWork math-code-bodies-system
out=$work/board.out

startBoard
for name in ptcbMathMeasGenericSource ptcbMathMeasFloatScalarSrc ptcbMathMeasImmediateMeasurement \
  ptcbMathMeasApply ptcbMathMeasApplyEnd ptcbMathMeasIteratorMain \
  ptcbMathMeasVectorDiv ptcbMathMeasScalarUnaryMinus ptcbMathMeasVectorTanh \
  ptcbMathMeasVectorAssign ptcbMathMeasVectorDotAssign ptcbMathMeasConstDotAssign ptcbMathMeasMinMaxAssign \
  ptcbMathMeasAssignYTHisto ptcbMathMeasAssignPixmapHisto ptcbMathMeasScalarAssign; do
  ask "$name"
  v=$(sed -n 's/.*value = \(-\{0,1\}[0-9][0-9]*\).*/\1/p' <<<"$answer" | head -n 1)
  [ -n "$v" ] || fail "$name is not published: $answer"
  [ "$v" != 0 ] || fail "$name is null after the start-up"
done
# Two roles, two bodies.
ask "ptcbMathMeasVectorUnaryMinus"
vectorMinus=$(sed -n 's/.*value = \(-\{0,1\}[0-9][0-9]*\).*/\1/p' <<<"$answer" | head -n 1)
ask "ptcbMathMeasScalarUnaryMinus"
scalarMinus=$(sed -n 's/.*value = \(-\{0,1\}[0-9][0-9]*\).*/\1/p' <<<"$answer" | head -n 1)
[ -n "$vectorMinus" ] && [ "$vectorMinus" != 0 ] && [ "$vectorMinus" != "$scalarMinus" ] ||
  fail "unary minus has no separate vector prototype ($scalarMinus, $vectorMinus)"
# The apply markers are three bodies.
ask "ptcbMathMeasApply"
apply=$(sed -n 's/.*value = \(-\{0,1\}[0-9][0-9]*\).*/\1/p' <<<"$answer" | head -n 1)
ask "ptcbMathMeasApplyBegin"
applyBegin=$(sed -n 's/.*value = \(-\{0,1\}[0-9][0-9]*\).*/\1/p' <<<"$answer" | head -n 1)
[ -n "$applyBegin" ] && [ "$applyBegin" != 0 ] && [ "$applyBegin" != "$apply" ] ||
  fail "apply begin is no prototype of its own ($apply, $applyBegin)"
# The two histogram assignments are bodies of their own.
ask "ptcbMathMeasAssignYTHisto"
yt=$(sed -n 's/.*value = \(-\{0,1\}[0-9][0-9]*\).*/\1/p' <<<"$answer" | head -n 1)
ask "ptcbMathMeasAssignPixmapHisto"
pixmapHisto=$(sed -n 's/.*value = \(-\{0,1\}[0-9][0-9]*\).*/\1/p' <<<"$answer" | head -n 1)
[ "$yt" != "$pixmapHisto" ] || fail "one prototype for both histogram assignments ($yt)"
noTaskStopped "after the start-up"

endBoard
grep -q "Assertion failed" "$out" && fail "an assertion failed"
grep -q "^error:" "$out" && fail "an error line"
echo PASS
