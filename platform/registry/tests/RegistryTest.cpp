// The registry files: case rules, the REGEDIT4 text, reloads, concurrent writers,
// serial ports and protocol registrations.
#include "registry/KSRegAccess.h"
#include "registry/Registry.h"
#include "testing/FolderChanges.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "ksreg.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        if (const char* old = std::getenv("KS_REGISTRY_DIR"))
            m_oldDir = old;
        setenv("KS_REGISTRY_DIR", m_dir.c_str(), 1);
    }
    void TearDown() override
    {
        if (m_oldDir.empty())
            unsetenv("KS_REGISTRY_DIR");
        else
            setenv("KS_REGISTRY_DIR", m_oldDir.c_str(), 1);
        fs::remove_all(m_dir);
    }
    std::string FileText(const char* root)
    {
        std::ifstream in(m_dir / (std::string(root) + ".reg"), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void WriteFile(const char* root, const std::string& text)
    {
        std::ofstream(m_dir / (std::string(root) + ".reg"), std::ios::binary) << text;
    }

    fs::path m_dir;
    std::string m_oldDir;
    CKSRegAccess m_reg;
};

const char* const kVantrel = "Software\\Kestrine Solutions\\Vantrel";

}  // namespace

TEST_F(RegistryTest, NamesCompareWithoutCaseAndKeepTheirFirstSpelling)
{
    ASSERT_TRUE(m_reg.SetKeyValue(HKEY_LOCAL_MACHINE, "Software\\Kestrine Solutions\\Vantrel\\Protocol Location",
                                  "Location", "/opt/protocols"));
    CString out;
    EXPECT_TRUE(m_reg.GetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\kestrine solutions\\VANTREL\\protocol location",
                                  "LOCATION", out));
    EXPECT_STREQ(out, "/opt/protocols");
    ASSERT_TRUE(m_reg.SetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\KESTRINE SOLUTIONS\\VANTREL\\PROTOCOL LOCATION",
                                  "location", "/srv/p"));
    const std::string text = FileText("HKEY_LOCAL_MACHINE");
    EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\Software\\Kestrine Solutions\\Vantrel\\Protocol Location]\n"
                        "\"Location\"=\"/srv/p\"\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("LOCATION"), std::string::npos);
    // The other root is a separate file.
    EXPECT_FALSE(m_reg.GetKeyValue(HKEY_CURRENT_USER, "Software\\Kestrine Solutions\\Vantrel\\Protocol Location",
                                   "Location", out));
}

TEST_F(RegistryTest, MissingValuesLeaveThePreset)
{
    ASSERT_TRUE(m_reg.SetKeyValue(HKEY_CURRENT_USER, kVantrel, "Text", "abc"));
    ASSERT_TRUE(m_reg.SetKeyValue(HKEY_CURRENT_USER, kVantrel, "Number", DWORD(7)));
    struct Case {
        HKEY root;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {HKEY_CURRENT_USER, "Software\\Nowhere", "Text"},
        {HKEY_CURRENT_USER, kVantrel, "Absent"},
        {HKEY_CURRENT_USER, kVantrel, "Number"},  // a DWORD is not read as text
        {HKEY_LOCAL_MACHINE, kVantrel, "Text"},
        {nullptr, kVantrel, "Text"},
    };
    for (const Case& c : cases) {
        CString text = "preset";
        EXPECT_EQ(m_reg.GetKeyValue(c.root, c.key, c.value, text), 0) << c.key << " " << c.value;
        EXPECT_STREQ(text, "preset");
    }
    DWORD number = 42;
    EXPECT_EQ(m_reg.GetKeyValue(HKEY_CURRENT_USER, kVantrel, "Text", &number), 0);
    EXPECT_EQ(number, 42u);
    EXPECT_NE(m_reg.GetKeyValue(HKEY_CURRENT_USER, kVantrel, "Number", &number), 0);
    EXPECT_EQ(number, 7u);
    unsigned long wide = 9;
    EXPECT_EQ(m_reg.GetKeyValue(HKEY_CURRENT_USER, kVantrel, "Absent", &wide), 0);
    EXPECT_EQ(wide, 9ul);
    EXPECT_NE(m_reg.GetKeyValue(HKEY_CURRENT_USER, kVantrel, "Number", &wide), 0);
    EXPECT_EQ(wide, 7ul);
}

TEST_F(RegistryTest, FileIsReadableRegedit4)
{
    ASSERT_TRUE(m_reg.SetKeyValue(HKEY_CURRENT_USER, "Software\\Kestrine Solutions\\Host Transfer", "SocketPort",
                                  DWORD(0x14d)));
    ASSERT_TRUE(m_reg.SetKeyValue(HKEY_CURRENT_USER, "Software\\Kestrine Solutions\\Host Transfer", "Folder",
                                  "C:\\Panels\\\"One\""));
    ASSERT_TRUE(m_reg.SetKeyValue(HKEY_CURRENT_USER, "Software\\Kestrine Solutions\\Host Transfer", "Note", "a\nb"));
    ASSERT_TRUE(m_reg.SetKeyValue(HKEY_CURRENT_USER, "Software\\Kestrine Solutions\\Host Transfer", "SocketPort",
                                  DWORD(0xFFFFFFFF)));
    EXPECT_EQ(FileText("HKEY_CURRENT_USER"),
              "REGEDIT4\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software]\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Kestrine Solutions]\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Kestrine Solutions\\Host Transfer]\n"
              "\"SocketPort\"=dword:ffffffff\n"
              "\"Folder\"=\"C:\\\\Panels\\\\\\\"One\\\"\"\n"
              "\"Note\"=hex(1):61,0a,62,00\n"
              "\n");
    CString text;
    EXPECT_TRUE(m_reg.GetKeyValue(HKEY_CURRENT_USER, "Software\\Kestrine Solutions\\Host Transfer", "Folder", text));
    EXPECT_STREQ(text, "C:\\Panels\\\"One\"");
    EXPECT_TRUE(m_reg.GetKeyValue(HKEY_CURRENT_USER, "Software\\Kestrine Solutions\\Host Transfer", "Note", text));
    EXPECT_STREQ(text, "a\nb");
}

TEST_F(RegistryTest, ValuesCannotForgeLinesOfTheFile)
{
    const char* forged = "x\"\n[HKEY_LOCAL_MACHINE\\Forged]\n\"Evil\"=\"1";
    ASSERT_TRUE(m_reg.SetKeyValue(HKEY_LOCAL_MACHINE, kVantrel, "Text", forged));
    CString back;
    ASSERT_TRUE(m_reg.GetKeyValue(HKEY_LOCAL_MACHINE, kVantrel, "Text", back));
    EXPECT_STREQ(back, forged);
    EXPECT_FALSE(Registry::KeyExists(HKEY_LOCAL_MACHINE, "Forged"));
    // Names cannot be held by a line at all, so they are refused.
    const std::string before = FileText("HKEY_LOCAL_MACHINE");
    EXPECT_FALSE(m_reg.SetKeyValue(HKEY_LOCAL_MACHINE, "Software]\n[HKEY_LOCAL_MACHINE\\Forged", "v", "1"));
    EXPECT_FALSE(m_reg.SetKeyValue(HKEY_LOCAL_MACHINE, kVantrel, "v\n\"x", "1"));
    EXPECT_FALSE(m_reg.SetKeyValue(HKEY_LOCAL_MACHINE, "\\", "v", "1"));  // the root holds no values
    EXPECT_EQ(FileText("HKEY_LOCAL_MACHINE"), before);
}

TEST_F(RegistryTest, FileEditedByAPersonIsReadAndKept)
{
    WriteFile("HKEY_LOCAL_MACHINE",
              "REGEDIT4\r\n\r\n"
              "; panels of the line, ending in \\\r\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Kestrine Solutions\\Vantrel\\Runtime Location]\r\n"
              "@=\"default\"\r\n"
              "\"Location\"=\"/opt/runtime\"\r\n"
              "; kept with its key, even ending in \\\r\n"
              "\"Blob\"=hex:01,02,\\\r\n  03\r\n"
              "[HKEY_CURRENT_USER\\Elsewhere]\r\n"
              "\"Other\"=\"x\"\r\n");
    CString text;
    EXPECT_TRUE(m_reg.GetKeyValue(HKEY_LOCAL_MACHINE, "Software\\Kestrine Solutions\\Vantrel\\Runtime Location",
                                  "Location", text));
    EXPECT_STREQ(text, "/opt/runtime");
    EXPECT_TRUE(m_reg.GetKeyValue(HKEY_LOCAL_MACHINE, "Software\\Kestrine Solutions\\Vantrel\\Runtime Location", "",
                                  text));
    EXPECT_STREQ(text, "default");
    EXPECT_FALSE(Registry::KeyExists(HKEY_LOCAL_MACHINE, "Elsewhere"));

    ASSERT_TRUE(m_reg.SetKeyValue(HKEY_LOCAL_MACHINE, "Software\\Kestrine Solutions\\Vantrel\\Runtime Location",
                                  "Added", DWORD(1)));
    const std::string after = FileText("HKEY_LOCAL_MACHINE");
    EXPECT_NE(after.find("@=\"default\"\n\"Location\"=\"/opt/runtime\"\n; kept with its key, even ending in \\\n"
                         "\"Blob\"=hex:01,02,\\\n  03\n\"Added\"=dword:00000001\n"),
              std::string::npos)
        << after;
}

TEST_F(RegistryTest, ReadsSeeAFileReplacedByAnotherWriter)
{
    ASSERT_TRUE(m_reg.SetKeyValue(HKEY_CURRENT_USER, kVantrel, "Value", "first"));
    CString text;
    ASSERT_TRUE(m_reg.GetKeyValue(HKEY_CURRENT_USER, kVantrel, "Value", text));
    WriteFile("HKEY_CURRENT_USER", "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kestrine Solutions\\Vantrel]\n"
                                   "\"Value\"=\"second, longer\"\n");
    ASSERT_TRUE(m_reg.GetKeyValue(HKEY_CURRENT_USER, kVantrel, "Value", text));
    EXPECT_STREQ(text, "second, longer");
}

TEST_F(RegistryTest, ConcurrentProcessesLoseNoValue)
{
    constexpr int kWriters = 3;
    constexpr int kValues = 25;
    std::vector<pid_t> children;
    for (int w = 1; w < kWriters; ++w) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            CKSRegAccess reg;
            bool ok = true;
            for (int i = 0; i < kValues; ++i) {
                CString name;
                name.Format("W%d_%02d", w, i);
                ok = reg.SetKeyValue(HKEY_LOCAL_MACHINE, kVantrel, name, DWORD(w * 100 + i)) && ok;
            }
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (int i = 0; i < kValues; ++i) {
        CString name;
        name.Format("W0_%02d", i);
        EXPECT_TRUE(m_reg.SetKeyValue(HKEY_LOCAL_MACHINE, kVantrel, name, DWORD(i)));
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    CStringArray names;
    ASSERT_TRUE(Registry::ListValues(HKEY_LOCAL_MACHINE, kVantrel, names));
    EXPECT_EQ(names.GetSize(), kWriters * kValues);
    for (int w = 0; w < kWriters; ++w) {
        for (int i = 0; i < kValues; ++i) {
            CString name;
            name.Format("W%d_%02d", w, i);
            DWORD value = 0;
            EXPECT_TRUE(m_reg.GetKeyValue(HKEY_LOCAL_MACHINE, kVantrel, name, &value)) << name.GetString();
            EXPECT_EQ(value, DWORD(w ? w * 100 + i : i));
        }
    }
    for (const auto& entry : fs::directory_iterator(m_dir))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << "temporary file left behind";
}

TEST_F(RegistryTest, SubkeysValuesAndDeletion)
{
    for (const char* name : {"beta", "Alpha", "gamma\\deeper", "alphabet"})
        ASSERT_TRUE(m_reg.SetKeyValue(HKEY_LOCAL_MACHINE, CString(kVantrel) + "\\Protocols\\" + name, "Enum", DWORD(1)));
    CStringArray names;
    ASSERT_TRUE(Registry::ListSubKeys(HKEY_LOCAL_MACHINE, CString(kVantrel) + "\\PROTOCOLS", names));
    std::vector<CString> listed(names.begin(), names.end());
    EXPECT_EQ(listed, (std::vector<CString>{"Alpha", "alphabet", "beta", "gamma"}));
    EXPECT_FALSE(Registry::ListSubKeys(HKEY_LOCAL_MACHINE, "Software\\Missing", names));

    ASSERT_TRUE(m_reg.SetKeyValue(HKEY_LOCAL_MACHINE, kVantrel, "z", "1"));
    ASSERT_TRUE(m_reg.SetKeyValue(HKEY_LOCAL_MACHINE, kVantrel, "a", "2"));
    ASSERT_TRUE(Registry::ListValues(HKEY_LOCAL_MACHINE, kVantrel, names));
    EXPECT_EQ(std::vector<CString>(names.begin(), names.end()), (std::vector<CString>{"z", "a"}));

    EXPECT_TRUE(Registry::DeleteValue(HKEY_LOCAL_MACHINE, kVantrel, "Z"));
    EXPECT_FALSE(Registry::DeleteValue(HKEY_LOCAL_MACHINE, kVantrel, "z"));
    EXPECT_TRUE(Registry::DeleteKey(HKEY_LOCAL_MACHINE, CString(kVantrel) + "\\protocols\\GAMMA"));
    EXPECT_FALSE(Registry::KeyExists(HKEY_LOCAL_MACHINE, CString(kVantrel) + "\\Protocols\\gamma\\deeper"));
    EXPECT_TRUE(Registry::DeleteKey(HKEY_LOCAL_MACHINE, CString(kVantrel) + "\\Protocols\\Alpha"));
    EXPECT_TRUE(Registry::KeyExists(HKEY_LOCAL_MACHINE, CString(kVantrel) + "\\Protocols\\alphabet"));
    EXPECT_FALSE(Registry::DeleteKey(HKEY_LOCAL_MACHINE, CString(kVantrel) + "\\Protocols\\Alpha"));
}

TEST_F(RegistryTest, PortsFromSerialCommEntries)
{
    auto machinePort = [](const CString& name) {
        CString device = Registry::PortDevicePath(name);
        return !device.IsEmpty() && fs::exists(device.GetString());
    };
    // Without entries only this machine's real /dev/ttyS ports appear.
    CStringArray ports;
    BOOL any = m_reg.EnumeratePorts(&ports);
    EXPECT_EQ(any != FALSE, ports.GetSize() > 0);
    for (const CString& port : ports)
        EXPECT_TRUE(machinePort(port)) << port.GetString();

    const char* serialComm = Registry::kSerialCommKey;
    ASSERT_TRUE(m_reg.SetKeyValue(HKEY_LOCAL_MACHINE, serialComm, "/dev/ttyUSB0", "COM3"));
    ASSERT_TRUE(m_reg.SetKeyValue(HKEY_LOCAL_MACHINE, serialComm, "/dev/ttyACM0", "COM10"));
    ASSERT_TRUE(m_reg.SetKeyValue(HKEY_LOCAL_MACHINE, serialComm, "/dev/pts/7", "COM2"));
    ASSERT_TRUE(m_reg.SetKeyValue(HKEY_LOCAL_MACHINE, serialComm, "/dev/ttyUSB1", "com3"));  // a duplicate name
    ports.RemoveAll();
    ports.Add("stale");
    ASSERT_TRUE(m_reg.EnumeratePorts(&ports));
    std::vector<CString> registered;
    for (const CString& port : ports) {
        if (port == "COM2" || port == "COM3" || port == "COM10")
            registered.push_back(port);
        else
            EXPECT_TRUE(machinePort(port)) << port.GetString();
    }
    EXPECT_EQ(registered, (std::vector<CString>{"COM2", "COM3", "COM10"}));

    struct Case {
        const char* port;
        const char* device;
    };
    const Case cases[] = {
        {"COM3", "/dev/ttyUSB0"}, {"com10", "/dev/ttyACM0"}, {"COM1", "/dev/ttyS0"}, {"COM17", "/dev/ttyS16"},
        {"COM0", ""},             {"COM", ""},               {"COM1x", ""},         {"LPT1", ""},
        {"COM-1", ""},            {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(Registry::PortDevicePath(c.port), c.device) << c.port;
}

TEST_F(RegistryTest, ProtocolRegistrations)
{
    struct Registration {
        const char* entry;
        const char* dll;
        const char* dllName;
        const char* name;
        DWORD number;
    };
    const Registration registrations[] = {
        {"ZEL V18P3, V52P, V96R", "V18P3 and V52P.dll", "Corran.dll", "ZEL V18P3, V52P, V96R", 2},
        {"Calvetto", "ZEL Temperature Controller.dll", "Calvetto.dll", "ZEL Temperature Controller", 27},
        {"Pellory", "Pellory Protocol.dll", "Pellory.dll", "Pellory", 32},
    };
    CKSRegAccess reg;
    {
        CAuTypedPtrList<CPtrList, SProtocolInfo*> none;
        EXPECT_FALSE(CKSRegAccess::EnumVantrelProtocols(none, 1));
    }
    for (const Registration& r : registrations) {
        CString key = CString(kVantrel) + "\\Protocols\\" + r.entry;
        ASSERT_TRUE(reg.SetKeyValue(HKEY_LOCAL_MACHINE, key, "DLL", r.dll));
        ASSERT_TRUE(reg.SetKeyValue(HKEY_LOCAL_MACHINE, key, "DLLName", r.dllName));
        ASSERT_TRUE(reg.SetKeyValue(HKEY_LOCAL_MACHINE, key, "Name", r.name));
        ASSERT_TRUE(reg.SetKeyValue(HKEY_LOCAL_MACHINE, key, "Enum", r.number));
    }
    // A half-written registration is passed over.
    ASSERT_TRUE(reg.SetKeyValue(HKEY_LOCAL_MACHINE, CString(kVantrel) + "\\Protocols\\Broken", "Name", "Broken"));

    CAuTypedPtrList<CPtrList, SProtocolInfo*> list;
    ASSERT_TRUE(CKSRegAccess::EnumVantrelProtocols(list, 1));
    std::vector<CString> entries;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        entries.push_back(list.GetNext(pos)->m_strEntry);
    EXPECT_EQ(entries, (std::vector<CString>{"Calvetto", "Pellory", "ZEL V18P3, V52P, V96R"}));
    EXPECT_STREQ(list.GetHead()->m_strName, "ZEL Temperature Controller");
    EXPECT_EQ(list.GetHead()->m_dwProtocol, 27u);
    EXPECT_STREQ(list.GetHead()->m_strDLLName, "Calvetto.dll");

    SProtocolInfo info;
    EXPECT_TRUE(CKSRegAccess::ReadProtocolInfo("pellory", info, 0));
    EXPECT_STREQ(info.m_strEntry, "Pellory");
    EXPECT_EQ(info.m_dwProtocol, 32u);
    EXPECT_FALSE(CKSRegAccess::ReadProtocolInfo("Broken", info, 0));
    EXPECT_FALSE(CKSRegAccess::ReadProtocolInfo("Missing", info, 0));

    struct FilesCase {
        const char* protocol;
        BOOL found;
        const char* first;
        const char* second;
    };
    const FilesCase files[] = {
        {"2", TRUE, "V18P3 and V52P.dll", "Corran.dll"},
        {"Calvetto", TRUE, "ZEL Temperature Controller.dll", "Calvetto.dll"},
        {"18", FALSE, "-", "-"},
        {"Broken", FALSE, "-", "-"},
    };
    for (const FilesCase& c : files) {
        CString first = "-", second = "-";
        EXPECT_EQ(reg.GetProtocolFiles(c.protocol, &first, &second), c.found) << c.protocol;
        EXPECT_STREQ(first, c.first);
        EXPECT_STREQ(second, c.second);
    }
}

TEST_F(RegistryTest, WritesKeepLinesOfOtherRootsAndComments)
{
    WriteFile("HKEY_LOCAL_MACHINE",
              "REGEDIT4\n\n"
              "; exported from the line 3 panel PC\n"
              "; do not edit by hand\n\n"
              "[HKEY_CURRENT_USER\\Software\\Elsewhere]\n"
              "\"Other\"=\"x\"\n\n"
              "[-HKEY_LOCAL_MACHINE\\Software\\Old]\n\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Kept]\n"
              "\"Value\"=\"y\"\n");
    ASSERT_TRUE(m_reg.SetKeyValue(HKEY_LOCAL_MACHINE, "Software\\Kept", "Added", DWORD(2)));
    EXPECT_EQ(FileText("HKEY_LOCAL_MACHINE"),
              "REGEDIT4\n\n"
              "; exported from the line 3 panel PC\n"
              "; do not edit by hand\n\n"
              "[HKEY_LOCAL_MACHINE\\Software]\n\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Kept]\n"
              "\"Value\"=\"y\"\n"
              "\"Added\"=dword:00000002\n\n"
              "[HKEY_CURRENT_USER\\Software\\Elsewhere]\n"
              "\"Other\"=\"x\"\n\n"
              "[-HKEY_LOCAL_MACHINE\\Software\\Old]\n\n");
    // What was kept stays outside this root's keys and survives the next write too.
    EXPECT_FALSE(Registry::KeyExists(HKEY_LOCAL_MACHINE, "Software\\Elsewhere"));
    ASSERT_TRUE(Registry::DeleteValue(HKEY_LOCAL_MACHINE, "Software\\Kept", "Added"));
    const std::string text = FileText("HKEY_LOCAL_MACHINE");
    EXPECT_NE(text.find("; do not edit by hand\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[-HKEY_LOCAL_MACHINE\\Software\\Old]\n"), std::string::npos) << text;
}

TEST_F(RegistryTest, WriterFollowsNoPlantedLink)
{
    const fs::path victim = m_dir / "victim.txt";
    std::ofstream(victim) << "precious";
    const std::string file = (m_dir / "HKEY_LOCAL_MACHINE.reg").string();
    for (const std::string& name : {file + "." + std::to_string(::getpid()) + ".tmp", file + ".lock"})
        fs::create_symlink(victim, name);
    EXPECT_FALSE(m_reg.SetKeyValue(HKEY_LOCAL_MACHINE, "Software\\A", "B", "c"));
    fs::remove(file + ".lock");
    ASSERT_TRUE(m_reg.SetKeyValue(HKEY_LOCAL_MACHINE, "Software\\A", "B", "c"));
    std::ifstream in(victim);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "precious");
    EXPECT_TRUE(fs::is_symlink(file + "." + std::to_string(::getpid()) + ".tmp"));
}

TEST_F(RegistryTest, WritesRefuseAFolderOthersMayWrite)
{
    struct Case {
        fs::perms mode;
        bool writes;
    };
    using P = fs::perms;
    const Case cases[] = {
        {P::owner_all, true},
        {P::owner_all | P::group_read | P::group_exec | P::others_read | P::others_exec, true},
        {P::owner_all | P::group_all, true},  // our own folder shared with our group
        {P::owner_all | P::others_write | P::others_exec, false},
        {P::all, false},
        {P::all | P::sticky_bit, false},
    };
    for (const Case& c : cases) {
        fs::permissions(m_dir, c.mode);
        EXPECT_EQ(m_reg.SetKeyValue(HKEY_CURRENT_USER, "Software\\A", "B", "c"), c.writes)
            << std::oct << static_cast<unsigned>(c.mode);
        fs::remove(m_dir / "HKEY_CURRENT_USER.reg");
    }
    fs::permissions(m_dir, P::owner_all);
}

// A key thousands of levels deep cost every reader time that grew with the square
// of its depth. Beyond the bound it is left out, logged by name and kept in the
// file as it stands; keys up to the bound, and every other key, read as before.
TEST_F(RegistryTest, KeysBeyondTheDepthBoundAreLeftOutQuickly)
{
    auto pathOf = [](size_t levels) {
        std::string path = "Deep";
        for (size_t i = 1; i < levels; ++i)
            path += "\\k";
        return path;
    };
    constexpr size_t kDeep = 10000;
    const std::string deepest = pathOf(Registry::kMaxKeyDepth);
    const std::string tooDeep = pathOf(kDeep);
    std::string file = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\" + tooDeep + "]\n\"Hidden\"=\"x\"\n\n";
    // Every level of a second branch as its own section, as an export lists them.
    std::string level = "Wide";
    for (size_t i = 1; i <= 2 * Registry::kMaxKeyDepth; ++i, level += "\\w")
        file += "[HKEY_LOCAL_MACHINE\\" + level + "]\n";
    file += "[HKEY_LOCAL_MACHINE\\" + deepest + "]\n\"Edge\"=\"kept\"\n\n";
    // Many values of one key, some named again further down.
    file += "[HKEY_LOCAL_MACHINE\\Software\\Many]\n";
    for (int i = 0; i < 20000; ++i)
        file += "\"V" + std::to_string(i) + "\"=dword:" + std::to_string(i % 10) + "\n";
    file += "\"v7\"=\"again\"\n";
    WriteFile("HKEY_LOCAL_MACHINE", file);

    std::vector<std::string> logged;
    Registry::SetLogSink([&](const char* line) { logged.emplace_back(line); });
    const auto start = std::chrono::steady_clock::now();
    CString text;
    EXPECT_TRUE(m_reg.GetKeyValue(HKEY_LOCAL_MACHINE, deepest.c_str(), "Edge", text));
    EXPECT_STREQ(text, "kept");
    EXPECT_FALSE(Registry::KeyExists(HKEY_LOCAL_MACHINE, tooDeep.c_str()));
    EXPECT_TRUE(Registry::KeyExists(HKEY_LOCAL_MACHINE, pathOf(Registry::kMaxKeyDepth).c_str()));
    EXPECT_TRUE(m_reg.GetKeyValue(HKEY_LOCAL_MACHINE, "Software\\Many", "V7", text));
    EXPECT_STREQ(text, "again") << "the later line of a name wins";
    CStringArray names;
    ASSERT_TRUE(Registry::ListValues(HKEY_LOCAL_MACHINE, "Software\\Many", names));
    EXPECT_EQ(names.GetSize(), 20000);
    std::string wideDeepest = "Wide";
    for (size_t i = 1; i < Registry::kMaxKeyDepth; ++i)
        wideDeepest += "\\w";
    EXPECT_TRUE(Registry::KeyExists(HKEY_LOCAL_MACHINE, wideDeepest.c_str()));
    EXPECT_FALSE(Registry::KeyExists(HKEY_LOCAL_MACHINE, (wideDeepest + "\\w").c_str()));

    // A write below the bound is refused; one elsewhere keeps the left-out lines.
    EXPECT_FALSE(Registry::SetString(HKEY_LOCAL_MACHINE, tooDeep.c_str(), "Hidden", "y"));
    ASSERT_TRUE(Registry::SetString(HKEY_LOCAL_MACHINE, "Software\\Other", "Value", "1"));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    Registry::SetLogSink(nullptr);
    // Generous for a sanitizer build on a busy machine; the quadratic parse took
    // minutes for this file.
    EXPECT_LT(elapsed, std::chrono::seconds(60));

    const std::string after = FileText("HKEY_LOCAL_MACHINE");
    EXPECT_NE(after.find("[HKEY_LOCAL_MACHINE\\" + tooDeep + "]\n\"Hidden\"=\"x\"\n"), std::string::npos);
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.front().rfind("the key 'HKEY_LOCAL_MACHINE\\Deep\\k\\k", 0), 0u) << logged.front();
    EXPECT_NE(logged.front().find("lies 10000 levels deep, more than the 512 a key may; it is left out"),
              std::string::npos)
        << logged.front();
}

// A chain of keys with long names made a file that grew with the square of its
// depth (510 levels of 200 characters: 26 MB read at every start). A name of more
// than 255 characters, or a path of more than 4,096, is left out as a key too deep
// is, logged and kept in the file as it stands, and writes to it are refused.
TEST_F(RegistryTest, KeysWithNamesOrPathsBeyondTheirBoundsAreLeftOut)
{
    const std::string name200(200, 'n');
    std::string file = "REGEDIT4\n\n";
    std::string chain = "Chain";
    std::vector<std::string> levels;
    for (int i = 0; i < 40; ++i) {
        chain += "\\" + name200;
        levels.push_back(chain);
        file += "[HKEY_LOCAL_MACHINE\\" + chain + "]\n\"Level\"=dword:" + std::to_string(i) + "\n\n";
    }
    file += "[HKEY_LOCAL_MACHINE\\Names\\" + std::string(255, 'a') + "]\n\"V\"=\"255\"\n\n";
    file += "[HKEY_LOCAL_MACHINE\\Names\\" + std::string(256, 'b') + "]\n\"V\"=\"256\"\n\n";
    WriteFile("HKEY_LOCAL_MACHINE", file);

    std::vector<std::string> logged;
    Registry::SetLogSink([&](const char* line) { logged.emplace_back(line); });
    struct Case {
        std::string key;
        bool kept;
    } cases[] = {
        {levels[18], true},  // 5 + 19 * 201 = 3,824 characters
        {levels[19], true},  // 4,025
        {levels[20], false},  // 4,226
        {levels[39], false},
        {"Names\\" + std::string(255, 'a'), true},
        {"Names\\" + std::string(256, 'b'), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.kept, Registry::KeyExists(HKEY_LOCAL_MACHINE, c.key.c_str())) << c.key.size();
        EXPECT_EQ(c.kept, Registry::SetString(HKEY_LOCAL_MACHINE, c.key.c_str(), "Written", "1")) << c.key.size();
    }
    Registry::SetLogSink(nullptr);
    ASSERT_FALSE(logged.empty());
    EXPECT_NE(logged.front().find("' is 4226 characters long, more than the 4096 a key's path may; it is left out"),
              std::string::npos)
        << logged.front();
    EXPECT_NE(logged.back().find("' has a name of 256 characters, more than the 255 a key's name may; it is left out"),
              std::string::npos)
        << logged.back();
    // The left-out sections stay in the file as they stood.
    const std::string after = FileText("HKEY_LOCAL_MACHINE");
    EXPECT_NE(after.find("[HKEY_LOCAL_MACHINE\\" + levels[39] + "]\n\"Level\"=dword:39\n"), std::string::npos);
    EXPECT_NE(after.find("\"V\"=\"256\""), std::string::npos);
}

// A group of settings is one change of the file: replaced once when anything in it
// differs, not at all when nothing does, and never for a refused name.
TEST_F(RegistryTest, ValuesOfAKeyAreWrittenAtOnceAndOnlyWhenChanged)
{
    const CString key = CString(kVantrel) + "\\Main Window";
    auto dword = [](const char* name, DWORD number) {
        Registry::ValueInfo info;
        info.name = name;
        info.kind = Registry::ValueKind::Dword;
        info.number = number;
        return info;
    };
    auto text = [](const char* name, const char* value) {
        Registry::ValueInfo info;
        info.name = name;
        info.kind = Registry::ValueKind::String;
        info.text = value;
        return info;
    };
    struct Case {
        const char* what;
        std::vector<Registry::ValueInfo> values;
        std::vector<CString> deleted;
        bool written;
        int replaced;
        std::vector<CString> names;  // the key's values afterwards
    };
    const Case cases[] = {
        {"three new values", {dword("Left", 10), dword("Top", 20), text("Port", "COM1")}, {}, true, 1,
         {"Left", "Top", "Port"}},
        {"the same again", {dword("Left", 10), dword("Top", 20), text("Port", "COM1")}, {}, true, 0,
         {"Left", "Top", "Port"}},
        {"the same, names in another case", {dword("LEFT", 10), text("port", "COM1")}, {}, true, 0,
         {"Left", "Top", "Port"}},
        {"one of three changed", {dword("Left", 11), dword("Top", 20), text("Port", "COM1")}, {}, true, 1,
         {"Left", "Top", "Port"}},
        {"a text where a number was", {text("Top", "20")}, {}, true, 1, {"Left", "Top", "Port"}},
        {"a missing name deleted", {dword("Left", 11)}, {"Width"}, true, 0, {"Left", "Top", "Port"}},
        {"one deleted, one added", {dword("Width", 300)}, {"port"}, true, 1, {"Left", "Top", "Width"}},
        {"a name with a line break", {dword("Left", 12), dword("Bad\nName", 1)}, {}, false, 0,
         {"Left", "Top", "Width"}},
    };
    kstest::FolderChanges changes(m_dir.string());
    ASSERT_TRUE(changes.Watching());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Registry::SetValues(HKEY_CURRENT_USER, key, c.values, c.deleted), c.written);
        EXPECT_EQ(changes.Count("moved_to HKEY_CURRENT_USER.reg"), c.replaced);
        CStringArray names;
        ASSERT_TRUE(Registry::ListValues(HKEY_CURRENT_USER, key, names));
        EXPECT_EQ(std::vector<CString>(names.begin(), names.end()), c.names);
    }
    DWORD left = 0;
    EXPECT_TRUE(m_reg.GetKeyValue(HKEY_CURRENT_USER, key, "Left", &left));
    EXPECT_EQ(left, 11u);

    // A key that is not there and would get no value is not made.
    EXPECT_TRUE(Registry::SetValues(HKEY_CURRENT_USER, CString(kVantrel) + "\\Empty", {}, {"File1"}));
    EXPECT_EQ(changes.Count("moved_to HKEY_CURRENT_USER.reg"), 0);
    EXPECT_FALSE(Registry::KeyExists(HKEY_CURRENT_USER, CString(kVantrel) + "\\Empty"));
}
