/*
 * Checks SAFEARRAY creation, bounds, memory layout, locking and element copying through the public
 * calls alone. The first test fills a three-dimensional array by index and reads it back as raw
 * memory, which ties the index order to the layout; the lock taken for that must be given back
 * before the array can be destroyed. The second puts elements in and takes them out again, freeing
 * the source in between where the element owns memory, so that a shared pointer would show up.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "base/errors.h"
#include "com/oleauto.h"

namespace {

TEST(SafeArray, DimensionsAndLowerBoundsStayAsCreatedAndDimensionOneVariesFastest)
{
    // A bound is a count and a lower bound: {2, -1} covers -1 to 0, {3, 5} covers 5 to 7 and {2,
    // 0} covers 0 to 1, twelve elements in all.
    SAFEARRAYBOUND bounds[3] = {{2, -1}, {3, 5}, {2, 0}};
    SAFEARRAY* psa = SafeArrayCreate(VT_I4, 3, bounds);
    ASSERT_NE(psa, nullptr);
    EXPECT_EQ(SafeArrayGetDim(psa), 3u);
    EXPECT_EQ(SafeArrayGetElemsize(psa), 4u);
    VARTYPE vt = 0;
    EXPECT_EQ(SafeArrayGetVartype(psa, &vt), S_OK);
    EXPECT_EQ(vt, VT_I4);
    struct {
        UINT dim;
        LONG lo, hi;
    } expect[] = {{1, -1, 0}, {2, 5, 7}, {3, 0, 1}};
    for (auto& e : expect) {
        // 99 is not among the expected bounds, so a call that leaves the value unwritten is
        // noticed.
        LONG lo = 99, hi = 99;
        EXPECT_EQ(SafeArrayGetLBound(psa, e.dim, &lo), S_OK);
        EXPECT_EQ(SafeArrayGetUBound(psa, e.dim, &hi), S_OK);
        EXPECT_EQ(lo, e.lo) << e.dim;
        EXPECT_EQ(hi, e.hi) << e.dim;
    }
    LONG dummy;
    // Dimensions are numbered from 1, so both 0 and 4 lie outside.
    EXPECT_EQ(SafeArrayGetLBound(psa, 0, &dummy), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetLBound(psa, 4, &dummy), DISP_E_BADINDEX);
    // The platform's layout: rgsabound[0] is the last dimension.
    EXPECT_EQ(psa->rgsabound[0].lLbound, 0);
    EXPECT_EQ(psa->rgsabound[2].lLbound, -1);

    // Each element holds its indices as digits; the raw data must be in
    // dimension-1-fastest order.
    for (LONG k = 0; k <= 1; ++k)
        for (LONG j = 5; j <= 7; ++j)
            for (LONG i = -1; i <= 0; ++i) {
                LONG idx[3] = {i, j, k};
                LONG v = (i + 1) * 100 + (j - 5) * 10 + k;
                ASSERT_EQ(SafeArrayPutElement(psa, idx, &v), S_OK);
            }
    LONG* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(psa, reinterpret_cast<void**>(&data)), S_OK);
    // The position is (i + 1) + 2 * (j - 5) + 6 * k. Position 2 is therefore j = 6 with the value
    // 10, and position 11 is i = 0, j = 7, k = 1 with the value 121.
    EXPECT_EQ(data[0], 0);
    EXPECT_EQ(data[1], 100);
    EXPECT_EQ(data[2], 10);
    EXPECT_EQ(data[6], 1);
    EXPECT_EQ(data[11], 121);
    // The lock from SafeArrayAccessData is still held, so destruction is refused and the array
    // stays usable.
    EXPECT_EQ(SafeArrayDestroy(psa), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(SafeArrayUnaccessData(psa), S_OK);
    EXPECT_EQ(SafeArrayUnaccessData(psa), E_UNEXPECTED);

    // Dimension 1 ends at 0, so index 1 is just past it.
    LONG outside[3] = {1, 5, 0};
    LONG v;
    EXPECT_EQ(SafeArrayGetElement(psa, outside, &v), DISP_E_BADINDEX);
    // Here the second index, 4, is just under its lower bound of 5.
    LONG below[3] = {-1, 4, 0};
    EXPECT_EQ(SafeArrayPutElement(psa, below, &v), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
}

TEST(SafeArray, ElementsOfEachKindCopyInAndOut)
{
    // The lower bound is 1 and the count 2, so index 2 is the last element.
    SAFEARRAY* r8 = SafeArrayCreateVector(VT_R8, 1, 2);
    LONG i1 = 2;
    double d = 2.75;
    ASSERT_EQ(SafeArrayPutElement(r8, &i1, &d), S_OK);
    double back = 0;
    ASSERT_EQ(SafeArrayGetElement(r8, &i1, &back), S_OK);
    EXPECT_EQ(back, 2.75);
    SafeArrayDestroy(r8);

    SAFEARRAY* bytes = SafeArrayCreateVector(VT_UI1, 0, 3);
    EXPECT_EQ(SafeArrayGetElemsize(bytes), 1u);
    SafeArrayDestroy(bytes);
    SAFEARRAY* r4 = SafeArrayCreateVector(VT_R4, 0, 3);
    EXPECT_EQ(SafeArrayGetElemsize(r4), 4u);
    SafeArrayDestroy(r4);

    // A BSTR goes in and comes out as a copy of its own.
    SAFEARRAY* strs = SafeArrayCreateVector(VT_BSTR, 0, 1);
    LONG i0 = 0;
    BSTR s = win32::bstrFromAnsi("text");
    // A BSTR is passed as itself when put, but by its address when fetched.
    ASSERT_EQ(SafeArrayPutElement(strs, &i0, s), S_OK);
    SysFreeString(s);
    BSTR out = nullptr;
    ASSERT_EQ(SafeArrayGetElement(strs, &i0, &out), S_OK);
    EXPECT_EQ(win32::ansiFromBstr(out), "text");
    SysFreeString(out);
    // Putting again frees the previous string (ASan would see a leak otherwise).
    BSTR t = win32::bstrFromAnsi("other");
    ASSERT_EQ(SafeArrayPutElement(strs, &i0, t), S_OK);
    SysFreeString(t);
    ASSERT_EQ(SafeArrayGetElement(strs, &i0, &out), S_OK);
    EXPECT_EQ(win32::ansiFromBstr(out), "other");
    SysFreeString(out);
    SafeArrayDestroy(strs);

    // VARIANT elements are deep copies.
    SAFEARRAY* vars = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = win32::bstrFromAnsi("inner");
    ASSERT_EQ(SafeArrayPutElement(vars, &i0, &v), S_OK);
    // The source is cleared before the element is read, so a shallow copy would leave a dangling
    // string.
    VariantClear(&v);
    VARIANT got;
    VariantInit(&got);
    ASSERT_EQ(SafeArrayGetElement(vars, &i0, &got), S_OK);
    ASSERT_EQ(got.vt, VT_BSTR);
    EXPECT_EQ(win32::ansiFromBstr(got.bstrVal), "inner");
    VariantClear(&got);
    SafeArrayDestroy(vars);

    // VT_EMPTY has no element to store and an array needs at least one dimension; both give null.
    EXPECT_EQ(SafeArrayCreateVector(VT_EMPTY, 0, 1), nullptr);
    EXPECT_EQ(SafeArrayCreate(VT_I4, 0, nullptr), nullptr);
}

}  // namespace
