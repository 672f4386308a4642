// Calibration threads and their server. A thread (one per channel or digitizer)
// never touches the shared hardware: it files a request and suspends. The server
// waits until every thread is suspended, serves the most urgent request for all
// threads that made it at once (one acquisition for every thread that wants a
// measurement) and resumes them.
//
// Resumed threads take turns: a thread runs its procedure only while it holds the
// children's turn, which it takes when resumed and hands on when it files its next
// request or finishes. So the shared deferral list, the error mask and the logs see
// one child at a time, whatever the scheduler does between their waits.
#pragma once
#include <cstdint>

#include "semLib.h"
#include "taskLib.h"
#include "vertical/vert_cal_task.h"

class VertMultiThread;
class ThreadServer;

// A null-terminated list of the threads that asked for one service.
using CalServiceFn = void (*)(ThreadServer* server, VertMultiThread** threads);

struct CalService {
    int32_t level;
    CalServiceFn serve;
    const char* name;
};

// Levels: 0 finished, 1 synchronize ... 5 debugBreak.
extern const CalService calServiceNone;
extern const CalService calServiceSynchronize;
extern const CalService calServiceChangePlumbing;
extern const CalService calServiceSupplyCVR;
extern const CalService calServiceMakeMeasurement;
extern const CalService calServiceDebugBreak;

class VertMultiThread : public VertCalTask {
public:
    // The task name formats index + 1 into nameFormat.
    VertMultiThread(const char* nameFormat, uint32_t index, uint32_t digitizer);
    ~VertMultiThread() override;

    void run() override;
    virtual void calibrate() = 0;

    float measureDivs() override;
    float applyCVRVoltage(float volts) override;
    void calBreak() override;
    void setPlumbing(uint32_t mode) override;
    void dbgMeasure() override;

    void requestService(const CalService* service);
    void resume();
    void sync() { requestService(&calServiceSynchronize); }
    void announceChildSuspension();

    const CalService* request() const { return request_; }
    uint32_t digitizer() const { return digitizer_; }
    VertMultiThread* node() { return this; }
    TASK_ID taskId() const { return taskId_; }

private:
    friend class ThreadServer;
    uint32_t digitizer_;
    VertMultiThread* next_ = nullptr;   // place in the server's list
    const CalService* request_ = &calServiceNone;
    SEM_ID resumeSem_;
    TASK_ID taskId_ = 0;
    bool hasTask_ = false;
};

// The name buffer VertMultiThread names its task from (40 bytes, shared).
const char* buildIndexedName(const char* nameFormat, uint32_t index);

using VertThreadFactory = VertMultiThread* (*)(uint32_t index);

class ThreadServer : public Spawnable {
public:
    ThreadServer(const char* name, unsigned char deleteWhenDone);
    ~ThreadServer() override;

    void addThread(VertMultiThread* thread);
    void startChildThreads();
    // Serves the children until all have finished; the OR of their failures.
    uint32_t serviceThreads();
    uint32_t doCalProcedureOnThreads(VertThreadFactory make, uint32_t n);
    void countSuspendedChild();
    void deleteThreads();
    int32_t childQty() const;

    // One calibration acquisition for the listed threads (the first one acquires).
    virtual int32_t acquire(VertMultiThread* first);

    // Children's turn: held by the one child that runs its procedure.
    static void takeChildTurn();
    static void giveChildTurn();

private:
    VertMultiThread* first_ = nullptr;
    VertMultiThread* last_ = nullptr;
    int32_t activeCount_ = 0;
    SEM_ID allSuspended_;
    SEM_ID countLock_;

    friend void setActiveCount(ThreadServer* server, int32_t n);
};

// Before a service resumes threads: how many the next cycle waits for.
void setActiveCount(ThreadServer* server, int32_t n);
