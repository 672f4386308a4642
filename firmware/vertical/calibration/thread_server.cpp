/*
 * Runs one calibration procedure on several threads, one at a time, and serves their requests for
 * the shared hardware in rounds. A thread posts a request, gives up the child turn, counts itself
 * suspended and waits on its own semaphore. When the last running thread has suspended, the server
 * picks the request with the highest level and hands the threads that made it to its service
 * function. The service does the hardware work once, stores results in the threads and resumes
 * those it satisfied; the others keep their requests for a later round. A round without requests
 * ends the loop, and failures are collected before the threads are deleted.
 */
#include "vertical/thread_server.h"

#include <cmath>
#include <cstdio>

#include "acquisition/cal_acquire.h"
#include "platform/fuzzy_compare.h"
#include "digitizer/track_hold.h"
#include "platform/char_buf.h"
#include "platform/hw/rax_deferral.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "vertical/cal_phrase_codes.h"
#include "vertical/cal_underway.h"
#include "vertical/cvr_driver.h"

namespace {

constexpr int32_t kChildPriority = 128;
constexpr int32_t kChildStack = 8080;
constexpr int kNameBytes = 40;
constexpr int kServiceLogBytes = 200;

// One binary semaphore, created full, lets a single child run procedure code at a time. That is
// what protects the deferral list and error mask the children share.
SEM_ID childTurn()
{
    static SEM_ID turn = semBCreate(SEM_Q_FIFO, SEM_FULL);
    return turn;
}

// The thread with the lowest step, the first of equals.
VertMultiThread* oldestOf(VertMultiThread** threads)
{
    VertMultiThread* luckyWinner = nullptr;
    for (VertMultiThread** t = threads; *t != nullptr; ++t)
        if (luckyWinner == nullptr || (*t)->step() < luckyWinner->step())
            luckyWinner = *t;
    SYS_ASSERT(NULL != luckyWinner);
    return luckyWinner;
}

// Appends "1, 3.\n": the listed threads' numbers.
void appendThreadNumbers(CharBuf& text, VertMultiThread* const* threads, int count)
{
    // Thread numbers in the log count from 1, so index 0 is printed as 1.
    for (int k = 0; k < count; ++k) {
        char number[24];
        std::snprintf(number, sizeof number, "%ld%s", static_cast<long>(threads[k]->index() + 1),
                      k + 1 < count ? ", " : ".\n");
        text.append(number);
    }
}

void syncLogExpanded(const char* text)
{
    char expanded[kServiceLogBytes + 64];
    calExpandPhrases(text, expanded, sizeof expanded);
    SYS_syncLogMsg("%s", reinterpret_cast<_Vx_usr_arg_t>(expanded));
}

void resumeAll(ThreadServer* server, VertMultiThread* const* threads, int count)
{
    // The count must be in place before the first resume: a resumed thread may run and suspend
    // again before the loop ends, and countSuspendedChild would then count down from a wrong
    // value.
    setActiveCount(server, count);
    for (int k = 0; k < count; ++k)
        threads[k]->resume();
}

int listLength(VertMultiThread** threads)
{
    int n = 0;
    while (threads[n] != nullptr)
        ++n;
    return n;
}

void serveSynchronize(ThreadServer* server, VertMultiThread** threads)
{
    resumeAll(server, threads, listLength(threads));
}

void serveChangePlumbing(ThreadServer* server, VertMultiThread** threads)
{
    // The thread with the lowest step decides the mode. Threads waiting for another mode are not
    // resumed and keep their request, so a later round serves them.
    const int32_t mode = oldestOf(threads)->getInt();
    setTrackHoldMode(mode);
    const int n = listLength(threads);
    if (SPC_testSwitchForMask(SPC_SW_LOG_TRACKHOLD, 0xFFFFFFFEu)) {
        char storage[kServiceLogBytes];
        CharBuf text(kServiceLogBytes, storage);
        char head[64];
        std::snprintf(head, sizeof head, CAL_PH_TH_MODE "#%ld implemented to satisfy threads ",
                      static_cast<long>(mode));
        text.append(head);
        appendThreadNumbers(text, threads, n);
        syncLogExpanded(text.text);
    }
    VertMultiThread* satisfied[CAL_ATOD_COUNT + 1] = {};
    int count = 0;
    for (int k = 0; k < n && count < CAL_ATOD_COUNT; ++k)
        if (threads[k]->getInt() == mode)
            satisfied[count++] = threads[k];
    resumeAll(server, satisfied, count);
}

// Sets one voltage for the whole group that wants it. If two threads at step 0 ask for -0.5 V and
// two at step 0x10 ask for 1.0 V, the -0.5 V pair is served in this round and the other pair in a
// later one.
void serveSupplyCVR(ThreadServer* server, VertMultiThread** threads)
{
    const float v = oldestOf(threads)->getFloat();
    VertMultiThread* satisfied[CAL_ATOD_COUNT + 1] = {};
    int count = 0;
    uint32_t mask = 0;
    // At most CAL_ATOD_COUNT threads are satisfied at once, which leaves the last array element
    // null. Further matches stay suspended with their request.
    for (VertMultiThread** t = threads; *t != nullptr && count < CAL_ATOD_COUNT; ++t) {
        if (fuzzyFloatCompare((*t)->getFloat(), v) == 0) {
            satisfied[count++] = *t;
            mask |= (*t)->channelBit();
        }
    }
    const float delivered = setCVR(v);
    if (SPC_testSwitchForMask(SPC_SW_LOG_CVR, mask)) {
        // The synchronous log prints no floating-point conversions of its own.
        char storage[kServiceLogBytes];
        CharBuf text(kServiceLogBytes, storage);
        char head[64];
        std::snprintf(head, sizeof head, "CVR delivers %.4fV to satisfy threads ", static_cast<double>(delivered));
        text.append(head);
        appendThreadNumbers(text, satisfied, count);
        syncLogExpanded(text.text);
    }
    // The float slot carried the requested voltage and now takes the delivered one. This has to
    // happen before the resume, because the thread reads the slot as soon as it wakes.
    for (int k = 0; k < count; ++k)
        satisfied[k]->setFloat(delivered);
    resumeAll(server, satisfied, count);
}

void serveMakeMeasurement(ThreadServer* server, VertMultiThread** threads)
{
    // The threads' DAC writes are only deferred so far; they must reach the hardware before the
    // acquisition that is meant to measure their effect.
    raxConsumeDeferredList(&VertCalTask::deferList);
    // One acquisition serves the whole list, and each thread then takes the mean of its own
    // digitizer. If it fails, every listed thread gets NaN.
    const bool acquired = server->acquire(threads[0]) == 0;
    const int n = listLength(threads);
    for (int k = 0; k < n; ++k)
        threads[k]->setFloat(acquired ? static_cast<float>(calGetMeanFromAtoD(static_cast<int32_t>(threads[k]->digitizer())))
                                      : NAN);
    resumeAll(server, threads, n);
}

void serveDebugBreak(ThreadServer* server, VertMultiThread** threads)
{
    SYS_syncLogMsg("\n\t** CAL BREAK **\n");
    const int n = listLength(threads);
    for (int k = 0; k < n; ++k) {
        char text[24];
        std::snprintf(text, sizeof text, CAL_PH_IN_THREAD "%ld", static_cast<long>(threads[k]->index()));
        threads[k]->dbgMessage(text);
    }
    // The server itself waits here, so no other request is served and the other threads stay
    // suspended until breakpointSem is given.
    semTake(VertCalTask::breakpointSem, WAIT_FOREVER);
    resumeAll(server, threads, n);
}

}  // namespace

// The first number is the urgency serviceThreads compares: a break (5) goes before a measurement
// (4), and that before a CVR setting (3). Level 0 means no request; its null function is never
// called because the loop ends first.
const CalService calServiceNone = {0, nullptr, "none"};
const CalService calServiceSynchronize = {1, &serveSynchronize, "synchronize"};
const CalService calServiceChangePlumbing = {2, &serveChangePlumbing, "changePlumbing"};
const CalService calServiceSupplyCVR = {3, &serveSupplyCVR, "supplyCVR"};
const CalService calServiceMakeMeasurement = {4, &serveMakeMeasurement, "makeMeasurement"};
const CalService calServiceDebugBreak = {5, &serveDebugBreak, "debugBreak"};

// The text lives in one static buffer and lasts only until the next call. Names longer than the
// buffer are cut.
const char* buildIndexedName(const char* nameFormat, uint32_t index)
{
    static char name[kNameBytes];
    std::snprintf(name, sizeof name, nameFormat, static_cast<unsigned long>(index + 1));
    return name;
}

// ---- Calibration thread ----

VertMultiThread::VertMultiThread(const char* nameFormat, uint32_t index, uint32_t digitizer)
    : VertCalTask(buildIndexedName(nameFormat, index), index, 0), digitizer_(digitizer),
      resumeSem_(semBCreate(SEM_Q_FIFO, SEM_EMPTY))
{
}

VertMultiThread::~VertMultiThread()
{
    const STATUS deleted = semDelete(resumeSem_);
    SYS_ASSERT(OK == deleted);
}

void VertMultiThread::run()
{
    taskId_ = taskIdSelf();
    hasTask_ = true;
    ThreadServer::takeChildTurn();
    calibrate();
    // A finished thread sits at level 0 and is no longer picked or resumed. The request has to be
    // cleared before the announcement, since the server may look at it right after.
    request_ = &calServiceNone;
    ThreadServer::giveChildTurn();
    announceChildSuspension();
}

// The order matters. The request must be visible before the suspension is announced, and the turn
// must be given back before waiting or no other child could run. A resume that comes before the
// semTake is not lost, because the semaphore stays full. On waking, the thread queues for its turn
// again.
void VertMultiThread::requestService(const CalService* service)
{
    request_ = service;
    ThreadServer::giveChildTurn();
    announceChildSuspension();
    semTake(resumeSem_, WAIT_FOREVER);
    ThreadServer::takeChildTurn();
}

void VertMultiThread::resume()
{
    // Cleared before the semaphore is given: once awake, the thread may post its next request,
    // which a later clear would wipe out.
    request_ = &calServiceNone;
    semGive(resumeSem_);
}

void VertMultiThread::announceChildSuspension()
{
    SYS_ASSERT(0 != VertCalTask::threadServer);
    threadServer->countSuspendedChild();
}

float VertMultiThread::measureDivs()
{
    requestService(&calServiceMakeMeasurement);
    return getFloat();
}

float VertMultiThread::applyCVRVoltage(float volts)
{
    // A voltage that is already set is answered without suspending. It holds until the thread next
    // suspends, when the server may set another voltage for a different group.
    if (fuzzyFloatCompare(getCVRsetting(), volts) == 0) {
        if (testSPCswitch(SPC_SW_LOG_CVR)) {
            char text[64];
            std::snprintf(text, sizeof text, CAL_PH_REQUEST_OF "%.4f CVR gets %.4f " CAL_PH_IMMEDIATELY,
                          static_cast<double>(volts), static_cast<double>(getCVRoutput()));
            dbgMessage(text);
        }
        return getCVRoutput();
    }
    if (testSPCswitch(SPC_SW_LOG_CVR)) {
        char text[48];
        std::snprintf(text, sizeof text, "CVR of %.4fV requested", static_cast<double>(volts));
        dbgMessage(text);
    }
    setFloat(volts);
    requestService(&calServiceSupplyCVR);
    return getFloat();
}

void VertMultiThread::calBreak() { requestService(&calServiceDebugBreak); }

void VertMultiThread::setPlumbing(uint32_t mode)
{
    if (testSPCswitch(SPC_SW_LOG_TRACKHOLD)) {
        char text[48];
        std::snprintf(text, sizeof text, "Requesting " CAL_PH_TH_MODE "#%ld", static_cast<long>(mode));
        dbgMessage(text);
    }
    setInt(static_cast<int32_t>(mode));
    requestService(&calServiceChangePlumbing);
}

void VertMultiThread::dbgMeasure()
{
    // Acquires directly instead of through a server request, so it has to commit the deferred
    // writes itself first.
    flushRegisters();
    calAcquire();
    std::printf("Measurement (%lx) : %.4f.\n", static_cast<unsigned long>(digitizer_),
                calGetMeanFromAtoD(static_cast<int32_t>(digitizer_)));
}

// ---- Server ----

void ThreadServer::takeChildTurn() { semTake(childTurn(), WAIT_FOREVER); }

void ThreadServer::giveChildTurn() { semGive(childTurn()); }

ThreadServer::ThreadServer(const char* name, unsigned char deleteWhenDone)
    : Spawnable(name, deleteWhenDone), allSuspended_(semBCreate(SEM_Q_FIFO, SEM_EMPTY)),
      countLock_(semBCreate(SEM_Q_FIFO, SEM_FULL))
{
    // Children find their server through this static pointer, so only one server may exist at a
    // time.
    SYS_ASSERT(NULL == VertCalTask::threadServer);
    VertCalTask::threadServer = this;
    // Creates the turn semaphore now, before there are children that could race to be the first
    // caller.
    childTurn();
}

ThreadServer::~ThreadServer()
{
    VertCalTask::threadServer = nullptr;
    announceCalComplete();
    const STATUS suspendedGone = semDelete(allSuspended_);
    SYS_ASSERT(OK == suspendedGone);
    const STATUS countMutexObituary = semDelete(countLock_);
    SYS_ASSERT(0 == countMutexObituary);
    // After a completed run the list is already empty and this does nothing; it matters for
    // threads that were added but never served to the end.
    deleteThreads();
}

void ThreadServer::addThread(VertMultiThread* thread)
{
    // Counting the threads as they are added, before they are started, keeps the first round
    // waiting until each of them has suspended or finished.
    activeCount_ += 1;
    thread->next_ = nullptr;
    if (last_ == nullptr)
        first_ = thread;
    else
        last_->next_ = thread;
    last_ = thread;
}

int32_t ThreadServer::childQty() const
{
    int32_t n = 0;
    for (const VertMultiThread* t = first_; t != nullptr; t = t->next_)
        ++n;
    return n;
}

void ThreadServer::startChildThreads()
{
    for (VertMultiThread* t = first_; t != nullptr; t = t->next_)
        t->start(kChildPriority, kChildStack);
}

int32_t ThreadServer::acquire(VertMultiThread* first) { return first->calAcquire(); }

void setActiveCount(ThreadServer* server, int32_t n) { server->activeCount_ = n; }

void ThreadServer::countSuspendedChild()
{
    // Children announce themselves after giving up their turn, so several may count down at once.
    // The lock makes sure that exactly one of them sees zero and wakes the server.
    semTake(countLock_, WAIT_FOREVER);
    SYS_ASSERT(0 != activeCount_);
    if (--activeCount_ == 0)
        semGive(allSuspended_);
    semGive(countLock_);
}

uint32_t ThreadServer::serviceThreads()
{
    const int32_t n = childQty();
    // One element more than there are threads, for the null that ends the list.
    auto** list = new VertMultiThread*[n + 1];
    int32_t listed = 0;
    for (;;) {
        semTake(allSuspended_, WAIT_FOREVER);
        SYS_ASSERT(0 == activeCount_);
        const CalService* chosen = &calServiceNone;
        listed = 0;
        for (VertMultiThread* t = first_; t != nullptr; t = t->next_) {
            // Finds the highest level and its threads in a single pass by restarting the list when
            // a higher one turns up. For levels 4, 3, 5, 4 the list holds the first thread, is
            // emptied at the third and ends with only that one.
            if (t->request_->level > chosen->level) {
                chosen = t->request_;
                listed = 0;
            }
            if (t->request_ == chosen)
                list[listed++] = t;
        }
        list[listed] = nullptr;
        if (chosen == &calServiceNone)
            break;
        chosen->serve(this, list);
    }
    // With no request left, the list of idle threads must contain every child; the assertion
    // checks that none was lost.
    activeCount_ = listed;
    SYS_ASSERT(childQty() == activeCount_);
    // Gathered here because the thread objects are gone after deleteThreads.
    uint32_t failures = 0;
    for (VertMultiThread* t = first_; t != nullptr; t = t->next_)
        failures |= t->channelFailures();
    delete[] list;
    deleteThreads();
    return failures;
}

// Adds the threads from the highest index down, so four threads are listed as 4, 3, 2, 1, which
// also settles ties between equal steps. n has to be at least 1, since only a child's suspension
// wakes the server.
uint32_t ThreadServer::doCalProcedureOnThreads(VertThreadFactory make, uint32_t n)
{
    for (uint32_t i = n; i-- > 0;)
        addThread(make(i));
    startChildThreads();
    return serviceThreads();
}

void ThreadServer::deleteThreads()
{
    activeCount_ = 0;
    VertMultiThread* t = first_;
    // The list is detached first, so a second call, such as the one from the destructor, finds
    // nothing to delete.
    first_ = last_ = nullptr;
    while (t != nullptr) {
        VertMultiThread* next = t->next_;
        // A finished child's task still runs the few lines after its last
        // announcement; it must be gone before its object is.
        if (t->hasTask_)
            while (taskIdVerify(t->taskId_) == OK)
                taskDelay(1);
        delete t;
        t = next;
    }
}
