// Base of objects that run their body in a kernel task of their own.
#pragma once
#include <atomic>
#include <cstdint>
#include "vxWorks.h"

class Spawnable {
public:
    // deleteWhenDone non-zero: the object destroys itself once run() has returned.
    Spawnable(const char* name, unsigned char deleteWhenDone);
    // Frees the name; the task is not touched.
    virtual ~Spawnable();
    Spawnable(const Spawnable&) = delete;
    Spawnable& operator=(const Spawnable&) = delete;

    virtual void run() = 0;

    // Spawns the task at the spawn priority; the task sets its own priority first.
    void start(int32_t priority, int32_t stackSize);
    bool isRunning() const { return 0 != running.load(); }

    // The task body: sets the priority, runs, and deletes the object if asked to.
    static void runSender(Spawnable* object, int32_t priority);

protected:
    char* name;
    uint8_t deleteWhenDone;
    std::atomic<uint8_t> running{0};   // 1 while run() executes
};
