// Process types, the task body, input with save and discard, output, procedures,
// creation, stop and interruption.
//
// The frames between the task body and a wait for input (transitions, procedure
// calls, the input itself) may be left by the interruption's longjmp, so the run
// time keeps nothing with a destructor or a lock in them: frames, saved records and
// the records being consumed hang off the instance and are released after the jump.
#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "sdt_internal.h"

// Runs each process as one task that takes records from its queue and lets the current state
// decide whether a record goes to a transition, is saved or is released. sdtProcessBody loops over
// inputFor, which looks at saved records before it waits on the queue, and runProcessTransition,
// which runs the chosen function; xCallProcedure runs a similar loop, nested, for its own frame. A
// received record passes from rxSpare to inFlight and then to consuming or the save list, so a
// jump or a stop can find it on the instance. xCreate must register the queue before it spawns the
// task that looks it up.
struct SavedRecord {
    SavedRecord* prev;
    SavedRecord* next;
    xSignalNode sig;
};

// ---- Declarations ----

xStateDecl& xStateDecl::input(int32_t id, xTransition fn)
{
    entries_.push_back({id, xAction::Input, fn, nullptr});
    return *this;
}

// Fills the slot that decideProcedure reads. In a process's state such an entry gives no function,
// and decide() turns it into a discard.
xStateDecl& xStateDecl::input(int32_t id, xPrdTransition fn)
{
    entries_.push_back({id, xAction::Input, nullptr, fn});
    return *this;
}

xStateDecl& xStateDecl::save(int32_t id)
{
    entries_.push_back({id, xAction::Save, nullptr, nullptr});
    return *this;
}

xStateDecl& xStateDecl::discard(int32_t id)
{
    entries_.push_back({id, xAction::Discard, nullptr, nullptr});
    return *this;
}

xStateDecl& xStateDecl::saveOthers()
{
    others_ = xAction::Save;
    return *this;
}

xStateDecl& xStateDecl::discardOthers()
{
    others_ = xAction::Discard;
    return *this;
}

// The search runs in the order of declaration, so the first entry for an id wins: input(7, f)
// followed by save(7) still runs f.
const xStateDecl::Entry* xStateDecl::find(int32_t id) const
{
    for (const Entry& e : entries_)
        if (e.id == id) return &e;
    return nullptr;
}

namespace {

// Names compare without regard to case. A null name or a list not yet made gives null, so callers
// need no check for a type without states.
const xStateDecl* findState(const std::vector<xStateDecl*>* states, const char* name)
{
    if (!name || !states) return nullptr;
    for (const xStateDecl* s : *states)
        if (strcasecmp(s->name(), name) == 0) return s;
    return nullptr;
}

// Returns the state already declared under that name, so repeated calls add entries to one
// declaration. The vector holds pointers, which keeps earlier returned references valid when it
// grows.
xStateDecl& declareState(std::vector<xStateDecl*>*& states, const char* name)
{
    if (!states) states = new std::vector<xStateDecl*>;
    for (xStateDecl* s : *states)
        if (strcasecmp(s->name(), name) == 0) return *s;
    states->push_back(new xStateDecl(name));
    return *states->back();
}

}  // namespace

xProcedureType::xProcedureType(const char* name, size_t localsSize, xPrdTransition start)
    : name_(name), localsSize_(localsSize), start_(start)
{
}

xStateDecl& xProcedureType::state(const char* name) { return declareState(states_, name); }

const xStateDecl* xProcedureType::findState(const char* name) const
{
    return ::findState(states_, name);
}

xProcessType::xProcessType(const char* name, const xProcessType* super, size_t varsSize)
    : name_(name), super_(super), varsSize_(varsSize)
{
}

xProcessType& xProcessType::start(xTransition fn)
{
    start_ = fn;
    return *this;
}

xStateDecl& xProcessType::state(const char* name) { return declareState(states_, name); }

xProcessType& xProcessType::virtualProcedure(const char* name, const xProcedureType* proc)
{
    if (!virtuals_) virtuals_ = new std::vector<Virtual>;
    virtuals_->push_back({name, proc});
    return *this;
}

// The nearest start transition up the supertype chain wins. With none at all the result is null,
// and decide() then discards the start record.
xTransition xProcessType::startFn() const
{
    for (const xProcessType* t = this; t; t = t->super_)
        if (t->start_) return t->start_;
    return nullptr;
}

const xStateDecl* xProcessType::findOwnState(const char* name) const
{
    return ::findState(states_, name);
}

// The search begins at the own type, so a subtype's procedure hides a supertype's of the same
// name; within one type the first one added wins.
const xProcedureType* xProcessType::findVirtual(const char* name) const
{
    for (const xProcessType* t = this; t; t = t->super_)
        if (t->virtuals_)
            for (const Virtual& v : *t->virtuals_)
                if (strcasecmp(v.name, name) == 0) return v.proc;
    return nullptr;
}

// Asks about the states of the whole chain, not about the state an instance is in now. True means
// that some state declares the id as an input; the record may still be saved or discarded when it
// arrives.
bool xProcessType::takes(int32_t id) const
{
    for (const xProcessType* t = this; t; t = t->super_)
        if (t->states_)
            for (const xStateDecl* s : *t->states_)
                if (const xStateDecl::Entry* e = s->find(id); e && e->action == xAction::Input)
                    return true;
    return false;
}

xInstanceSet::xInstanceSet(const char* name, const xProcessType* type, int priority)
    : name_(name), type_(type), priority_(priority)
{
}

// ---- Decisions ----

namespace {

// The defaults describe a discard, so a lookup that finds nothing drops the record.
struct Decision {
    xAction action = xAction::Discard;
    xTransition fn = nullptr;
    xPrdTransition prdFn = nullptr;
    const xProcessType* by = nullptr;
};

// The process's state decides: the own type's state of that name, else the
// supertypes' up the chain; a state's "others" only when no state names the id.
Decision decideProcess(const Instance* in, int32_t id)
{
    Decision d;
    // Tested before the state, because a new process has none yet and the next check would save
    // its start record.
    if (id == SDT_START) {
        d.action = xAction::Input;
        d.fn = in->type->startFn();
        d.by = in->type;
        return d;
    }
    if (!in->state) {   // the start state saves everything else
        d.action = xAction::Save;
        return d;
    }
    // Named entries along the whole chain go before any "others". If the subtype's Idle has
    // saveOthers() and the supertype's Idle has input(7, f), id 7 runs f; an id 8 that neither
    // names gets to the second loop and is saved.
    for (const xProcessType* t = in->type; t; t = t->super())
        if (const xStateDecl* s = t->findOwnState(in->state))
            if (const xStateDecl::Entry* e = s->find(id)) {
                d.action = e->action;
                d.fn = e->fn;
                d.by = t;
                return d;
            }
    for (const xProcessType* t = in->type; t; t = t->super())
        if (const xStateDecl* s = t->findOwnState(in->state); s && s->others() != xAction::None) {
            d.action = s->others();
            d.by = t;
            return d;
        }
    return d;
}

// Nothing falls back on the process's state here: an id that the procedure's state neither names
// nor covers by its "others" is discarded, even if the process itself would save it.
Decision decideProcedure(const xPrdNode* frame, int32_t id)
{
    Decision d;
    const xStateDecl* s = frame->proc->findState(frame->state);
    if (!s) return d;
    if (const xStateDecl::Entry* e = s->find(id)) {
        d.action = e->action;
        d.prdFn = e->prdFn;
        return d;
    }
    if (s->others() != xAction::None) d.action = s->others();
    return d;
}

Decision decide(const Instance* in, const xPrdNode* frame, int32_t id)
{
    Decision d = frame ? decideProcedure(frame, id) : decideProcess(in, id);
    // xCallProcedure calls prdFn without a test, so an input that has no function must not leave
    // here as an input.
    if (d.action == xAction::Input && !d.fn && !d.prdFn) d.action = xAction::Discard;
    return d;
}

bool isStrayTimerReply(int32_t id)
{
    return id == SDT_TIMER_PENDING || id == SDT_TIMER_RESET || id == SDT_TIMER_ACTIVE;
}

// Frees the list node but not the record, which the caller must release or pass on. Callers hold
// signals around it, so that a jump cannot leave the list half relinked.
void unlinkSaved(Instance* in, SavedRecord* s)
{
    (s->prev ? s->prev->next : in->saveHead) = s->next;
    (s->next ? s->next->prev : in->saveTail) = s->prev;
    --in->saveCount;
    std::free(s);
}

xInputChoice choice(xSignalNode sig, const Decision& d)
{
    return xInputChoice{sig, d.fn, d.prdFn, d.by};
}

// The input rules for the process (frame null) or the innermost procedure.
xInputChoice inputFor(Instance* in, const xPrdNode* frame)
{
    // A request that came while a transition was running is acted on here, before another record
    // is touched.
    sdtCheckInterrupt(in);
    // Each call starts again at the oldest saved record, so after a change of state the records
    // are decided anew, in the order they were saved, and go before anything still in the queue.
    for (SavedRecord* s = in->saveHead; s;) {
        // Read before the decision, as unlinkSaved frees the node.
        SavedRecord* next = s->next;
        xSignalNode sig = s->sig;
        if (sig->id == SDT_BARRIER || sig->id == SDT_SHOW) {   // saved by a wait inside the transition that has ended now
            VxSigHold hold;
            unlinkSaved(in, s);
            sdtServeBarrier(sig);
            sdtServeShow(in, sig);
            xReleaseSignal(&sig);
            s = next;
            continue;
        }
        Decision d = decide(in, frame, sig->id);
        if (d.action == xAction::Input) {
            // The hold spans both steps; a jump between them would find the record neither in the
            // save list nor in flight, and it would leak.
            VxSigHold hold;
            unlinkSaved(in, s);
            in->inFlight = sig;   // until the transition takes it
            return choice(sig, d);
        }
        if (d.action == xAction::Discard) {
            VxSigHold hold;
            unlinkSaved(in, s);
            xReleaseSignal(&sig);
        }
        s = next;
    }
    for (;;) {
        // In flight until it is consumed (pushConsuming), saved or released.
        xSignalNode sig = sdtReceiveFor(in, "INPUT", "msgQReceive");
        // These ids are dealt with before any state is asked, so they get through in the start
        // state too. The wake record carries no work; it only brings the task to the check below.
        if (sig->id == SDT_WAKE || isStrayTimerReply(sig->id) || sig->id == SDT_BARRIER || sig->id == SDT_SHOW) {
            {
                VxSigHold hold;
                sdtTake(in, sig);
                sdtServeBarrier(sig);
                sdtServeShow(in, sig);
                xReleaseSignal(&sig);
            }
            sdtCheckInterrupt(in);
            continue;
        }
        if (in->interruptReq.load() && in->resume.load()) {   // kept for after the jump
            {
                // The resume path releases inFlight, the frames and the records being consumed,
                // but leaves the save list alone. Moving the record there is what carries it over
                // the jump.
                VxSigHold hold;
                sdtTake(in, sig);
                sdtAppendSaved(in, sig);
            }
            sdtCheckInterrupt(in);
        }
        Decision d = decide(in, frame, sig->id);
        if (d.action == xAction::Input) return choice(sig, d);
        VxSigHold hold;
        sdtTake(in, sig);
        if (d.action == xAction::Save) sdtAppendSaved(in, sig);
        else xReleaseSignal(&sig);
    }
}

void pushConsuming(Instance* in, xSignalNode sig)
{
    VxSigHold hold;
    // Ownership changes from inFlight to consuming under one hold, so a jump releases the record
    // exactly once.
    if (in->inFlight == sig) in->inFlight = nullptr;
    // One entry is in use for each transition now running: a process transition that calls a
    // procedure which is itself consuming a record holds two.
    if (in->consumingCount == static_cast<int>(sizeof in->consuming / sizeof in->consuming[0]))
        sdtAssertText("state machine: procedures nested too deep\n");
    in->consuming[in->consumingCount++] = sig;
}

// Releases the record pushed last, as nested transitions end innermost first. The count must be
// above zero, which callers ensure by a matching push or a loop test.
void popConsuming(Instance* in)
{
    VxSigHold hold;
    xSignalNode sig = in->consuming[--in->consumingCount];
    in->consuming[in->consumingCount] = nullptr;
    xReleaseSignal(&sig);
}

[[noreturn]] void stopProcess(Instance* in);

void runProcessTransition(Instance* in, const xInputChoice& c)
{
    xSignalNode sig = c.sig;
    in->sender = sig->sender;
    pushConsuming(in, sig);
    if (sig->id == SDT_START) {
        // The descriptor travels in word 5; the parent is the creator.
        uint32_t word = static_cast<uint32_t>(xGetWord(sig, 5));
        // Balances the xPointerToWord in xCreate; without it each started process would leave an
        // entry in the handle table.
        xReleaseWord(word);
        in->parent = sig->sender;
    }
    if (c.fn) c.fn(in, sig);
    popConsuming(in);
    // xStop only sets a flag, so the transition runs to its end first. A stop asked for in a
    // procedure also waits until that procedure has returned to the process transition.
    if (in->stopReq) stopProcess(in);
}

void freeFrames(Instance* in)
{
    while (in->prdTop) xReleasePrd(in);
}

// What a jump out of the transitions leaves behind, and what a stop leaves.
void freeInFlight(Instance* in)
{
    xSignalNode sig = in->inFlight;
    in->inFlight = nullptr;
    if (sig) xReleaseSignal(&sig);
}

void stopProcess(Instance* in)
{
    // Records still queued, then the saved ones, then the timers.
    for (;;) {
        // With a null step an empty queue gives null instead of a failure, which ends the loop.
        xSignalNode sig = sdtReceive(in->queue, NO_WAIT, nullptr, nullptr);
        if (!sig) break;
        xReleaseSignal(&sig);
    }
    xKillSaveQ(in);
    sdtRemoveTimers(in);
    freeFrames(in);
    freeInFlight(in);
    // Null when the last wait handed its buffer over; xFree accepts that.
    xReleaseSignal(&in->rxSpare);
    while (in->consumingCount > 0) popConsuming(in);
    // Copied out because the instance is deleted before the queue is.
    MSG_Q_ID queue = in->queue;
    xPrsDescriptor* desc = in->desc;
    // Must come before msgQDelete: it removes the pid, so that no new send finds the queue, and
    // waits for the sends already under way.
    xFreePrs(&desc);
    void* vars = in->vars;
    xFree(&vars);
    delete in;
    if (msgQDelete(queue) != OK) sdtFail("STOP", "msgQdelete");
    // Task 0 means the calling task, so the line below is reached only if the deletion failed.
    taskDelete(0);
    sdtFail("STOP", "taskDelete");
}

}  // namespace

// ---- Save queue ----

void sdtAppendSaved(Instance* in, xSignalNode sig)
{
    // Takes over the record and adds it at the tail, which keeps the order that inputFor scans in.
    VxSigHold hold;
    auto* s = static_cast<SavedRecord*>(std::malloc(sizeof(SavedRecord)));
    if (!s) sdtAssertText("state machine: out of memory\n");
    s->sig = sig;
    s->next = nullptr;
    s->prev = in->saveTail;
    (in->saveTail ? in->saveTail->next : in->saveHead) = s;
    in->saveTail = s;
    ++in->saveCount;
}

void sdtPurgeSaved(Instance* in, int32_t id)
{
    VxSigHold hold;
    for (SavedRecord* s = in->saveHead; s;) {
        SavedRecord* next = s->next;
        // Only records the process sent to itself go; the same id from another sender stays.
        if (s->sig->id == id && s->sig->sender == in->self) {
            xSignalNode sig = s->sig;
            unlinkSaved(in, s);
            xReleaseSignal(&sig);
        }
        s = next;
    }
}

bool sdtHasSaved(const Instance* in, int32_t id, SDL_PId sender)
{
    for (const SavedRecord* s = in->saveHead; s; s = s->next)
        if (s->sig->id == id && s->sig->sender == sender) return true;
    return false;
}

void xSaveSignal(xPrsNode* self, xSignalNode sig) { sdtAppendSaved(asInstance(self), sig); }

void xDiscardSignal(xSignalNode* sig) { xReleaseSignal(sig); }

void xKillSaveQ(xPrsNode* self)
{
    VxSigHold hold;
    Instance* in = asInstance(self);
    while (in->saveHead) {
        xSignalNode sig = in->saveHead->sig;
        unlinkSaved(in, in->saveHead);
        xReleaseSignal(&sig);
    }
}

int xSaveQLength(const xPrsNode* self) { return asInstance(self)->saveCount; }

// Counts from zero at the oldest record. With ids 7 and 9 saved, n = 1 gives 9 and n = 2 gives -1.
int32_t xSavedId(const xPrsNode* self, int n)
{
    for (const SavedRecord* s = asInstance(self)->saveHead; s; s = s->next)
        if (n-- == 0) return s->sig->id;
    return -1;
}

xInputChoice xInputSignal(xPrsNode* self)
{
    Instance* in = asInstance(self);
    return inputFor(in, in->prdTop);
}

xSignalNode sdtReceiveFor(Instance* in, const char* step, const char* function)
{
    // The buffer hangs off the instance during the wait, so a jump out of it loses nothing and the
    // next wait uses the same buffer.
    if (!in->rxSpare) in->rxSpare = static_cast<xSignalNode>(xAlloc(SDT_MAX_RECORD));
    // The wait is not held: an interruption ends it and jumps as the call returns.
    while (msgQReceive(in->queue, reinterpret_cast<char*>(in->rxSpare), SDT_MAX_RECORD, WAIT_FOREVER) == ERROR)
        if (errnoGet() != EINTR) sdtFail(step, function);   // EINTR: the routine did not jump
    // Held so that the buffer changes from spare to in flight in one step; with both fields set it
    // would be released twice, with neither it would leak.
    VxSigHold hold;
    in->inFlight = in->rxSpare;
    in->rxSpare = nullptr;
    return in->inFlight;
}

// Ends the instance's hold on the record. The caller must save or release it under the same
// VxSigHold, or a jump in between would lose it.
void sdtTake(Instance* in, xSignalNode sig)
{
    if (in->inFlight == sig) in->inFlight = nullptr;
}

// The record has the full SDT_MAX_RECORD size whatever the length of the message, and the part not
// received is zero. xSignalSize therefore gives the full size for it.
xSignalNode sdtReceive(MSG_Q_ID queue, int timeoutTicks, const char* step, const char* function)
{
    auto sig = static_cast<xSignalNode>(xAlloc(SDT_MAX_RECORD));
    if (msgQReceive(queue, reinterpret_cast<char*>(sig), SDT_MAX_RECORD, timeoutTicks) == ERROR) {
        if (!step) {   // the caller expects an empty queue or a time-out
            xReleaseSignal(&sig);
            return nullptr;
        }
        sdtFail(step, function);
    }
    return sig;
}

// ---- Inside transitions ----

void xNextState(xPrsNode* self, const char* state)
{
    for (const xProcessType* t = self->type; t; t = t->super())
        if (t->findOwnState(state)) {
            // The pointer is kept, not a copy of the text, so the name must live as long as the
            // process may be in the state; a string literal does.
            self->state = state;
            return;
        }
    sdtAssertText("xNextState: no type of the process has the state\n");
}

void xPrdNextState(xPrdNode* frame, const char* state)
{
    if (!frame->proc->findState(state))
        sdtAssertText("xPrdNextState: the procedure has no such state\n");
    frame->state = state;
}

// Only marks the frame. The current transition goes on to its end, and xCallProcedure then leaves
// its loop and releases the frame.
void xReturn(xPrdNode* frame) { frame->returned = true; }

void xStop(xPrsNode* self) { asInstance(self)->stopReq = true; }

// The caller passes the type whose start is running, not the type of the instance. If C derives
// from B and B from A, B's start must pass B to reach A's; passing C would find B's start again
// and recurse without end.
void xSuperStart(xPrsNode* self, xSignalNode sig, const xProcessType* type)
{
    if (!type->super()) return;
    if (xTransition fn = type->super()->startFn()) fn(self, sig);
}

// On success the record is released and the caller's pointer set to null, so the record must not
// be used afterwards. A full queue counts as a failure, since sdtSend does not wait for room.
void xOutput(xPrsNode* self, xSignalNode* sig, SDL_PId receiver)
{
    VxSigHold hold;   // sent and released together
    xSignalNode s = *sig;
    s->sender = self ? self->self : SDL_NULL;
    s->receiver = receiver;
    int error = 0;
    if (sdtSend(receiver, s, xSignalSize(s), MSG_PRI_NORMAL, &error) != OK) {
        errnoSet(error);
        sdtFail("OUTPUT", "msgQSend");
    }
    xReleaseSignal(sig);
}

// Whether it returns true or false, the record is released and the caller's pointer is null.
bool xOutputUnlessStopped(xPrsNode* self, xSignalNode* sig, SDL_PId receiver)
{
    VxSigHold hold;   // sent and released together
    xSignalNode s = *sig;
    s->sender = self ? self->self : SDL_NULL;
    s->receiver = receiver;
    int error = 0;
    bool sent = sdtSend(receiver, s, xSignalSize(s), MSG_PRI_NORMAL, &error) == OK;
    // Only an unknown pid means the receiver has gone; a null pid or a full queue
    // fails as any output does.
    if (!sent && (receiver == SDL_NULL || error != S_objLib_OBJ_ID_ERROR)) {
        errnoSet(error);
        sdtFail("OUTPUT", "msgQSend");
    }
    xReleaseSignal(sig);
    return sent;
}

void xOutputCopy(xPrsNode* self, const void* record, size_t size, SDL_PId receiver)
{
    // The lower bound protects xOutput, which writes the sender and receiver into the header of
    // the copy.
    if (size < static_cast<size_t>(SDT_HEADER_BYTES) || size > static_cast<size_t>(SDT_MAX_RECORD))
        sdtAssertText("xOutputCopy: record size out of range\n");
    auto s = static_cast<xSignalNode>(xAlloc(size));
    std::memcpy(s, record, size);
    xOutput(self, &s, receiver);
}

// ---- Procedures ----

xPrdNode* xGetPrd(const xProcedureType* proc)
{
    VxSigHold hold;
    auto* f = static_cast<xPrdNode*>(std::calloc(1, sizeof(xPrdNode)));
    if (!f) sdtAssertText("state machine: out of memory\n");
    f->proc = proc;
    // At least one byte is asked for, and xAlloc zeroes it, so locals is a real pointer and the
    // locals start as zeros.
    f->locals = xAlloc(proc->localsSize() ? proc->localsSize() : 1);
    return f;
}

void xAddPrdCall(xPrsNode* self, xPrdNode* frame)
{
    VxSigHold hold;
    Instance* in = asInstance(self);
    frame->caller = in->prdTop;
    in->prdTop = frame;
    ++in->prdDepth;
}

void xReleasePrd(xPrsNode* self)
{
    VxSigHold hold;
    Instance* in = asInstance(self);
    xPrdNode* f = in->prdTop;
    if (!f) return;
    in->prdTop = f->caller;
    --in->prdDepth;
    xFree(&f->locals);
    std::free(f);
}

int xPrdDepth(const xPrsNode* self) { return asInstance(self)->prdDepth; }

void xCallProcedure(xPrsNode* self, const xProcedureType* proc, const void* params,
                    size_t paramBytes)
{
    Instance* in = asInstance(self);
    if (paramBytes > proc->localsSize())
        sdtAssertText("xCallProcedure: parameters larger than the locals\n");
    xPrdNode* frame;
    {
        VxSigHold hold;   // the new frame is on the stack before anything can jump
        frame = xGetPrd(proc);
        // The parameters land at the front of the locals, so the locals must begin with the same
        // layout. With 8 parameter bytes and 24 bytes of locals, the last 16 stay zero.
        if (paramBytes) std::memcpy(frame->locals, params, paramBytes);
        xAddPrdCall(in, frame);
    }
    // The start gets no record. If it enters no state, or there is no start at all, the loop below
    // does not run and the call ends at once.
    if (proc->startFn()) proc->startFn()(in, frame, nullptr);
    // A procedure that entered a state waits for input in this task until it returns.
    while (!frame->returned && frame->state) {
        xInputChoice c = inputFor(in, frame);
        // Not put back afterwards: the calling transition then sees the sender of the last record
        // the procedure consumed.
        in->sender = c.sig->sender;
        pushConsuming(in, c.sig);
        c.prdFn(in, frame, c.sig);
        popConsuming(in);
    }
    xReleasePrd(in);
}

void xCallVirtual(xPrsNode* self, const char* name, const void* params, size_t paramBytes)
{
    // The search starts at the instance's own type, so a call made in a supertype's transition
    // reaches the subtype's definition.
    const xProcedureType* proc = self->type->findVirtual(name);
    if (!proc) sdtAssertText("xCallVirtual: no type of the process defines the procedure\n");
    xCallProcedure(self, proc, params, paramBytes);
}

// ---- Creation ----

SDL_PId xCreate(xPrsNode* creator, const xInstanceSet* set, const void* startParams,
                size_t paramBytes)
{
    // The 4 bytes are word 5, which carries the descriptor's handle ahead of the parameters.
    if (paramBytes > static_cast<size_t>(SDT_MAX_RECORD - SDT_HEADER_BYTES - 4))
        sdtAssertText("xCreate: start parameters larger than the start record\n");
    auto start = static_cast<xSignalNode>(xAlloc(SDT_MAX_RECORD));
    start->id = SDT_START;
    start->sender = creator ? creator->self : SDL_NULL;
    MSG_Q_ID queue = msgQCreate(SDT_QUEUE_MESSAGES, SDT_MAX_RECORD, MSG_Q_FIFO);
    if (!queue) sdtFail("CREATE", "msgQCreate");
    xPrsDescriptor* desc = nullptr;
    // Comes before the spawn because the new task gets only the pid and finds its descriptor in
    // the registry by it.
    SDL_PId pid = sdtRegisterQueue(queue, set, &desc);
    TASK_ID tid = taskSpawn(set->name(), set->priority(), VX_FP_TASK, SDT_PROCESS_STACK,
                            sdtProcessBody, static_cast<_Vx_usr_arg_t>(pid));
    if (tid == ERROR) {
        std::printf(" %s %d \n", set->name(), -1);
        std::fflush(stdout);
        sdtFail("CREATE", "taskSpawn");
    }
    {
        xRuntime& r = sdtRuntime();
        xRegistryLock hold(r.m);
        // The new task writes the same value itself; the lock is needed as the two may run in
        // either order.
        desc->task = tid;
    }
    sdtOpenStartGate(desc);
    // Listed before the start record is sent, so that the start transition already finds its own
    // process through newest() and the channels.
    xAllocPrsUseMyMemory(set, pid);
    xPutWord(start, 5, static_cast<int32_t>(xPointerToWord(desc)));
    if (paramBytes) std::memcpy(xParams(start) + 4, startParams, paramBytes);
    int error = 0;
    if (sdtSend(pid, start, SDT_MAX_RECORD, MSG_PRI_NORMAL, &error) != OK) {
        errnoSet(error);
        sdtFail("CREATE", "msgQSend");
    }
    xReleaseSignal(&start);
    if (creator) creator->offspring = pid;
    return pid;
}

// ---- The task body ----

void sdtProcessBody(_Vx_usr_arg_t pidArg)
{
    auto pid = static_cast<SDL_PId>(pidArg);
    xRuntime& r = sdtRuntime();
    // The pointer is const, so its value is still defined after siglongjmp; a local changed after
    // sigsetjmp would not be.
    Instance* const in = new Instance;
    SEM_ID startGate = nullptr;
    {
        xRegistryLock hold(r.m);
        auto it = r.handles.find(pid);
        if (it == r.handles.end()) {   // its creation failed: nothing to run
            delete in;
            return;
        }
        auto* d = static_cast<xPrsDescriptor*>(it->second.ptr);
        in->desc = d;
        in->queue = d->queue;
        in->set = d->set;
        d->inst = in;
        startGate = d->startGate;
        d->task = taskIdSelf();
        r.byTask[d->task] = d;
    }
    in->self = pid;
    in->parent = SDL_NULL;
    in->offspring = SDL_NULL;
    in->sender = pid;
    in->type = in->set->type();
    std::snprintf(in->typeName, sizeof in->typeName, "%s", in->type->name());
    in->state = nullptr;
    in->vars = xAlloc(in->type->varsSize() ? in->type->varsSize() : 1);
    in->taskId = taskIdSelf();

    if (semTake(startGate, WAIT_FOREVER) != OK) sdtFail("OUTPUT", "semTake");

    // The second argument saves the signal mask, which the jump then restores. The jump needs this
    // frame alive, and the endless loop below keeps it so.
    if (sigsetjmp(in->resumePoint, 1) != 0) {
        // Back from an interruption: what the abandoned frames held goes now.
        freeFrames(in);
        freeInFlight(in);
        while (in->consumingCount > 0) popConsuming(in);
        // Without a state the process saves all but a start record, until the resume transition
        // sets one with xNextState.
        in->state = nullptr;
        in->stopReq = false;
        // Taken out as it is used, so each interruption needs a resume set anew. It is called with
        // a null record.
        if (xTransition resume = in->resume.exchange(nullptr)) {
            resume(in, nullptr);
            if (in->stopReq) stopProcess(in);
        }
    }
    for (;;) runProcessTransition(in, inputFor(in, nullptr));
}

// ---- Interruption ----

void xSetInterruptResume(xPrsNode* self, xTransition resume)
{
    asInstance(self)->resume.store(resume);
}

void xSetInterruptContext(xPrsNode* self, void* context, size_t size, xTransition resume)
{
    Instance* in = asInstance(self);
    if (size < sizeof(sigjmp_buf)) sdtAssertText("xSetInterruptContext: context smaller than a jump buffer\n");
    // A jump through the copy lands at the sigsetjmp in sdtProcessBody, on that task's stack, so
    // it is valid only in the process's own task.
    std::memcpy(context, &in->resumePoint, sizeof(sigjmp_buf));
    in->resume.store(resume);
}

void xClearInterruptResume(xPrsNode* self)
{
    Instance* in = asInstance(self);
    in->resume.store(nullptr);
    in->interruptReq.store(false);
}

void sdtCheckInterrupt(Instance* in)
{
    // The request is used up even when no resume is set; it is then dropped and does not fire
    // later.
    if (in->interruptReq.exchange(false) && in->resume.load()) siglongjmp(in->resumePoint, 1);
}

STATUS xInterruptTask(TASK_ID tid)
{
    xRuntime& r = sdtRuntime();
    SDL_PId pid;
    {
        xRegistryLock hold(r.m);
        auto it = r.byTask.find(tid);
        // The lock keeps the instance alive here: xFreePrs removes the byTask entry under it
        // before stopProcess deletes the instance.
        if (it == r.byTask.end() || !it->second->inst || !it->second->inst->resume.load())
            return ERROR;
        it->second->inst->interruptReq.store(true);
        pid = it->second->pid;
    }
    // Wakes a process waiting for input; one that is busy sees the request at its
    // next wait. A full queue is no matter: the request stays.
    xSignalHeader wake{SDT_WAKE, 0, 0, SDL_NULL, pid};
    int error = 0;
    sdtSend(pid, &wake, sizeof wake, MSG_PRI_URGENT, &error);
    return OK;
}
