// What a person makes of a project by hand, in the window and on the command line
// alike: panels, devices on the panels' ports, screens, and deleting a point. Every
// change is one transaction: on any error the project stays as it was and the
// answer is one line that says why. No Qt here.
#pragma once

#include "afx/afx.h"
#include "registry/KSRegAccess.h"

#include <vector>

class CDaoDatabase;

// A panel type of the suite and the words that describe it.
struct SPanelTypeChoice {
    int type = -1;
    CString text;
};
std::vector<SPanelTypeChoice> PanelTypeChoices();
// "text, 40 x 8 characters, 16 keys", "graphic, 640 x 480 pixels"; empty for a
// value that is no panel type.
CString PanelTypeDescription(int type);

struct SNewPanel {
    CString name;
    int type = -1;
    LONG revision = 1;  // 0 = hardware revision A, 1 = B
};

// A device on a panel's port. A port that the panel does not have yet (the one
// after its last) is made for the protocol; an existing port must speak it.
struct SNewDevice {
    CString panel;
    CString name;
    CString protocol;  // the registered entry ("Ossaret")
    int port = 1;      // 1 = the panel's first port
    CString address;
    int model = -1;  // the device's model in its driver; -1: the driver's own first choice
};

struct SPanelSummary {
    CString name;
    int type = -1;
    LONG revision = 0;
    int ports = 0;
    int devices = 0;
    UINT screens = 0;
    UINT points = 0;
};

// A record of a panel that names one of its screens, and where.
struct SScreenUse {
    enum class ERecord { Panel, Screen, Group, Point };
    ERecord record = ERecord::Panel;
    CString name;   // the screen's, group's or point's; the panel's own for Panel
    CString where;  // "starting screen", "key F1", "child screen", "event action"
};
// "the panel (starting screen, key F1), the screen 'Alarms' (key F1)"; one line.
CString DescribeScreenUses(const std::vector<SScreenUse>& uses);

// The name of a panel, device or screen as the project can keep it: the records'
// own check (no quote, bracket, parenthesis, star or backslash), within `width` bytes
// of the code page (0: no limit here), no control character, no leading or trailing
// space, no path separator nor a name of dots only (a panel's name becomes the name
// of its prepared folder). False with one line saying why.
bool CheckProjectName(const char* what, const CString& name, long width, CString& error);

// What `panel set` and the window's panel properties change; an empty member
// leaves that property as it is.
struct SPanelProperties {
    bool setStart = false;
    CString startingScreen;  // empty with setStart: the panel starts with none
    int width = 0;           // a custom graphic panel's display in pixels; 0: unchanged
    int height = 0;
};

struct SDeviceSummary {
    CString panel;
    int port = 0;
    CString protocol;
    CString name;
    CString address;
    int model = 0;
};

class CProjectOperations {
public:
    explicit CProjectOperations(CDaoDatabase* db) : m_pDb(db) {}

    // The panel record and the model's system points, as every panel of the
    // project holds them.
    bool AddPanel(const SNewPanel& panel, CString& error);
    // The panel record with every record of the panel: points (system points too),
    // screens, groups, scripts, recipes, templates and images.
    bool RemovePanel(const char* panel, CString& error);
    bool ListPanels(std::vector<SPanelSummary>& panels, CString& error) const;
    // The starting screen (one of the panel's screens or groups) and, for a custom
    // graphic panel only, the display's size in pixels.
    bool SetPanelProperties(const char* panel, const SPanelProperties& properties, CString& error);
    // The panel's properties now (its display size in `now` only for a custom
    // graphic panel), its type, and the names of its screens and groups by number.
    bool PanelProperties(const char* panel, SPanelProperties& now, int& type, std::vector<CString>& screens,
                         CString& error) const;
    // The display size a custom graphic panel can take: what the renderer and the
    // graphic editor draw.
    static constexpr int kMinDisplaySize = 32;
    static constexpr int kMaxDisplaySize = 2048;

    // The device's name is unique in its panel and its address is one the
    // protocol's driver accepts for the device's model.
    bool AddDevice(const SNewDevice& device, CString& error);
    // Every panel's devices when `panel` is empty.
    bool ListDevices(const char* panel, std::vector<SDeviceSummary>& devices, CString& error) const;
    // The protocol entry of each port of a panel, port 1 first.
    bool PortProtocols(const char* panel, std::vector<CString>& protocols, CString& error) const;

    // A screen of the panel's kind (graphic or text, by its panel type). Name and
    // number are unique among the panel's screens and groups; number 0 takes the one
    // after the panel's highest.
    bool AddScreen(const char* panel, const char* name, LONG number, CString& error);
    // Every record of the panel that names the screen names it under its new name:
    // the panel (starting screen, keys), its screens and groups (keys, touch
    // operations, children) and its points (event actions).
    bool RenameScreen(const char* panel, const char* name, const char* newName, CString& error);
    // Whether RenameScreen would take the names, without changing anything (the window
    // asks before it closes the editors the rename would touch).
    bool CanRenameScreen(const char* panel, const char* name, const char* newName, CString& error) const;
    // A screen that records of the panel still name is refused, naming them, unless
    // `evenIfUsed`; a panel whose starting screen is deleted starts with none.
    bool RemoveScreen(const char* panel, const char* name, CString& error, bool evenIfUsed = false);
    // The records of the panel that name the screen.
    bool ScreenUses(const char* panel, const char* name, std::vector<SScreenUse>& uses, CString& error) const;
    // The number a new screen of the panel gets when none is given; 0 when the
    // highest number leaves none after it.
    LONG NextScreenNumber(const char* panel) const;

    // The point's record goes, as the point spreadsheet deletes one; the panel's
    // system points are its firmware's and stay.
    bool RemovePoint(const char* panel, const char* tag, CString& error);

    // The registered protocols, in entry order.
    static std::vector<SProtocolInfo> RegisteredProtocols();
    // The models of a protocol's driver (model n is models[n - 1]) and the model a
    // new device gets.
    static bool ProtocolModels(const char* protocol, std::vector<CString>& models, int& firstChoice,
                               CString& error);

private:
    CDaoDatabase* m_pDb;
};
