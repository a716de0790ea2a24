// Settings objects: archive and string-list round trips, refusals, the page and
// sheet seams.
#include "sheetwork/DeviceProperties.h"
#include "sheetwork/GeneralProperties.h"
#include "sheetwork/KSSheet.h"
#include "sheetwork/NetworkProperties.h"
#include "sheetwork/PlcProperties.h"
#include "sheetwork/SerialProperties.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

std::vector<CString> Lines(CKSProperties& p)
{
    CStringList list;
    EXPECT_TRUE(p.DumpToStringList(list));
    std::vector<CString> lines;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        lines.push_back(list.GetNext(pos));
    return lines;
}

CByteArray Store(CKSProperties& p)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        p.Serialize(ar);
    }
    CByteArray bytes;
    bytes.SetSize(static_cast<INT_PTR>(file.GetLength()));
    file.SeekToBegin();
    file.Read(bytes.GetData(), static_cast<UINT>(bytes.GetSize()));
    return bytes;
}

void Load(CKSProperties& p, CByteArray& bytes)
{
    CMemFile file(bytes.GetData(), static_cast<UINT>(bytes.GetSize()));
    CArchive ar(&file, CArchive::load);
    p.Serialize(ar);
}

struct SettingsCase {
    const char* name;
    std::function<std::unique_ptr<CKSProperties>()> make;        // defaults
    std::function<void(CKSProperties&)> change;                  // every member off its default
};

const SettingsCase kCases[] = {
    {"port", [] { return std::make_unique<CPortProperties>(); },
     [](CKSProperties& o) {
         auto& p = static_cast<CPortProperties&>(o);
         p.m_wPortNumber = 7;
         p.m_dwBaudRate = 115200;
         p.m_bEnableParity = TRUE;
         p.m_eParity = CPortProperties::PARITY_MARK;
         p.m_wDataBits = 7;
         p.m_eStopBits = CPortProperties::STOPBITS_TWO;
         p.m_ePortProtocol = CPortProperties::MEDIA_RS485;
         p.m_strTelephoneNumber = "0123 456=789";
     }},
    {"flow", [] { return std::make_unique<CFlowProperties>(); },
     [](CKSProperties& o) {
         auto& p = static_cast<CFlowProperties&>(o);
         p.m_bEnableFlowControl = TRUE;
         p.m_eRTSControl = CFlowProperties::RTS_TOGGLE;
         p.m_eDTRControl = CFlowProperties::DTR_HANDSHAKE;
         p.m_dwRTSCTSDelay = 40;
     }},
    {"timing", [] { return std::make_unique<CTimingProperties>(); },
     [](CKSProperties& o) {
         auto& p = static_cast<CTimingProperties&>(o);
         p.m_Retrys = 9;
         p.m_Timeout = 4500;
         p.m_InterBlockDelay = 25;
     }},
    {"tcpip", [] { return std::make_unique<CTCPIPProperties>(); },
     [](CKSProperties& o) {
         auto& p = static_cast<CTCPIPProperties&>(o);
         p.m_iSocketNum = 0x12345;
         p.m_bTCPIP = TRUE;
     }},
    {"timeout", [] { return std::make_unique<CTimeoutOnlyProperties>(); },
     [](CKSProperties& o) { static_cast<CTimeoutOnlyProperties&>(o).m_Timeout = 0xFFFFFFFF; }},
    {"general", [] { return std::make_unique<CGeneralProperties>(); }, [](CKSProperties&) {}},
    {"poll", [] { return std::make_unique<CPollProperties>(); },
     [](CKSProperties& o) {
         auto& p = static_cast<CPollProperties&>(o);
         CPollListItem* a = p.AddItem(17, 3);
         a->m_Data.Add(0x00);
         a->m_Data.Add(0xAB);
         a->m_ftLastReply = 133000000000000000ULL;
         a->m_ftLastSend = 133000000000000123ULL;
         a->m_bDataValid = TRUE;
         a->m_dwStatus = 2001;
         a->m_dwTotalTime = 77;
         p.AddItem(18, 255);
     }},
    {"device", [] { return std::make_unique<CDeviceProperties>(); },
     [](CKSProperties& o) {
         auto& p = static_cast<CDeviceProperties&>(o);
         p.m_strModelName = "QDW Inverter";
         p.m_nModelIndex = 3;
         for (WORD w : {0, 6, 6, 0})
             p.m_ModelWarnings.Add(w);
     }},
    {"harlo", [] { return std::make_unique<CHarloLogProperties>(); },
     [](CKSProperties& o) {
         auto& p = static_cast<CHarloLogProperties&>(o);
         p.m_strLogText = "LOG1";
         p.m_dwFirst = 2;
         p.m_dwSecond = 200;
         p.m_dwThird = 60000;
     }},
    {"mitsubishi", [] { return std::make_unique<CMitsubishiProperties>(); },
     [](CKSProperties& o) {
         auto& p = static_cast<CMitsubishiProperties&>(o);
         p.m_dwStationNumber = 12;
         p.m_dwPcNumber = 3;
     }},
    {"hollin", [] { return std::make_unique<CHollinProperties>(); },
     [](CKSProperties& o) { static_cast<CHollinProperties&>(o).m_dwPanelAddress = 126; }},
    {"norrick", [] { return std::make_unique<CNorrickProperties>(); },
     [](CKSProperties& o) {
         auto& p = static_cast<CNorrickProperties&>(o);
         for (WORD b : {10, 0, 999})  // the lowest and highest block an address names
             p.m_DataBlocks.Add(b);
         p.m_dwPanelAddress = 1;
         p.m_dwRack = 2;
         p.m_dwSlot = 5;
     }},
    {"kf3", [] { return std::make_unique<CKF3Properties>(); },
     [](CKSProperties& o) {
         auto& p = static_cast<CKF3Properties&>(o);
         p.m_dwNodeNumber = 0x80000001;
         p.RemoveAllDataFiles();
         p.AddDataFile(6, 10);
         p.AddDataFile(3, 0xFFFFFFFF);
     }},
};

TEST(SettingsObjects, ArchiveRoundTripKeepsEveryMember)
{
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        auto original = c.make();
        c.change(*original);
        CByteArray bytes = Store(*original);
        auto loaded = c.make();
        Load(*loaded, bytes);
        EXPECT_EQ(Lines(*loaded), Lines(*original));
        EXPECT_EQ(Store(*loaded).GetSize(), bytes.GetSize());
    }
}

TEST(SettingsObjects, StringListRoundTripKeepsEveryMember)
{
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        auto original = c.make();
        c.change(*original);
        CStringList list;
        ASSERT_TRUE(original->DumpToStringList(list));
        auto updated = c.make();
        ASSERT_TRUE(updated->UpdateFromStringList(&list));
        EXPECT_EQ(Lines(*updated), Lines(*original));
    }
}

TEST(SettingsObjects, ListOfAnotherClassIsRefusedAndChangesNothing)
{
    for (size_t i = 0; i < std::size(kCases); ++i) {
        const auto& mine = kCases[i];
        const auto& other = kCases[(i + 1) % std::size(kCases)];
        SCOPED_TRACE(mine.name);
        auto source = other.make();
        other.change(*source);
        CStringList list;
        source->DumpToStringList(list);
        auto target = mine.make();
        auto before = Lines(*target);
        EXPECT_FALSE(target->UpdateFromStringList(&list));
        EXPECT_EQ(Lines(*target), before);
    }
    CPortProperties port;
    EXPECT_FALSE(port.UpdateFromStringList(nullptr));
    CStringList empty;
    EXPECT_FALSE(port.UpdateFromStringList(&empty));
}

TEST(SettingsObjects, BadValueRefusesTheWholeList)
{
    struct BadLine {
        const char* line;
    } const bad[] = {{"BaudRate=96OO"}, {"PortNumber=70000"}, {"PortNumber=-1"}, {"Parity="}, {"BaudRate=4294967296"}};
    for (const auto& b : bad) {
        SCOPED_TRACE(b.line);
        CStringList list;
        list.AddTail(CKSProperties::StringListHeader(RUNTIME_CLASS(CPortProperties)));
        list.AddTail("DataBits=5");
        list.AddTail(b.line);
        CPortProperties target;
        EXPECT_FALSE(target.UpdateFromStringList(&list));
        EXPECT_EQ(target.m_wDataBits, 8) << "a refused list must change nothing";
    }
}

TEST(SettingsObjects, NumbersAreWholeDecimalsOnly)
{
    struct Case {
        const char* line;
        bool ok;
    } const cases[] = {
        {"Item0.LastReply= -5", false}, {"Item0.LastReply=-5", false}, {"Item0.LastReply=+5", false},
        {"Item0.LastReply= 5", false},  {"Item0.LastReply=5 ", false}, {"Item0.LastReply=0x5", false},
        {"Item0.BlockId=\t7", false},  {"Item0.LastReply=18446744073709551615", true},
        {"Item0.BlockId=7", true},
        {"ItemCount= 1", false}, {"ItemCount=+1", false}, {"ItemCount=1 ", false}, {"ItemCount=-0", false},
        {"ItemCount=65536", false}, {"ItemCount=", false}, {"ItemCount=1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CPollProperties source;
        source.AddItem(1, 2);
        CStringList list;
        source.DumpToStringList(list);
        const CString line(c.line);
        const CString key = line.Left(line.Find('=') + 1);
        int replaced = 0;
        for (POSITION pos = list.GetHeadPosition(); pos;) {
            POSITION at = pos;
            if (list.GetNext(pos).Left(key.GetLength()) == key) {
                list.SetAt(at, line);
                ++replaced;
            }
        }
        ASSERT_EQ(replaced, 1);
        CPollProperties target;
        EXPECT_EQ(target.UpdateFromStringList(&list), c.ok);
    }
    struct Signed {
        const char* line;
        bool ok;
    } const signedCases[] = {{"SocketNumber=-5", true}, {"SocketNumber= -5", false}, {"SocketNumber=+5", false},
                             {"SocketNumber=-", false}, {"SocketNumber=5", true}};
    for (const Signed& c : signedCases) {
        SCOPED_TRACE(c.line);
        CStringList list;
        list.AddTail(CKSProperties::StringListHeader(RUNTIME_CLASS(CTCPIPProperties)));
        list.AddTail(c.line);
        CTCPIPProperties target;
        EXPECT_EQ(target.UpdateFromStringList(&list), c.ok);
    }
}

TEST(SettingsObjects, MissingLineKeepsTheMember)
{
    CTimingProperties timing;
    timing.m_Retrys = 5;
    CStringList list;
    list.AddTail(CKSProperties::StringListHeader(RUNTIME_CLASS(CTimingProperties)));
    list.AddTail("Timeout=250");
    ASSERT_TRUE(timing.UpdateFromStringList(&list));
    EXPECT_EQ(timing.m_Retrys, 5u);
    EXPECT_EQ(timing.m_Timeout, 250u);
}

TEST(SettingsObjects, PollListWithBrokenItemIsRefused)
{
    CPollProperties source;
    source.AddItem(1, 2)->m_Data.Add(0x10);
    CStringList list;
    source.DumpToStringList(list);
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        POSITION at = pos;
        if (list.GetNext(pos) == "Item0.Data=10")
            list.SetAt(at, "Item0.Data=1G");
    }
    CPollProperties target;
    target.AddItem(9, 9);
    EXPECT_FALSE(target.UpdateFromStringList(&list));
    ASSERT_EQ(target.m_PollList.GetSize(), 1);
    EXPECT_EQ(target.m_PollList[0]->m_dwBlockId, 9u);
}

TEST(SettingsObjects, DevicePropertiesArchiveBytes)
{
    CDeviceProperties device;
    device.m_strModelName = "AB";
    device.m_nModelIndex = 2;
    device.m_ModelWarnings.Add(0);
    device.m_ModelWarnings.Add(6);
    CByteArray bytes = Store(device);
    const std::vector<BYTE> expected = {1, 0, 0, 0,           // object version
                                        2, 'A', 'B',          // model name
                                        2, 0, 0, 0,           // model index
                                        2, 0, 0, 0, 6, 0};    // warning count and words
    EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.end()), expected);
}

TEST(SettingsObjects, ModelChangeWarningLookup)
{
    CDeviceProperties device;
    for (WORD w : {0, 4, 8, 0})
        device.m_ModelWarnings.Add(w);
    EXPECT_EQ(device.GetModelWarningSide(), 2);
    EXPECT_EQ(device.GetModelChangeWarning(1, 2), 4);
    EXPECT_EQ(device.GetModelChangeWarning(2, 1), 8);
    EXPECT_EQ(device.GetModelChangeWarning(3, 1), 0);
    device.m_ModelWarnings.Add(1);
    EXPECT_EQ(device.GetModelWarningSide(), 0);
}

class FakePage : public CKSPage {
public:
    explicit FakePage(CKSProperties* owner) : CKSPage(owner, 100) {}
    bool UpdatePage(const CKSProperties*) override { return true; }
    bool UpdateProperties(CKSProperties*) override { return true; }
    void ProcessAccess(DWORD access) override { lastAccess = access; }
    DWORD lastAccess = 0xFFFF;
};

TEST(PageAndSheet, WithoutPageFactoryThereIsNoPage)
{
    CTimingProperties timing;
    EXPECT_EQ(timing.CreatePage(), nullptr);
    CKSSheet sheet;
    sheet.AddPage(timing.CreatePage());
    EXPECT_EQ(sheet.GetPageCount(), 0);
}

TEST(PageAndSheet, RegisteredFactoryBuildsThePageOfThatClassOnly)
{
    CKSProperties::RegisterPageFactory(RUNTIME_CLASS(CFlowProperties),
                                       [](CKSProperties& owner) { return std::make_unique<FakePage>(&owner); });
    CFlowProperties flow;
    CTimingProperties timing;
    CKSPage* page = flow.CreatePage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetOwner(), &flow);
    EXPECT_EQ(timing.CreatePage(), nullptr);
    flow.SetAccess(1);
    flow.ProcessAccess();
    EXPECT_EQ(static_cast<FakePage*>(page)->lastAccess, 1u);
    CKSProperties::RegisterPageFactory(RUNTIME_CLASS(CFlowProperties), nullptr);
    EXPECT_EQ(flow.CreatePage(), nullptr);
}

TEST(PageAndSheet, DoModalWithoutDisplayAnswersZeroAtOnce)
{
    CKSSheet sheet(0, "Caption");
    EXPECT_EQ(sheet.DoModal(), 0);
    int runs = 0;
    CKSSheet::SetModalRunner([&](CKSSheet& s) {
        ++runs;
        EXPECT_EQ(s.GetCaption(), "Caption");
        return INT_PTR{2};
    });
    EXPECT_EQ(sheet.DoModal(), 2);
    CKSSheet::SetModalRunner(nullptr);
    EXPECT_EQ(sheet.DoModal(), 0);
    EXPECT_EQ(runs, 1);
}

}  // namespace
