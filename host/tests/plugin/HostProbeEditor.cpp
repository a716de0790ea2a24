// A stand-in editor plug-in for the host's tests, built once under each editor's
// name: its window asks the host every question of the callback and shows the
// answers and reports edits. As the suite's editors do, a screen editor edits the
// host's screen record in place and only answers APPC_SAVE with APPN_SAVED (the
// host stores the record), while the point editor saves and asks about unsaved
// changes itself.
#include "EditorPlugin.h"
#include "database/KSDB.h"
#include "records/KSScreenRec.h"
#include "larkpost/UiServices.h"
#include "protocolinfo/ProtocolInfo.h"
#include "qtui/MDIChildWnd.h"
#include "qtui/MenuBuilder.h"
#include "qtui/QtText.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>

namespace {

class CHostProbeFrame : public CMDIChildWnd {
public:
    using CMDIChildWnd::CMDIChildWnd;

    // Every question of the callback, about the record's panel and its first device.
    void AskHost()
    {
        // The editor's menu joins the host's menu bar for the frame's life, once the
        // frame sits in the host's window.
        m_menuBuilder.MakeMenu(&m_menu, CWnd::FromHandle(this));
        QStringList lines{QString("%1 probe: %2").arg(PROBE_NAME, ToQString(GetRecord()->title))};
        SAppNameList panels;
        panels.name = Panel();
        NotifyHost(APPN_GETPANELS, &panels);
        lines << "panels: " + Names(panels.names);
        SAppNameList devices;
        devices.name = Panel();
        NotifyHost(APPN_GETDEVICES, &devices);
        lines << "devices of " + ToQString(Panel()) + ": " + Names(devices.names);
        SAppProtocolQuery protocol;
        protocol.panel = Panel();
        protocol.device = devices.names.IsEmpty() ? CString() : devices.names.GetHead();
        NotifyHost(APPN_GETPROTOCOL, &protocol);
        lines << QString("protocol of %1: %2 (%3), model %4, %5")
                     .arg(ToQString(protocol.device), ToQString(protocol.protocolName))
                     .arg(protocol.protocolId)
                     .arg(protocol.flags)
                     .arg(protocol.info ? "driver " + ToQString(protocol.info->GetModelName()) : QString("no driver"));
        SAppProtocolQuery name;
        name.panel = protocol.panel;
        name.device = protocol.device;
        NotifyHost(APPN_GETPROTOCOLNAME, &name);
        lines << "protocol name: " + ToQString(name.protocolName);
        SAppScreenTypeQuery type;
        type.panel = Panel();
        NotifyHost(APPN_GETSCREENTYPE, &type);
        lines << QString("screen type: %1").arg(type.screenType);
        for (const char* tag : {"SYS__CK_SECONDS", "NewTag"}) {
            SAppTagQuery query;
            query.tag = tag;
            query.panel = Panel();
            NotifyHost(APPN_CHECKTAG, &query);
            lines << QString("tag %1: %2").arg(tag, query.reserved ? "reserved" : "free");
        }
        m_bFilling = true;
        m_pText->setPlainText(lines.join('\n'));
        m_bFilling = false;
    }

    void Save()
    {
        m_bModified = false;
        NotifyHost(APPN_SAVED);
    }

    bool IsModified() const { return m_bModified; }
    void SetReadOnly(bool readOnly) { m_pText->setReadOnly(readOnly); }

protected:
    int OnCreate() override
    {
        m_pText = new QPlainTextEdit(this);
        m_pText->setObjectName("probe-text");
        setCentralWidget(m_pText);
        connect(m_pText, &QPlainTextEdit::textChanged, this, [this] {
            if (m_bFilling)
                return;
            // Every edit of a screen changes the host's record: one step of its
            // security value, so that a test sees what was stored.
            if (CKSScreenRec* screen = GetRecord()->screenRecord)
                ++screen->m_ScreenSecurity;
            if (m_bModified)
                return;
            m_bModified = true;
            NotifyHost(APPN_MODIFIED);
        });
        QMenu* probe = m_menu.addMenu("&Probe");
        auto* sheet = new QAction("Properties", this);
        probe->addAction(sheet);
        sheet->setObjectName("probe-sheet");
        connect(sheet, &QAction::triggered, this, [this] { NotifyHost(APPN_SHEETCLOSED); });
        // Its own Help menu, as the spreadsheet has: the host shows one Help menu.
        QMenu* help = m_menu.addMenu("&Help");
        help->addAction("Probe Help")->setObjectName("probe-help");

        SetWindowText(GetRecord()->title);
        return 0;
    }

    bool CanCloseFrame() override
    {
        // A screen editor leaves the question to the host, whose record it edits.
        if (!m_bModified || GetRecord()->screenRecord)
            return true;
        const CString question = "Do you want to save the changes made to " + GetRecord()->title;
        switch (AfxMessageBox(question, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
        case IDYES:
            Save();
            return true;
        case IDNO:
            return true;
        default:
            return false;
        }
    }

private:
    CString Panel() const
    {
        const CZELSimple* record = GetRecord();
        return record->screenRecord ? record->screenRecord->m_PanelName : record->defaultPanel;
    }
    static QString Names(const CStringList& names)
    {
        QStringList list;
        for (POSITION pos = names.GetHeadPosition(); pos;)
            list << ToQString(names.GetNext(pos));
        return list.join(", ");
    }

    QMenu m_menu;
    CMenuBuilder m_menuBuilder;
    QPlainTextEdit* m_pText = nullptr;
    bool m_bFilling = false;
    bool m_bModified = false;
};

bool IsPointEditor() { return QString(PROBE_NAME) == "Gridella"; }

}  // namespace

extern "C" CMDIChildWnd* CreateAppWindow(CHostWindow* hostContext, CZELSimple* record, DWORD_PTR userData,
                                         AppNotifyCallback callback, DWORD)
{
    auto* frame = static_cast<CHostProbeFrame*>(
        CMDIChildWnd::OfferToHost(hostContext, record, new CHostProbeFrame(userData, callback)));
    if (frame)
        frame->AskHost();
    return frame;
}

extern "C" void NotifyApp(int code, LPARAM param, CZELSimple* record)
{
    if (!record || !record->frame)
        return;
    auto* frame = static_cast<CHostProbeFrame*>(record->frame);
    switch (code) {
    case APPC_SAVE:
        // The point editor saves only what changed; the screen editors always answer.
        if (!IsPointEditor() || frame->IsModified())
            frame->Save();
        break;
    case APPC_SETACCESS:
        frame->SetReadOnly((static_cast<DWORD>(param) & APPA_READONLY) != 0);
        break;
    case APPC_UPDATE:
        if (static_cast<DWORD>(param) & APPU_TITLE)
            frame->SetWindowText(record->title);
        break;
    case APPC_QUERYMODIFIED:
        if (param && IsPointEditor())
            *reinterpret_cast<BOOL*>(param) = frame->IsModified() ? TRUE : FALSE;
        break;
    default:
        break;
    }
}
