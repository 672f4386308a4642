// The environment's hysteresis changed for the searches of one measurement and
// put back on every path out of it.
#pragma once
#include "mathmeas/compiler/mathmeas_environment.h"

class HysteresisScope {
public:
    HysteresisScope(MathMeas_Environment* env, float value)
        : env(env), saved(env != nullptr ? env->getHysteresis() : 0.0f)
    {
        if (env != nullptr)
            env->setHysteresis(value);
    }
    ~HysteresisScope()
    {
        if (env != nullptr)
            env->setHysteresis(saved);
    }
    HysteresisScope(const HysteresisScope&) = delete;
    HysteresisScope& operator=(const HysteresisScope&) = delete;

private:
    MathMeas_Environment* env;
    float saved;
};
