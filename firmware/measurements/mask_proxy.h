// A mask as the measurement algorithms count hits against it. The least form
// carries nothing: a measurement object only records which proxy it was given.
#pragma once

class MaskProxy {
public:
    MaskProxy() = default;
    virtual ~MaskProxy() = default;
};
