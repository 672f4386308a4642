// The command processor's grammar over a stream driver: header forms, arguments,
// responses, the look-ahead actions use, and packages.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hostlink/gpib/gpib_control_layer.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/enum_list_srun.h"
#include "remote/parser/file_pseudo_driver_srun.h"
#include "remote/parser/header_srun.h"
#include "remote/parser/stream_driver_srun.h"
#include "remote/parser/stub_driver_srun.h"
#include "remote/parser/status_handler_srun.h"
#include "remote/parser/tests/processor_run.h"

namespace {

// What the actions saw, one line per call.
std::vector<std::string> calls;

std::string describe(DTOListSrun* args)
{
    std::string s;
    for (int i = 0; i < args->count(); ++i) {
        DTO* a = args->fetch(i);
        s += i ? "," : " ";
        s += std::to_string(a->classType()) + ":";
        if (auto* e = dynamic_cast<EnumDTO*>(a)) {
            char buf[64];
            e->getLongValue(buf, sizeof buf);
            s += buf;
        } else if (auto* t = dynamic_cast<StringBufDTO*>(a)) {
            int n = 0;
            const char* chars = t->value(n);
            s += std::string(chars, static_cast<size_t>(n));
        } else if (auto* b = dynamic_cast<BlockDTO*>(a)) {
            s += "[" + std::string(b->buffer(), static_cast<size_t>(b->dataLength())) + "]";
        } else {
            a->format(s);
        }
    }
    return s;
}

CommandRecordSrun recording(const char* definition, std::vector<ArgSpecSrun> args, const char* answer)
{
    CommandRecordSrun r;
    r.definition = definition;
    r.setArgs = args;
    std::string name = definition;
    r.set = [name](CPSrun*, DTOListSrun* a, GenericDriverSrun*, HeaderSrun* h, ParseStatusSrun& s) {
        std::string line = name;
        for (int i = 0; i < h->numKeywords(); ++i)
            if (h->keyword(i)->hasSuffix())
                line += "#" + std::to_string(h->suffix(i));
        calls.push_back(line + describe(a));
        s.setSuccess();
    };
    if (answer != nullptr) {
        std::string text = answer;
        r.query = [name, text](CPSrun*, DTOListSrun*, DTOListSrun* out, GenericDriverSrun*, HeaderSrun* h,
                               ParseStatusSrun& s) {
            calls.push_back(name + "?" + (h->keyword(0) && h->keyword(0)->hasSuffix() ? "#" + std::to_string(h->suffix(0)) : ""));
            // A final 0 after a non-digit is "?" in a list ("E4_?" answers E4_0).
            std::string listForm = text;
            const size_t n = listForm.size();
            if (n >= 2 && listForm[n - 1] == '0' && !std::isdigit(static_cast<unsigned char>(listForm[n - 2])))
                listForm.back() = '?';
            auto* e = new EnumDTO(listForm.c_str());
            e->setValue(text.c_str(), s);
            e->makeDynamic();
            out->add(e, s);
        };
    }
    return r;
}

ArgSpecSrun want(ArgKindSrun kind, const EnumListSrun* list = nullptr, bool optional = false)
{
    ArgSpecSrun a;
    a.kind = kind;
    a.keywords = list;
    a.optional = optional;
    return a;
}

struct Channel {
    ParseTreeSrun tree;
    EnumListSrun modes{"SAMple", "PEAKdetect", "E4_?"};
    CPSrun cp{&tree, 0, nullptr, nullptr, 0, 0};
    StubDriverSrun primary;

    Channel()
    {
        tree.addCommand(recording("ACQuire:MODe", {want(ArgKindSrun::Keyword, &modes)}, "SAMple"));
        tree.addCommand(recording("ACQuire:STATE", {want(ArgKindSrun::Boolean)}, nullptr));
        tree.addCommand(recording("CH<x>:POSition", {want(ArgKindSrun::Numeric)}, "E4_0"));
        tree.addCommand(recording("MASK:USER:LABel", {want(ArgKindSrun::String)}, nullptr));
        tree.addCommand(recording("CURVe", {want(ArgKindSrun::Block)}, nullptr));
        tree.addCommand(recording("DATa:SOUrce", {want(ArgKindSrun::Numeric), want(ArgKindSrun::Numeric, nullptr, true)}, nullptr));
        tree.addCommand(recording("*CLS", {}, nullptr));
        tree.addCommand(recording("*IDN", {}, "MVL"));
    }

    // Runs the text; returns the output and leaves the queued event codes.
    std::string run(const std::string& text, std::vector<int32_t>* events = nullptr)
    {
        calls.clear();
        parsertest::ProcessorRun done = parsertest::runThroughProcessor(cp, &primary, text);
        if (events != nullptr)
            events->insert(events->end(), done.events.begin(), done.events.end());
        std::string result = std::move(done.output);
        // The terminal's response terminator read as the plain line feed it stands for.
        const std::string terminator = "\\n\\&EOI\n";
        for (size_t at; (at = result.find(terminator)) != std::string::npos;)
            result.replace(at, terminator.size(), "\n");
        return result;
    }
};

TEST(CommandGrammar, HeadersMatchShortAndLongFormsSuffixesAndTheCompoundPath)
{
    Channel c;
    struct Case {
        const char* input;
        std::vector<std::string> calls;
        std::vector<int32_t> events;
    };
    const Case cases[] = {
        {"ACQ:MOD SAM\n", {"ACQuire:MODe 12:SAMPLE"}, {}},
        {":acquire:mode peakdetect\n", {"ACQuire:MODe 12:PEAKDETECT"}, {}},
        {"ACQU:MOD SAM\n", {"ACQuire:MODe 12:SAMPLE"}, {}},   // between the short and long forms
        {"ACQX:MOD SAM\n", {}, {113}},                        // no form of ACQuire
        // After ";" a relative header is looked up below the previous one's path only.
        {"CH3:POS 1.5;CH:POS 2\n", {"CH<x>:POSition#3 2:1.5000"}, {113}},
        {"ch12:position -4\n", {"CH<x>:POSition#12 2:-4.0000"}, {}},
        // A unit without a leading colon continues the previous header's path.
        {"ACQ:MODE SAM;STATE ON;:CH1:POS 0\n",
         {"ACQuire:MODe 12:SAMPLE", "ACQuire:STATE 10:1", "CH<x>:POSition#1 2:0.0000"}, {}},
        {"*CLS;*cls\n", {"*CLS", "*CLS"}, {}},
        // An error skips the rest of its message only.
        {"NOSUCH:HEADER 1;ACQ:STATE ON\nACQ:STATE OFF\n", {"ACQuire:STATE 10:0"}, {113}},
        {"9bad\n", {}, {110}},   // illegal leading character
        {"ACQ:MODE? SAM\n", {}, {108}},
        {";;\n\n", {}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.input);
        std::vector<int32_t> events;
        c.run(k.input, &events);
        EXPECT_EQ(calls, k.calls);
        EXPECT_EQ(events, k.events);
    }
}

TEST(CommandGrammar, ArgumentsBecomeObjectsOfTheirRecordsKinds)
{
    Channel c;
    struct Case {
        const char* input;
        std::string call;   // empty: refused
        int32_t event;
    };
    const Case cases[] = {
        {"DAT:SOU #H1F", "DATa:SOUrce 2:31.0000", 0},
        {"DAT:SOU 1,-2.5E3", "DATa:SOUrce 2:1.0000,2:-2.5000E+3", 0},
        {"DAT:SOU", "", 109},
        {"DAT:SOU 1,2,3", "", 108},
        {"DAT:SOU ON", "", 120},
        {"DAT:SOU 1e", "", 121},   // the "e" is left over after the number
        {"MASK:USER:LAB \"say \"\"hi\"\"; now\"", "MASK:USER:LABel 3:say \"hi\"; now", 0},
        {"MASK:USER:LAB 'it''s'", "MASK:USER:LABel 3:it's", 0},
        {"MASK:USER:LAB \"open", "", 151},
        {"MASK:USER:LAB 5", "", 104},
        {"CURV #15a;b\nc", "CURVe 8:[a;b\nc]", 0},   // separators inside a block are data
        {"CURV #210abc", "", 161},
        {"ACQ:MOD e4_0", "ACQuire:MODe 12:E4_0", 0},
        {"ACQ:MOD NONE", "", 141},
        {"ACQ:STATE 0.2", "ACQuire:STATE 10:0", 0},
        {"ACQ:STATE off", "ACQuire:STATE 10:0", 0},
        {"ACQ:STATE MAYBE", "", 140},
        {"ACQ:MOD \"SAM\"", "", 104},
        {"ACQ:MOD ~", "", 101},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.input);
        std::vector<int32_t> events;
        c.run(std::string(k.input) + "\n", &events);
        if (k.call.empty()) {
            EXPECT_TRUE(calls.empty());
            EXPECT_EQ(events, std::vector<int32_t>{k.event});
        } else {
            EXPECT_EQ(calls, std::vector<std::string>{k.call});
            EXPECT_TRUE(events.empty());
        }
    }
}

TEST(CommandGrammar, ResponsesOfAMessageGoOutTogetherInTheProcessorsForms)
{
    Channel c;
    EXPECT_EQ(c.run("ACQ:MOD?\n"), ":ACQUIRE:MODE SAM\n");
    c.cp.verboseFlag = 0;
    EXPECT_EQ(c.run("ACQ:MOD?;:CH2:POS?\n"), ":ACQ:MOD SAM;:CH2:POS E4_0\n");
    // The canonical header: a relative unit merged into the path, the default
    // suffix of a suffixed keyword shown, any accepted form answered in one.
    EXPECT_EQ(c.run("CH2:POSITION?;POSI?\nch:posit?\n"), ":CH2:POS E4_0;:CH2:POS E4_0\n:CH1:POS E4_0\n");
    c.cp.headerFlag = 0;
    EXPECT_EQ(c.run("ACQ:MOD?;*IDN?\nCH4:POS?\n"), "SAM;MVL\nE4_0\n");
    // A failed unit skips the rest of its message; what was answered stays.
    std::vector<int32_t> events;
    EXPECT_EQ(c.run("ACQ:MOD?;BAD;ACQ:MOD?\n", &events), "SAM\n");
    EXPECT_EQ(events, std::vector<int32_t>{113});
    c.cp.headerFlag = 1;
    EXPECT_EQ(c.run("*IDN?\n"), "MVL\n") << "common queries carry no header";
}

TEST(CommandGrammar, ResponseObjectsWriteTheirRemoteForms)
{
    struct Case {
        DTO* object;
        const char* text;
    };
    ParseStatusSrun st;
    auto* verbose = new EnumDTO("SAMPLE");
    verbose->setValue("SAMPLE", st);
    auto* mixed = new EnumDTO("SAMple");
    mixed->setValue("SAMple", st);
    auto* zero = new EnumDTO("E4_?");
    zero->setValue("E4_0", st);
    auto* str = new StringBufDTO(4, TrueSrun);
    str->setValue("a\"bc", 4, TrueSrun, TrueSrun);
    auto* block = new BlockDTO(const_cast<char*>("0123456789ab"), 12, TrueSrun, TrueSrun);
    const Case cases[] = {
        {new NrfDTO(-42.4, IntegerOutputSrun), "-42"},
        {new NrfDTO(1e9, IntegerOutputSrun), "1000000000"},
        {new NrfDTO(0.5, EngineeringOutputSrun), "500.0000E-3"},
        {new NonDecimalDTO(16, 0x8B4004), "#H8B4004"},
        {new BoolDTO(TrueSrun), "1"},
        {verbose, "SAMPLE"},
        {mixed, "SAM"},
        {zero, "E4_0"},
        {str, "\"a\"\"bc\""},
        {block, "#2120123456789ab"},
    };
    for (const Case& k : cases) {
        std::string out;
        k.object->format(out);
        EXPECT_EQ(out, k.text);
        delete k.object;
    }
    EnumDTO any("E4_?");
    any.setValue("E4_1", st);
    EXPECT_EQ(st.errorCode(), 141) << "a list keyword's ? stands for 0 only";
}

// An action that looks past its own arguments, as the batch ends do.
TEST(CommandGrammar, ActionsSeeTheSeparatorOrTerminatorAfterTheirUnit)
{
    ParseTreeSrun tree;
    std::vector<std::string> seen;
    CommandRecordSrun r;
    r.definition = "SET";
    r.setArgs = {want(ArgKindSrun::Numeric)};
    r.set = [&seen](CPSrun*, DTOListSrun* a, GenericDriverSrun* d, HeaderSrun*, ParseStatusSrun& s) {
        d->skipWhiteSpace();
        DriverMsgSrun next;
        d->peek(next);
        std::string what = next.isPMT() ? "end" : next.isChar(';') ? "semicolon" : "other";
        if (next.isChar(';')) {
            // Take every ";" and look on; without a terminator put one back.
            DriverMsgSrun first = next;
            for (;;) {
                d->consumeMsg();
                d->skipWhiteSpace();
                d->peek(next);
                if (!next.isChar(';'))
                    break;
            }
            if (next.isPMT())
                what += "s then end";
            else
                d->unGetMsg(first);
        }
        seen.push_back(describe(a) + " " + what);
        s.setSuccess();
    };
    tree.addCommand(r);
    CPSrun cp(&tree, 0, nullptr, nullptr, 0, 0);
    StubDriverSrun primary;
    const std::string text = "SET 1\nSET 2 ; SET 3 ;; ;\nSET 4;;SET 5";
    FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    StreamDriverSrun driver(&primary, in, nullptr, NoTranslationSrun, FalseSrun);
    cp.startup(&driver, 1);
    std::fclose(in);
    EXPECT_EQ(seen, (std::vector<std::string>{" 2:1.0000 end", " 2:2.0000 semicolon",
                                              " 2:3.0000 semicolons then end", " 2:4.0000 semicolon",
                                              " 2:5.0000 end"}));
    cp.getStatusHandler()->syncQueueSESR(&driver);
    EXPECT_EQ(cp.getStatusHandler()->numEvents(), 0);
}

TEST(CommandGrammar, AHeaderOfTwoGroupsIsRefusedAndTheFirstStays)
{
    ParseTreeSrun tree;
    PTErrorSrun error;
    auto loader = [](ParseTreeSrun* t, int32_t package, PTErrorSrun* e) {
        CommandRecordSrun r;
        r.definition = "BOTH";
        r.package = package;
        r.set = [package](CPSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun& s) {
            calls.push_back("package " + std::to_string(package));
            s.setSuccess();
        };
        t->addCommand(r, e);
    };
    tree.loadPackage(loader, 1, &error);
    EXPECT_FALSE(error.hasError());
    // The groups' records combine by inheritance, so a second group is refused.
    tree.loadPackage(loader, 2, &error);
    EXPECT_EQ(error.errorCode(), PT_BOTH_INHERIT_SRUN);
    tree.loadPackage(loader, 1, &error);
    EXPECT_EQ(error.errorCode(), PT_PACKAGE_ID_CONFLICT_SRUN);
    char text[256];
    EXPECT_NE(std::string(error.getErrorString(text)).find(" - In Package 1,  at  :BOTH"), std::string::npos);

    CPSrun cp(&tree, 0, nullptr, nullptr, 0, 0);
    StubDriverSrun primary;
    const int32_t saved = activePackageId;
    for (int32_t active : {1, 2}) {
        activePackageId = active;
        calls.clear();
        const std::string input = "BOTH\n";
        FILE* in = fmemopen(const_cast<char*>(input.data()), input.size(), "r");
        StreamDriverSrun driver(&primary, in, nullptr, NoTranslationSrun, FalseSrun);
        cp.startup(&driver, 1);
        std::fclose(in);
        EXPECT_EQ(calls, std::vector<std::string>{"package 1"}) << "whatever package is active";
    }
    activePackageId = saved;
}

TEST(CommandGrammar, AFileThatCannotBeOpenedIsReportedAndRunsNothing)
{
    StubDriverSrun primary;
    ParseStatusSrun status;
    FilePseudoDriverSrun file(&primary, "/nvram/no/such/file.msk", status, NoTranslationSrun, FalseSrun);
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(status.errorCode(), 256);
    EXPECT_STREQ(status.secondaryString(), "/nvram/no/such/file.msk");
    DriverMsgSrun msg;
    file.nextMsg(msg);
    EXPECT_EQ(msg.getType(), EOFMsgSrun);
}

TEST(CommandGrammar, BinaryAndOverlongInputGivesErrorsNotCrashes)
{
    Channel c;
    std::string junk;
    for (int i = 0; i < 4096; ++i)
        junk += static_cast<char>((i * 7919) & 0xFF);
    std::vector<int32_t> events;
    c.run(junk + "\n" + std::string(100000, 'A') + "\n#9999999999\n\"\n*IDN?\n", &events);
    EXPECT_FALSE(events.empty());
    for (int32_t e : events)
        EXPECT_TRUE(e >= 100 && e < 200) << e;
}

}  // namespace
