// The base generator of the random library: L'Ecuyer and Cote's combined
// multiplicative congruential generator with 32 virtual generators, each split
// into blocks of 2^30 draws; virtual generators lie 2^50 draws apart.
#include "platform/random_lib.h"

#include <cstdio>

#include "platform/random_exit.h"
#include "shellSym.h"
#include "taskLib.h"

namespace {

// Runs two multiplicative recurrences side by side and returns their difference as the draw, with
// 32 separate positions in the sequence held in gen. Each position has three seed pairs: initial,
// start of block and current. Draws move only the current pair, and initgn copies an earlier pair
// back over it. The seeding and state routines act on the generator selected through gscgn. ignlgi
// sets up and seeds the library on first use, whereas setsd, getsd, setant, initgn and advnst end
// the calling task if inrgcm has not run.
constexpr int32_t numg = 32;

struct GeneratorCommon {
    int32_t m1 = 0, m2 = 0, a1 = 0, a2 = 0;
    int32_t a1w = 0, a2w = 0;     // multipliers to the power 2^30: one block
    int32_t a1vw = 0, a2vw = 0;   // to the power 2^50: one virtual generator
    int32_t ig1[numg] = {}, ig2[numg] = {};   // initial seeds
    int32_t lg1[numg] = {}, lg2[numg] = {};   // seeds at the start of the current block
    int32_t cg1[numg] = {}, cg2[numg] = {};   // current seeds
    // Survives setall and initgn; only inrgcm clears it for all generators.
    int32_t qanti[numg] = {};
    // Counts from 1, so array users subtract 1.
    int32_t curntg = 1;
    int32_t qinit = 0;    // inrgcm has run
    int32_t qstate = 0;   // seeds have been set
};

GeneratorCommon gen;

bool initialised()
{
    return 0 != gen.qinit;
}

// Does not return when the flag is clear, so callers may use the constants straight after it.
void requireInitialised(const char* message)
{
    if (!initialised()) {
        std::fprintf(stderr, "%s\n", message);
        randomLibExit(1);
    }
}

}  // namespace

void randomLibExit(int code)
{
    std::fflush(stderr);
    taskExit(code);
}

// Touches neither seeds nor the current generator. The flag is set last, once the moduli and
// multipliers are in place.
void inrgcm()
{
    gen.m1 = 2147483563;
    gen.m2 = 2147483399;
    gen.a1 = 40014;
    gen.a2 = 40692;
    gen.a1w = 1033780774;
    gen.a2w = 1494757890;
    gen.a1vw = 2082007225;
    gen.a2vw = 784306273;
    for (int32_t& q : gen.qanti) q = 0;
    int32_t set = 1;
    gsrgs(1, &set);
}

void gsrgs(int32_t getset, int32_t* qvalue)
{
    if (0 == getset)
        *qvalue = gen.qinit;
    else
        gen.qinit = *qvalue;
}

// Setting ignores *qset and stores 1, so the flag cannot be cleared through here.
void gssst(int32_t getset, int32_t* qset)
{
    if (0 != getset)
        gen.qstate = 1;
    else
        *qset = gen.qstate;
}

// A refused number ends the task before curntg is written, so the old selection stays.
void gscgn(int32_t getset, int32_t* g)
{
    if (0 == getset) {
        *g = gen.curntg;
        return;
    }
    // Generator 0 does not exist: it would index before the first generator's state.
    if (*g < 1 || *g > numg) {
        std::fputs(" Generator number out of range in GSCGN", stderr);
        randomLibExit(0);
    }
    gen.curntg = *g;
}

int32_t mltmod(int32_t a, int32_t s, int32_t m)
{
    if (a <= 0 || a >= m || s <= 0 || s >= m) {
        std::fputs(" a, m, s out of order in mltmod - ABORT!", stderr);
        std::fprintf(stderr, " a = %12d s = %12d m = %12d\n", a, s, m);
        std::fputs(" mltmod requires: 0 < a < m; 0 < s < m", stderr);
        randomLibExit(1);
    }
    // The product can reach about 2^62, so it is formed in 64 bits; the remainder fits 32 again.
    return static_cast<int32_t>(static_cast<int64_t>(a) * s % m);
}

void initgn(int32_t isdtyp)
{
    requireInitialised(" INITGN called before random number generator  initialized -- abort!");
    int32_t g = 0;
    gscgn(0, &g);
    const int k = g - 1;
    if (-1 == isdtyp) {
        gen.lg1[k] = gen.ig1[k];
        gen.lg2[k] = gen.ig2[k];
    } else if (1 == isdtyp) {
        // Steps from the start of the block, not from the current seeds, so draws already taken do
        // not shift the next block.
        gen.lg1[k] = mltmod(gen.a1w, gen.lg1[k], gen.m1);
        gen.lg2[k] = mltmod(gen.a2w, gen.lg2[k], gen.m2);
    } else if (0 != isdtyp) {
        std::fprintf(stderr, "%s\n", "isdtyp not in range in INITGN");
        randomLibExit(1);
    }
    // All three modes end here; mode 0 is this copy alone.
    gen.cg1[k] = gen.lg1[k];
    gen.cg2[k] = gen.lg2[k];
}

void setall(int32_t iseed1, int32_t iseed2)
{
    int32_t set = 1;
    gssst(1, &set);
    int32_t ocgn = 0;
    gscgn(0, &ocgn);
    if (!initialised()) inrgcm();
    gen.ig1[0] = iseed1;
    gen.ig2[0] = iseed2;
    initgn(-1);
    for (int32_t g = 2; g <= numg; ++g) {
        // mltmod refuses seeds outside 0 < s < m, so iseed1 must be in 1..2147483562 and iseed2 in
        // 1..2147483398.
        gen.ig1[g - 1] = mltmod(gen.a1vw, gen.ig1[g - 2], gen.m1);
        gen.ig2[g - 1] = mltmod(gen.a2vw, gen.ig2[g - 2], gen.m2);
        // initgn works on the current generator, so g is selected first; ocgn brings the caller's
        // choice back after the loop.
        gscgn(1, &g);
        initgn(-1);
    }
    gscgn(1, &ocgn);
}

void setsd(int32_t iseed1, int32_t iseed2)
{
    requireInitialised(" SETSD called before random number generator  initialized -- abort!");
    int32_t g = 0;
    gscgn(0, &g);
    gen.ig1[g - 1] = iseed1;
    gen.ig2[g - 1] = iseed2;
    initgn(-1);
}

void getsd(int32_t* iseed1, int32_t* iseed2)
{
    if (!initialised()) {
        std::fprintf(stderr, "%s\n",
                     " GETSD called before random number generator  initialized -- abort!");
        randomLibExit(0);
    }
    int32_t g = 0;
    gscgn(0, &g);
    *iseed1 = gen.cg1[g - 1];
    *iseed2 = gen.cg2[g - 1];
}

void setant(int32_t qvalue)
{
    requireInitialised(" SETANT called before random number generator  initialized -- abort!");
    int32_t g = 0;
    gscgn(0, &g);
    gen.qanti[g - 1] = qvalue;
}

void advnst(int32_t k)
{
    if (!initialised()) {
        std::fputs(" ADVNST called before random generator initialized - ABORT", stderr);
        randomLibExit(1);
    }
    int32_t g = 0;
    gscgn(0, &g);
    // Squaring k times gives a^(2^k).
    int32_t ib1 = gen.a1;
    int32_t ib2 = gen.a2;
    // k = 5 gives a^32, a jump of 32 draws; k = 0 skips the loop and jumps one draw.
    for (int32_t i = 1; i <= k; ++i) {
        ib1 = mltmod(ib1, ib1, gen.m1);
        ib2 = mltmod(ib2, ib2, gen.m2);
    }
    // Going through setsd makes the advanced seeds the new initial and block seeds too, so
    // initgn(-1) returns here and not to the older start.
    setsd(mltmod(ib1, gen.cg1[g - 1], gen.m1), mltmod(ib2, gen.cg2[g - 1], gen.m2));
}

int32_t ignlgi()
{
    if (!initialised()) inrgcm();
    int32_t seeded = 0;
    gssst(0, &seeded);
    if (!seeded) setall(1234567890, 123456789);
    const int k = gen.curntg - 1;
    const int32_t s1 = static_cast<int32_t>(static_cast<int64_t>(gen.a1) * gen.cg1[k] % gen.m1);
    const int32_t s2 = static_cast<int32_t>(static_cast<int64_t>(gen.a2) * gen.cg2[k] % gen.m2);
    gen.cg1[k] = s1;
    gen.cg2[k] = s2;
    // With the default seeds s1 = 1435150771 and s2 = 739987727, so the first draw is 695163044.
    // Both are positive, so the subtraction cannot overflow.
    int32_t z = s1 - s2;
    // A difference of 0 becomes 2147483562, the largest result.
    if (z < 1) z += gen.m1 - 1;
    if (gen.qanti[k]) z = gen.m1 - z;
    return z;
}

float ranf()
{
    // 4.656613057E-10 is 1 / m1; the product is formed in double, then rounded.
    return static_cast<float>(ignlgi() * 4.656613057E-10);
}

// Only ' ' counts as blank; an empty or all-blank string gives 0.
int32_t lennob(const char* str)
{
    int32_t length = 0;
    for (int32_t i = 0; str[i]; ++i) {
        if (' ' != str[i]) length = i + 1;
    }
    return length;
}

// A blank phrase leaves the default seeds. Blanks inside the phrase count, and being absent from
// the table they act like 'a'.
void phrtsd(const char* phrase, int32_t* seed1, int32_t* seed2)
{
    static const char table[] =
        "abcdefghijklmnopqrstuvwxyz"
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
        "0123456789"
        "!@#$%^&*()_+[];:'\\\"<>?,./";
    constexpr int32_t twop30 = 1073741824;
    constexpr int32_t shift[5] = {1, 64, 4096, 262144, 16777216};

    *seed1 = 1234567890;
    *seed2 = 123456789;
    const int32_t lphr = lennob(phrase);
    for (int32_t i = 0; i < lphr; ++i) {
        int32_t ix = 0;
        while (table[ix] && table[ix] != phrase[i]) ++ix;
        if (!table[ix]) ix = 0;   // an unknown character counts as the first
        int32_t ichr = ix % 64;
        if (0 == ichr) ichr = 63;
        int32_t values[5];
        for (int j = 1; j <= 5; ++j) {
            values[j - 1] = ichr - j;
            // Keeps values in 1..63: 'b' has ichr 1 and gives 63, 62, 61, 60, 59.
            if (values[j - 1] < 1) values[j - 1] += 63;
        }
        // seed2 takes the values in reverse order. The largest sum, 2^30 - 1 + 63 * 2^24 =
        // 2130706431, still fits 32 bits.
        for (int j = 1; j <= 5; ++j) {
            *seed1 = (*seed1 + shift[j - 1] * values[j - 1]) % twop30;
            *seed2 = (*seed2 + shift[j - 1] * values[5 - j]) % twop30;
        }
    }
}

// A zero sign returns num unchanged.
float fsign(float num, float sign)
{
    if ((sign > 0.0f && num < 0.0f) || (sign < 0.0f && num > 0.0f)) return -num;
    return num;
}

void ftnstop(const char* msg)
{
    if (msg) std::fprintf(stderr, "%s\n", msg);
    randomLibExit(0);
}

SHELL_FUNC(ignlgi);
SHELL_FUNC(ranf);
SHELL_FUNC(inrgcm);
SHELL_FUNC(setall);
SHELL_FUNC(setsd);
SHELL_FUNC(getsd);
SHELL_FUNC(initgn);
SHELL_FUNC(advnst);
SHELL_FUNC(setant);
SHELL_FUNC(gscgn);
SHELL_FUNC(gsrgs);
SHELL_FUNC(gssst);
SHELL_FUNC(mltmod);
SHELL_FUNC(phrtsd);
SHELL_FUNC(lennob);
SHELL_FUNC(fsign);
SHELL_FUNC(ftnstop);
