// The board's IIC bus, bit-banged on single-bit GTL registers (clock, data out, data
// in). iicSlaveWrite, iicSlaveRead and iicTransceive take the bus lock themselves;
// code that composes its own sequence from the primitives takes it with lockIIC.
// The lock is not recursive.
#pragma once
#include <cstdint>

void lockIIC();
void unLockIIC();

void iic_executeStart();
void iic_executeRestart();
void iic_executeStop();
int iic_sendByte(uint8_t byte);    // 1 when the device acknowledged
uint8_t iic_receiveByte(int ack);  // answers with an acknowledge when ack is non-zero
void iic_sendBit(int bit);
int iic_getData();
int iic_getAck();                  // 1 when the data-in line reads 0
void iic_setClockLow();
void iic_setClockHigh();
void iic_setDataLow();
void iic_setDataHigh();

// address: the 7-bit device address.
bool iicSlaveWrite(uint8_t address, uint8_t value);
int iicSlaveRead(uint8_t address);   // the byte, or -1 without acknowledge
bool iicTransceive(uint8_t address, const uint8_t* writeData, int writeCount, uint8_t* readData,
                   int readCount);
