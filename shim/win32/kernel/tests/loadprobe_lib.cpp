// A library for the LoadLibrary tests, loaded as "LoadProbe.dll".
extern "C" int ProbeAnswer()
{
    return 1234;
}
