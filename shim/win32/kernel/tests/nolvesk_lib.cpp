// A library for the LoadLibrary tests, loaded as "Nolvesk.dll".
extern "C" int SuppressForegroundLockTime()
{
    return 1234;
}
