// CHostProject: the project database the host holds open for its window, what the
// project tree shows of it, and the host's answers to the editors' questions
// (panels, devices, a device's driver, a panel's type, reserved tags). No Qt here.
#pragma once

#include "afx/afx.h"

struct SProtocolInfo;
class CProtocolInfo;

#include <map>
#include <memory>
#include <string>
#include <vector>

class CDaoDatabase;
class CKSPanelRec;
class CPanelDrivers;
class CProtocolInfo;

// One panel as the tree shows it; its points are counted and read apart, when
// the tree opens their branch.
struct SHostPanel {
    CString name;
    int panelType = -1;
    std::vector<CString> screens;
};

// A panel's points: the person's own, and the system points (device __System__)
// that every panel holds.
struct SHostPointCount {
    UINT user = 0;
    UINT system = 0;
};

// What the host tells an editor about a panel's device and its protocol.
struct SHostProtocol {
    CProtocolInfo* info = nullptr;  // the host's; valid until the project closes
    int flags = 0;                  // the device's model index in its driver
    CString protocolName;
    int protocolId = 0;
};

class CHostProject {
public:
    CHostProject();
    ~CHostProject();
    CHostProject(const CHostProject&) = delete;
    CHostProject& operator=(const CHostProject&) = delete;

    // Status codes of the project database (0 = success). Open and Create close the
    // project held before, whatever they answer.
    UINT Open(const char* path);
    UINT Create(const char* path);
    void Close();
    // Compacts a project that is not open (the database needs it to itself).
    static UINT Compact(const char* path);
    // The database's text for a status code.
    static CString ErrorText(UINT code);

    bool IsOpen() const { return m_pDb != nullptr; }
    const CString& Path() const { return m_strPath; }
    // The host's open database; the editors and the transfer library borrow it.
    CDaoDatabase*& Database() { return m_pDb; }

    // The panels with their screens, by name; read afresh, in two queries whatever
    // the number of panels.
    UINT ReadTree(std::vector<SHostPanel>& panels) const;
    // Every panel's points counted in one query, by the panel's name folded as the
    // key columns fold it (PanelKey); a panel without points is not listed, nor are
    // points of a panel the project does not hold. Its cost grows with the points,
    // not with the number of panels.
    UINT CountPoints(std::map<std::string, SHostPointCount>& counts) const;
    // The tags of a panel's own points, or of its system points, in tag order.
    UINT ReadPointNames(const char* panel, bool system, std::vector<CString>& names) const;
    static std::string PanelKey(const char* panel);
    // The callback answers. Empty, -1 or false when the project does not say.
    std::vector<CString> PanelNames() const;
    std::vector<CString> DeviceNames(const char* panel);
    int ScreenType(const char* panel) const;
    bool QueryProtocol(const char* panel, const char* device, SHostProtocol& answer);
    // QueryProtocol in the form the property editors ask for a device's driver (their
    // ProtocolInfoCreator), with the project as the context.
    static CProtocolInfo* DriverForEditors(const char* panel, const char* device, void* context, SProtocolInfo* info,
                                           int* model);
    // A tag is reserved for system use when the panel holds a system point of
    // that name (names compared without regard to case, as the database does).
    bool IsReservedTag(const char* tag, const char* panel) const;
    // Forgets the panel records and drivers read for the answers (after a panel
    // changed, or before the project closes).
    void ForgetPanels();
    // Forgets one panel's record after it changed, so that the next answer reads it
    // afresh. The drivers it lent stay until the project closes: an open editor may
    // still hold one.
    void ForgetPanel(const char* name);

private:
    struct SPanelEntry;
    SPanelEntry* Panel(const char* name);
    // The project just opened or created, kept on success; closed again on failure.
    UINT Keep(UINT code, const char* path);

    CDaoDatabase* m_pDb = nullptr;
    CString m_strPath;
    std::map<std::string, std::unique_ptr<SPanelEntry>> m_Panels;
    std::vector<std::unique_ptr<SPanelEntry>> m_Retired;
};

// The condition that picks one panel's records out of a table.
CString PanelWhere(const char* panel);
