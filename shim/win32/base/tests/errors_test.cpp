#include "base/errors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "base/last_error.h"

TEST(Win32Errors, CodesKeepTheirWindowsValues)
{
    struct Case {
        DWORD code;
        DWORD value;
        const char* name;
    } cases[] = {
        {ERROR_SUCCESS, 0, "ERROR_SUCCESS"},
        {ERROR_FILE_NOT_FOUND, 2, "ERROR_FILE_NOT_FOUND"},
        {ERROR_PATH_NOT_FOUND, 3, "ERROR_PATH_NOT_FOUND"},
        {ERROR_ACCESS_DENIED, 5, "ERROR_ACCESS_DENIED"},
        {ERROR_INVALID_HANDLE, 6, "ERROR_INVALID_HANDLE"},
        {ERROR_NOT_ENOUGH_MEMORY, 8, "ERROR_NOT_ENOUGH_MEMORY"},
        {ERROR_NO_MORE_FILES, 18, "ERROR_NO_MORE_FILES"},
        {ERROR_HANDLE_EOF, 38, "ERROR_HANDLE_EOF"},
        {ERROR_INVALID_PARAMETER, 87, "ERROR_INVALID_PARAMETER"},
        {ERROR_SEM_TIMEOUT, 121, "ERROR_SEM_TIMEOUT"},
        {ERROR_INSUFFICIENT_BUFFER, 122, "ERROR_INSUFFICIENT_BUFFER"},
        {ERROR_ALREADY_EXISTS, 183, "ERROR_ALREADY_EXISTS"},
        {ERROR_MORE_DATA, 234, "ERROR_MORE_DATA"},
        {WAIT_TIMEOUT, 258, "WAIT_TIMEOUT"},
        {ERROR_NO_MORE_ITEMS, 259, "ERROR_NO_MORE_ITEMS"},
        {ERROR_IO_PENDING, 997, "ERROR_IO_PENDING"},
        {ERROR_BADDB, 1009, "ERROR_BADDB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.code, c.value) << c.name;
        ASSERT_NE(win32::errorName(c.value), nullptr) << c.name;
        EXPECT_STREQ(win32::errorName(c.value), c.name);
        EXPECT_NE(win32::errorText(c.value), nullptr);
    }
    EXPECT_EQ(win32::errorName(0xDEADu), nullptr);
}

TEST(Win32Errors, HresultsAreApartFromErrorCodes)
{
    EXPECT_EQ(S_OK, 0);
    EXPECT_EQ(static_cast<DWORD>(E_FAIL), 0x80004005u);
    EXPECT_EQ(static_cast<DWORD>(E_INVALIDARG), 0x80070057u);
    EXPECT_STREQ(win32::hresultName(E_FAIL), "E_FAIL");
    // S_FALSE and ERROR_INVALID_FUNCTION share the value 1.
    EXPECT_STREQ(win32::hresultName(1), "S_FALSE");
    EXPECT_STREQ(win32::errorName(1), "ERROR_INVALID_FUNCTION");
    EXPECT_TRUE(FAILED(E_FAIL));
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), E_ACCESSDENIED);
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER), E_INVALIDARG);
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_SUCCESS), S_OK);
}

TEST(Win32Errors, LastErrorIsPerThread)
{
    SetLastError(ERROR_MORE_DATA);
    DWORD other = 1;
    std::thread t([&] {
        other = GetLastError();
        SetLastError(ERROR_BADDB);
    });
    t.join();
    EXPECT_EQ(other, 0u);
    EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
}
