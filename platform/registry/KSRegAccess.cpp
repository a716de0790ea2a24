// CKSRegAccess over the registry files.
#include "KSRegAccess.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <linux/serial.h>
#include <mutex>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

// Turns registry contents into the answers the suite asks for, leaving all file work to the
// Registry functions. Port listing merges the serial map's entries with the UARTs found through
// sysfs, then sorts the result. Protocol lookups build on each other: AnyVantrelProtocol and the
// numeric form of GetProtocolFiles go through EnumVantrelProtocols, which fills each record with
// ReadProtocolInfo. The only state kept here between calls is the cached answer in
// AnyVantrelProtocol, guarded by its own mutex.
const char* const KS_PROTOCOLS_KEY = "Software\\Kestrine Solutions\\Vantrel\\Protocols";

namespace {

// The number n of "COMn", or 0 for any other name.
int ComNumber(const CString& name)
{
    // At least four characters are needed, so a bare "COM" gives 0.
    if (name.GetLength() < 4 || name.Left(3).CompareNoCase("COM") != 0)
        return 0;
    // "COM3x" gives 0 because of its tail. "COM0" also ends up as 0 and so sorts with the other
    // names.
    for (int i = 3; i < name.GetLength(); ++i)
        if (name[i] < '0' || name[i] > '9')
            return 0;
    return std::atoi(name.Mid(3));
}

// A /dev/ttyS device that really has a UART behind it: the 8250 driver creates
// placeholders for ports that are absent, which report an unknown port type.
bool IsRealSerialPort(const std::string& tty)
{
    // With an error_code, a device without a driver link is reported through ec rather than by an
    // exception.
    std::error_code ec;
    auto driver = std::filesystem::read_symlink("/sys/class/tty/" + tty + "/device/driver", ec);
    if (ec)
        return false;
    if (driver.filename() != "serial8250")
        return true;
    // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the port from
    // becoming the controlling terminal. A port this process may not open counts as absent.
    int fd = ::open(("/dev/" + tty).c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct serial_struct info {};
    bool real = ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
    ::close(fd);
    return real;
}

// COM numbers of this machine's real /dev/ttyS ports (ttyS0 is COM1).
std::vector<int> MachineComNumbers()
{
    std::vector<int> numbers;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/tty", ec)) {
        std::string name = entry.path().filename();
        // Passes "ttyS" followed by digits alone, so the atoi below starts on a digit: "ttyS4"
        // becomes 5, for COM5.
        if (name.rfind("ttyS", 0) != 0 || name.size() == 4 ||
            name.find_first_not_of("0123456789", 4) != std::string::npos)
            continue;
        if (IsRealSerialPort(name))
            numbers.push_back(std::atoi(name.c_str() + 4) + 1);
    }
    return numbers;
}

// Compares port numbers as numbers, so COM2 precedes COM10, which plain text order would reverse.
bool ComesBefore(const CString& a, const CString& b)
{
    int na = ComNumber(a), nb = ComNumber(b);
    if (na && nb)
        return na < nb;
    if (na || nb)
        return na != 0;  // COMn names first
    return a.CompareNoCase(b) < 0;
}

CString ProtocolKey(const char* entry) { return CString(KS_PROTOCOLS_KEY) + "\\" + entry; }

}  // namespace

int CKSRegAccess::GetKeyValue(HKEY root, const char* key, const char* value, CString& out)
{
    return Registry::GetString(root, key, value, out) ? 1 : 0;
}

int CKSRegAccess::GetKeyValue(HKEY root, const char* key, const char* value, DWORD* out)
{
    DWORD number = 0;
    if (!out || !Registry::GetDword(root, key, value, number))
        return 0;
    *out = number;
    return 1;
}

int CKSRegAccess::GetKeyValue(HKEY root, const char* key, const char* value, unsigned long* out)
{
    // GetDword fills a DWORD, so the value goes through a local one and is widened where unsigned
    // long is 64 bits.
    DWORD number = 0;
    if (!out || !GetKeyValue(root, key, value, &number))
        return 0;
    *out = number;
    return 1;
}

BOOL CKSRegAccess::SetKeyValue(HKEY root, const char* key, const char* value, const char* text)
{
    return Registry::SetString(root, key, value, text ? text : "") ? TRUE : FALSE;
}

BOOL CKSRegAccess::SetKeyValue(HKEY root, const char* key, const char* value, DWORD number)
{
    return Registry::SetDword(root, key, value, number) ? TRUE : FALSE;
}

BOOL CKSRegAccess::EnumeratePorts(CStringArray* ports)
{
    if (!ports)
        return FALSE;
    std::vector<CString> names;
    std::vector<Registry::ValueInfo> entries;
    // The result is ignored on purpose: without the key, entries stays empty and the machine's own
    // ports are still listed. In each entry the value name is the device path and the text is the
    // port name.
    Registry::ReadValues(HKEY_LOCAL_MACHINE, Registry::kSerialCommKey, entries);
    auto listed = [&](const CString& name) {
        return std::any_of(names.begin(), names.end(), [&](const CString& n) { return n.CompareNoCase(name) == 0; });
    };
    // Keeps a device from appearing twice under two names: with /dev/ttyS0 registered as "COM5",
    // no "COM1" is added for it.
    auto deviceRegistered = [&](const CString& device) {
        return std::any_of(entries.begin(), entries.end(), [&](const Registry::ValueInfo& v) { return v.name == device; });
    };
    for (const Registry::ValueInfo& v : entries)
        if (v.kind == Registry::ValueKind::String && !v.text.IsEmpty() && !listed(v.text))
            names.push_back(v.text);
    for (int n : MachineComNumbers()) {
        CString name, device;
        name.Format("COM%d", n);
        device.Format("/dev/ttyS%d", n - 1);
        if (!listed(name) && !deviceRegistered(device))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end(), ComesBefore);
    // The caller's array is replaced, not extended, and is left empty when the answer is FALSE.
    ports->RemoveAll();
    for (const CString& name : names)
        ports->Add(name);
    return names.empty() ? FALSE : TRUE;
}

bool CKSRegAccess::EnumVantrelProtocols(CAuTypedPtrList<CPtrList, SProtocolInfo*>& list, int reserved)
{
    CStringArray entries;
    if (!Registry::ListSubKeys(HKEY_LOCAL_MACHINE, KS_PROTOCOLS_KEY, entries))
        return false;
    for (const CString& entry : entries) {
        // The record is handed to the list by Detach only after a complete read; until then info
        // owns it.
        CAutoObjPtr<SProtocolInfo> info(new SProtocolInfo);
        if (ReadProtocolInfo(entry, *info, reserved))
            list.AddTail(info.Detach());
    }
    return true;
}

bool CKSRegAccess::AnyVantrelProtocol()
{
    static std::mutex mutex;
    static CString cachedState;
    static bool cachedAnswer = false;
    // Taken before the enumeration: if the file is replaced in between, the stored state is the
    // older one, so the next call sees a difference and enumerates again.
    const CString state = Registry::FileState(HKEY_LOCAL_MACHINE);
    std::lock_guard<std::mutex> guard(mutex);
    // An empty state means the file's path is unknown, so nothing cached is relied on.
    if (state.IsEmpty() || state != cachedState) {
        CAuTypedPtrList<CPtrList, SProtocolInfo*> registered;
        cachedAnswer = EnumVantrelProtocols(registered, 1) && !registered.IsEmpty();
        cachedState = state;
    }
    return cachedAnswer;
}

bool CKSRegAccess::ReadProtocolInfo(const char* entry, SProtocolInfo& info, int)
{
    if (!entry || !*entry)
        return false;
    const CString key = ProtocolKey(entry);
    CStringArray names;
    // Filled in place of info, so a failed read leaves the caller's record as it was.
    SProtocolInfo read;
    // The key's own spelling, whatever case the caller used.
    if (!Registry::ListSubKeys(HKEY_LOCAL_MACHINE, KS_PROTOCOLS_KEY, names))
        return false;
    // The names are those of direct subkeys, so an entry containing a "\" matches none and is
    // rejected below.
    for (const CString& name : names)
        if (name.CompareNoCase(entry) == 0)
            read.m_strEntry = name;
    if (read.m_strEntry.IsEmpty() || !Registry::GetDword(HKEY_LOCAL_MACHINE, key, "Enum", read.m_dwProtocol) ||
        !Registry::GetString(HKEY_LOCAL_MACHINE, key, "DLLName", read.m_strDLLName))
        return false;
    if (!Registry::GetString(HKEY_LOCAL_MACHINE, key, "Name", read.m_strName))
        read.m_strName = read.m_strEntry;
    info = read;
    return true;
}

BOOL CKSRegAccess::GetProtocolFiles(const char* protocol, CString* first, CString* second)
{
    if (!protocol || !*protocol)
        return FALSE;
    CString entry = protocol;
    // Text made up of digits alone is taken as a protocol number, so an entry with such a name
    // can't be reached by name. For "18", the first record in the list whose number is 18 supplies
    // the entry name.
    if (std::strspn(protocol, "0123456789") == std::strlen(protocol)) {
        const DWORD number = static_cast<DWORD>(std::strtoul(protocol, nullptr, 10));
        CAuTypedPtrList<CPtrList, SProtocolInfo*> list;
        EnumVantrelProtocols(list, 0);
        // Clears the digits copied above, since the loop runs only while entry is empty and the
        // check after it reads empty as not found.
        entry.Empty();
        for (POSITION pos = list.GetHeadPosition(); pos && entry.IsEmpty();) {
            SProtocolInfo* info = list.GetNext(pos);
            if (info->m_dwProtocol == number)
                entry = info->m_strEntry;
        }
        if (entry.IsEmpty())
            return FALSE;
    }
    CString dll, driver;
    const CString key = ProtocolKey(entry);
    // Both values are read before either output is written, so FALSE leaves both untouched. "DLL"
    // is required here, though an entry without it is still enumerated.
    if (!Registry::GetString(HKEY_LOCAL_MACHINE, key, "DLL", dll) ||
        !Registry::GetString(HKEY_LOCAL_MACHINE, key, "DLLName", driver))
        return FALSE;
    // Either pointer may be null when the caller wants just the other file.
    if (first)
        *first = dll;
    if (second)
        *second = driver;
    return TRUE;
}
