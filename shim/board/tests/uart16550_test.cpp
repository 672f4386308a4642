// The simulated 16550 on its own: divisor latch, FIFO trigger and character
// time-out, the transmitter interrupt, and a long message arriving without loss.
#include "uart16550.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

class Uart : public ::testing::Test {
protected:
    Uart()
        : uart([this](UINT8 b) {
              std::lock_guard<std::mutex> hold(m);
              sent.push_back(b);
          })
    {
        uart.setInterrupt([this] { ++rises; });
    }

    // Waits until cond holds (at most 2 s).
    template <typename F>
    bool eventually(F cond)
    {
        for (int k = 0; k < 2000 && !cond(); ++k)
            std::this_thread::sleep_for(1ms);
        return cond();
    }

    std::vector<UINT8> transmitted()
    {
        std::lock_guard<std::mutex> hold(m);
        return sent;
    }

    std::mutex m;
    std::vector<UINT8> sent;
    std::atomic<int> rises{0};
    Uart16550 uart;
};

TEST_F(Uart, DivisorLatchSharesTheFirstTwoRegisters)
{
    uart.write(UART_LCR, 0x80);
    uart.write(UART_RBR_THR, 38);
    uart.write(UART_IER, 0);
    uart.write(UART_LCR, 3);
    EXPECT_EQ(38, uart.divisor());
    EXPECT_EQ(0, uart.interruptEnable());
    uart.write(UART_IER, 1);
    EXPECT_EQ(1, uart.interruptEnable());
    EXPECT_EQ(38, uart.divisor());
}

TEST_F(Uart, ReceiveTriggerAtEightThenTimeoutForTheRest)
{
    uart.write(UART_IIR_FCR, 0x87);   // FIFOs on and cleared, trigger 8
    uart.write(UART_IIR_FCR, 0x81);
    uart.write(UART_IER, 1);
    std::vector<UINT8> bytes = {1, 2, 3, 4, 5};   // below the trigger level
    uart.send(bytes.data(), bytes.size());
    ASSERT_TRUE(eventually([&] { return uart.unsentToReceiver() == 0; }));
    ASSERT_TRUE(eventually([&] { return (uart.read(UART_IIR_FCR) & 0x0F) == 0x0C; }));
    std::vector<UINT8> got;
    while (uart.read(UART_LSR) & 1)
        got.push_back(uart.read(UART_RBR_THR));
    EXPECT_EQ(bytes, got);
    EXPECT_EQ(0xC1, uart.read(UART_IIR_FCR));
    EXPECT_GE(rises.load(), 1);

    // Eight bytes reach the trigger level at once.
    std::vector<UINT8> eight(8, 0x55);
    uart.send(eight.data(), eight.size());
    ASSERT_TRUE(eventually([&] { return uart.unsentToReceiver() == 0; }));
    EXPECT_EQ(0x04, uart.read(UART_IIR_FCR) & 0x0F);
}

TEST_F(Uart, TransmitterEmptyInterruptOnEnableAndAfterSending)
{
    uart.write(UART_IIR_FCR, 0x81);
    uart.write(UART_IER, 2);
    EXPECT_EQ(0x02, uart.read(UART_IIR_FCR) & 0x0F);
    EXPECT_EQ(0x01, uart.read(UART_IIR_FCR) & 0x0F);   // reading it acknowledged it
    int before = rises.load();
    for (UINT8 b : {0x10, 0x20, 0x30})
        uart.write(UART_RBR_THR, b);
    ASSERT_TRUE(eventually([&] { return uart.transmitterIdle(); }));
    EXPECT_EQ((std::vector<UINT8>{0x10, 0x20, 0x30}), transmitted());
    EXPECT_EQ(0x60, uart.read(UART_LSR) & 0x60);
    EXPECT_GT(rises.load(), before);
    EXPECT_EQ(0x02, uart.read(UART_IIR_FCR) & 0x0F);
}

TEST_F(Uart, FarEndWaitsWhileTheFifoIsFull)
{
    uart.write(UART_IIR_FCR, 0x81);
    std::vector<UINT8> bytes(100);
    for (size_t k = 0; k < bytes.size(); ++k)
        bytes[k] = static_cast<UINT8>(k);
    uart.send(bytes.data(), bytes.size());
    std::this_thread::sleep_for(20ms);   // far more than 16 byte times
    std::vector<UINT8> got;
    while (got.size() < bytes.size()) {
        ASSERT_TRUE(eventually([&] { return (uart.read(UART_LSR) & 1) != 0; }));
        got.push_back(uart.read(UART_RBR_THR));
    }
    EXPECT_EQ(bytes, got);
}

}  // namespace
