// The record base: packed name bytes, blob and archive forms, name rule, field widths.
#include "TestRecord.h"
#include "database/KSDB.h"
#include "larkpost/UiServices.h"
#include "screenobjects/tests/ScreenTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Archives a record into `file` and reads it back into a new one.
template <class Rec>
void RoundTrip(Rec& in, Rec& out, CMemFile& file)
{
    {
        // The inner scope matters: CArchive buffers what it is given, and its destructor flushes
        // that to the file. Without it the load below could find the data incomplete.
        CArchive ar(&file, CArchive::store);
        in.Serialize(ar);
    }
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    out.Serialize(ar);
}

struct Capture {
    // A plain function pointer carries no object, so the Capture travels as the context pointer.
    // It holds the latest call alone, which is enough for a record that refers to no other.
    static void Callback(CKSRecord*, const char* caption, CStringList& keys, SRecID& id, void* context)
    {
        auto* self = static_cast<Capture*>(context);
        self->caption = caption;
        // The list is emptied first because AddTail with a list appends a copy of its items. A
        // second call would otherwise add its keys to those of the first.
        self->keys.RemoveAll();
        self->keys.AddTail(&keys);
        self->type = id.m_Type;
        id.m_Id = 42;
    }
    // Starting from a text rather than null lets a test tell a call with a null caption from no
    // call at all.
    const char* caption = "unset";
    CStringList keys;
    LONG type = -1;
};
}  // namespace

class RecordBaseTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(KSDBInit(), KSDB_OK); }
};

TEST_F(RecordBaseTest, PackWritesTheNameAsWordCountAndBytes)
{
    CKSRecord rec("Pump1");
    CMemFile file;
    EXPECT_EQ(rec.Pack(file, nullptr, nullptr, SRecID::ePoint), 0u);
    // The count is a low-byte-first word, 05 00 for five characters, and no terminating zero
    // follows the text. The return value is 0 because no callback was there to give an id.
    EXPECT_EQ(screentest::FileBytes(file), (std::vector<BYTE>{0x05, 0x00, 0x50, 0x75, 0x6D, 0x70, 0x31}));
}

TEST_F(RecordBaseTest, PackAnnouncesThePrimaryKeysAndReturnsTheCallbacksId)
{
    CKSTestRec rec("Pump1", "Panel1", "Dev1");
    CMemFile file;
    Capture capture;
    EXPECT_EQ(rec.Pack(file, &Capture::Callback, &capture, SRecID::ePoint), 42u);
    // The record announces itself with a null caption. References to other records carry one, such
    // as "Recipe Properties".
    EXPECT_EQ(capture.caption, nullptr);
    ASSERT_EQ(capture.keys.GetCount(), 2);  // the primary index covers TagName and PanelName
    EXPECT_EQ(capture.keys.GetHead(), "Pump1");
    EXPECT_EQ(capture.keys.GetTail(), "Panel1");
}

TEST_F(RecordBaseTest, UnPackDropsZeroBytes)
{
    // The count of 3 covers the zero byte too. All three bytes are consumed but just 41 and 42 are
    // kept, so the reader stays in step with the data and the name has no zero inside it.
    BYTE data[] = {0x03, 0x00, 0x41, 0x00, 0x42};
    CMemFile file(data, sizeof data);
    CKSRecord rec("old");
    rec.UnPack(file, nullptr, nullptr);
    EXPECT_EQ(rec.m_TagName, "AB");
}

TEST_F(RecordBaseTest, BlobLeavesOutKeyFieldsOtherFilesCarryThem)
{
    CKSTestRec in("Pump1", "Panel1", "Dev1");
    in.m_PanelType = 3;
    in.m_Value = 7;
    in.m_Payload = "payload";
    struct Case {
        bool blob;
        const char* expectedName;
    } cases[] = {{true, ""}, {false, "Pump1"}};
    // The kind of file decides the form. Into a CKSDatabaseFile the record writes no names, since
    // the table row has columns for them; into any other file, here a CMemFile, it writes them.
    // Panel type, value and payload travel both ways.
    for (const auto& c : cases) {
        CKSTestRec out;
        if (c.blob) {
            CKSDatabaseFile file;
            RoundTrip(in, out, file);
        } else {
            CMemFile file;
            RoundTrip(in, out, file);
        }
        EXPECT_EQ(out.m_TagName, c.expectedName) << c.blob;
        EXPECT_EQ(out.m_PanelName, c.blob ? "" : "Panel1");
        EXPECT_EQ(out.m_DeviceName, c.blob ? "" : "Dev1");
        EXPECT_EQ(out.m_PanelType, 3);
        EXPECT_EQ(out.m_Value, 7);
        EXPECT_EQ(out.m_Payload, "payload");
    }
}

TEST_F(RecordBaseTest, PanelRecordOfVersionOneReadsWithoutPanelType)
{
    // CKSObject version 1, then only the names (no panel type).
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << static_cast<LONG>(1) << CString("Pump1") << CString("Panel1");
    }
    file.SeekToBegin();
    CKSPanelBasedRec rec;
    // The 5 makes the check meaningful: Serialize itself must set -1 for data without a panel
    // type, and not just leave the field as it was.
    rec.m_PanelType = 5;
    CArchive ar(&file, CArchive::load);
    rec.Serialize(ar);
    EXPECT_EQ(rec.m_TagName, "Pump1");
    EXPECT_EQ(rec.m_PanelName, "Panel1");
    EXPECT_EQ(rec.m_PanelType, -1);
}

TEST_F(RecordBaseTest, NameRule)
{
    struct Case {
        const char* name;
        bool allowEmpty;
        bool valid;
        const char* error;
    } cases[] = {
        {"", false, false, "Name is empty, it must have at least one character."},
        {"", true, true, "untouched"},
        {"Tank(1)", false, false, "Name contains invalid character ("},
        {"O'Brien", false, false, "Name contains invalid character '"},
        {"a*b", false, false, "Name contains invalid character *"},
        {"Pump_1 A", false, true, "untouched"},
    };
    ScriptedUiServices ui;
    // While this scope lives, message requests go to the scripted object, where they can be
    // counted and read.
    UiServicesScope scope(ui);
    for (const auto& c : cases) {
        // The preset text shows that a valid name leaves the error string as it was, so a caller
        // has to go by the return value and not by the string.
        CString error = "untouched";
        EXPECT_EQ(CKSRecord::ValidateName(c.name, error, c.allowEmpty), c.valid) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        // The field form: a valid text becomes the name; a refused one is shown and
        // leaves the name alone.
        ui.Clear();
        CString name = "Old";
        EXPECT_EQ(CKSRecord::UpdateAndValidateName(c.name, name, c.allowEmpty), c.valid) << c.name;
        EXPECT_EQ(name, c.valid ? c.name : "Old") << c.name;
        const auto requests = ui.Requests();
        ASSERT_EQ(requests.size(), c.valid ? 0u : 1u) << c.name;
        if (!c.valid) {
            EXPECT_EQ(requests[0].text, c.error);
            // The type holds button and icon flags together; the mask picks out the icon, so the
            // buttons are free to change.
            EXPECT_EQ(requests[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
        }
    }
}

TEST_F(RecordBaseTest, FieldWidthsAndDescriptions)
{
    EXPECT_EQ(CKSRecord::GetFieldWidth(RUNTIME_CLASS(CKSTestRec), "TagName"), 20);
    // The column can be given by name or by zero-based index. An unknown name, an index past the
    // end and a class without a table description all give -1.
    EXPECT_EQ(CKSRecord::GetFieldWidth(RUNTIME_CLASS(CKSTestRec), 1), 50);
    EXPECT_EQ(CKSRecord::GetFieldWidth(RUNTIME_CLASS(CKSTestRec), "tagname"), -1);  // exact names only
    EXPECT_EQ(CKSRecord::GetFieldWidth(RUNTIME_CLASS(CKSTestRec), 99), -1);
    EXPECT_EQ(CKSRecord::GetFieldWidth(CRuntimeClass::FromName("CKSSystemRec"), 0), -1);
    // CKSPanelBasedRec is a base for other records and has no table of its own, hence null. The
    // next line compares addresses: both ways of asking must reach the same object.
    EXPECT_EQ(CKSRecord::GetTableInfo(RUNTIME_CLASS(CKSPanelBasedRec)), nullptr);
    EXPECT_EQ(CKSRecord::GetTableInfo(RUNTIME_CLASS(CKSTestRec)), &CKSTestRec::SGetTableInfo());

    const STableInfo& info = CKSTestRec::SGetTableInfo();
    // Argument 0 counts all the columns, 1 just those of the primary key. The blob column is
    // described apart and is not among the three.
    EXPECT_EQ(info.GetNumFields(0), 3);
    EXPECT_EQ(info.GetNumFields(1), 2);
    EXPECT_EQ(info.m_Captions[2], "Device Name");
    EXPECT_EQ(info.m_BlobField.m_strName, "Blob");
    EXPECT_EQ(info.m_BlobField.m_nType, dbLongBinary);
}

TEST_F(RecordBaseTest, SecondInitDoesNotDuplicateColumns)
{
    // SetUp has already run KSDBInit once, so this is the second call. If it added its
    // descriptions again, the counts below would be 6 and 4.
    ASSERT_EQ(KSDBInit(), KSDB_OK);
    EXPECT_EQ(CKSTestRec::SGetTableInfo().m_Fields.GetSize(), 3);
    EXPECT_EQ(CKSTestRec::SGetTableInfo().m_Indexes.GetSize(), 2);
}

TEST_F(RecordBaseTest, DumpLines)
{
    CKSTestRec rec("Pump1", "Panel1");
    CStringArray lines;
    rec.DumpData(lines);
    // The dump has no line for the device name, the value or the payload of CKSTestRec, so exactly
    // these three are expected.
    ASSERT_EQ(lines.GetSize(), 3);
    EXPECT_EQ(lines[0], "TagName='Pump1'");
    EXPECT_EQ(lines[1], "PanelName='Panel1'");
    EXPECT_EQ(lines[2], "Panel Type='-1'");
}
