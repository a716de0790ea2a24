// The text-screen property objects, the point-attribute rules and the code tables
// from typed text to the character panels' codes.
#include "TextScreenProps.h"

#include "AttrimonStrings.h"
#include "records/KSPointRec.h"

#include <array>
#include <utility>

// Works out widths, previews and messages for point attributes, turns typed text into the codes of
// a character panel, and keeps the two states of a dynamic bitmap. TypedToPanel chooses the code
// table by panel type; the conversion and both symbol lists ask it, so they agree on which types
// have a table. EditedPanelText builds on the conversion but applies it to the changed stretch
// alone, since a stored code cannot always be worked out again from its displayed character.
IMPLEMENT_SERIAL(CAttribProp, CAttribProperties, 1)
IMPLEMENT_DYNAMIC(CZELTextProp, CAttrimonProperties)
IMPLEMENT_DYNAMIC(CFontSizeProperties, CAttrimonProperties)
IMPLEMENT_DYNAMIC(CStaticTBitmapProp, CAttribProperties)
IMPLEMENT_DYNAMIC(CDynamicTBitmapProp, CAttribProperties)
IMPLEMENT_DYNAMIC(CTouchBargraphProp, CAttribProperties)
IMPLEMENT_DYNAMIC(CTouchBorderProp, CAttrimonProperties)

// ---- Point attributes ---------------------------------------------------------------

CAttribProp::CAttribProp(const SAttribData* attribData) : CAttribProperties(nullptr, attribData) {}

// The limit starts from the width of the point record's first field, or 20 when that is not
// positive. Only a value may take the panel's longest string instead, and only if it fits in one
// row: with 40 columns and a longest string of 32 the limit is 32, with 20 columns it stays at the
// field's width.
WORD PointAttribMaxWidth(CTagObjData::ETagType type, const SPanelInfo& panel)
{
    const long tagWidth = CKSRecord::GetFieldWidth(RUNTIME_CLASS(CKSPointRec), 0);
    WORD maxWidth = static_cast<WORD>(tagWidth > 0 ? tagWidth : 20);
    if (type == CTagObjData::eValue && panel.m_nColumns >= panel.m_nMaxStringLength)
        maxWidth = static_cast<WORD>(panel.m_nMaxStringLength);
    return maxWidth;
}

// A value of width 7 and precision 2 shows "9999.99": 7 - 2 - 1 leaves four digits before the
// point. With leading zeros it shows "0009.99", the last four of thirty zeros and a nine.
CString PointAttribPreview(CTagObjData::ETagType type, WORD width, WORD precision, bool leadingZero,
                           const CString& tag)
{
    const CString nines('9', 32);
    CString sample;
    switch (type) {
    case CTagObjData::eValue:
        sample = nines;
        if (precision > 0) {
            const CString integer = leadingZero ? CString('0', 30) + "9" : nines;
            const int digits = static_cast<int>(width) - static_cast<int>(precision) - 1;
            // When the decimals and the point use up the width, the integer part is dropped: width
            // 3 with precision 2 gives ".99". The test also keeps a negative count away from
            // Right.
            sample = (digits > 0 ? integer.Right(digits) : CString()) + "." + nines.Left(precision);
        }
        break;
    case CTagObjData::eMessage: sample = CString('M', 32); break;
    default: sample = tag; break;
    }
    // Cuts a sample or tag to the width; a shorter one is not padded, so the 32-character samples
    // also limit how long a preview gets.
    return sample.Left(width);
}

// The precision is written only for a float, so in the other cases the caller's number stays. On
// false neither output has been touched.
bool PointAttribDefaults(const CKSPointRec& point, CTagObjData::ETagType type, WORD& width, WORD& precision)
{
    // Only a value looks at the data type; the other item types take the point's string length.
    if (type != CTagObjData::eValue) {
        width = static_cast<WORD>(point.m_StringLength);
        return true;
    }
    switch (point.m_DataType) {
    case CKSPointRec::eBit: width = 1; return true;
    case CKSPointRec::e16Unsigned:
    case CKSPointRec::e16Signed:
    case CKSPointRec::e32Unsigned:
    case CKSPointRec::e32Signed: width = 5; return true;
    case CKSPointRec::eFloat:
        width = 7;
        precision = 2;
        return true;
    case CKSPointRec::eText:
    case CKSPointRec::ePackedText: width = static_cast<WORD>(point.m_StringLength); return true;
    default: return false;
    }
}

// An empty result means the input is valid. The number in control tells which input a message is
// about, 0 for the tag and 1 for the width; it is also 1 on success, so it means something only
// beside a message.
CString ValidatePointAttrib(const CString& tag, WORD width, WORD maxWidth, int& control)
{
    control = 0;
    if (tag.IsEmpty())
        return AttrimonString(IDS_NO_POINT_CHOSEN);
    control = 1;
    if (width == 0)
        return AttrimonString(IDS_WIDTH_ZERO);
    if (width > maxWidth) {
        CString text;
        // The message gets the first width that is too big, not the limit itself: 21 for a limit
        // of 20.
        text.Format(AttrimonString(IDS_WIDTH_TOO_BIG).GetString(), maxWidth + 1);
        return text;
    }
    return CString();
}

// ---- Fixed strings ----------------------------------------------------------------------

CZELTextProp::CZELTextProp(SPanelInfo* panelInfo) : CAttrimonProperties(panelInfo, nullptr) {}

bool CZELTextProp::IsSingleSymbol() const
{
    // The lengths are tested first, so an empty string is never indexed. The cast matters where
    // char is signed, as a byte above 0x7F would compare as a negative number.
    return TextDisplay.GetLength() == 1 && TextPanel.GetLength() == 1 &&
           static_cast<unsigned char>(TextDisplay[0]) == SINGLE_SYMBOL_DISPLAY;
}

namespace {

using ByteMap = std::array<unsigned char, 256>;
using Pairs = std::initializer_list<std::pair<unsigned char, unsigned char>>;

ByteMap MakeMap(Pairs pairs)
{
    ByteMap map{};
    // Every byte first maps to itself, so the tables need to list only the characters whose panel
    // code differs.
    for (int i = 0; i < 256; ++i)
        map[static_cast<size_t>(i)] = static_cast<unsigned char>(i);
    for (const auto& [typed, panel] : pairs)
        map[typed] = panel;
    return map;
}

// Typed character -> panel code, for panel types 0 to 3 and for type 4.
const ByteMap& TypedToPanelA()
{
    static const ByteMap map = MakeMap({{0x97, 0xB0}, {0xA2, 0xEC}, {0xA3, 0xED}, {0xA5, 0x5C}, {0xB0, 0xDF},
                                        {0xB5, 0xE4}, {0xB7, 0xA5}, {0xDE, 0xF0}, {0xE4, 0xE1}, {0xF1, 0xEE},
                                        {0xF6, 0xEF}, {0xF7, 0xFD}, {0xFC, 0xF5}});
    return map;
}

// Built on the first call and then shared. The symbol lists recognise a table by its address, so
// this must keep returning the same object.
const ByteMap& TypedToPanelB()
{
    static const ByteMap map = MakeMap(
        {{0x97, 0xC4}, {0xA2, 0x9B}, {0xA3, 0x9C}, {0xA4, 0x0F}, {0xA5, 0x9D}, {0xA7, 0x15}, {0xAB, 0xAE},
         {0xAC, 0xAA}, {0xB0, 0xF8}, {0xB1, 0xF1}, {0xB2, 0xFD}, {0xB5, 0xE6}, {0xB6, 0x14}, {0xB7, 0xF9},
         {0xBB, 0xAF}, {0xBC, 0xAC}, {0xBD, 0xAB}, {0xC3, 0x8F}, {0xC4, 0x8E}, {0xC6, 0x92}, {0xC7, 0x80},
         {0xC9, 0x90}, {0xD1, 0xA5}, {0xD6, 0x99}, {0xD8, 0xED}, {0xDC, 0x9A}, {0xE0, 0x85}, {0xE1, 0xA0},
         {0xE2, 0x83}, {0xE3, 0x86}, {0xE4, 0x84}, {0xE6, 0x91}, {0xE7, 0x87}, {0xE8, 0x8A}, {0xE9, 0x82},
         {0xEA, 0x88}, {0xEB, 0x89}, {0xEC, 0x8D}, {0xED, 0xA1}, {0xEE, 0x8C}, {0xEF, 0x8B}, {0xF1, 0xA4},
         {0xF2, 0x95}, {0xF3, 0xA2}, {0xF4, 0x93}, {0xF6, 0x94}, {0xF7, 0xF6}, {0xF9, 0x97}, {0xFA, 0xA3},
         {0xFB, 0x96}, {0xFC, 0x81}, {0xFF, 0x98}});
    return map;
}

// The character panels' tables; null for the types that take the bytes as they are.
const ByteMap* TypedToPanel(EScreenType type)
{
    const auto value = static_cast<LONG>(type);
    // Type -1 uses this table as well as types 0 to 3.
    if (value >= -1 && value <= 3)
        return &TypedToPanelA();
    if (value == 4)
        return &TypedToPanelB();
    return nullptr;
}

// The codes come from the table that converts typed text, so picking a symbol from the list and
// typing it give the same panel code.
std::vector<STextSymbol> WithinText(std::initializer_list<unsigned char> typed, const ByteMap& map)
{
    std::vector<STextSymbol> list;
    for (unsigned char c : typed)
        list.push_back({c, map[c]});
    return list;
}

}  // namespace

const std::vector<STextSymbol>& SymbolsWithinText(EScreenType type)
{
    static const std::vector<STextSymbol> none;
    static const std::vector<STextSymbol> a = WithinText(
        {0xA2, 0xA3, 0xA5, 0xF7, 0xB0, 0xB5, 0xB7, 0x97, 0xE4, 0xF1, 0xF6, 0xFC, 0xDE}, TypedToPanelA());
    static const std::vector<STextSymbol> b = WithinText(
        {0xA2, 0xA3, 0xA5, 0xA4, 0xAB, 0xBB, 0xAC, 0xF7, 0xB0, 0xB1, 0xB2, 0xB5, 0xB7, 0x97, 0xA7, 0xB6, 0xBC, 0xBD,
         0xD8, 0xC4, 0xC3, 0xC6, 0xC7, 0xC9, 0xD1, 0xD6, 0xDC, 0xE2, 0xE4, 0xE1, 0xE0, 0xE3, 0xE6, 0xE7, 0xEA, 0xEB,
         0xE9, 0xE8, 0xEE, 0xEF, 0xED, 0xEC, 0xF1, 0xF4, 0xF6, 0xF3, 0xF2, 0xFB, 0xFC, 0xFA, 0xF9, 0xFF},
        TypedToPanelB());
    const ByteMap* map = TypedToPanel(type);
    // The tables are told apart by address. A null map equals neither, so a type without a table
    // gets the empty list. The lists are static, so the references stay valid.
    return map == &TypedToPanelA() ? a : map == &TypedToPanelB() ? b : none;
}

// The first byte is a symbol font code here, not a typed character, so these pairs must not go
// through the typed-text tables: 0xA5 stands for panel code 0xF3 in the first list, but
// TypedToPanelA turns it into 0x5C.
const std::vector<STextSymbol>& SingleSymbols(EScreenType type)
{
    static const std::vector<STextSymbol> none;
    static const std::vector<STextSymbol> a = {{0xAE, 0x7E}, {0xAC, 0x7F}, {0x61, 0xE0}, {0x62, 0xE2}, {0x65, 0xE3},
                                               {0x73, 0xE5}, {0x72, 0xE6}, {0xD6, 0xE8}, {0x69, 0xEA}, {0x71, 0xF2},
                                               {0xA5, 0xF3}, {0x57, 0xF4}, {0xE5, 0xF6}, {0xD5, 0xF7}};
    static const std::vector<STextSymbol> b = {
        {0xA9, 0x03}, {0xA8, 0x04}, {0xA7, 0x05}, {0xAA, 0x06}, {0xAD, 0x18}, {0xAF, 0x19}, {0xAE, 0x1A}, {0xAC, 0x1B},
        {0xAB, 0x1D}, {0x44, 0x7F}, {0x61, 0xE0}, {0x62, 0xE1}, {0x47, 0xE2}, {0xD5, 0xE3}, {0xE5, 0xE4}, {0x73, 0xE5},
        {0x67, 0xE7}, {0x46, 0xE8}, {0x71, 0xE9}, {0x57, 0xEA}, {0x64, 0xEB}, {0xA5, 0xEC}, {0xCE, 0xEE}, {0xC7, 0xEF},
        {0xBA, 0xF0}, {0xB3, 0xF2}, {0xA3, 0xF3}, {0xF3, 0xF4}, {0xF5, 0xF5}, {0xBB, 0xF7}, {0xD6, 0xFB}};
    const ByteMap* map = TypedToPanel(type);
    return map == &TypedToPanelA() ? a : map == &TypedToPanelB() ? b : none;
}

// Covers the codes of both SingleSymbols lists, for example 0x61 to U+03B1. A symbol added there
// needs a pair here too, or its bare code comes back as the character.
char16_t SymbolFontCharacter(unsigned char code)
{
    static const std::pair<unsigned char, char16_t> kSymbols[] = {
        {0x44, u'\u0394'}, {0x46, u'\u03A6'}, {0x47, u'\u0393'}, {0x57, u'\u03A9'}, {0x61, u'\u03B1'},
        {0x62, u'\u03B2'}, {0x64, u'\u03B4'}, {0x65, u'\u03B5'}, {0x67, u'\u03B3'}, {0x69, u'\u03B9'},
        {0x71, u'\u03B8'}, {0x72, u'\u03C1'}, {0x73, u'\u03C3'}, {0xA3, u'\u2264'}, {0xA5, u'\u221E'},
        {0xA7, u'\u2663'}, {0xA8, u'\u2666'}, {0xA9, u'\u2665'}, {0xAA, u'\u2660'}, {0xAB, u'\u2194'},
        {0xAC, u'\u2190'}, {0xAD, u'\u2191'}, {0xAE, u'\u2192'}, {0xAF, u'\u2193'}, {0xB3, u'\u2265'},
        {0xBA, u'\u2261'}, {0xBB, u'\u2248'}, {0xC7, u'\u2229'}, {0xCE, u'\u2208'}, {0xD5, u'\u220F'},
        {0xD6, u'\u221A'}, {0xE5, u'\u2211'}, {0xF3, u'\u2320'}, {0xF5, u'\u2321'},
    };
    for (const auto& [symbol, unicode] : kSymbols) {
        if (symbol == code)
            return unicode;
    }
    return code;
}

// One byte becomes one byte, so the length does not change; EditedPanelText relies on this to keep
// characters and codes side by side.
CString ConvertDisplayToPanelText(const CString& text, EScreenType type)
{
    const ByteMap* map = TypedToPanel(type);
    if (!map)
        return text;
    CString panel = text;
    // The index must be an unsigned char, or a byte above 0x7F could index before the table where
    // char is signed.
    for (int i = 0; i < panel.GetLength(); ++i)
        panel.SetAt(i, static_cast<char>((*map)[static_cast<unsigned char>(text[i])]));
    return panel;
}

// Keeps the stored codes of the unchanged start and end. Changing "abXcd" to "abYZcd" gives a head
// of 2 and a tail of 2; only "YZ" is converted, between the first two and last two old codes.
// Unchanged text returns the old codes as they were.
CString EditedPanelText(const CString& oldDisplay, const CString& oldPanel, const CString& newDisplay,
                        EScreenType type)
{
    // Only a stored string whose codes stand one for one beside its characters
    // tells which code belongs to which character.
    if (oldDisplay.GetLength() != oldPanel.GetLength())
        return ConvertDisplayToPanelText(newDisplay, type);
    const int oldLength = oldDisplay.GetLength();
    const int newLength = newDisplay.GetLength();
    int head = 0;
    while (head < oldLength && head < newLength && oldDisplay[head] == newDisplay[head])
        ++head;
    int tail = 0;
    // The tail may not reach into the head. From "aa" to "aaa" the head is 2 and nothing of the
    // old text is left, so the tail is 0 and one new "a" is converted; without the limit the same
    // characters would count twice.
    while (tail < oldLength - head && tail < newLength - head &&
           oldDisplay[oldLength - 1 - tail] == newDisplay[newLength - 1 - tail])
        ++tail;
    return oldPanel.Left(head) + ConvertDisplayToPanelText(newDisplay.Mid(head, newLength - head - tail), type) +
           oldPanel.Right(tail);
}

CFontSizeProperties::CFontSizeProperties(const SPanelInfo* panelInfo) : CAttrimonProperties(panelInfo, nullptr) {}

// ---- Bitmaps, bar graphs and touch borders ----------------------------------------------

CStaticTBitmapProp::CStaticTBitmapProp() : CAttribProperties(nullptr, nullptr) {}

CDynamicTBitmapProp::CDynamicTBitmapProp() : CAttribProperties(nullptr, nullptr) {}

// May be called repeatedly: an entry for state 0 or 1 is updated in place and added only when
// missing, while entries for other values stay.
void CDynamicTBitmapProp::SetStates(const CString& point, const CString& image0, const CString& image1)
{
    if (!m_pItems)
        m_pItems = new CDynItemList;
    m_strPointTag = point;
    const std::pair<const CString*, int> states[] = {{&image0, 0}, {&image1, 1}};
    for (const auto& [image, state] : states) {
        CDynItem* entry = nullptr;
        // GetNext moves pos on before the test, so the loop ends on the found entry as well as at
        // the end of the list; of two entries with the same value the first is used.
        for (POSITION pos = m_pItems->GetHeadPosition(); pos && !entry;) {
            CDynItem* item = m_pItems->GetNext(pos);
            if (item->m_nValue == state)
                entry = item;
        }
        if (entry)
            entry->m_strBitmap = *image;
        else
            m_pItems->AddTail(new CDynItem(*image, state));
    }
}

CTouchBargraphProp::CTouchBargraphProp() : CAttribProperties(nullptr, nullptr) {}

CTouchBorderProp::CTouchBorderProp() : CAttrimonProperties(nullptr, nullptr) {}
