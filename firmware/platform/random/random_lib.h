// Random numbers: the RANLIB routines with their published arguments and results
// (single-precision reals, 32-bit integers). The base generator is L'Ecuyer and
// Cote's combined generator with 32 virtual generators split into blocks; the
// first draw seeds it with the published default seeds, so every start gives
// the same sequence.
//
// The generator state is global and not locked: callers draw from one task.
// Invalid arguments print the published message on stderr and end the calling
// task only.
#pragma once
#include <cstdint>

// Base generator, seeding and state.
int32_t ignlgi();                         // next raw integer in [1, 2147483562]
float ranf();                             // uniform on (0, 1)
void inrgcm();                            // sets up the constants; marks the library initialised
void setall(int32_t iseed1, int32_t iseed2);    // seeds generator 1, derives the other 31
void setsd(int32_t iseed1, int32_t iseed2);     // initial seeds of the current generator
void getsd(int32_t* iseed1, int32_t* iseed2);   // current seeds of the current generator
void initgn(int32_t isdtyp);              // -1 initial seed, 0 start of block, 1 next block
void advnst(int32_t k);                   // advances the current generator by 2^k draws
void setant(int32_t qvalue);              // non-zero: the current generator is antithetic
void gscgn(int32_t getset, int32_t* g);   // gets (0) or sets the current generator, 1..32
void gsrgs(int32_t getset, int32_t* qvalue);   // gets (0) or sets the initialised flag
void gssst(int32_t getset, int32_t* qset);     // gets (0) or sets (non-zero) the seeded flag
int32_t mltmod(int32_t a, int32_t s, int32_t m);   // a * s mod m, 0 < a, s < m
void phrtsd(const char* phrase, int32_t* seed1, int32_t* seed2);
int32_t lennob(const char* str);          // length without trailing blanks
float fsign(float num, float sign);       // num with the sign of sign
[[noreturn]] void ftnstop(const char* msg);   // prints msg and ends the calling task

// Continuous distributions.
float snorm();
float sexpo();
float sgamma(float a);
float genunf(float low, float high);
float gennor(float av, float sd);
float genexp(float av);
float gengam(float a, float r);
float genbet(float aa, float bb);
float genchi(float df);
float gennch(float df, float xnonc);
float genf(float dfn, float dfd);
float gennf(float dfn, float dfd, float xnonc);
// parm: p, the mean vector, then the packed upper Cholesky factor of the covariance.
void genmn(const float* parm, float* x, float* work);

// Discrete distributions.
int32_t ignbin(int32_t n, float pp);
int32_t ignnbn(int32_t n, float p);
int32_t ignpoi(float mu);
int32_t ignuin(int32_t low, int32_t high);
void genmul(int32_t n, const float* p, int32_t ncat, int32_t* ix);
void genprm(int32_t* iarray, int32_t larray);
