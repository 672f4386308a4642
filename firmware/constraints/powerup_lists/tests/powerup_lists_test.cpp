// The menu lists follow the hardware on a recall and at power-up, on the
// instrument's own definition: the recall pass through the constraint manager, and
// the function called directly on the same records for what a pass cannot show.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "constraints/powerup_lists/powerup_lists_constraints.h"
#include "masks/mask_selection.h"
#include "paramdb/constraint_manager.h"
#include "timebase_fixture.h"

namespace {

using namespace tbtest;

// Parameters.
constexpr uint32_t trigMgr_holdoffBy = 0x01284270, auxOutMgr_auxSrc = 0x0131C170, mask_stdType = 0x017FC1F0;
constexpr uint32_t trigMgr_mainTriggerType = 0x00DD82F0, trigMgr_uiMainType = 0x012AC2F0;
constexpr uint32_t trigMgr_lastAdvancedType = 0x01290070, trigMgr_commSourceType = 0x01B68070;
constexpr uint32_t autosetMgr_autosetInProgress = 0x009001F0, dsyMgr_gratType = 0x001601F0;
constexpr uint32_t trigMgr_commCode = 0x019EC1F0, trigMgr_holdoffByActual = 0x01CD4070;
constexpr uint32_t mask_selection = 0x0179C2F0, trigMgr_commClockCoupling = 0x01A5C070;
constexpr uint32_t signalPathMgr_probeInputR = 0x013E00DC, signalPathMgr_terminationReq = 0x0056C0F0;
constexpr uint32_t signalPathMgr_termination = 0x005640F0;

// Enumerators.
constexpr uint32_t TRIGrandom = 0x00E60004, TRIGholdoffByTime = 0x0032C004, TRIGholdoffByAuto = 0x00EC0004;
constexpr uint32_t AUXswPulse = 0x00E08084;
constexpr uint32_t TRIGcomm = 0x00E3C004, TRIGserial = 0x00E54004, TRIGvideoType = 0x003DC004;
constexpr uint32_t TRIGrecovered = 0x012D8004, MASKcodeManch = 0x00E7C004;
constexpr uint32_t AUTOSETvideoFields = 0x00F64004, AUTOSETvideoLines = 0x00F68004;
constexpr uint32_t GRATntsc = 0x00144084, GRATpal = 0x00148104;
constexpr uint32_t TRIGdc = 0x002EC004, TRIGac = 0x002D4004, TRIGnoiseRej = 0x008DC004;
constexpr uint32_t VERT1Mohm = 0x00410004, VERT50ohm = 0x00414004;
constexpr uint32_t MASKtypeEthernet = 0x00CE4004, MASKtypeUSB = 0x0114C004, MASKtypeSonet = 0x00CEC084;

// The menu bits are globals, one entry per family. The fixture saves and restores them by their
// position in this table, so a family missing here would carry its bits from one test into the
// next.
MaskMenuBits* const kFamilies[] = {&maskMenuBits_Ethernet, &maskMenuBits_SONET, &maskMenuBits_Infiniband,
                                   &maskMenuBits_SerialATA, &maskMenuBits_USB, &maskMenuBits_1394b,
                                   &maskMenuBits_RapidIO, &maskMenuBits_RIOSerial, &maskMenuBits_IOF,
                                   &maskMenuBits_3GIO};

// Tests work in one of two ways: through the store, with transaction() and run(), or through
// call(), which builds the argument array for powerUpParamListsInit by hand. Both change the
// global menu bits and RecallInProgress, which the fixture puts back.
class PowerUpLists : public TimeBase {
protected:
    void SetUp() override
    {
        // The copies are taken before the base set-up, so whatever that set-up or the test does to
        // the bits is undone in TearDown.
        savedBits.clear();
        for (MaskMenuBits* b : kFamilies)
            savedBits.push_back(*b);
        TimeBase::SetUp();
    }
    void TearDown() override
    {
        for (size_t i = 0; i < savedBits.size(); ++i)
            *kFamilies[i] = savedBits[i];
        // Cleared here as well, because a failed ASSERT leaves a test before its own reset of the
        // flag.
        RecallInProgress = 0;
        TimeBase::TearDown();
    }

    dbmsRWEnumListType enumRecord(uint32_t id)
    {
        // Starts zeroed, so a failed read gives an empty record along with the failure instead of
        // stray stack contents.
        dbmsRWEnumListType r{};
        EXPECT_EQ(store->dbmsGetAll(36, id, &r, -1, 0), 0) << std::hex << id;
        return r;
    }
    static void unsetMaskBits()
    {
        // All ones in the three words mark bits that have not been computed yet. Zero could not
        // serve for this, since it is a valid result: a family with an empty menu.
        for (MaskMenuBits* b : kFamilies)
            *b = {{~uint64_t{0}, ~uint64_t{0}, ~uint64_t{0}}};
    }

    // The function's arguments on records read from the store; unused places
    // point at a scratch record.
    struct Call {
        // Holds the records in the order of kLists; args points into them, so what the function
        // writes is read back through of().
        std::vector<dbmsRWEnumListType> lists;
        // Resistance and terminations start at 50 ohm, not the 1 Mohm a recall sets, so a function
        // that wrote them outside a recall would be noticed.
        float inputR[4] = {50.0f, 50.0f, 50.0f, 50.0f};
        uint32_t requested[4] = {VERT50ohm, VERT50ohm, VERT50ohm, VERT50ohm};
        uint32_t actual[4] = {VERT50ohm, VERT50ohm, VERT50ohm, VERT50ohm};
        dbmsRWDoubleType scratch[8] = {};
        std::vector<void*> args;

        dbmsRWEnumListType& of(uint32_t id) { return lists[index(id)]; }
        // Finds a record by its parameter's position in kLists. An id that is not listed records a
        // failure and yields the first record, so the test goes on without reading past the end.
        static size_t index(uint32_t id)
        {
            for (size_t i = 0; i < std::size(kLists); ++i)
                if (kLists[i] == id)
                    return i;
            ADD_FAILURE() << std::hex << id;
            return 0;
        }
        // This order only has to match the order in which call() reads the records. The order of
        // the function's arguments is set separately in call(), where auxOutMgr_auxSrc, last here,
        // comes second among the records.
        static constexpr uint32_t kLists[] = {
            trigMgr_holdoffBy,   trigMgr_commSourceType, mask_stdType,     trigMgr_mainTriggerType,
            trigMgr_uiMainType,  trigMgr_lastAdvancedType, autosetMgr_autosetInProgress, dsyMgr_gratType,
            trigMgr_commCode,    trigMgr_holdoffByActual, mask_selection,   trigMgr_commClockCoupling,
            auxOutMgr_auxSrc};
    };
    Call call()
    {
        Call c;
        // All records are read before any address is taken, because a growing vector would move
        // them and leave the earlier pointers dangling.
        for (uint32_t id : Call::kLists)
            c.lists.push_back(enumRecord(id));
        // Builds the argument array by position: 0 and 1 are null, 2 to 14 the thirteen list
        // records. The loops below append 15 to 20 scratch, 21 to 24 resistances, 25 to 28
        // requested and 29 to 32 actual terminations, and 33 to 36 scratch, 37 places in all. A
        // shift by one would hand the function a record of the wrong type.
        c.args = {nullptr, nullptr,
                  &c.of(trigMgr_holdoffBy), &c.of(auxOutMgr_auxSrc), &c.of(mask_stdType),
                  &c.of(trigMgr_mainTriggerType), &c.of(trigMgr_uiMainType), &c.of(trigMgr_lastAdvancedType),
                  &c.of(trigMgr_commSourceType), &c.of(autosetMgr_autosetInProgress), &c.of(dsyMgr_gratType),
                  &c.of(trigMgr_commCode), &c.of(trigMgr_holdoffByActual), &c.of(mask_selection),
                  &c.of(trigMgr_commClockCoupling)};
        for (int i = 0; i < 6; ++i)
            c.args.push_back(&c.scratch[i]);
        for (int ch = 0; ch < 4; ++ch)
            c.args.push_back(&c.inputR[ch]);
        for (int ch = 0; ch < 4; ++ch)
            c.args.push_back(&c.requested[ch]);
        for (int ch = 0; ch < 4; ++ch)
            c.args.push_back(&c.actual[ch]);
        // These four places share the first four scratch records with places 15 to 18.
        for (int i = 0; i < 4; ++i)
            c.args.push_back(&c.scratch[i % 8]);
        return c;
    }

    std::vector<MaskMenuBits> savedBits;
};

// A recall pass (the power-up pass is one) brings every list to the hardware:
// with video and without clock recovery, then the other way round.
TEST_F(PowerUpLists, ARecallPassFollowsTheHardware)
{
    struct Case {
        int16_t video, clockRecovery;
    };
    // Video and clock recovery take opposite values and then swap, so a list tied to the wrong one
    // of the two flags fails in both cases.
    for (const Case c : {Case{1, 0}, Case{0, 1}}) {
        SCOPED_TRACE(c.video);
        // Without this the second case would keep the bits the first one computed.
        unsetMaskBits();
        hwAccount.Scope_allowsVideo = c.video;
        hwAccount.Trig_hasClockRecovery = c.clockRecovery;
        // Starts from another value than the pass should leave, so the TRIGholdoffByAuto below can
        // only come from the pass.
        ASSERT_EQ(transaction(trigMgr_holdoffBy, TRIGholdoffByTime), 0);
        const dbmsEnumMaskType standardsBefore = enumRecord(mask_selection).list.enableMask;
        ASSERT_EQ(run(1, {}), 0);

        const dbmsRWEnumListType h1 = enumRecord(trigMgr_holdoffBy);
        EXPECT_FALSE(h1.getEnable(TRIGrandom));
        EXPECT_EQ(h1.currentValue, TRIGholdoffByAuto);
        EXPECT_TRUE(enumRecord(auxOutMgr_auxSrc).getEnable(AUXswPulse));
        // The three type lists have to agree: TRIGcomm and TRIGserial are offered in both cases,
        // and only TRIGvideoType follows the hardware.
        for (uint32_t t : {trigMgr_mainTriggerType, trigMgr_uiMainType, trigMgr_lastAdvancedType}) {
            const dbmsRWEnumListType types = enumRecord(t);
            EXPECT_TRUE(types.getEnable(TRIGcomm)) << std::hex << t;
            EXPECT_TRUE(types.getEnable(TRIGserial)) << std::hex << t;
            EXPECT_EQ(types.getEnable(TRIGvideoType), c.video != 0) << std::hex << t;
        }
        EXPECT_EQ(enumRecord(trigMgr_commSourceType).getEnable(TRIGrecovered), c.clockRecovery != 0);
        EXPECT_FALSE(enumRecord(trigMgr_commCode).getEnable(MASKcodeManch));
        const dbmsRWEnumListType autoset = enumRecord(autosetMgr_autosetInProgress);
        EXPECT_EQ(autoset.getEnable(AUTOSETvideoFields), c.video != 0);
        EXPECT_EQ(autoset.getEnable(AUTOSETvideoLines), c.video != 0);
        const dbmsRWEnumListType grat = enumRecord(dsyMgr_gratType);
        EXPECT_EQ(grat.getEnable(GRATntsc), c.video != 0);
        EXPECT_EQ(grat.getEnable(GRATpal), c.video != 0);

        // The menu bits are computed once, the standards list keeps its own mask,
        // and the mask-type list offers the families that have a menu.
        EXPECT_FALSE(maskMenuBitsUnset(maskMenuBits_Ethernet));
        // The menu bits are masks over this same list, so the whole mask is compared byte for byte
        // to show that computing them left nothing behind in it.
        const dbmsRWEnumListType standardsAfter = enumRecord(mask_selection);
        EXPECT_EQ(std::memcmp(&standardsAfter.list.enableMask, &standardsBefore,
                              sizeof standardsBefore), 0);
        const dbmsRWEnumListType types = enumRecord(mask_stdType);
        // The expected value comes from the computed bits, since the family's menu depends on the
        // bandwidth: one bit in any of the three words is enough.
        EXPECT_EQ(types.getEnable(MASKtypeEthernet),
                  (maskMenuBits_Ethernet.word[0] | maskMenuBits_Ethernet.word[1] | maskMenuBits_Ethernet.word[2]) != 0);
        // SONET can be expected outright, because its menu has entries even at 100 MHz, as the
        // bandwidth test shows.
        EXPECT_TRUE(types.getEnable(MASKtypeSonet));

        // The resistance and both terminations, requested and actual, must agree on each of the
        // four channels.
        for (int ch = 0; ch < 4; ++ch) {
            EXPECT_EQ(value<float>(signalPathMgr_probeInputR, ch), 1e6f);
            EXPECT_EQ(value<uint32_t>(signalPathMgr_terminationReq, ch), VERT1Mohm);
            EXPECT_EQ(value<uint32_t>(signalPathMgr_termination, ch), VERT1Mohm);
        }
    }
}

// Outside a recall the function leaves every record as it is.
TEST_F(PowerUpLists, OutsideARecallNothingChanges)
{
    Call c = call();
    const std::vector<dbmsRWEnumListType> before = c.lists;
    // The records and arguments are as complete as for a recall; the flag alone must hold the
    // function back.
    RecallInProgress = 0;
    ASSERT_EQ(powerUpParamListsInit(static_cast<int32_t>(c.args.size()), c.args.data()), 0);
    ASSERT_EQ(c.lists.size(), before.size());
    // Compares whole records, so a change to an enable mask shows as well as one to a current
    // value.
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(std::memcmp(&c.lists[i], &before[i], sizeof before[i]), 0) << i;
    EXPECT_EQ(c.inputR[0], 50.0f);
    EXPECT_EQ(c.actual[3], VERT50ohm);
}

// Computed menu bits are kept (not computed again): a family whose bits are all
// zero is not offered; the coupling list offers DC and noise reject and takes DC.
TEST_F(PowerUpLists, FamiliesWithoutAMenuAreNotOffered)
{
    // A single bit in the last word: it differs from the all-ones mark, so the bits count as
    // computed, and a test for an empty menu that looked only at the first words would fail for
    // Ethernet.
    for (MaskMenuBits* b : kFamilies)
        *b = {{0, 0, 1}};
    maskMenuBits_USB = {{0, 0, 0}};
    Call c = call();
    // Each starting state is the opposite of the expected result: USB is on and must go off, the
    // two couplings are off and must come on, and the current value is TRIGac and must become
    // TRIGdc.
    c.of(mask_stdType).setEnable(MASKtypeUSB, true);
    c.of(trigMgr_commClockCoupling).setEnable(TRIGdc, false);
    c.of(trigMgr_commClockCoupling).setEnable(TRIGnoiseRej, false);
    c.of(trigMgr_commClockCoupling).currentValue = TRIGac;
    // A direct call has no recall pass around it, so the flag is raised by hand just for the call.
    RecallInProgress = 1;
    ASSERT_EQ(powerUpParamListsInit(static_cast<int32_t>(c.args.size()), c.args.data()), 0);
    RecallInProgress = 0;
    EXPECT_FALSE(c.of(mask_stdType).getEnable(MASKtypeUSB));
    EXPECT_TRUE(c.of(mask_stdType).getEnable(MASKtypeEthernet));
    EXPECT_EQ(maskMenuBits_Ethernet.word[2], 1u);   // not computed again
    const dbmsRWEnumListType& coupling = c.of(trigMgr_commClockCoupling);
    EXPECT_TRUE(coupling.getEnable(TRIGdc));
    EXPECT_TRUE(coupling.getEnable(TRIGnoiseRej));
    EXPECT_EQ(coupling.currentValue, TRIGdc);
}

}  // namespace

// The family menus by the acquisition bandwidth: at 1 GHz SONET offers OC1, OC3
// and OC12 (OC12 needs more than 479,001,600 Hz) but not OC48 (1,916,006,400 Hz);
// below every condition a family without an Always entry offers nothing, not even
// MASKnone.
TEST_F(PowerUpLists, TheMaskMenusFollowTheBandwidth)
{
    constexpr uint32_t MASKnone = 0x00824084u;
    const int32_t savedBandwidth = hwAccount.Acq_bandwidth;
    dbmsRWEnumListType list = enumRecord(mask_selection);
    // Tells whether a family's bits offer a selection: they replace the enable mask in a copy of
    // the list, and getEnable then maps the enumerator to its bit. The list itself stays as read
    // for the next calculation.
    auto offered = [&list](const MaskMenuBits& bits, uint32_t selection) {
        dbmsRWEnumListType menu = list;
        for (int w = 0; w < 3; ++w)
            menu.list.enableMask.word[w] = bits.word[w];
        return menu.getEnable(selection);
    };
    // The bandwidth is in MHz: 1000 is 1,000,000,000 Hz, which lies between the OC12 and OC48
    // conditions.
    hwAccount.Acq_bandwidth = 1000;
    // Called directly, this computes the bits anew each time, so they need not be unset between
    // bandwidths.
    powerupCalculationOfMaskMenuBits(&list);
    EXPECT_TRUE(offered(maskMenuBits_SONET, MASKnone));
    for (int32_t id : {1, 2, 3})
        EXPECT_TRUE(offered(maskMenuBits_SONET, standardMaskId(id))) << id;
    for (int32_t id : {4, 5})
        EXPECT_FALSE(offered(maskMenuBits_SONET, standardMaskId(id))) << id;
    // 3GIO's only condition needs more than 3,747,500,000 Hz.
    for (int w = 0; w < 3; ++w)
        EXPECT_EQ(maskMenuBits_3GIO.word[w], 0u) << w;
    EXPECT_FALSE(offered(maskMenuBits_3GIO, MASKnone));
    // 4,000,000,000 Hz is above both the 3GIO and the OC48 condition, so the entries refused at 1
    // GHz must now appear.
    hwAccount.Acq_bandwidth = 4000;
    powerupCalculationOfMaskMenuBits(&list);
    EXPECT_TRUE(offered(maskMenuBits_3GIO, MASKnone));
    EXPECT_TRUE(offered(maskMenuBits_SONET, standardMaskId(4)));
    // 100,000,000 Hz is below the OC3 condition. Going down from 4 GHz also shows that bits set
    // earlier are cleared again.
    hwAccount.Acq_bandwidth = 100;
    powerupCalculationOfMaskMenuBits(&list);
    EXPECT_TRUE(offered(maskMenuBits_SONET, MASKnone));
    EXPECT_TRUE(offered(maskMenuBits_SONET, standardMaskId(1)));
    EXPECT_FALSE(offered(maskMenuBits_SONET, standardMaskId(2))) << "OC3 needs more than 119,750,400 Hz";
    // The fixture's own saved state covers only the menu bits, so the bandwidth is put back here.
    // The checks above are EXPECTs, which do not leave the test early.
    hwAccount.Acq_bandwidth = savedBandwidth;
}
