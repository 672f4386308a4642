// Saving a waveform file on the instrument's database: the zoom settings and label
// it records, and the errors a receiver of the error reporter sees when no file
// can be made or the disk does not take all of it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "definition_store_fixture.h"
#include "ramDrv.h"
#include "vxfs.h"
#include "waveform/ref_wfm_format.h"
#include "waveform/wfm_facade.h"

namespace {

constexpr uint32_t kErrMediaFull = 44, kErrFileNotFound = 49;
constexpr uint32_t kWfmLabels = 0x00E8C068, kZoomHorzPos = 0x006500DC;

class RefWfmSaveErrors : public deftest::DefinitionStoreTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openDefinition());
        ASSERT_NE(dosFsMkfs("C:", ramDevCreate(nullptr, 512, 32, 8192, 0)), nullptr);
        vxfsMkdir("C:\\MvlScope");
        vxfsMkdir("C:\\MvlScope\\Waveforms");
        collectErrors();
        wfm.setWaveformSizeAndOffsets(EXPLICIT_INT16, 16, 500, 16, 0, 0, 0, 0);
        storage.resize(wfm.getEndOfCurveBufferOffsetInBytes(0, 0));
        wfm.setBegOfCurveStorage(storage.data(), 0, 0);
        wfm.setEndOfCurveStorage(storage.data() + storage.size(), 0, 0);
        srWfmBuildFileInfoStruct(&info, &wfm, 0);
        saveWfmBuildFileReferenceHdr(&hdr, &wfm);
    }
    void TearDown() override
    {
        vxfsSetFull("C:", false);
        closeDefinition();
    }
    // Saves and hands the reported errors to the receiver.
    uint64_t saveTo(const char* path)
    {
        errors.clear();
        const uint64_t sum = srWfmSaveWaveformInBinaryFormat(&info, &hdr, &wfm, path);
        reporter->distributeErrors(kAccess);
        return sum;
    }

    WfmFacade wfm{WFMDATA_VECTOR, 1};
    std::vector<uint8_t> storage;
    wfmStaticFileHdrInfo info;
    referenceWaveformHeader hdr;
};

TEST_F(RefWfmSaveErrors, InformationBlockRecordsTheZoomAndLabelOfTheSavedSource)
{
    ASSERT_EQ(transaction({text(kWfmLabels, "Saved probe", 2), set(kZoomHorzPos, 20.0f, 0)}), 0);
    wfmStaticFileHdrInfo out;
    srWfmBuildFileInfoStruct(&out, &wfm, 2);
    EXPECT_STREQ(std::string(out.label, sizeof out.label).c_str(), "Saved probe");
    EXPECT_FLOAT_EQ(out.zoomHorzPosition, 20.0f);
    EXPECT_EQ(out.zoomHorzScale, 1);
    EXPECT_FLOAT_EQ(out.zoomVertScale, 1.0f);
    srWfmBuildFileInfoStruct(&out, &wfm, 0);
    EXPECT_EQ(out.label[0], '\0');
}

TEST_F(RefWfmSaveErrors, NoFileToWriteGivesErrorFileNotFoundAndZero)
{
    for (const char* path : {static_cast<const char*>(nullptr), "", "Q:\\MvlScope\\Waveforms\\x.wfm",
                             "C:\\NoSuchFolder\\x.wfm", "C:\\MvlScope\\..\\..\\escape.wfm"}) {
        SCOPED_TRACE(path ? path : "(null)");
        EXPECT_EQ(saveTo(path), 0u);
        EXPECT_EQ(errors, std::set<uint32_t>{kErrFileNotFound});
    }
}

TEST_F(RefWfmSaveErrors, FullDiskGivesErrorMediaFullAndLeavesNoFile)
{
    const char* path = "C:\\MvlScope\\Waveforms\\full.wfm";
    vxfsSetFull("C:", true);
    EXPECT_EQ(saveTo(path), 0u);
    EXPECT_EQ(errors, std::set<uint32_t>{kErrMediaFull});
    EXPECT_FALSE(vxfsExists(path));

    // An earlier good file of the same name is not left half-written either.
    vxfsSetFull("C:", false);
    ASSERT_NE(saveTo(path), 0u);
    EXPECT_TRUE(errors.empty());
    vxfsSetFull("C:", true);
    EXPECT_EQ(saveTo(path), 0u);
    EXPECT_EQ(errors, std::set<uint32_t>{kErrMediaFull});
    EXPECT_FALSE(vxfsExists(path));
}

}  // namespace
