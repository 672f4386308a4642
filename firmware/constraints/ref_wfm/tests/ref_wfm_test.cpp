// The reference waveform manager on the instrument's generated definition: view
// sizes read through the pseudo function, labels written into reference files
// on the instrument's disk.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "constraints/ref_wfm/ref_wfm_constraints.h"
#include "definition_store_fixture.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/dbms_set_cmd_type.h"
#include "ramDrv.h"
#include "vxfs.h"
#include "waveform/ref_wfm_file.h"
#include "waveform/ref_wfm_header.h"

namespace {

constexpr uint32_t kViewSize = 0x01A94054, kRecordLength = 0x00B14054, kDensity = 0x01A90054;
constexpr uint32_t kAcqMode = 0x01C00070, kAcqType = 0x00AE0070, kDefined = 0x00B80070;
constexpr uint32_t kLabels = 0x00E8C068;
constexpr uint32_t kWfmDB = 0x010F0004, kZvh = 0x004E4004, kSample = 0x000AC004, kRt = 0x006C0004;
constexpr uint32_t kIsDefined = 0x00670004, kUndefined = 0x00774004;

// Runs the constraints on a real definition store, with a RAM disk as drive C: for the reference
// files. References count from 0 as array elements but from 1 in file names, and their labels
// start at element 8: element 1 goes with file 2 and label 9.
class RefWfm : public deftest::DefinitionStoreTest {
protected:
    void SetUp() override
    {
        openDefinition();
        // With a null address the driver allocates the memory itself: 4096 blocks of 512 bytes, 2
        // MiB.
        BLK_DEV* disk = ramDevCreate(nullptr, 512, 32, 4096, 0);
        // Mounts a file system already on the disk, and makes a new one only if there is none.
        ASSERT_TRUE(dosFsDevInit("C:", disk, nullptr) != nullptr || dosFsMkfs("C:", disk) != nullptr);
        vxfsMkdir("C:\\MvlScope");
        vxfsMkdir("C:\\MvlScope\\Waveforms");
    }
    void TearDown() override { closeDefinition(); }

    // Writes one element through the constraint manager and returns the manager's result, or -1 if
    // the task running it failed, in which case nothing is committed.
    template <typename T>
    int32_t transaction(uint32_t paramId, T value, int32_t elem)
    {
        changes.clearList();
        int32_t transId = 0;
        EXPECT_EQ(store->dbmsBegin(kAccess, &transId), 0);
        ParamIdAndDataType entry{paramId, elem, sizeof(T), &value, directSet};
        int32_t result = -1;
        if (storetest::runInTask([&] { result = mgr->evaluateConstraints(0, 0, 255, 1, &entry); }) != 0)
            return -1;
        // The commit does not depend on the result, so a reported condition such as 0x100 still
        // keeps the new value.
        EXPECT_EQ(store->dbmsCommit(kAccess, transId, 0), 0);
        return result;
    }
    int32_t viewSize(int32_t ref)
    {
        // -1 is no view size the function produces here, so a read that fills in nothing cannot
        // pass for one.
        int32_t v = -1;
        EXPECT_EQ(store->dbmsGetCurrentValue(36, kViewSize, &v, ref), 0);
        return v;
    }
    // A reference file of 100 bytes whose last 8 hold the big-endian sum of the rest.
    static std::vector<uint8_t> referenceFile()
    {
        std::vector<uint8_t> bytes(100);
        // The pattern wraps at 256, so byte 8 (8 * 7 + 200) is 0. It also fills the label field
        // behind the nine characters of "Old label", so a rewrite has to take those bytes out of
        // the sum too.
        for (size_t i = 0; i < 92; ++i)
            bytes[i] = static_cast<uint8_t>(i * 7 + 200);
        std::memcpy(bytes.data() + 40, "Old label", 9);
        // Comes last, because the checksum covers the label.
        sealChecksum(bytes);
        return bytes;
    }
    static uint64_t sumOf(const std::vector<uint8_t>& bytes)
    {
        uint64_t sum = 0;
        // Written as i + 8 < size, since size - 8 would wrap for a file shorter than 8 bytes.
        for (size_t i = 0; i + 8 < bytes.size(); ++i)
            sum += bytes[i];
        return sum;
    }
    static uint64_t storedSum(const std::vector<uint8_t>& bytes)
    {
        uint64_t sum = 0;
        for (size_t i = bytes.size() - 8; i < bytes.size(); ++i)
            sum = (sum << 8) | bytes[i];
        return sum;
    }
    static void sealChecksum(std::vector<uint8_t>& bytes)
    {
        uint64_t sum = sumOf(bytes);
        // Fills the checksum from its lowest byte backwards: for 100 bytes, i runs from 99 down to
        // 92.
        for (size_t i = bytes.size(); i-- > bytes.size() - 8;) {
            bytes[i] = static_cast<uint8_t>(sum);
            sum >>= 8;
        }
    }
    // Gives the host path of a reference file, so the tests can read and write it with standard
    // streams, past the code under test.
    static std::string host(int ref)
    {
        char path[64];
        srWfmRefFilePath(ref, path, sizeof path);
        return vxfsHostPath(path);
    }
    static void write(int ref, const std::vector<uint8_t>& bytes)
    {
        // The stream is a temporary, so the file is closed and flushed by the end of this
        // statement.
        std::ofstream(host(ref), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                         static_cast<std::streamsize>(bytes.size()));
    }
    // A file that does not exist reads as an empty vector.
    static std::vector<uint8_t> read(int ref)
    {
        std::ifstream in(host(ref), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(RefWfm, ViewSizeByDensityModeAndType)
{
    ASSERT_EQ(transaction(kRecordLength, int32_t{50000}, 1), 0);
    ASSERT_EQ(transaction(kDensity, int32_t{10}, 1), 0);
    ASSERT_EQ(transaction(kAcqMode, kSample, 1), 0);
    ASSERT_EQ(transaction(kAcqType, kRt, 1), 0);
    // (50000 / 10) / 50 = 100.
    EXPECT_EQ(viewSize(1), 100);
    ASSERT_EQ(transaction(kAcqType, kZvh, 1), 0);
    EXPECT_EQ(viewSize(1), 10);
    // Back to the ordinary type, so that only the mode can account for the 10 that follows.
    ASSERT_EQ(transaction(kAcqType, kRt, 1), 0);
    ASSERT_EQ(transaction(kAcqMode, kWfmDB, 1), 0);
    EXPECT_EQ(viewSize(1), 10);
    ASSERT_EQ(transaction(kAcqMode, kSample, 1), 0);
    // With zero density the function takes the fixed 10 and so never divides by it.
    ASSERT_EQ(transaction(kDensity, int32_t{0}, 1), 0);
    EXPECT_EQ(viewSize(1), 10);
}

TEST_F(RefWfm, LabelChangeKeepsTheFilesChecksum)
{
    write(2, referenceFile());
    // Needed first: a label change is skipped for a reference that is not defined.
    ASSERT_EQ(transaction(kDefined, kIsDefined, 1), 0);
    dbmsNString label = {};
    label.fillWith("Rise time, 3rd run");
    ASSERT_EQ(transaction(kLabels, label, 9), 0);
    const std::vector<uint8_t> after = read(2);
    // The size must hold before the checks below index into the file and take its last 8 bytes.
    ASSERT_EQ(after.size(), 100u);
    EXPECT_EQ(std::memcmp(after.data() + 40, "Rise time, 3rd run", 18), 0);
    // Before the change this byte was 94 (58 * 7 + 200, modulo 256), so the zero shows that the
    // whole label field is replaced, not just the new text.
    EXPECT_EQ(after[40 + 18], 0);
    // The function only adds the difference of the two label sums, so a full recount here checks
    // that shortcut.
    EXPECT_EQ(storedSum(after), sumOf(after));
}

TEST_F(RefWfm, UndefinedReferenceTouchesNoFileAndAMissingFileIsReported)
{
    const std::vector<uint8_t> before = referenceFile();
    write(3, before);
    ASSERT_EQ(transaction(kDefined, kUndefined, 2), 0);
    dbmsNString label = {};
    label.fillWith("New");
    ASSERT_EQ(transaction(kLabels, label, 10), 0);
    // Compares the whole file, checksum included.
    EXPECT_EQ(read(3), before);
    // Defined, but its file is gone: reported, the transaction kept.
    ASSERT_EQ(transaction(kDefined, kIsDefined, 3), 0);
    label.fillWith("Other");
    // Label 11 belongs to reference 4, for which no file was written.
    EXPECT_EQ(transaction(kLabels, label, 11), 0x100);
}

// A recall pass over a reference whose file cannot be read: the reference becomes
// undefined and its file is kept, byte for byte, under ".bad"; an older ".bad" is
// never overwritten (the unreadable file then stays where it is).
TEST_F(RefWfm, RecallKeepsAnUnreadableReferenceFileAside)
{
    const std::vector<uint8_t> unreadable = referenceFile();   // no version text
    write(2, unreadable);
    // One buffer for each argument the loader asserts on, all zeroed and writable. The outer
    // vector does not grow afterwards, so the pointers in args stay valid.
    std::vector<std::vector<uint8_t>> buffers(3 + kRefHeaderFields + kRefExtraFields,
                                              std::vector<uint8_t>(4096));
    std::vector<void*> args;
    for (auto& b : buffers)
        args.push_back(b.data());
    auto* states = reinterpret_cast<uint32_t*>(args[2]);
    // One recall with only reference 2 defined. The states are set again each time, because the
    // pass before has left the reference undefined.
    const auto recallPass = [&] {
        for (int r = 0; r < 4; ++r)
            states[r] = kUndefined;
        states[1] = kIsDefined;
        // Without the flag the loader returns 0 at once and touches nothing.
        RecallInProgress = 1;
        int32_t result = -1;
        EXPECT_EQ(storetest::runInTask([&] {
                      result = refMgrLoadRefHeaders(static_cast<int32_t>(args.size()), args.data());
                  }),
                  0);
        RecallInProgress = 0;
        return result;
    };
    // An unreadable file does not fail the pass: the result is still 0, and only the state shows
    // it.
    ASSERT_EQ(recallPass(), 0);
    EXPECT_EQ(states[1], kUndefined);
    // The file is moved, not copied, so nothing is left under its own name.
    EXPECT_FALSE(std::ifstream(host(2)).good());
    std::ifstream kept(host(2) + ".bad", std::ios::binary);
    EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(kept), {}), unreadable);

    std::vector<uint8_t> second = unreadable;
    // One changed byte tells the second file from the one already kept, so an overwritten ".bad"
    // would show below.
    second[0] ^= 0x55;
    write(2, second);
    ASSERT_EQ(recallPass(), 0);
    EXPECT_EQ(states[1], kUndefined);
    EXPECT_EQ(read(2), second);
    std::ifstream older(host(2) + ".bad", std::ios::binary);
    EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(older), {}), unreadable);
}

}  // namespace
