#include <gtest/gtest.h>
#include "user/message.h"
TEST(Queue, Builds) {}
