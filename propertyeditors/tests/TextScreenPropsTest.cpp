// The rules behind the screen and text-screen item pages: the panels' code tables,
// the point-attribute preview, widths and checks, the security word, the dynamic
// bitmap's state items, and screen settings carried into a screen record and back
// through its archive and its packed form.
#include "records/KSPointRec.h"
#include "propertyeditors/AttrimonStrings.h"
#include "propertyeditors/ScreenSettingsProps.h"
#include "propertyeditors/TextScreenProps.h"
#include "screenobjects/ScreenEvents.h"
#include "screenobjects/tests/ScreenTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace screentest;

namespace {

// Builds a string from byte codes, because most of the codes tested lie above 0x7F and would
// depend on the source encoding if written as literals. The cast keeps the bit pattern even where
// char is signed.
CString FromBytes(const std::vector<int>& codes)
{
    CString text;
    for (int c : codes)
        text += static_cast<char>(c);
    return text;
}

// The reverse of FromBytes. The step through unsigned char matters: with a signed char, 0xDF would
// come back as -33 and never equal the expected code. Comparing number lists also makes a failure
// print readable codes.
std::vector<int> ToBytes(const CString& text)
{
    std::vector<int> codes;
    for (int i = 0; i < text.GetLength(); ++i)
        codes.push_back(static_cast<unsigned char>(text[i]));
    return codes;
}

TEST(TextScreenPropsTest, TypedTextBecomesThePanelsCodes)
{
    struct Case {
        // Kept as a plain number so that rows can hold values such as -1 for an unset type; it
        // becomes an EScreenType only in the call.
        int panelType;
        std::vector<int> typed;
        std::vector<int> panel;
    };
    const std::vector<Case> cases = {
        // 25°C: the degree sign per code page.
        {1, {'2', '5', 0xB0, 'C'}, {'2', '5', 0xDF, 'C'}},
        {4, {'2', '5', 0xB0, 'C'}, {'2', '5', 0xF8, 'C'}},
        {6, {'2', '5', 0xB0, 'C'}, {'2', '5', 0xB0, 'C'}},
        // Types 0 to 3 (and an unset type) share one table.
        {0, {0x97, 0xA2, 0xA3, 0xA5, 0xB0, 0xB5, 0xB7}, {0xB0, 0xEC, 0xED, 0x5C, 0xDF, 0xE4, 0xA5}},
        {2, {0xDE, 0xE4, 0xF1, 0xF6, 0xF7, 0xFC}, {0xF0, 0xE1, 0xEE, 0xEF, 0xFD, 0xF5}},
        {3, {'A', 0xE9, 0xA4}, {'A', 0xE9, 0xA4}},  // not in the table: unchanged
        {-1, {0xB0}, {0xDF}},
        // Type 4: the 437-like table.
        {4, {0x97, 0xA2, 0xA3, 0xA4, 0xA5, 0xA7, 0xAB, 0xAC}, {0xC4, 0x9B, 0x9C, 0x0F, 0x9D, 0x15, 0xAE, 0xAA}},
        {4, {0xB1, 0xB2, 0xB5, 0xB6, 0xB7, 0xBB, 0xBC, 0xBD}, {0xF1, 0xFD, 0xE6, 0x14, 0xF9, 0xAF, 0xAC, 0xAB}},
        {4, {0xC3, 0xC4, 0xC6, 0xC7, 0xC9, 0xD1, 0xD6, 0xD8, 0xDC}, {0x8F, 0x8E, 0x92, 0x80, 0x90, 0xA5, 0x99, 0xED, 0x9A}},
        {4, {0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE6, 0xE7, 0xE8, 0xE9}, {0x85, 0xA0, 0x83, 0x86, 0x84, 0x91, 0x87, 0x8A, 0x82}},
        {4, {0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xF1, 0xF2, 0xF3}, {0x88, 0x89, 0x8D, 0xA1, 0x8C, 0x8B, 0xA4, 0x95, 0xA2}},
        {4, {0xF4, 0xF6, 0xF7, 0xF9, 0xFA, 0xFB, 0xFC, 0xFF, 'z'}, {0x93, 0x94, 0xF6, 0x97, 0xA3, 0x96, 0x81, 0x98, 'z'}},
        // Types 5 and above keep every byte.
        {5, {0x80, 0x97, 0xFF}, {0x80, 0x97, 0xFF}},
        {9, {0xB0, 0xE4}, {0xB0, 0xE4}},
        {10, {0xB0}, {0xB0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panelType);
        // Each character gives exactly one panel code in these rows, so the result has the length
        // of the typed text. EditedPanelText below relies on such a pairing by position.
        EXPECT_EQ(ToBytes(ConvertDisplayToPanelText(FromBytes(c.typed), static_cast<EScreenType>(c.panelType))), c.panel);
    }
}

// The within-text lists carry the panel code of each typed character; the single
// symbols their own codes.
TEST(TextScreenPropsTest, SymbolListsPerPanelType)
{
    // The 13 entries match the 13 characters that the shared table of types 0 to 3 converts in the
    // test above, 7 in one row and 6 in the other. The first entry, 0xA2 to 0xEC, is one of those
    // pairs, so list and conversion have to be changed together.
    const auto& a = SymbolsWithinText(EScreenType::eText20x4);
    ASSERT_EQ(a.size(), 13u);
    EXPECT_EQ(a[0].shown, 0xA2);
    EXPECT_EQ(a[0].panel, 0xEC);
    // The 52 entries equal the number of characters converted for type 4 above: 51 in its table
    // rows and the degree sign.
    EXPECT_EQ(SymbolsWithinText(EScreenType::eText40x8).size(), 52u);
    EXPECT_EQ(SymbolsWithinText(EScreenType::eText40x8)[4].panel, 0xAE);  // « typed as AB
    // This panel type has no special symbols to offer. An empty list is a normal answer that the
    // caller must expect.
    EXPECT_TRUE(SymbolsWithinText(EScreenType::eText30x16).empty());
    EXPECT_EQ(SingleSymbols(EScreenType::eText20x2).size(), 14u);
    EXPECT_EQ(SingleSymbols(EScreenType::eText20x2)[2].panel, 0xE0);  // alpha
    EXPECT_EQ(SingleSymbols(EScreenType::eText40x8).size(), 31u);
    // The last entry is checked along with the count, so a symbol dropped from the middle and one
    // added at the end cannot cancel out unnoticed.
    EXPECT_EQ(SingleSymbols(EScreenType::eText40x8).back().panel, 0xFB);
    EXPECT_TRUE(SingleSymbols(EScreenType::eGraphic640).empty());
    // Gives the Unicode character for a code of the Symbol font, in which 0x61 is alpha and 0xAE
    // the right arrow.
    EXPECT_EQ(SymbolFontCharacter(0x61), u'\u03B1');
    EXPECT_EQ(SymbolFontCharacter(0xAE), u'\u2192');
}

// A stored code that the tables cannot give back (a symbol shown as 0x87) keeps
// its byte where the text around it was not changed.
TEST(TextScreenPropsTest, EditedTextKeepsTheStoredCodesOfWhatItKept)
{
    struct Case {
        // The old display and old panel texts belong together position by position: the byte at an
        // index in one stands for the character at the same index in the other.
        std::vector<int> oldDisplay, oldPanel, newDisplay, panel;
    };
    // In the second row "A, 0x87, B" is unchanged at the front, so the stored 0x7E survives and
    // only the added 0xB0 is converted to 0xDF. The third row does the same with an unchanged end.
    // In the fourth the symbol was deleted and its byte goes with it. In the last the old texts
    // have 2 and 1 characters, so no position can be trusted to match.
    const std::vector<Case> cases = {
        {{'A', 0x87, 'B'}, {'A', 0x7E, 'B'}, {'A', 0x87, 'B'}, {'A', 0x7E, 'B'}},
        {{'A', 0x87, 'B'}, {'A', 0x7E, 'B'}, {'A', 0x87, 'B', 0xB0}, {'A', 0x7E, 'B', 0xDF}},
        {{'A', 0x87, 'B'}, {'A', 0x7E, 'B'}, {0xB0, 'A', 0x87, 'B'}, {0xDF, 'A', 0x7E, 'B'}},
        {{'A', 0x87, 'B'}, {'A', 0x7E, 'B'}, {'A', 'B'}, {'A', 'B'}},
        {{'A', 'B'}, {'A'}, {'A', 'B', 'C'}, {'A', 'B', 'C'}},  // lengths differ: all converted
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToBytes(EditedPanelText(FromBytes(c.oldDisplay), FromBytes(c.oldPanel), FromBytes(c.newDisplay),
                                          EScreenType::eText20x4)),
                  c.panel);
}

TEST(TextScreenPropsTest, PointAttributePreview)
{
    struct Case {
        CTagObjData::ETagType type;
        WORD width, precision;
        bool zeros;
        const char* preview;
    };
    // The width counts the decimal point: width 10 with precision 2 leaves 7 places for the
    // integer part. With leading zeros these are six zeros and a 9, without them seven nines.
    // Where the width is too small the decimals are cut, so width 2 with precision 4 gives ".9".
    // Without decimals the zeros flag makes no difference. Messages ignore the precision, and tag
    // names are cut to the width.
    const std::vector<Case> cases = {
        {CTagObjData::eValue, 10, 2, true, "0000009.99"},
        {CTagObjData::eValue, 10, 2, false, "9999999.99"},
        {CTagObjData::eValue, 4, 0, true, "9999"},
        {CTagObjData::eValue, 4, 0, false, "9999"},
        {CTagObjData::eValue, 9, 4, true, "0009.9999"},
        {CTagObjData::eValue, 3, 2, false, ".99"},  // no room for the integer part
        {CTagObjData::eValue, 2, 4, false, ".9"},
        {CTagObjData::eValue, 40, 0, false, "99999999999999999999999999999999"},
        {CTagObjData::eValue, 34, 1, true, "0000000000000000000000000000009.9"},
        {CTagObjData::eMessage, 5, 3, true, "MMMMM"},
        {CTagObjData::eTagName, 4, 0, false, "Pump"},
        {CTagObjData::eTagName, 2, 0, false, "Pu"},
        {CTagObjData::eValue, 0, 0, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PointAttribPreview(c.type, c.width, c.precision, c.zeros, "Pump"), c.preview)
            << c.width << "." << c.precision;
}

TEST(TextScreenPropsTest, WidestFieldAndChecks)
{
    SPanelInfo panel;
    struct Case {
        EScreenType type;
        CTagObjData::ETagType attribute;
        WORD max;
    };
    // The limit depends on the attribute as well as the panel: on the 40x4 panel a value may take
    // 32 places but a message only 20.
    const Case cases[] = {
        {EScreenType::eText40x4, CTagObjData::eValue, 32},   {EScreenType::eText20x4, CTagObjData::eValue, 20},
        {EScreenType::eText40x4, CTagObjData::eMessage, 20}, {EScreenType::eText40x8, CTagObjData::eTagName, 20},
        {EScreenType::eText53x30, CTagObjData::eValue, 16},
    };
    for (const Case& c : cases) {
        panel.SetPanelType(c.type);
        EXPECT_EQ(PointAttribMaxWidth(c.attribute, panel), c.max) << static_cast<int>(c.type);
    }
    // Receives the index of the field to correct, 0 for the point and 1 for the width. It starts
    // at -1 so that a call that fails to set it is noticed.
    int control = -1;
    EXPECT_EQ(ValidatePointAttrib("", 5, 20, control), "You have not chosen a point");
    EXPECT_EQ(control, 0);
    EXPECT_EQ(ValidatePointAttrib("P", 0, 20, control), "The Width value must be more than 0");
    EXPECT_EQ(control, 1);
    // The limit itself is allowed. The message names the limit plus one, so with a maximum of 20 a
    // width of 21 is refused and 20 passes in the next check.
    EXPECT_EQ(ValidatePointAttrib("P", 21, 20, control), "The Width value must be less than 21");
    EXPECT_EQ(ValidatePointAttrib("P", 20, 20, control), "");
}

TEST(TextScreenPropsTest, DefaultsFromTheChosenPoint)
{
    struct Case {
        CKSPointRec::eData type;
        CTagObjData::ETagType attribute;
        WORD width, precision;
        bool changed;
    };
    // The rows hold the values expected after the call, which starts from width 9 and precision 3.
    // A 9 or a 3 in a row therefore means the value was left alone: only a float value sets the
    // precision, and an 8-bit value changes nothing and returns false.
    const Case cases[] = {
        {CKSPointRec::eBit, CTagObjData::eValue, 1, 3, true},
        {CKSPointRec::e16Signed, CTagObjData::eValue, 5, 3, true},
        {CKSPointRec::e32Unsigned, CTagObjData::eValue, 5, 3, true},
        {CKSPointRec::eFloat, CTagObjData::eValue, 7, 2, true},
        {CKSPointRec::eText, CTagObjData::eValue, 12, 3, true},
        {CKSPointRec::ePackedText, CTagObjData::eValue, 12, 3, true},
        {CKSPointRec::e8Unsigned, CTagObjData::eValue, 9, 3, false},
        {CKSPointRec::eFloat, CTagObjData::eMessage, 12, 3, true},
        {CKSPointRec::eBit, CTagObjData::eTagName, 12, 3, true},
    };
    for (const Case& c : cases) {
        CKSPointRec point;
        point.m_DataType = c.type;
        // Text values, messages and tag names take their width from this length. For the last two
        // the data type plays no part, as the float and bit rows show.
        point.m_StringLength = 12;
        // Both are in and out parameters, so they are set anew for each row; otherwise a row that
        // changes nothing would see the result of the one before.
        WORD width = 9;
        WORD precision = 3;
        EXPECT_EQ(PointAttribDefaults(point, c.attribute, width, precision), c.changed);
        EXPECT_EQ(width, c.width) << c.type << " " << c.attribute;
        EXPECT_EQ(precision, c.precision) << c.type << " " << c.attribute;
    }
}

TEST(TextScreenPropsTest, SecurityWordPacking)
{
    SScreenSecurity s;
    s.driveOutLevel = 7;
    s.screenLevel = 10;
    s.controlPad = SScreenSecurity::eDriveOutOnly;
    s.disableNavigation = true;
    s.autoDrive = true;
    // The drive-out level fills the lowest four bits and the screen level the next four, so level
    // 10 becomes 0xA0. The pad setting and the two flags add the remaining three terms, which
    // gives 0x26A7 in all.
    EXPECT_EQ(s.ToWord(), 0x7u | 0xA0u | 0x200u | 0x400u | 0x2000u);
    // These words use bits 0 to 13 only and must come back unchanged. 0x3FFF sets all fourteen at
    // once; the last two set a single bit each.
    const DWORD words[] = {0u, 0x3FFFu, 0x1234u, 0x0800u, 0x1000u};
    for (DWORD word : words)
        EXPECT_EQ(SScreenSecurity::FromWord(word).ToWord(), word);
    // Bits 14 to 31 are not kept.
    EXPECT_EQ(SScreenSecurity::FromWord(0xFFF00000u | 0x100000u | 0x25u).ToWord(), 0x25u);
}

TEST(TextScreenPropsTest, DynamicBitmapCommittedTwiceHoldsTwoStates)
{
    CDynamicTBitmapProp object;
    // There is no list until states are set for the first time, so a sheet that was cancelled has
    // nothing to hand over.
    EXPECT_EQ(object.m_pItems, nullptr);
    object.SetStates("Valve", "Shut", "Open");
    // The second call replaces the two items of the first. If it appended them, the list would
    // hold four, and the old "Shut" would still be at its head.
    object.SetStates("Valve2", "Closed", "Opened");
    ASSERT_NE(object.m_pItems, nullptr);
    // Takes over the list, which the object does not free. The unique_ptr is destroyed before the
    // object, so the object's destructor must not touch the pointer any more.
    std::unique_ptr<CDynItemList> items(object.m_pItems);  // the caller's once the sheet is done
    ASSERT_EQ(items->GetCount(), 2);
    EXPECT_EQ(items->GetHead()->m_strBitmap, "Closed");
    EXPECT_EQ(items->GetHead()->m_nValue, 0);
    EXPECT_EQ(items->GetTail()->m_strBitmap, "Opened");
    EXPECT_EQ(items->GetTail()->m_nValue, 1);
    EXPECT_EQ(object.m_strPointTag, "Valve2");
}

TEST(TextScreenPropsTest, LimitsObjectArchivesItsValues)
{
    CDriveoutOptionsProp limits;
    limits.m_bDataWrite = 1;
    // The low limit is above the high one on purpose of the check: archiving keeps the values as
    // they are and does not sort or correct them. Both are exact in binary, so comparing for
    // equality is sound.
    limits.m_fLowLimit = 12.5f;
    limits.m_fHighLimit = -3.25f;
    CMemFile file;
    {
        // The inner block ends the storing archive before the file is read. CArchive buffers its
        // output, and its destructor writes the rest to the file.
        CArchive ar(&file, CArchive::store);
        limits.Serialize(ar);
    }
    // Storing leaves the file position at the end, so loading without this step would find no
    // data.
    file.SeekToBegin();
    CDriveoutOptionsProp read;
    CArchive ar(&file, CArchive::load);
    read.Serialize(ar);
    EXPECT_EQ(read.m_bDataWrite, 1);
    EXPECT_EQ(read.m_fLowLimit, 12.5f);
    EXPECT_EQ(read.m_fHighLimit, -3.25f);
}

// What a screen editor does with the three objects after the sheet: the security
// word on the record, the scripts and the time-out as its operations, the limits
// on the point item.
void WriteIntoScreen(CKSScreenRec& screen, const CScreenEventProp& events, const CZELSecurityProp& security,
                     const CDriveoutOptionsProp& limits)
{
    // The order has to follow the event indices of CScreenEventProp, because the loop below uses
    // one index for the operation code and for the script.
    const COperationObj::EOpCode codes[] = {COperationObj::eOnEntry, COperationObj::eOnExit, COperationObj::eOnDriven,
                                            COperationObj::ePinExpire};
    screen.m_ScreenSecurity = security.m_dwSecurity;
    for (int e = 0; e < CScreenEventProp::eEventCount; ++e) {
        // An event without a script leaves no object in the record. Parameters set without a
        // script are therefore not written either.
        if (!events.m_strScript[e].IsEmpty())
            screen.m_Objects.AddTail(new CEVRunScript(codes[e], events.m_strScript[e], events.m_strParameters[e]));
    }
    // The time-out is narrowed from 32 to 16 bits, so seconds above 65535 would lose their high
    // part. The 3600 used below fits.
    screen.m_Objects.AddTail(new CDriveTimeOut(COperationObj::eDriveTimeOut, static_cast<WORD>(security.m_dwDriveTimeOut)));
    screen.m_Objects.AddTail(new CTagObjData(CTagObjData::eValue, "Level", 2, 1, 7, 2, COperationObj::eTag,
                                             CTagObjData::eRight, limits.m_bDataWrite, limits.m_fLowLimit,
                                             limits.m_fHighLimit));
}

void ReadFromScreen(CKSScreenRec& screen, CScreenEventProp& events, CZELSecurityProp& security,
                    CDriveoutOptionsProp& limits)
{
    security.m_dwSecurity = screen.m_ScreenSecurity;
    // Restores the settings from whatever objects the record holds, by their class and not by
    // position. A setting without an object keeps the value the caller passed in. Should several
    // time-outs or tags occur, the last one wins.
    for (POSITION pos = screen.m_Objects.GetHeadPosition(); pos;) {
        COperationObj* object = screen.m_Objects.GetNext(pos);
        if (auto* run = dynamic_cast<CEVRunScript*>(object)) {
            // The inverse of the code table in WriteIntoScreen. Any operation code other than the
            // first three falls through to index 3, the slot of ePinExpire.
            const int e = run->m_eOpCode == COperationObj::eOnEntry   ? 0
                          : run->m_eOpCode == COperationObj::eOnExit  ? 1
                          : run->m_eOpCode == COperationObj::eOnDriven ? 2
                                                                       : 3;
            events.m_strScript[e] = run->m_strScript;
            events.m_strParameters[e] = run->m_strParameters;
        } else if (auto* timeOut = dynamic_cast<CDriveTimeOut*>(object)) {
            security.m_dwDriveTimeOut = timeOut->m_wSeconds;
        } else if (auto* tag = dynamic_cast<CTagObjData*>(object)) {
            limits.m_bDataWrite = tag->m_bDataWrite;
            limits.m_fLowLimit = tag->m_fLowLimit;
            limits.m_fHighLimit = tag->m_fHighLimit;
        }
    }
}

TEST(TextScreenPropsTest, ScreenSettingsTravelThroughTheScreenRecord)
{
    CScreenEventProp events;
    // The exit event is left without a script, so the test also covers an event that is never
    // written and must read back empty.
    events.m_strScript[CScreenEventProp::eOnEntry] = "Enter";
    events.m_strParameters[CScreenEventProp::eOnEntry] = "5";
    events.m_strScript[CScreenEventProp::eOnDriven] = "Driven";
    events.m_strScript[CScreenEventProp::ePinExpire] = "Expired";
    CZELSecurityProp security(EScreenType::eText40x4);
    SScreenSecurity s;
    s.driveOutLevel = 3;
    s.screenLevel = 9;
    s.hideDriveoutTags = true;
    s.disableDriveouts = true;
    security.m_dwSecurity = s.ToWord();
    // An hour in seconds. It needs more than one byte, so a time-out cut to 8 bits on the way
    // would show.
    security.m_dwDriveTimeOut = 3600;
    CDriveoutOptionsProp limits;
    limits.m_bDataWrite = 1;
    limits.m_fLowLimit = -5.5f;
    limits.m_fHighLimit = 250.0f;

    auto screen = Screen(3);
    WriteIntoScreen(*screen, events, security, limits);

    // Used for both ways of storing, each time starting from new objects so that nothing of the
    // originals can leak into the comparison. The flag leaves out the parameters for the packed
    // form.
    const auto expectSame = [&](CKSScreenRec& read, bool parameters) {
        CScreenEventProp readEvents;
        CZELSecurityProp readSecurity(EScreenType::eText40x4);
        CDriveoutOptionsProp readLimits;
        ReadFromScreen(read, readEvents, readSecurity, readLimits);
        for (int e = 0; e < CScreenEventProp::eEventCount; ++e) {
            EXPECT_EQ(readEvents.m_strScript[e], events.m_strScript[e]) << e;
            if (parameters)
                EXPECT_EQ(readEvents.m_strParameters[e], events.m_strParameters[e]) << e;
        }
        EXPECT_EQ(readSecurity.m_dwSecurity, security.m_dwSecurity);
        // Decodes the level from the word as well, to show that the 9 set through SScreenSecurity
        // is still readable after the trip.
        EXPECT_EQ(SScreenSecurity::FromWord(readSecurity.m_dwSecurity).screenLevel, 9u);
        EXPECT_EQ(readSecurity.m_dwDriveTimeOut, 3600u);
        EXPECT_EQ(readLimits.m_bDataWrite, 1);
        EXPECT_EQ(readLimits.m_fLowLimit, -5.5f);
        EXPECT_EQ(readLimits.m_fHighLimit, 250.0f);
    };

    // The archive, as the project database stores the record.
    {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            screen->Serialize(ar);
        }
        file.SeekToBegin();
        CKSScreenRec read;
        CArchive ar(&file, CArchive::load);
        read.Serialize(ar);
        // Both passes fail on the same lines inside expectSame, so this label is what tells them
        // apart in the output.
        SCOPED_TRACE("archive");
        expectSame(read, true);
    }
    // The packed form, as a panel reads it.
    {
        // Serves as the context of the callback in both directions, so it has to live until the
        // unpacking is done.
        Resolver resolver;
        resolver.scriptParams["Enter"] = "AC";
        resolver.dataType = 5;
        const Bytes bytes = PackRecord(*screen, &Resolver::Callback, &resolver);
        PanelVersionScope panel(kCurrentPanelVersion, eRevA);
        auto read = Screen(3, "");
        // A result of 0 is expected for success. Another result does not end the test, so failures
        // reported after it may only be its consequences.
        EXPECT_EQ(UnPackRecord(bytes, *read, &Resolver::Callback, &resolver), 0u);
        SCOPED_TRACE("packed");
        expectSame(*read, false);
    }
}

}  // namespace
