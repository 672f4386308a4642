// The command-file request: a path that would not fit whole is refused before it
// reaches the task, so a cut path never names another file.
#include "hostlink/gpib_file_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> handed;

TEST(CommandFileRequest, PathsUpToTheLimitAreHandedOnLongerOnesRefused)
{
    gpibFileQueueHook = [](const char* file, uint32_t, uint32_t, uint32_t) {
        handed.push_back(file);
        return int32_t{0};
    };
    const std::string fits = "C:/masks/" + std::string(kGpibFilePathMax - 9, 'm');
    const std::string tooLong = fits + "x";
    EXPECT_EQ(gpibFilePseudoParser(fits.c_str(), 1, 2, 3), 0);
    EXPECT_EQ(gpibFilePseudoParser(tooLong.c_str(), 1, 2, 3), -1);
    EXPECT_EQ(gpibFilePseudoParser(nullptr, 1, 2, 3), -1);
    gpibFileQueueHook = nullptr;
    EXPECT_EQ(handed, std::vector<std::string>{fits});
}

}  // namespace
