// Script start triggers: the packed start entry, its upload, archive and dump.
#include "screenobjects/KSScriptTrigger.h"

#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scripttriggertest {
using scripttest::Bytes;
using scripttest::MemBytes;

// Resolves script "S1" to id 3 with the given parameter types, and reads id 3
// back as "S1"; any other id stays unnamed.
struct Panel {
    // Plays the panel's side of three kinds of request. Id 1 with a message as the last key is an
    // error report. An empty key list asks for the name that belongs to an id. Otherwise the keys
    // hold a name to resolve, and the answer is the id plus the parameter types added at the end
    // of the list.
    static void Callback(CKSRecord*, const char* caption, CStringList& keys, SRecID& id, void* context)
    {
        auto* self = static_cast<Panel*>(context);
        self->captions.push_back(caption ? caption : "");
        // Has to come first: a report also brings keys, and would otherwise be taken for a name to
        // resolve and overwrite the recorded ones.
        if (id.m_Id == 1) {  // a parameter error report
            self->reports.push_back(keys.GetTail().str());
            return;
        }
        if (keys.IsEmpty()) {
            if (id.m_Id == 3)
                keys.AddTail("S1");
            return;
        }
        // Recorded before the types are added below, so the tests see just the keys the trigger
        // sent.
        self->keys.clear();
        for (POSITION pos = keys.GetHeadPosition(); pos;)
            self->keys.push_back(keys.GetNext(pos).str());
        // An unknown name leaves id and keys untouched, and the trigger then packs id 0.
        if (keys.GetHead() != "S1")
            return;
        id.m_Id = 3;
        keys.AddTail(self->types);
    }
    CString types = "A";
    std::vector<std::string> captions;
    std::vector<std::string> keys;
    std::vector<std::string> reports;
};

CKSScriptTrigger FiveMinuteTimer()
{
    CKSScriptTrigger trigger;
    trigger.m_ScriptName = "S1";
    trigger.m_StartType = 1;
    trigger.m_TimerMinute = 5;
    return trigger;
}

// An entry is a 6-byte script reference, a parameter count, the parameters and a fixed tail of 16
// bytes: start type 1, four timer words 8, the set-start flag 1 and three start-time words 6. The
// string parameter packs as its letter F (0x46), a word count of 2 and the text without its
// quotes. The unresolved script has the value "7" but packs no parameters, as no types came back
// to pack it by.
TEST(ScriptTriggerTest, PackedStartEntryBytes)
{
    CKSRecord panelRec("Line1");
    struct Case {
        const char* what;
        bool withCallback;
        const char* name;
        const char* types;
        const char* values;
        Bytes bytes;
    };
    const Bytes tail{0x01, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    const Case cases[] = {
        {"resolved, no parameters", true, "S1", "A", "", {0x06, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00}},
        {"without callback", false, "S1", "A", "", {0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"unresolved", true, "Gone", "A", "7", {0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"string parameter", true, "S1", "AF", "\"Hi\"", {0x06, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x46, 0x02, 0x00, 'H', 'i'}},
    };
    for (const auto& c : cases) {
        CKSScriptTrigger trigger = FiveMinuteTimer();
        trigger.m_ScriptName = c.name;
        trigger.m_Parameters = c.values;
        Panel panel;
        panel.types = c.types;
        CMemFile file;
        trigger.Pack(&panelRec, file, c.withCallback ? &Panel::Callback : nullptr, &panel);
        Bytes expected = c.bytes;
        expected.insert(expected.end(), tail.begin(), tail.end());
        EXPECT_EQ(MemBytes(file), expected) << c.what;
        // Without a callback the panel was never asked, so its captions are empty and front()
        // below would be invalid.
        if (!c.withCallback)
            continue;
        EXPECT_EQ(panel.keys, (std::vector<std::string>{c.name, "Line1"})) << c.what;
        EXPECT_EQ(panel.captions.front(), "Script activation");
    }
    // The resolved entry without parameters is the 23-byte entry.
    CKSScriptTrigger trigger = FiveMinuteTimer();
    Panel panel;
    CMemFile file;
    trigger.Pack(&panelRec, file, &Panel::Callback, &panel);
    // 6 for the reference, 1 for the parameter count and 16 for the tail.
    EXPECT_EQ(file.GetLength(), 23u);
}

// "AC" declares one parameter, because the leading A is not one, while the text holds two values.
// The first callback resolves the script and the second brings the message, both under the same
// caption.
TEST(ScriptTriggerTest, ParameterErrorsAreReportedWithTheActivationCaption)
{
    CKSRecord panelRec("Line1");
    CKSScriptTrigger trigger = FiveMinuteTimer();
    trigger.m_Parameters = "1, 2";
    Panel panel;
    panel.types = "AC";
    CMemFile file;
    trigger.Pack(&panelRec, file, &Panel::Callback, &panel);
    EXPECT_EQ(panel.reports, (std::vector<std::string>{"Expected 1 parameters, found 2 "}));
    ASSERT_EQ(panel.captions.size(), 2u);
    EXPECT_EQ(panel.captions[1], "Script activation");
}

// Packs one entry and reads it back with the id changed. The parameter text is rebuilt from the
// packed values, so the quotes return but the blank after the comma does not. A callback that
// cannot name the id makes UnPack return false; without a callback it returns true. In both cases
// the old name stays.
TEST(ScriptTriggerTest, UnPackRestoresTheEntry)
{
    CKSRecord panelRec("Line1");
    CKSScriptTrigger in = FiveMinuteTimer();
    in.m_Parameters = "\"Tank A\", 12";
    in.m_TimerDay = 1;
    in.m_TimerHour = 2;
    in.m_TimerSecond = 4;
    in.m_bSetStart = 1;
    in.m_StartHour = 23;
    in.m_StartMinute = 59;
    in.m_StartSecond = 58;
    Panel panel;
    panel.types = "AFB";
    CMemFile file;
    in.Pack(&panelRec, file, &Panel::Callback, &panel);

    struct Case {
        const char* what;
        bool withCallback;
        DWORD id;  // patched into the packed reference
        bool named;
        const char* name;
    };
    const Case cases[] = {
        {"named", true, 3, true, "S1"},
        {"not named", true, 8, false, "before"},
        {"without callback", false, 3, true, "before"},
    };
    for (const auto& c : cases) {
        Bytes bytes = MemBytes(file);
        // The id starts behind the first two bytes of the reference, and values below 256 need
        // just its lowest byte.
        bytes[2] = static_cast<BYTE>(c.id);
        CMemFile packed(bytes.data(), static_cast<UINT>(bytes.size()));
        CKSScriptTrigger out;
        out.m_ScriptName = "before";
        Panel reader;
        EXPECT_EQ(out.UnPack(&panelRec, packed, c.withCallback ? &Panel::Callback : nullptr, &reader), c.named)
            << c.what;
        // Even an entry whose script has no name must be read to its end, or whatever follows it
        // in the record would be read from the wrong place.
        EXPECT_EQ(packed.GetPosition(), bytes.size()) << c.what;
        EXPECT_STREQ(out.m_ScriptName, c.name) << c.what;
        EXPECT_STREQ(out.m_Parameters, "\"Tank A\",12") << c.what;
        EXPECT_EQ(out.m_StartType, 1u);
        EXPECT_EQ(out.m_TimerDay, 1);
        EXPECT_EQ(out.m_TimerHour, 2);
        EXPECT_EQ(out.m_TimerMinute, 5);
        EXPECT_EQ(out.m_TimerSecond, 4);
        EXPECT_EQ(out.m_bSetStart, 1);
        EXPECT_EQ(out.m_StartHour, 23);
        EXPECT_EQ(out.m_StartMinute, 59);
        EXPECT_EQ(out.m_StartSecond, 58);
    }
}

TEST(ScriptTriggerTest, ArchiveBytesAndRoundTrip)
{
    CKSScriptTrigger in = FiveMinuteTimer();
    in.m_Parameters = "true";
    // Two different bytes make the order visible: 0x0102 is stored as 02 01.
    in.m_StartSecond = 0x0102;
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        in.Serialize(ar);
    }
    // Unlike the packed entry, the archive writes the names with one-byte lengths and the start
    // type in four bytes. The timer and start times stay words and the flag a byte.
    const Bytes expected{0x02, 'S',  '1',  0x04, 't',  'r',  'u',  'e',  0x01, 0x00, 0x00, 0x00,
                         0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                         0x00, 0x02, 0x01};
    EXPECT_EQ(MemBytes(file), expected);
    file.SeekToBegin();
    CKSScriptTrigger out;
    CArchive ar(&file, CArchive::load);
    out.Serialize(ar);
    EXPECT_STREQ(out.m_ScriptName, "S1");
    EXPECT_STREQ(out.m_Parameters, "true");
    EXPECT_EQ(out.m_TimerMinute, 5);
    EXPECT_EQ(out.m_StartSecond, 0x0102);
}

TEST(ScriptTriggerTest, DumpDataGivesElevenLines)
{
    CKSScriptTrigger trigger;
    // The largest value of an unsigned word; treated as signed it would be printed as -1.
    trigger.m_TimerHour = 65535;
    CStringArray lines;
    trigger.DumpData(lines);
    const std::vector<std::string> expected{
        "Script Name=''",   "Parameters=''",     "Start type='0'",   "m_TimerDay='0'",
        "m_TimerHour='65535'", "m_TimerMinute='0'", "m_TimerSecond='0'", "m_bSetStart='0'",
        "m_StartHour='0'",  "m_StartMinute='0'", "m_StartSecond='0'",
    };
    std::vector<std::string> got;
    for (const auto& line : lines)
        got.push_back(line.str());
    EXPECT_EQ(got, expected);
}

// A parameter block with a type letter nobody knows cannot be stepped over: the
// entry (and the record holding it) is damaged, not read on from its middle.
TEST(ScriptTriggerTest, UnknownParameterLetterIsDamage)
{
    CKSRecord panelRec("Line1");
    Bytes bytes{0x06, 0x00, 0x03, 0x00, 0x00, 0x00,  // the script reference
                0x02, 0x42, 0x07, 0x5A, 0x01};       // B 7, then an unknown letter Z
    // The 16 zero bytes are the usual tail. They keep the data long enough for the error to come
    // from the letter Z and not from running out of bytes, which would be another cause.
    bytes.resize(bytes.size() + 16, 0);              // start type, times, flag
    CMemFile packed(bytes.data(), static_cast<UINT>(bytes.size()));
    CKSScriptTrigger out;
    int cause = -1;
    try {
        // With no callback a missing name cannot be what stops the read.
        out.UnPack(&panelRec, packed, nullptr, nullptr);
    } catch (CFileException* e) {
        cause = e->m_cause;
        e->Delete();
    }
    EXPECT_EQ(cause, CFileException::invalidFile);
}

}  // namespace scripttriggertest
