// CKSPanelRec: its table, archive form (by stored version and panel type), packed
// form (by the type and database version of the panel the files belong to), dump
// lines, and the search for the port and device that carry a named device.
#include "KSPanelRec.h"

#include "database/KSDBStrings.h"
#include "database/OwnedArrays.h"
#include "database/PackPrimitives.h"
#include "PointStrings.h"
#include "include/PanelInfo.h"
#include "screenobjects/KSScriptTrigger.h"
#include "screenobjects/OperationObj.h"

// Moves one panel's settings between memory and two positional byte streams, an archive and a
// packed file. Neither stream carries field tags, so the reading code must take values in the
// order and width in which the writing code put them. LoadSettings decides which fields exist from
// the stored record version and from the panel type it has just read. UnPack decides it from
// m_PanelType, which must already be set when UnPackPins runs, and from the revision and version
// held in CKSPanelBasedRec's static members. A field added to one direction therefore needs its
// counterpart, with the matching condition, in the other.
IMPLEMENT_SERIAL(CKSPanelRec, CKSRecord, 1)

STableInfo CKSPanelRec::m_TableInfo;

namespace {
// The constant exists for its initialiser: the table is registered during static initialisation,
// without an explicit call.
const bool kPanelRecRegistered =
    KSRegisterRecordTable(RUNTIME_CLASS(CKSPanelRec), &CKSPanelRec::SGetTableInfo, &CKSPanelRec::SetUpTableInfo);

// Raise this when the archive gains a field, and have LoadSettings read the new field only from
// that version on. m_dwSetting13 is an example: it is read only when the stored version is 15 or
// more.
constexpr int kCurrentVersion = 15;
// Bit 2 of m_DisableBeeper is a working flag of the editors, never stored.
constexpr BYTE kUnstoredBeeperBit = 0x04;

bool IsGraphic(int type) { return IsGraphicScreenType(static_cast<EScreenType>(type)); }

// Whether the pins of the panel whose files are read are WORDs (older firmware).
bool PinsArePacked16(int type)
{
    // Both values are static state describing the panel whose files are being read, so they must
    // be set before any record is unpacked.
    const bool revA = CKSPanelBasedRec::m_Revision == eRevA;
    const DWORD version = CKSPanelBasedRec::m_dwPanelVersion;
    // An unset type (-1) falls in this branch too.
    if (type <= 1)
        return revA && version < 29;
    // For type 3 at revision A, version 21 means WORD pins and version 22 means DWORD pins; with
    // another revision the pins are DWORDs at any version.
    if (type <= 4)
        return revA && version < 22;
    // Type 5 depends on the version alone; the revision plays no part.
    if (type == 5)
        return version < 14;
    return false;
}
}  // namespace

// A new record is a 20 by 2 display with no panel type. While the type stays -1, the tests for
// type 2 and above keep the optional groups out of both stored forms.
CKSPanelRec::CKSPanelRec()
    : m_DisableBeeper(0),
      m_XSize(20),
      m_YSize(2),
      m_Pins{},
      m_PinsTo{},
      m_PanelType(-1),
      m_dwPrintOptions(0),
      m_dwSetting1(0),
      m_wSetting2(0),
      m_dwSetting7(0),
      m_HardwareRevision(1),
      m_dwPackScriptSource(1),
      m_dwSetting9(0),
      m_dwSetting10(0),
      m_dwSetting11(0),
      m_dwSetting12(0),
      m_dwSetting13(0)
{
    SetCurrentVersion(kCurrentVersion);
}

void CKSPanelRec::SetUpTableInfo()
{
    CKSRecord::SetUpTableInfo(m_TableInfo);
    AddIndex(m_TableInfo, "A", TRUE, 0, -1);
}

// Searches the ports in array order and their devices in list order, so the first device with the
// name wins if it occurs twice. The driver is handed out as the pointer the device holds, not as a
// copy.
bool CKSPanelRec::GetProtocolInfo(WORD& port, DWORD& device, int& deviceType, SProtocolInfo& protocol,
                                  const char* deviceName, CProtocolInfo*& driver) const
{
    for (WORD p = 0; p < m_Ports.GetSize(); ++p) {
        const CPortData* portData = m_Ports.GetAt(p);
        // Numbering restarts at 1 on each port, and the loop header advances it even when a device
        // is skipped. The second device on the third port gives port 3, device 2.
        DWORD number = 1;
        for (POSITION pos = portData->m_Devices.GetHeadPosition(); pos; ++number) {
            const CDeviceData* data = portData->m_Devices.GetNext(pos);
            if (data->m_DeviceName != deviceName)
                continue;
            deviceType = data->m_DeviceType;
            driver = data->m_pProtocolInfo;
            // Three members are copied one by one; anything else in the caller's protocol
            // structure keeps its value.
            protocol.m_strEntry = portData->m_Protocol.m_strEntry;
            protocol.m_strName = portData->m_Protocol.m_strName;
            protocol.m_dwProtocol = portData->m_Protocol.m_dwProtocol;
            port = static_cast<WORD>(p + 1);
            device = number;
            return true;
        }
    }
    port = 0xFFFF;
    device = 0xFFFFFFFF;
    return false;
}

// ---- archive ----------------------------------------------------------------------

void CKSPanelRec::Serialize(CArchive& ar)
{
    CKSRecord::Serialize(ar);
    if (!ar.IsStoring()) {
        LoadSettings(ar);
        return;
    }
    // The complement turns the byte into an int, so the cast is needed to write one byte. A value
    // of 0x05 is stored as 0x01.
    ar << static_cast<BYTE>(m_DisableBeeper & ~kUnstoredBeeperBit) << m_XSize << m_YSize;
    for (DWORD pin : m_Pins)
        ar << pin;
    for (WORD timeout : m_PinsTo)
        ar << timeout;
    // The type goes out before the arrays and settings because LoadSettings needs it to know which
    // groups follow.
    ar << static_cast<LONG>(m_PanelType) << m_HardwareRevision << m_dwPackScriptSource;
    SerializeOwnedArray(ar, m_FunctionKeys, RUNTIME_CLASS(COperationObj));
    SerializeOwnedArray(ar, m_Ports, RUNTIME_CLASS(CPortData));
    SerializeSettings(ar);
}

// The groups after the ports: which exist depends on the panel type.
void CKSPanelRec::SerializeSettings(CArchive& ar)
{
    // The groups add up: type 1 writes none of them, type 3 this one, type 5 also m_dwSetting1,
    // and type 10 all three.
    if (m_PanelType >= 2) {
        SerializeOwnedList(ar, m_StartScripts, RUNTIME_CLASS(CKSScriptTrigger));
        ar << m_dwPrintOptions << m_csStartingScreen << m_wSetting2;
        ar << m_csPrimaryLanguage << m_csSecondaryLanguage << m_csLanguageSection;
        for (const CString& text : m_csSetting6)
            ar << text;
        // Narrowed to 16 bits, so larger values lose their upper half: 70000 would come back as
        // 4464. LoadSettings reads both as WORDs.
        ar << static_cast<WORD>(m_dwSetting7) << static_cast<WORD>(m_dwSetting11);
    }
    if (m_PanelType >= 5)
        ar << m_dwSetting1;
    if (m_PanelType >= 10)
        ar << m_dwSetting9 << m_dwSetting10 << m_dwSetting12 << static_cast<WORD>(m_dwSetting13);
}

// Reads what Serialize writes, leaving out what the stored version did not have yet. Some missing
// fields get a fixed value here; others, such as m_wSetting2, keep what the object already held.
void CKSPanelRec::LoadSettings(CArchive& ar)
{
    const int version = GetLoadedVersion();
    ar >> m_DisableBeeper >> m_XSize >> m_YSize;
    for (DWORD& pin : m_Pins) {
        // Records up to version 8 hold 16-bit pins. Reading them as DWORDs would use up the bytes
        // of the fields behind them.
        if (version <= 8) {
            WORD narrow = 0;
            ar >> narrow;
            pin = narrow;
        } else {
            ar >> pin;
        }
    }
    for (WORD& timeout : m_PinsTo)
        ar >> timeout;
    // A version 1 record has no type; with -1 the groups for type 2 and above are skipped below.
    m_PanelType = -1;
    if (version >= 2) {
        LONG type = -1;
        ar >> type;
        m_PanelType = type;
    }
    // Older records get 0 here, which differs from the constructor's 1 for a new panel.
    m_HardwareRevision = 0;
    if (version >= 10)
        ar >> m_HardwareRevision;
    m_dwPackScriptSource = 1;
    if (version >= 11)
        ar >> m_dwPackScriptSource;
    SerializeOwnedArray(ar, m_FunctionKeys, RUNTIME_CLASS(COperationObj));
    SerializeOwnedArray(ar, m_Ports, RUNTIME_CLASS(CPortData), kMaxPorts);
    // Cleared outside the type test, so that an object reused for a type below 2 does not keep the
    // scripts of its former contents.
    m_StartScripts.RemoveAll();
    // Within the group the version decides field by field. A type 3 record of version 7 has
    // everything up to m_csSetting6 but neither m_dwSetting7 nor m_dwSetting11.
    if (m_PanelType >= 2) {
        SerializeOwnedList(ar, m_StartScripts, RUNTIME_CLASS(CKSScriptTrigger));
        ar >> m_dwPrintOptions;
        if (version >= 3)
            ar >> m_csStartingScreen;
        if (version >= 5)
            ar >> m_wSetting2;
        if (version >= 6)
            ar >> m_csPrimaryLanguage >> m_csSecondaryLanguage >> m_csLanguageSection;
        if (version >= 7) {
            for (CString& text : m_csSetting6)
                ar >> text;
        }
        // The two settings are DWORD members stored as WORDs, so they pass through a variable of
        // the stored width.
        WORD word = 0;
        if (version >= 8) {
            ar >> word;
            m_dwSetting7 = word;
        }
        if (version >= 13) {
            ar >> word;
            m_dwSetting11 = word;
        }
    }
    // Type and version must both fit: a type 5 record of version 3 was written without this value.
    if (m_PanelType >= 5 && version >= 4)
        ar >> m_dwSetting1;
    if (m_PanelType >= 10) {
        if (version >= 12)
            ar >> m_dwSetting9 >> m_dwSetting10;
        if (version >= 14)
            ar >> m_dwSetting12;
        if (version >= 15) {
            WORD word = 0;
            ar >> word;
            m_dwSetting13 = word;
        }
    }
}

// ---- packed form ------------------------------------------------------------------

DWORD CKSPanelRec::Pack(CFile& file, PackCallback callback, void* context, SRecID::EType)
{
    // The base is told ePanel whatever type the caller passed, and the id it returns is this
    // method's result.
    const DWORD id = CKSRecord::Pack(file, callback, context, SRecID::ePanel);
    // Bit 0 alone reaches the panel file, so 0x03 is packed as 1. The archive keeps more of the
    // byte.
    PackValue(file, static_cast<BYTE>(m_DisableBeeper & 1));
    PackValue(file, m_XSize);
    PackValue(file, m_YSize);
    // Pins are written as DWORDs for any panel type; the WORD form is handled in UnPackPins alone.
    PackValue<DWORD>(file, kPinCount);
    for (DWORD pin : m_Pins)
        PackValue(file, pin);
    PackValue<DWORD>(file, kPinCount);
    for (WORD timeout : m_PinsTo)
        PackValue(file, timeout);
    PackValue(file, static_cast<DWORD>(m_FunctionKeys.GetSize()));
    for (INT_PTR i = 0; i < m_FunctionKeys.GetSize(); ++i)
        m_FunctionKeys.GetAt(i)->Pack(this, file, callback, context);
    PackValue(file, static_cast<DWORD>(m_Ports.GetSize()));
    for (INT_PTR i = 0; i < m_Ports.GetSize(); ++i)
        m_Ports.GetAt(i)->Pack(this, file, callback, context);
    if (m_PanelType >= 2) {
        PackValue(file, static_cast<DWORD>(m_StartScripts.GetCount()));
        for (POSITION pos = m_StartScripts.GetHeadPosition(); pos;)
            m_StartScripts.GetNext(pos)->Pack(this, file, callback, context);
        PackValue(file, m_dwPrintOptions);
        // The file holds a record id, not the screen's name, and the callback turns one into the
        // other. With no name or no callback the id stays 0, which UnPackSettings takes as no
        // starting screen.
        SRecID screen{SRecID::eScreen, 0};
        if (!m_csStartingScreen.IsEmpty() && callback) {
            CStringList keys;
            keys.AddTail(m_csStartingScreen);
            const CString caption = PointText(IDS_STARTING_SCREEN);
            callback(this, caption.GetString(), keys, screen, context);
        }
        PackValue(file, static_cast<WORD>(screen.m_Type));
        PackValue(file, screen.m_Id);
        PackValue(file, m_wSetting2);
        PackValue(file, static_cast<WORD>(m_dwSetting7));
        if (m_PanelType <= 4)
            PackValue(file, static_cast<WORD>(m_dwSetting11));
    }
    if (m_PanelType >= 10) {
        // Setting 10 comes before setting 9 here, unlike in the archive. UnPackSettings relies on
        // this order.
        for (DWORD value : {m_dwSetting10, m_dwSetting9, m_dwSetting12, m_dwSetting13})
            PackValue(file, static_cast<WORD>(value));
    }
    return id;
}

// The two counts are read only to step over them: kPinCount entries are taken whatever they say.
// Timeouts are WORDs in both layouts, so the width test concerns the pins alone.
void CKSPanelRec::UnPackPins(CFile& file)
{
    UnPackValue<DWORD>(file);
    const bool narrow = PinsArePacked16(m_PanelType);
    for (DWORD& pin : m_Pins)
        pin = narrow ? UnPackValue<WORD>(file) : UnPackValue<DWORD>(file);
    UnPackValue<DWORD>(file);
    for (WORD& timeout : m_PinsTo)
        timeout = UnPackValue<WORD>(file);
}

void CKSPanelRec::UnPack(CFile& file, PackCallback callback, void* context)
{
    m_Ports.RemoveAll();
    m_StartScripts.RemoveAll();
    CKSRecord::UnPack(file, callback, context);
    m_DisableBeeper = UnPackValue<BYTE>(file);
    m_XSize = UnPackValue<WORD>(file);
    m_YSize = UnPackValue<WORD>(file);
    UnPackPins(file);
    m_FunctionKeys.RemoveAll();
    // The post-decrement runs the body exactly count times, and not at all for 0.
    for (DWORD count = UnPackValue<DWORD>(file); count--;) {
        bool unpacked = false;
        std::unique_ptr<COperationObj> key =
            COperationObj::UnPackOperationObj(this, file, callback, context, unpacked);
        // A key reported as not unpacked is freed by its unique_ptr and left out, so the array can
        // end up shorter than the stored count.
        if (unpacked)
            m_FunctionKeys.Add(key.release());
    }
    // Checked before anything is allocated: 16 ports are accepted, 17 end the read with an
    // exception.
    DWORD ports = UnPackValue<DWORD>(file);
    if (ports > kMaxPorts)
        AfxThrowFileException(CFileException::invalidFile);
    while (ports--) {
        auto* port = new CPortData;
        // Added before it is filled, so the array already holds the port if its UnPack throws.
        m_Ports.Add(port);
        port->UnPack(this, file, callback, context);
    }
    UnPackSettings(file, callback, context);
}

// Reads the groups that follow the ports. Since the file does not say which fields it has, a wrong
// condition here shifts every later read.
void CKSPanelRec::UnPackSettings(CFile& file, PackCallback callback, void* context)
{
    if (m_PanelType < 2)
        return;
    for (DWORD count = UnPackValue<DWORD>(file); count--;) {
        auto trigger = std::make_unique<CKSScriptTrigger>();
        // Ownership passes to the list only on success; otherwise the trigger is freed at the end
        // of the pass.
        if (trigger->UnPack(this, file, callback, context))
            m_StartScripts.AddTail(trigger.release());
    }
    m_dwPrintOptions = UnPackValue<DWORD>(file);
    const DWORD version = CKSPanelBasedRec::m_dwPanelVersion;
    const bool graphic = IsGraphic(m_PanelType);
    // A type 9 panel's record is read in the layout Pack writes for it: the
    // starting screen and the further setting are always there.
    const bool type9 = m_PanelType == 9;
    // Other types at version 12 or below have neither the starting screen nor m_wSetting2 in the
    // file, and both members keep their values.
    if (version > 12 || graphic || type9) {
        const SRecID screen = ReadRecID(file);
        if (screen.m_Id == 0) {
            m_csStartingScreen.Empty();
        } else if (callback) {
            // The reverse of the lookup in Pack: the id goes in, and the callback puts the name
            // into the empty key list. If it adds none, the former name stays.
            CStringList keys;
            SRecID id = screen;
            const CString caption = PointText(IDS_STARTING_SCREEN);
            callback(this, caption.GetString(), keys, id, context);
            if (!keys.IsEmpty())
                m_csStartingScreen = keys.GetHead();
        }
        m_wSetting2 = UnPackValue<WORD>(file);
    }
    // Types 2 to 4 gained these two words separately. Revision A at version 21 has neither, at 22
    // it has m_dwSetting7, and from 23 both; another revision at version 21 has m_dwSetting7
    // alone.
    if (m_PanelType <= 4) {
        if (CKSPanelBasedRec::m_Revision != eRevA || version >= 22)
            m_dwSetting7 = UnPackValue<WORD>(file);
        if (version >= 23)
            m_dwSetting11 = UnPackValue<WORD>(file);
    } else if (m_PanelType == 5) {
        if (version >= 14)
            m_dwSetting7 = UnPackValue<WORD>(file);
    } else if (graphic || type9) {
        m_dwSetting7 = UnPackValue<WORD>(file);
    }
    if (m_PanelType >= 10) {
        m_dwSetting10 = UnPackValue<WORD>(file);
        m_dwSetting9 = UnPackValue<WORD>(file);
        m_dwSetting12 = UnPackValue<WORD>(file);
        m_dwSetting13 = UnPackValue<WORD>(file);
    }
}

// Appends readable lines in roughly the packed order, ending with the starting screen. Counts and
// small integers are cast to int because the format uses %d, and an INT_PTR is wider than that in
// a 64-bit build.
void CKSPanelRec::DumpData(CStringArray& lines)
{
    CKSRecord::DumpData(lines);
    AddLine(lines, "m_DisableBeeper='%d'", static_cast<int>(m_DisableBeeper));
    AddLine(lines, "m_XSize='%d'", static_cast<int>(m_XSize));
    AddLine(lines, "m_YSize='%d'", static_cast<int>(m_YSize));
    AddLine(lines, "Number of Pins='%d'", kPinCount);
    for (int i = 0; i < kPinCount; ++i)
        AddLine(lines, "m_Pins[%d]='%d'", i, static_cast<int>(m_Pins[i]));
    AddLine(lines, "Number of pin timeouts='%d'", kPinCount);
    for (int i = 0; i < kPinCount; ++i)
        AddLine(lines, "m_PinsTo[%d]='%d'", i, static_cast<int>(m_PinsTo[i]));
    AddLine(lines, "Num of keys='%d'", static_cast<int>(m_FunctionKeys.GetSize()));
    for (INT_PTR i = 0; i < m_FunctionKeys.GetSize(); ++i)
        m_FunctionKeys.GetAt(i)->DumpData(lines);
    AddLine(lines, "Number of Ports='%d'", static_cast<int>(m_Ports.GetSize()));
    for (INT_PTR i = 0; i < m_Ports.GetSize(); ++i)
        m_Ports.GetAt(i)->DumpData(lines);
    AddLine(lines, "Num of Scripts to start='%d'", static_cast<int>(m_StartScripts.GetCount()));
    for (POSITION pos = m_StartScripts.GetHeadPosition(); pos;)
        m_StartScripts.GetNext(pos)->DumpData(lines);
    AddLine(lines, "m_dwPrintOptions='%X'", static_cast<unsigned>(m_dwPrintOptions));
    AddLine(lines, "m_csStartingScreen='%s'", m_csStartingScreen.GetString());
}
