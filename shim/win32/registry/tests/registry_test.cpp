// The registry calls of the PC programs on a registry folder of each test's own.
#include "registry_fixture.h"

#include <cstring>
#include <filesystem>
#include <vector>

namespace {

std::vector<std::string> subkeyNames(HKEY key) {
    std::vector<std::string> names;
    for (DWORD i = 0;; ++i) {
        char name[1025];
        DWORD size = sizeof name;
        DWORD code = static_cast<DWORD>(RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr));
        if (code == ERROR_NO_MORE_ITEMS) break;
        EXPECT_EQ(code, ERROR_SUCCESS);
        if (code != ERROR_SUCCESS) break;
        EXPECT_EQ(size, std::strlen(name));
        names.emplace_back(name, size);
    }
    return names;
}

TEST_F(RegistryTest, KeyAndValueNamesMatchWithoutRegardToCase) {
    DWORD disposition = 0;
    HKEY a = create(HKEY_LOCAL_MACHINE, "SOFTWARE\\morvantel", KEY_ALL_ACCESS, &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    HKEY b = create(HKEY_LOCAL_MACHINE, "Software\\Morvantel", KEY_ALL_ACCESS, &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    ASSERT_EQ(setString(a, "Model", std::string("TDS7104\0", 8)), ERROR_SUCCESS);
    EXPECT_EQ(query(b, "MODEL").bytes, std::string("TDS7104\0", 8));

    HKEY c = nullptr;
    ASSERT_EQ(rc(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\MORVANTEL\\", 0, KEY_READ, &c)), ERROR_SUCCESS);
    EXPECT_EQ(query(c, "model").rc, ERROR_SUCCESS);

    // One key under its first spelling, beside the classes key every machine has.
    HKEY software = nullptr;
    ASSERT_EQ(rc(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &software)), ERROR_SUCCESS);
    EXPECT_EQ(subkeyNames(software), (std::vector<std::string>{"Classes", "morvantel"}));
    for (HKEY k : {a, b, c, software}) EXPECT_EQ(rc(RegCloseKey(k)), ERROR_SUCCESS);
}

TEST_F(RegistryTest, AValueKeepsItsTypeAndExactBytesInTheFile) {
    struct Case {
        const char* name;
        DWORD type;
        std::string bytes;
    };
    const Case cases[] = {
        {"Model", REG_SZ, std::string("TDS7104\0", 8)},
        {"PrintLengthInch", REG_SZ, "12"},  // written without its terminating zero
        {"Empty", REG_SZ, ""},
        {"Path", REG_EXPAND_SZ, std::string("%SystemRoot%\\x\0", 15)},
        {"List", REG_MULTI_SZ, std::string("CH1\0REF4\0\0", 10)},
        {"Blob", REG_BINARY, std::string("\0\x01\xff\x80\"\\", 6)},
        {"AccessCheck", REG_DWORD, std::string("\x01\0\0\0", 4)},
        {"HalfDword", REG_DWORD, std::string("\x07\0", 2)},
        {"Nothing", REG_NONE, ""},
        {"Latin \xe9\xff", REG_SZ, std::string("\xe9t\xe9\0", 4)},
    };
    HKEY key = create(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\MvlScope");
    for (const Case& c : cases)
        ASSERT_EQ(rc(RegSetValueExA(key, c.name, 0, c.type, reinterpret_cast<const BYTE*>(c.bytes.data()),
                                 static_cast<DWORD>(c.bytes.size()))),
                  ERROR_SUCCESS)
            << c.name;
    RegCloseKey(key);

    // A copy of the folder is read from its files alone, as another process would.
    std::string copy = registryDir() + "-copy";
    std::filesystem::copy(registryDir(), copy);
    setenv("MVL_REGISTRY_DIR", copy.c_str(), 1);
    ASSERT_EQ(rc(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\MvlScope", 0, KEY_READ, &key)), ERROR_SUCCESS);
    for (const Case& c : cases) {
        Read r = query(key, c.name);
        EXPECT_EQ(r.rc, ERROR_SUCCESS) << c.name;
        EXPECT_EQ(r.type, c.type) << c.name;
        EXPECT_EQ(r.bytes, c.bytes) << c.name;
    }
    // Type and size without the data.
    DWORD type = 0, size = 0;
    EXPECT_EQ(rc(RegQueryValueExA(key, "PrintLengthInch", nullptr, &type, nullptr, &size)), ERROR_SUCCESS);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    RegCloseKey(key);
    std::filesystem::remove_all(copy);
}

TEST_F(RegistryTest, ABufferTooSmallGetsMoreDataAndTheSizeNeeded) {
    HKEY key = create(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\MvlScope");
    const std::string model(40, 'M');
    ASSERT_EQ(setString(key, "Model", model + '\0'), ERROR_SUCCESS);

    char buf[64];
    std::memset(buf, 0, sizeof buf);
    DWORD size = 32;
    EXPECT_EQ(rc(RegQueryValueExA(key, "Model", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size)), ERROR_MORE_DATA);
    EXPECT_EQ(size, 41u);
    size = 41;
    EXPECT_EQ(rc(RegQueryValueExA(key, "Model", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size)), ERROR_SUCCESS);
    EXPECT_EQ(size, 41u);
    EXPECT_EQ(std::string(buf), model);
    EXPECT_EQ(rc(RegQueryValueExA(key, "Model", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), nullptr)),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(rc(RegQueryValueExA(key, "Missing", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size)),
              ERROR_FILE_NOT_FOUND);

    // Enumeration: a short name buffer or a short data buffer.
    char name[6];
    DWORD nameSize = sizeof name, dataSize = 32;
    EXPECT_EQ(rc(RegEnumValueA(key, 0, name, &nameSize, nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &dataSize)),
              ERROR_MORE_DATA);
    EXPECT_EQ(dataSize, 41u);
    nameSize = sizeof name;
    EXPECT_EQ(rc(RegEnumValueA(key, 0, name, &nameSize, nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &dataSize)),
              ERROR_SUCCESS);
    EXPECT_EQ(nameSize, 5u);
    EXPECT_EQ(std::string(name), "Model");
    nameSize = 5;  // no room for the terminating zero
    EXPECT_EQ(rc(RegEnumValueA(key, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr)), ERROR_MORE_DATA);
    RegCloseKey(key);
}

TEST_F(RegistryTest, SubkeysAndValuesEnumerateInTheRegistrysOrder) {
    HKEY menu = create(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\MvlScope\\Menu");
    for (const char* app : {"viewer", "Browser [net]", "analyzer"}) RegCloseKey(create(menu, app));
    EXPECT_EQ(subkeyNames(menu), (std::vector<std::string>{"analyzer", "Browser [net]", "viewer"}));

    char name[8];
    DWORD size = sizeof name;
    EXPECT_EQ(rc(RegEnumKeyExA(menu, 1, name, &size, nullptr, nullptr, nullptr, nullptr)), ERROR_MORE_DATA);

    HKEY app = create(menu, "viewer");
    ASSERT_EQ(setString(app, "Type", std::string("COMMANDLINE\0", 12)), ERROR_SUCCESS);
    ASSERT_EQ(setString(app, "Value", std::string("viewer.exe -n\0", 14)), ERROR_SUCCESS);
    ASSERT_EQ(setDword(app, "HelpID", 394100), ERROR_SUCCESS);
    ASSERT_EQ(setString(app, "type", std::string("MENUADDON\0", 10)), ERROR_SUCCESS);  // in place
    struct Seen {
        std::string name;
        DWORD type;
        std::string bytes;
    };
    std::vector<Seen> seen;
    for (DWORD i = 0;; ++i) {
        char n[32], data[32];
        DWORD nSize = sizeof n, dSize = sizeof data, type = 0;
        DWORD code = rc(RegEnumValueA(app, i, n, &nSize, nullptr, &type, reinterpret_cast<BYTE*>(data), &dSize));
        if (code == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(code, ERROR_SUCCESS);
        seen.push_back({std::string(n, nSize), type, std::string(data, dSize)});
    }
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].name, "Type");
    EXPECT_EQ(seen[0].bytes, std::string("MENUADDON\0", 10));
    EXPECT_EQ(seen[1].name, "Value");
    EXPECT_EQ(seen[2].name, "HelpID");
    EXPECT_EQ(seen[2].type, static_cast<DWORD>(REG_DWORD));
    RegCloseKey(app);
    RegCloseKey(menu);
}

TEST_F(RegistryTest, KeysAreDeletedSubkeysFirstAndTheirHandlesSeeIt) {
    // The process registration's Unregister: the first remaining subkey, depth first.
    HKEY held = create(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\Imposter\\MvlScope.exe");
    ASSERT_EQ(setDword(held, "dwPid", 4242), ERROR_SUCCESS);
    RegCloseKey(create(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\Imposter\\viewer.exe\\deeper"));
    HKEY imposter = nullptr;
    ASSERT_EQ(rc(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\Imposter", 0,
                            KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, &imposter)),
              ERROR_SUCCESS);
    EXPECT_EQ(rc(RegDeleteKeyA(imposter, "viewer.exe")), ERROR_ACCESS_DENIED);
    EXPECT_EQ(rc(RegDeleteKeyA(imposter, "nothing")), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(rc(RegDeleteKeyA(imposter, "viewer.exe\\deeper")), ERROR_SUCCESS);
    for (;;) {
        char name[256];
        DWORD size = sizeof name;
        DWORD code = rc(RegEnumKeyExA(imposter, 0, name, &size, nullptr, nullptr, nullptr, nullptr));
        if (code == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(code, ERROR_SUCCESS);
        ASSERT_EQ(rc(RegDeleteKeyA(imposter, name)), ERROR_SUCCESS) << name;
    }
    EXPECT_EQ(query(held, "dwPid").rc, ERROR_KEY_DELETED);
    EXPECT_EQ(setDword(held, "dwPid", 1), ERROR_KEY_DELETED);
    EXPECT_EQ(rc(RegCloseKey(held)), ERROR_SUCCESS);
    RegCloseKey(imposter);

    HKEY morvantel = nullptr;
    ASSERT_EQ(rc(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Morvantel", 0, KEY_ALL_ACCESS, &morvantel)), ERROR_SUCCESS);
    EXPECT_EQ(rc(RegDeleteKeyA(morvantel, "IMPOSTER")), ERROR_SUCCESS);
    EXPECT_TRUE(subkeyNames(morvantel).empty());

    // Values go one by one.
    ASSERT_EQ(setDword(morvantel, "AccessCheck", 1), ERROR_SUCCESS);
    EXPECT_EQ(rc(RegDeleteValueA(morvantel, "accesscheck")), ERROR_SUCCESS);
    EXPECT_EQ(rc(RegDeleteValueA(morvantel, "AccessCheck")), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(query(morvantel, "AccessCheck").rc, ERROR_FILE_NOT_FOUND);
    RegCloseKey(morvantel);

    // The keys every machine has stay, empty or not.
    EXPECT_EQ(rc(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "software\\classes")), ERROR_ACCESS_DENIED);
    EXPECT_EQ(rc(RegDeleteKeyA(HKEY_CLASSES_ROOT, "")), ERROR_ACCESS_DENIED);
    EXPECT_EQ(rc(RegDeleteKeyA(HKEY_CURRENT_USER, "Software")), ERROR_ACCESS_DENIED);
}

TEST_F(RegistryTest, AHandleDoesWhatItWasOpenedFor) {
    RegCloseKey(create(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\MvlScope\\Internal"));
    HKEY reader = nullptr, writer = nullptr, missing = reinterpret_cast<HKEY>(0x55);
    ASSERT_EQ(rc(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\MvlScope", 0, KEY_READ, &reader)), ERROR_SUCCESS);
    ASSERT_EQ(rc(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\MvlScope", 0, KEY_SET_VALUE, &writer)),
              ERROR_SUCCESS);
    EXPECT_EQ(setDword(reader, "TRIGLEV", 2), ERROR_ACCESS_DENIED);
    EXPECT_EQ(rc(RegDeleteValueA(reader, "TRIGLEV")), ERROR_ACCESS_DENIED);
    HKEY sub = nullptr;
    EXPECT_EQ(rc(RegCreateKeyExA(reader, "New", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr)), ERROR_ACCESS_DENIED);
    EXPECT_EQ(rc(RegCreateKeyExA(reader, "internal", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr)), ERROR_SUCCESS);
    RegCloseKey(sub);
    EXPECT_EQ(subkeyNames(reader), std::vector<std::string>{"Internal"});
    EXPECT_EQ(setDword(writer, "TRIGLEV", 2), ERROR_SUCCESS);
    EXPECT_EQ(query(writer, "TRIGLEV").rc, ERROR_ACCESS_DENIED);
    EXPECT_EQ(query(reader, "TRIGLEV").rc, ERROR_SUCCESS);

    EXPECT_EQ(rc(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Nobody", 0, KEY_READ, &sub)), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(sub, nullptr);
    EXPECT_EQ(rc(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\\\Morvantel", 0, KEY_READ, &sub)), ERROR_BAD_PATHNAME);
    EXPECT_EQ(rc(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "\\Software", 0, KEY_READ, &sub)), ERROR_BAD_PATHNAME);
    EXPECT_EQ(query(missing, "x").rc, ERROR_INVALID_HANDLE);
    EXPECT_EQ(rc(RegCloseKey(reader)), ERROR_SUCCESS);
    EXPECT_EQ(rc(RegCloseKey(reader)), ERROR_INVALID_HANDLE);
    EXPECT_EQ(query(reader, "TRIGLEV").rc, ERROR_INVALID_HANDLE);
    RegCloseKey(writer);
}

TEST_F(RegistryTest, ClassesRootIsTheMachinesSoftwareClassesAndTheUserHasAFileOfItsOwn) {
    const char* iid = "Interface\\{8856F961-340A-11D0-A96B-00C04FD705A2}";
    HKEY cls = create(HKEY_CLASSES_ROOT, iid);
    ASSERT_EQ(setString(cls, nullptr, std::string("IWebBrowser2\0", 13)), ERROR_SUCCESS);
    RegCloseKey(cls);
    HKEY viaMachine = nullptr;
    ASSERT_EQ(rc(RegOpenKeyExA(HKEY_LOCAL_MACHINE, (std::string("SOFTWARE\\Classes\\") + iid).c_str(), 0, KEY_READ,
                            &viaMachine)),
              ERROR_SUCCESS);
    EXPECT_EQ(query(viaMachine, "").bytes, std::string("IWebBrowser2\0", 13));
    RegCloseKey(viaMachine);
    HKEY interfaces = nullptr;
    ASSERT_EQ(rc(RegOpenKeyExA(HKEY_CLASSES_ROOT, "Interface", 0, KEY_READ, &interfaces)), ERROR_SUCCESS);
    EXPECT_EQ(subkeyNames(interfaces), std::vector<std::string>{"{8856F961-340A-11D0-A96B-00C04FD705A2}"});
    RegCloseKey(interfaces);

    HKEY user = create(HKEY_CURRENT_USER, "Software\\Morvantel");
    ASSERT_EQ(setDword(user, "OnlyMine", 7), ERROR_SUCCESS);
    RegCloseKey(user);
    EXPECT_NE(readFile(userFile()).find("OnlyMine"), std::string::npos);
    EXPECT_EQ(readFile(machineFile()).find("OnlyMine"), std::string::npos);
    HKEY other = nullptr;
    EXPECT_EQ(rc(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Morvantel", 0, KEY_READ, &other)), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(rc(RegOpenKeyExA(reinterpret_cast<HKEY>(static_cast<intptr_t>(static_cast<LONG>(0x80000003))), "x", 0,
                            KEY_READ, &other)),
              ERROR_INVALID_HANDLE);  // HKEY_USERS is not kept
}

TEST_F(RegistryTest, AReadOnlyRegistryRefusesEveryChangeAndLeavesTheFileAsItWas) {
    HKEY key = create(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\MvlScope");
    ASSERT_EQ(setString(key, "Model", std::string("TDS7104\0", 8)), ERROR_SUCCESS);
    RegCloseKey(key);
    const std::string before = readFile(machineFile());
    setenv("MVL_REGISTRY_READONLY", "1", 1);

    // The start-up's registry check: open with full access, write and delete a value.
    key = nullptr;
    EXPECT_EQ(rc(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\MvlScope", 0, KEY_ALL_ACCESS, &key)),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(rc(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\MvlScope", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr)),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(setDword(HKEY_LOCAL_MACHINE, "AccessCheck", 1), ERROR_ACCESS_DENIED);
    EXPECT_EQ(rc(RegDeleteValueA(HKEY_LOCAL_MACHINE, "AccessCheck")), ERROR_ACCESS_DENIED);
    EXPECT_EQ(rc(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\MvlScope")), ERROR_ACCESS_DENIED);
    EXPECT_EQ(rc(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\New", 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr)),
              ERROR_ACCESS_DENIED);

    // Reading works, an existing key opens for reading through either call.
    DWORD disposition = 0;
    ASSERT_EQ(rc(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "software\\morvantel\\mvlscope", 0, nullptr, 0, KEY_READ, nullptr,
                              &key, &disposition)),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    EXPECT_EQ(query(key, "Model").bytes, std::string("TDS7104\0", 8));
    RegCloseKey(key);
    EXPECT_EQ(setDword(HKEY_CURRENT_USER, "x", 1), ERROR_ACCESS_DENIED);
    EXPECT_EQ(readFile(machineFile()), before);
    EXPECT_FALSE(std::filesystem::exists(userFile()));
}

TEST_F(RegistryTest, ABrokenHiveFailsEveryCallAndIsNeverRewritten) {
    std::filesystem::create_directories(registryDir());
    const std::string broken = "[Software\\Morvantel\\MvlScope]\n\"Model\" = sz:\"TDS\\0\"\n\"TRIGLEV\" = dword:2\n";
    writeFile(machineFile(), broken);
    testing::internal::CaptureStderr();
    HKEY key = nullptr;
    EXPECT_EQ(rc(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\MvlScope", 0, KEY_READ, &key)), ERROR_BADDB);
    EXPECT_EQ(rc(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\MvlScope", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr)),
              ERROR_BADDB);
    EXPECT_EQ(setDword(HKEY_LOCAL_MACHINE, "AccessCheck", 1), ERROR_BADDB);
    EXPECT_EQ(query(HKEY_CLASSES_ROOT, "").rc, ERROR_BADDB);
    char name[64];
    DWORD size = sizeof name;
    EXPECT_EQ(rc(RegEnumKeyExA(HKEY_LOCAL_MACHINE, 0, name, &size, nullptr, nullptr, nullptr, nullptr)), ERROR_BADDB);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(machineFile() + ":3:"), std::string::npos) << log;
    EXPECT_EQ(readFile(machineFile()), broken);

    // The user's hive is another file and works.
    HKEY user = create(HKEY_CURRENT_USER, "Software\\Morvantel");
    EXPECT_EQ(setDword(user, "Fine", 1), ERROR_SUCCESS);
    RegCloseKey(user);
}

}  // namespace
