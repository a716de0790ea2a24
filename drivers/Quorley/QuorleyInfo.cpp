// The message-text slave driver and its library's exports.
#include "QuorleyInfo.h"

#include "QuorleyStrings.h"
#include "drivers/common/OtherMakerProtocols.h"

namespace {

// Describes a one-table driver as constant data and packs its addresses into bytes. The
// constructor hands the form to CTableDriverInfo and the message settings to Start.
// CompressAddress reads those same settings at each call, so a changed setting shows in the next
// address packed.
const SDriverTable kTables[] = {
    {"M", IDS_QUORLEY_M_TABLE, IDS_QUORLEY_M_DESC, 0, 15, 2, ProtocolBaseUnit::ServerConfigured, 1, false, "", 0},
};

const SDriverForm kForm = {
    .strings = QuorleyStrings(),
    .tables = kTables,
    .tooShort = IDS_QUORLEY_TOO_SHORT,
    .notValid = IDS_QUORLEY_TABLE_NOT_VALID,
    .deviceAddress = SDeviceAddressForm{0, 0, 1},
};

}  // namespace

KS_DRIVER_EXPORTS(CQuorleyInfo, OtherMakerProtocol("Quorley.dll"))

CQuorleyInfo::CQuorleyInfo() : CTableDriverInfo(kForm) { Start(&m_MessageProperties); }

DWORD CQuorleyInfo::DisplayModalPropertySheet(int access) { return CProtocolInfo::DisplayModalPropertySheet(access); }

void CQuorleyInfo::CompressAddress(const char* address, CByteArray& bytes, int)
{
    // The letter is read in upper case as the conversions read it: "m7" is
    // message 7, not message 0.
    CString text(address ? address : "");
    text.MakeUpper();
    const CMessageProperties& m = m_MessageProperties;
    bytes.SetSize(kFormLength);
    // The number is cut to one byte but not held against the table's 0 to 15, so "M99" packs as
    // 99.
    bytes[0] = text.Left(1) == "M" ? static_cast<BYTE>(DecimalAt(text, 1, 2) & 0xFF) : 0;
    // The length is split over two bytes: 300 is 0x012C and gives 0x2C, then 0x01.
    bytes[1] = static_cast<BYTE>(m.m_dwTextLength & 0xFF);
    bytes[2] = static_cast<BYTE>((m.m_dwTextLength >> 8) & 0xFF);
    bytes[3] = static_cast<BYTE>(m.m_dwStartCharacter & 0xFF);
    bytes[4] = static_cast<BYTE>(m.m_dwEndCharacter & 0xFF);
    bytes[5] = static_cast<BYTE>(m.m_dwPadCharacter & 0xFF);
}
