// Read-only typed views of one value area of the parameter database: one call per
// value, the identifier's type checked by assertion, and a per-call choice of what
// a database error does. The transaction manager makes the three global views once
// the database has started; they live until power-off.
#pragma once
#include <cstdint>

#include "paramdb/dbms_records.h"

class dbmsDbObject;

// What a getter does when the database reports an error.
enum dbErrorBehavior {
    dbErrorAssert = 0,   // log the database's exitStatus, then stop the task
    dbErrorLog = 1,      // log and return the default
    dbErrorSilent = 2,   // return the default
};

// Access words of the three views: the check-point, working and factory areas.
#define ISDB_CHECKPOINT_ACCESS_WORD 36u
#define ISDB_DIRTY_ACCESS_WORD 40u
#define ISDB_FACTORY_ACCESS_WORD 44u

class IsdbFacadeInterface {
public:
    virtual double getDouble(uint32_t paramId, dbErrorBehavior behavior, double dflt) = 0;
    virtual float getFloat(uint32_t paramId, dbErrorBehavior behavior, float dflt) = 0;
    virtual uint32_t getEnum(uint32_t paramId, dbErrorBehavior behavior, uint32_t dflt) = 0;
    virtual int16_t getShort(uint32_t paramId, dbErrorBehavior behavior, int16_t dflt) = 0;
    virtual int32_t getLong(uint32_t paramId, dbErrorBehavior behavior, int32_t dflt) = 0;
    virtual int64_t getLongLong(uint32_t paramId, dbErrorBehavior behavior, int64_t dflt) = 0;
    virtual void getString(uint32_t paramId, char* buf, uint32_t maxBytes, dbErrorBehavior behavior,
                           const char* dflt) = 0;
    virtual void getUnitsString(uint32_t paramId, char* buf, uint32_t maxBytes,
                                dbErrorBehavior behavior, const char* dflt) = 0;
    virtual int32_t getBlock(uint32_t paramId, dbmsBlock* out, dbErrorBehavior behavior) = 0;
    virtual void getBlockData(uint32_t paramId, uint8_t* buf, uint32_t len,
                              dbErrorBehavior behavior) = 0;
    virtual double getDoubleAt(uint32_t paramId, uint32_t elem, dbErrorBehavior behavior,
                               double dflt) = 0;
    virtual float getFloatAt(uint32_t paramId, uint32_t elem, dbErrorBehavior behavior,
                             float dflt) = 0;
    virtual uint32_t getEnumAt(uint32_t paramId, uint32_t elem, dbErrorBehavior behavior,
                               uint32_t dflt) = 0;
    virtual int16_t getShortAt(uint32_t paramId, uint32_t elem, dbErrorBehavior behavior,
                               int16_t dflt) = 0;
    virtual int32_t getLongAt(uint32_t paramId, uint32_t elem, dbErrorBehavior behavior,
                              int32_t dflt) = 0;
    virtual int64_t getLongLongAt(uint32_t paramId, uint32_t elem, dbErrorBehavior behavior,
                                  int64_t dflt) = 0;
    virtual void getStringAt(uint32_t paramId, uint32_t elem, char* buf, uint32_t maxBytes,
                             dbErrorBehavior behavior, const char* dflt) = 0;
    virtual int32_t getBlockAt(uint32_t paramId, uint32_t elem, dbmsBlock* out,
                               dbErrorBehavior behavior) = 0;
    virtual void getBlockDataAt(uint32_t paramId, uint32_t elem, uint8_t* buf, uint32_t len,
                                dbErrorBehavior behavior) = 0;
    virtual uint32_t getclientId() = 0;
};

class IsdbFacade : public IsdbFacadeInterface {
public:
    IsdbFacade(dbmsDbObject* database, uint32_t accessWord);
    virtual ~IsdbFacade();

    // One new view per area.
    static IsdbFacade* createDirtyFacade(dbmsDbObject* database);
    static IsdbFacade* createCheckPointFacade(dbmsDbObject* database);
    static IsdbFacade* createFactoryFacade(dbmsDbObject* database);

    double getDouble(uint32_t paramId, dbErrorBehavior behavior, double dflt) override;
    float getFloat(uint32_t paramId, dbErrorBehavior behavior, float dflt) override;
    uint32_t getEnum(uint32_t paramId, dbErrorBehavior behavior, uint32_t dflt) override;
    int16_t getShort(uint32_t paramId, dbErrorBehavior behavior, int16_t dflt) override;
    int32_t getLong(uint32_t paramId, dbErrorBehavior behavior, int32_t dflt) override;
    int64_t getLongLong(uint32_t paramId, dbErrorBehavior behavior, int64_t dflt) override;
    void getString(uint32_t paramId, char* buf, uint32_t maxBytes, dbErrorBehavior behavior,
                   const char* dflt) override;
    void getUnitsString(uint32_t paramId, char* buf, uint32_t maxBytes, dbErrorBehavior behavior,
                        const char* dflt) override;
    int32_t getBlock(uint32_t paramId, dbmsBlock* out, dbErrorBehavior behavior) override;
    void getBlockData(uint32_t paramId, uint8_t* buf, uint32_t len,
                      dbErrorBehavior behavior) override;
    double getDoubleAt(uint32_t paramId, uint32_t elem, dbErrorBehavior behavior,
                       double dflt) override;
    float getFloatAt(uint32_t paramId, uint32_t elem, dbErrorBehavior behavior,
                     float dflt) override;
    uint32_t getEnumAt(uint32_t paramId, uint32_t elem, dbErrorBehavior behavior,
                       uint32_t dflt) override;
    int16_t getShortAt(uint32_t paramId, uint32_t elem, dbErrorBehavior behavior,
                       int16_t dflt) override;
    int32_t getLongAt(uint32_t paramId, uint32_t elem, dbErrorBehavior behavior,
                      int32_t dflt) override;
    int64_t getLongLongAt(uint32_t paramId, uint32_t elem, dbErrorBehavior behavior,
                          int64_t dflt) override;
    void getStringAt(uint32_t paramId, uint32_t elem, char* buf, uint32_t maxBytes,
                     dbErrorBehavior behavior, const char* dflt) override;
    int32_t getBlockAt(uint32_t paramId, uint32_t elem, dbmsBlock* out,
                       dbErrorBehavior behavior) override;
    void getBlockDataAt(uint32_t paramId, uint32_t elem, uint8_t* buf, uint32_t len,
                        dbErrorBehavior behavior) override;
    uint32_t getclientId() override;

private:
    // Read through dbmsGet; the status after handleError (0 when the read succeeded).
    int32_t get(uint32_t paramId, dbmsInOutCurrValueDataType* value, dbErrorBehavior behavior);
    int32_t getAt(uint32_t paramId, dbmsInOutCurrValueDataType* value, dbErrorBehavior behavior,
                  int32_t elem);
    int32_t handleError(int32_t status, dbErrorBehavior behavior);
    void stringAt(uint32_t paramId, int32_t elem, char* buf, uint32_t maxBytes,
                  dbErrorBehavior behavior, const char* dflt);
    int32_t blockAt(uint32_t paramId, int32_t elem, dbmsBlock* out, dbErrorBehavior behavior);
    void blockDataAt(uint32_t paramId, int32_t elem, uint8_t* buf, uint32_t len,
                     dbErrorBehavior behavior);
    template <typename T>
    T valueAt(uint32_t paramId, int32_t elem, dbErrorBehavior behavior, T dflt,
              T dbmsInOutCurrValueDataType::*field);

    dbmsDbObject* database;
    uint32_t clientId;   // the access word of every read
};

// The three views, made by TmgrInit.
extern IsdbFacade* dbCheckPoint;
extern IsdbFacade* dbDirty;
extern IsdbFacade* dbFactory;

// Shell command: prints the value of each element from firstElem to lastElem
// (both negative: the scalar), from the check-point or, with working, the working area.
void isdbGetParam(int32_t paramId, int32_t firstElem, int32_t lastElem, int32_t working);
