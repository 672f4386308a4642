// The typed strategies: one per sample type (16-bit, 32-bit and unsigned 64-bit
// integers, float, double) over one record, reading through the cached address
// of sample 0. The integer strategies read fancy points as their codes (a null
// as NaN); the floating ones read samples unchanged.
#pragma once
#include <cmath>
#include <limits>
#include <type_traits>

#include "mathmeas/conversions/mathmeas_conversions.h"

// The null code of a sample type.
template <typename T>
constexpr T conversionsNullCode()
{
    // The signed types use their lowest value, the remaining integer type uses 2^63. For a
    // floating T this would be an ordinary number, so nullsample returns NaN there instead.
    if constexpr (std::is_same_v<T, short>)
        return static_cast<short>(-32768);
    else if constexpr (std::is_same_v<T, int32_t>)
        return static_cast<int32_t>(0x80000000u);
    else
        return static_cast<T>(0x8000000000000000ull);
}

// Reads, classifies and addresses the samples of one record whose base address is cached at
// construction. The virtual members taking an index or a double serve callers that don't know T;
// the lower-case typed members do the work without dispatch. All per-sample tests go through
// codeOf, so a change of the classification rule belongs there.
template <typename T>
class Typed_Conversions_Strategy : public Conversions_Strategy {
public:
    static constexpr bool kFloating = std::is_floating_point_v<T>;
    // Histogram counts: no count lies at or below the table's under code.
    static constexpr bool kUnsigned64 = std::is_same_v<T, unsigned long long>;

    // A cursor the typed loops keep on their own stack.
    class NativePtr : public GenericSamplePtr {
    public:
        // The position is relative to the start: a cursor started at 10 reads sample 12 with
        // at(2). Nothing checks the index against the record.
        NativePtr(const Typed_Conversions_Strategy* s, int32_t start) : GenericSamplePtr(s, start) {}
        T at(int32_t i) const { return static_cast<const T*>(base)[startIndex + i]; }
    };

    // Under comes before over here. Both have type T, so swapped arguments would compile silently.
    Typed_Conversions_Strategy(WfmFacade* w, unsigned char mode, uint32_t record, T under, T over)
        : Conversions_Strategy(w, mode, record), overCode(over), underCode(under)
    {
        // Needs the access mode and record index, which the base constructor has already set. The
        // qualified call names this class's version, the one a virtual call inside a constructor
        // would reach anyway.
        baseAdrs = Typed_Conversions_Strategy::getBaseAdrs(accessMode, recordIndex);
    }

    // Returns the stored value unchanged, fancy codes included; the integer strategies override
    // both overloads to clamp it.
    double getSampleAt(uint32_t index) override { return static_cast<double>(*static_cast<T*>(computeSampleAdrs(static_cast<int32_t>(index)))); }
    double getSampleAt(void* address) override { return static_cast<double>(*static_cast<T*>(address)); }
    // A plain threshold test that includes the under code itself: with an under code of -32000,
    // -32000 is under and -31999 is not. The null code -32768 also passes, unlike in
    // is_undersample.
    bool is_UnderSample(double code) override
    {
        if constexpr (kUnsigned64)
            return false;
        else
            return code <= underSample();
    }
    // Classifies the raw typed sample. Going through getSampleAt would classify a value the
    // integer strategies have already clamped.
    SampleCode getSampleCodeAt(uint32_t index) override { return codeOf(getsampleAt(index)); }
    double underSample() override { return static_cast<double>(underCode); }
    double overSample() override { return static_cast<double>(overCode); }
    // Sets only the base; the cursor's start index stays as it was.
    void setupSamplePtr(GenericSamplePtr& cursor) const override { cursor.base = getBaseAdrs(); }
    // With limits of -32000 and 32000, a code of 40000 becomes 32000. Unsigned 64-bit counts are
    // floored at 0, because comparing with their under code, which lies above the over code, would
    // replace every in-range count. A NaN fails each comparison and is returned unchanged.
    double boundedVert(double code) override
    {
        if (code > overSample())
            return overSample();
        if constexpr (kUnsigned64) {
            if (code < 0.0)
                return 0.0;
        } else if (code < underSample())
            return underSample();
        return code;
    }
    void* getBaseAdrs() const override { return baseAdrs; }
    void* getBaseAdrs(unsigned char mode, uint32_t record) const override;
    // Counts i from the cursor's base and does not add its start index, unlike NativePtr::at.
    void* computeSampleAdrs(const GenericSamplePtr& cursor, int32_t i) const override
    {
        return static_cast<T*>(cursor.base) + i;
    }
    void* computeSampleAdrs(int32_t i, unsigned char mode, uint32_t record) override
    {
        return static_cast<T*>(getBaseAdrs(mode, record)) + i;
    }
    // Pointer arithmetic on T scales the index: sample 3 of a 32-bit record lies 12 bytes after
    // the base.
    void* computeSampleAdrs(int32_t i) override { return static_cast<T*>(getBaseAdrs()) + i; }
    bool is_nullsampleAt(uint32_t index) override { return is_nullsample(getsampleAt(index)); }
    bool is_oversampleAt(uint32_t index) override { return is_oversample(getsampleAt(index)); }
    bool is_undersampleAt(uint32_t index) override { return is_undersample(getsampleAt(index)); }
    bool is_validsampleAt(uint32_t index) override { return is_validsample(getsampleAt(index)); }
    int32_t dominmax(int32_t first, int32_t last, double& min, int32_t& minIndex, double& max,
                     int32_t& maxIndex) override;
    double intrplatXing(int32_t index, double level, int32_t step, int32_t low, int32_t high, Qual& qual) override;
    char findEdge(int32_t fancyFlags, double start, double end, int32_t step, char slope, double level, Qual qualIn,
                  double hysteresis, double& armCross, double& trigCross, Qual& qualOut, unsigned char confirm,
                  double bandOffset) override;
    ScreenAdaptor* prepForHistogram(GenericResourceAdaptor* target, MathMeas_Environment* env, ScreenAdaptor* sa,
                                    unsigned char force) override;
    void addToHistogram(GenericResourceAdaptor* target, MathMeas_Environment* env, ScreenAdaptor* sa) override;
    // Declaring this override hides the base class's other makeHistogram overloads, so the using
    // declaration after it makes them callable again.
    void makeHistogram(GenericResourceAdaptor* target, MathMeas_Environment* env, ScreenAdaptor* sa) override;
    using Conversions_Strategy::makeHistogram;
    ScreenAdaptor* prepForPixmap(GenericResourceAdaptor* target, MathMeas_Environment* env, ScreenAdaptor* sa,
                                 unsigned char force) override;
    void addToPixmap(GenericResourceAdaptor* target, MathMeas_Environment* env, ScreenAdaptor* sa) override;
    void* maskConvert(MaskProxy& proxy, const MaskEnvelope* envelope) override;
    int64_t maskCount(const MaskProxy& proxy) override;
    void* dsyMaskConvert(void* dst, MaskProxy& proxy, const MaskEnvelope* envelope, int32_t& bytesWritten,
                         int32_t displayRows, int32_t& displayGeometry) override;
    int64_t maskCount(const MaskProxy& proxy, const void* limits, int32_t displayRows, int32_t& displayGeometry,
                      void (*highlight)(unsigned short, unsigned short), unsigned char doHighlight) override;

    // ---- Non-virtual typed members.
    T oversample() const { return overCode; }
    T undersample() const { return underCode; }
    // For floating types the result can't be searched for with ==, since NaN is unequal to itself;
    // use is_nullsample.
    T nullsample() const
    {
        if constexpr (kFloating)
            return std::numeric_limits<T>::quiet_NaN();
        else
            return conversionsNullCode<T>();
    }
    // A literal 0 converts equally well to a pointer and to an index, so the call is ambiguous;
    // pass a uint32_t.
    T getsampleAt(void* address) const { return *static_cast<const T*>(address); }
    T getsampleAt(uint32_t index) const { return static_cast<const T*>(baseAdrs)[index]; }
    // The four predicates exclude each other, because codeOf gives a sample exactly one code. A
    // null is therefore not also reported as under range.
    bool is_nullsample(T s) const { return codeOf(s) == SC_NULL; }
    bool is_undersample(T s) const { return codeOf(s) == SC_UNDER; }
    bool is_oversample(T s) const { return codeOf(s) == SC_OVER; }
    bool is_validsample(T s) const { return codeOf(s) == SC_VALID; }
    SampleCode sampleToCode(T s) const { return codeOf(s); }
    // The per-type rule (the overload above meets the virtual one in calls).
    SampleCode codeOf(T s) const
    {
        if constexpr (kFloating)
            return conversionsFpCode(static_cast<double>(s));
        else if constexpr (kUnsigned64) {
            // The table's under code lies above its over code: nothing is under
            // range, and every count below the over code is valid.
            if (s == conversionsNullCode<T>())
                return SC_NULL;
            // The null test has to come first, since the null code 2^63 would otherwise be judged
            // as a count. A count equal to the over code is already over range.
            return s < overCode ? SC_VALID : SC_OVER;
        } else {
            // The null code is the lowest value of T, so it can only turn up in this branch and
            // valid samples skip the test for it. With limits of -32000 and 32000: -32768 is null,
            // -32000 under, -31999 valid and 32000 over.
            if (s <= underCode)
                return s == conversionsNullCode<T>() ? SC_NULL : SC_UNDER;
            return s < overCode ? SC_VALID : SC_OVER;
        }
    }
    // A floating strategy classifies by the value's class.
    SampleCode sampleToCode(double code) override
    {
        if constexpr (kFloating)
            return conversionsFpCode(code);
        else
            return Conversions_Strategy::sampleToCode(code);
    }

protected:
    // Members are initialized in declaration order, which the constructor's initializer list
    // follows.
    T overCode;
    T underCode;

private:
    // The edge finder's state machine from state on; returns the last state.
    template <bool NullTest>
    int edgeWalk(void* walkState, int state) const;
    // Hits of the record against per-column limits (pairs of T).
    int64_t countHits(const MaskProxy& proxy, const T* limits, double rowsPerCode, double rowOffset,
                      int32_t displayRows, void (*highlight)(unsigned short, unsigned short), bool doHighlight);
    template <bool NullTest>
    void walk(const NativePtr& p, int32_t from, int32_t last, int32_t& flags, T& curMin, int32_t& minIndex, T& curMax,
              int32_t& maxIndex) const;
};

template <typename T>
class Conversions_Strategy_WithFancyPoints : public Typed_Conversions_Strategy<T> {
public:
    using Typed_Conversions_Strategy<T>::Typed_Conversions_Strategy;
    // A union of the codes a reader must be ready for, not a promise that each occurs: unsigned
    // 64-bit samples are never classified as under range.
    int32_t possibleFancyPoints() const override { return SC_UNDER | SC_OVER | SC_NULL; }
};

template <typename T>
class IntConversions_WithFancyPoints : public Conversions_Strategy_WithFancyPoints<T> {
public:
    using Base = Conversions_Strategy_WithFancyPoints<T>;
    IntConversions_WithFancyPoints(WfmFacade* w, unsigned char mode, uint32_t record, T under, T over)
        : Base(w, mode, record, under, over)
    {
    }
    // Both overloads are overridden together; overriding just one would hide the other in this
    // class.
    double getSampleAt(uint32_t index) override { return clamped(this->getsampleAt(index)); }
    double getSampleAt(void* address) override { return clamped(this->getsampleAt(address)); }
    void makeHistogram(Mathmeas_Histogram& h, int32_t fancyFlags, int32_t first, int32_t last, double min,
                       double max) override;
    using Base::makeHistogram;

private:
    // With limits of -32000 and 32000, a stored -32100 reads as -32000 and 32700 as 32000, while a
    // null takes the shared null value instead of a large negative number. Valid 64-bit counts
    // above 2^53 may be rounded by the conversion to double.
    double clamped(T s) const
    {
        switch (this->codeOf(s)) {
        case SC_NULL: return Conversions_Strategy::nullSample();
        case SC_UNDER: return static_cast<double>(this->underCode);
        case SC_OVER: return static_cast<double>(this->overCode);
        default: return static_cast<double>(s);
        }
    }
};

template <typename T>
class FpConversions_WithFancyPoints : public Conversions_Strategy_WithFancyPoints<T> {
public:
    using Base = Conversions_Strategy_WithFancyPoints<T>;
    // Infinite limits mean that boundedVert leaves finite values alone and that is_UnderSample
    // holds only for minus infinity.
    FpConversions_WithFancyPoints(WfmFacade* w, unsigned char mode, uint32_t record)
        : Base(w, mode, record, -HUGE_VAL, HUGE_VAL)
    {
    }
    // Float samples are already in units, so code and value are the same number; double records
    // still use the base conversion. Keep this and unitsToSamples inverse to each other.
    double samplesToUnits(double code) override
    {
        if constexpr (std::is_same_v<T, float>)
            return code;
        else
            return Base::samplesToUnits(code);
    }
    double unitsToSamples(double units) override
    {
        if constexpr (std::is_same_v<T, float>)
            return units;
        else
            return Base::unitsToSamples(units);
    }
    double getY_UnitsPerDL() override { return unitsPerDL; }
    void makeHistogram(Mathmeas_Histogram& h, int32_t fancyFlags, int32_t first, int32_t last, double min,
                       double max) override;
    using Base::makeHistogram;

private:
    double unitsPerDL = 0.0;
};

// These declarations stop each including file from instantiating the classes implicitly. A new
// sample type needs a line here and a matching explicit instantiation in one source file. The type
// tests compare exact types, so unsigned long would not be treated as unsigned long long even
// where both have 64 bits.
extern template class Typed_Conversions_Strategy<short>;
extern template class Typed_Conversions_Strategy<int32_t>;
extern template class Typed_Conversions_Strategy<unsigned long long>;
extern template class Typed_Conversions_Strategy<float>;
extern template class Typed_Conversions_Strategy<double>;
extern template class IntConversions_WithFancyPoints<short>;
extern template class IntConversions_WithFancyPoints<int32_t>;
extern template class IntConversions_WithFancyPoints<unsigned long long>;
extern template class FpConversions_WithFancyPoints<float>;
extern template class FpConversions_WithFancyPoints<double>;
