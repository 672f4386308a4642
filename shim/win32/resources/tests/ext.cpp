// An extension module that holds resources only (its table enters itself when it loads).
extern "C" int mvlResourceExtensionVersion()
{
    return 1;
}
