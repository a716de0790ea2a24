// The host's side of the editor plug-in interface: the plug-ins loaded by name, one
// record per editor window, the callback's answers, the host's notices, and the
// screen records stored when their editors report them saved.
#include "EditorWindows.h"

#include "MainWindow.h"
#include "PanelTypeCheck.h"
#include "database/KSDB.h"
#include "records/KSPanelRec.h"
#include "records/KSScreenRec.h"
#include "PropertyPages.h"
#include "qtui/EditorPluginLibrary.h"
#include "qtui/MDIChildWnd.h"
#include "larkpost/UiServices.h"
#include "qtui/QtText.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include <algorithm>
#include <set>

// One editor window: its record and what the record points to stay the host's
// until the frame is gone.
struct CEditorWindows::SWindow {
    CEditorWindows* owner = nullptr;
    CEditorPluginLibrary* plugin = nullptr;
    SRequest request;
    CZELSimple record;
    std::unique_ptr<CKSScreenRec> screen;
    QPointer<CMDIChildWnd> frame;
    bool closing = false;
    bool modified = false;
    bool readOnly = false;
    bool saveFailed = false;  // the last APPN_SAVED could not be stored
    bool answered = false;    // the person has answered the question for this close
    CString title;  // the record's title without the mark of unsaved changes
};

// The screen editors close without a question of their own: every edit was made in
// the host's record, so the host asks before the frame hears of the close, whether
// the sub-window's close box, the frame itself or the host closes it.
class CEditorWindows::CCloseGuard : public QObject {
public:
    explicit CCloseGuard(CEditorWindows& owner) : m_owner(owner) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Close)
            return false;
        SWindow* window = m_owner.FindFrame(watched);
        if (!window || !window->screen || window->answered || !window->modified)
            return false;
        if (m_owner.AskToSave(*window))
            return false;
        event->ignore();
        return true;
    }

private:
    CEditorWindows& m_owner;
};

namespace {

// The windows whose records are out: a callback names its window by the user value
// it was given, and only a live one is answered.
std::set<const void*>& LiveWindows()
{
    static std::set<const void*> windows;
    return windows;
}

std::string Join(const CStringList& names)
{
    std::string text;
    for (POSITION pos = names.GetHeadPosition(); pos;) {
        if (!text.empty())
            text += ",";
        text += names.GetNext(pos).GetString();
    }
    return text;
}

void Fill(CStringList& list, const std::vector<CString>& names)
{
    for (const CString& name : names)
        list.AddTail(name);
}

}  // namespace

CEditorWindows::CEditorWindows(CHostMainWindow& host) : m_host(host), m_pGuard(std::make_unique<CCloseGuard>(*this)) {}

CEditorWindows::~CEditorWindows()
{
    // Every frame goes while its module is still loaded: its code runs as it goes.
    for (auto& window : m_windows) {
        LiveWindows().erase(window.get());
        if (!window->frame)
            continue;
        QObject::disconnect(window->frame, nullptr, nullptr, nullptr);
        // A closed frame waits for the event loop to delete its sub-window.
        if (QMdiSubWindow* sub = window->closing ? window->frame->GetSubWindow() : nullptr)
            delete sub;
        else
            window->frame->DestroyWindow();
    }
    m_windows.clear();
    m_plugins.clear();
}

const char* CEditorWindows::PluginName(EKind kind)
{
    switch (kind) {
    case EKind::Points: return "Gridella";
    case EKind::GraphicScreen: return "Vistrel";
    case EKind::TextScreen: return "Plainvale";
    }
    return "";
}

CEditorPluginLibrary* CEditorWindows::Plugin(const char* name, CString& problem)
{
    auto found = m_plugins.find(name);
    if (found != m_plugins.end())
        return found->second.get();
    // The editors show the property editors' pages, which come with their first one.
    EnsurePropertyPages();
    auto library = std::make_unique<CEditorPluginLibrary>();
    CString error;
    if (!library->Load(name, &error)) {
        problem.Format("The editor '%s' is not installed: %s", name, error.GetString());
        return nullptr;
    }
    return m_plugins.emplace(name, std::move(library)).first->second.get();
}

bool CEditorWindows::FillRecord(const SRequest& request, SWindow& window, CString& problem)
{
    CHostProject& project = m_host.Project();
    CZELSimple& record = window.record;
    record.database = project.Database();
    record.screenType = static_cast<EScreenType>(request.screenType);
    record.sheetKey = m_dwNextSheetKey++;
    if (request.kind == EKind::Points) {
        record.title = request.panel.IsEmpty() ? CString("Points: all panels") : "Points: " + request.panel;
        record.pointFilter = request.panel.IsEmpty() ? CString() : "PanelName = " + KSDBQuoteLiteral(request.panel);
        record.sortOrder = request.panel.IsEmpty() ? "PanelName, TagName" : "TagName";
        const std::vector<CString> panels = project.PanelNames();
        record.defaultPanel = !request.panel.IsEmpty() ? request.panel : panels.empty() ? CString() : panels.front();
        const std::vector<CString> devices = project.DeviceNames(record.defaultPanel);
        record.defaultDevice = devices.empty() ? CString() : devices.front();
        return true;
    }
    window.screen = std::make_unique<CKSScreenRec>();
    window.screen->m_TagName = request.screen;
    window.screen->m_PanelName = request.panel;
    if (const UINT code = KSDBReadRecord(project.Database(), window.screen.get())) {
        problem.Format("The screen '%s' of the panel '%s' cannot be read: %s", request.screen.GetString(),
                       request.panel.GetString(), CHostProject::ErrorText(code).GetString());
        return false;
    }
    record.screenRecord = window.screen.get();
    record.title = "Screen " + request.screen + ": " + request.panel;
    if (request.screenType == static_cast<int>(EScreenType::eGraphicCustom)) {
        CKSPanelRec panel;
        panel.m_TagName = request.panel;
        if (KSDBReadRecord(project.Database(), &panel) == KSDB_OK) {
            record.width = panel.m_XSize;
            record.height = panel.m_YSize;
        }
    }
    return true;
}

// No editor opens on a panel whose type is none of the suite's: the editors would
// fit its points and items to a model there is not, and store that. The sheet of
// every panel holds every panel's points, so one such panel keeps it shut too.
bool CEditorWindows::AcceptsPanelTypes(const SRequest& request, CString& problem) const
{
    CHostProject& project = m_host.Project();
    if (!request.panel.IsEmpty()) {
        if (IsSuitePanelType(request.screenType))
            return true;
        problem = UnknownPanelTypeText(request.panel, request.screenType);
        return false;
    }
    for (const CString& panel : project.PanelNames()) {
        const int type = project.ScreenType(panel);
        if (!IsSuitePanelType(type)) {
            problem = UnknownPanelTypeText(panel, type);
            return false;
        }
    }
    return true;
}

CEditorWindows::SWindow* CEditorWindows::FindOpen(const SRequest& request) const
{
    for (SWindow* window : OpenWindows()) {
        const SRequest& open = window->request;
        if (open.kind == request.kind && open.panel.CompareNoCase(request.panel) == 0 &&
            open.screen.CompareNoCase(request.screen) == 0)
            return window;
    }
    return nullptr;
}

bool CEditorWindows::Open(const SRequest& request, CString& problem)
{
    if (SWindow* open = FindOpen(request)) {
        QMdiSubWindow* sub = open->frame->GetSubWindow();
        if (sub->isMinimized())
            sub->showNormal();
        m_host.MdiArea()->setActiveSubWindow(sub);
        return true;
    }
    if (!AcceptsPanelTypes(request, problem))
        return false;
    const char* name = PluginName(request.kind);
    CEditorPluginLibrary* plugin = Plugin(name, problem);
    if (!plugin)
        return false;
    auto owned = std::make_unique<SWindow>();
    SWindow* window = owned.get();
    window->owner = this;
    window->plugin = plugin;
    window->request = request;
    if (!FillRecord(request, *window, problem))
        return false;
    // Known before the editor runs: one that reports a change while it opens is
    // retitled from it.
    window->title = window->record.title;
    m_windows.push_back(std::move(owned));
    LiveWindows().insert(window);
    CMDIChildWnd* frame = plugin->CreateAppWindow(&m_host, &window->record, reinterpret_cast<DWORD_PTR>(window),
                                                  &CEditorWindows::HostCallback);
    if (!frame || !window->record.accepted) {
        Forget(window);
        problem.Format("The editor '%s' did not open its window.", name);
        return false;
    }
    // Every editor shows the title the host gave it, also one that takes its window
    // text only from the host's retitling.
    plugin->NotifyApp(APPC_UPDATE, static_cast<LPARAM>(APPU_TITLE), &window->record);
    return true;
}

LRESULT CEditorWindows::OnCreateChild(WPARAM wParam, LPARAM lParam)
{
    auto* record = reinterpret_cast<CZELSimple*>(wParam);
    auto* frame = reinterpret_cast<CMDIChildWnd*>(lParam);
    const auto found = std::find_if(m_windows.begin(), m_windows.end(), [record](const auto& window) {
        return &window->record == record && !window->frame;
    });
    // A record the host did not hand out, or one whose window exists: refused.
    if (found == m_windows.end() || !frame)
        return 0;
    SWindow* window = found->get();
    if (!frame->CreateChild(m_host.MdiArea()))
        return 0;
    window->frame = frame;
    record->frame = frame;
    record->accepted = 1;
    frame->installEventFilter(m_pGuard.get());
    QObject::connect(frame, &QObject::destroyed, frame, [this, window] { Forget(window); });
    m_host.UpdateActions();
    return 1;
}

void CEditorWindows::Forget(SWindow* window)
{
    LiveWindows().erase(window);
    m_windows.erase(std::remove_if(m_windows.begin(), m_windows.end(),
                                   [window](const auto& owned) { return owned.get() == window; }),
                    m_windows.end());
}

std::vector<CEditorWindows::SWindow*> CEditorWindows::OpenWindows() const
{
    std::vector<SWindow*> open;
    for (const auto& window : m_windows)
        if (window->frame && !window->closing)
            open.push_back(window.get());
    return open;
}

CEditorWindows::SWindow* CEditorWindows::FindFrame(const QObject* frame) const
{
    for (const auto& window : m_windows)
        if (window->frame && window->frame.data() == frame && !window->closing)
            return window.get();
    return nullptr;
}

bool CEditorWindows::CloseWindows(const std::function<bool(const SWindow&)>& which)
{
    std::vector<SWindow*> chosen;
    for (SWindow* window : OpenWindows())
        if (which(*window))
            chosen.push_back(window);
    // Every question first: a Cancel on the last leaves every window as it was.
    bool go = true;
    for (SWindow* window : chosen) {
        if (!window->screen || !window->modified)
            continue;
        if (!AskToSave(*window)) {
            go = false;
            break;
        }
        window->answered = true;
    }
    std::vector<QPointer<CMDIChildWnd>> frames;
    for (SWindow* window : chosen)
        frames.emplace_back(window->frame);
    for (const QPointer<CMDIChildWnd>& frame : frames) {
        if (!go)
            break;
        if (frame && !frame->CloseFrame())
            go = false;
    }
    for (SWindow* window : OpenWindows())
        window->answered = false;
    return go;
}

bool CEditorWindows::CloseAll()
{
    return CloseWindows([](const SWindow&) { return true; });
}

bool CEditorWindows::CloseEditorsOf(const CString& panel, const CString& screen)
{
    return CloseWindows([&](const SWindow& window) {
        if (window.request.panel.CompareNoCase(panel) != 0)
            return false;
        return screen.IsEmpty() || (window.screen && window.request.screen.CompareNoCase(screen) == 0);
    });
}

bool CEditorWindows::CloseEditorsWhere(const std::function<bool(const SRequest&)>& which)
{
    return CloseWindows([&](const SWindow& window) { return which(window.request); });
}

int CEditorWindows::Count() const
{
    return static_cast<int>(std::count_if(m_windows.begin(), m_windows.end(),
                                          [](const auto& window) { return window->frame && !window->closing; }));
}

CEditorWindows::SWindow* CEditorWindows::Find(QMdiSubWindow* subWindow) const
{
    if (!subWindow)
        subWindow = m_host.MdiArea()->currentSubWindow();
    for (const auto& window : m_windows)
        if (window->frame && !window->closing && window->frame->GetSubWindow() == subWindow)
            return window.get();
    return nullptr;
}

bool CEditorWindows::Notify(int code, LPARAM param, QMdiSubWindow* subWindow)
{
    SWindow* window = Find(subWindow);
    if (!window)
        return false;
    window->plugin->NotifyApp(code, param, &window->record);
    return true;
}

void CEditorWindows::NotifyAll(int code, LPARAM param)
{
    for (SWindow* window : OpenWindows())
        if (LiveWindows().count(window) && !window->closing)
            window->plugin->NotifyApp(code, param, &window->record);
}

bool CEditorWindows::Save(SWindow& window)
{
    window.saveFailed = false;
    window.plugin->NotifyApp(APPC_SAVE, 0, &window.record);
    return LiveWindows().count(&window) && !window.saveFailed && !IsModified(window);
}

bool CEditorWindows::SaveActive()
{
    SWindow* window = Find(nullptr);
    return window && Save(*window);
}

// Every editor saves; the screen records come back as the editors answer and are
// stored together, so that the project never holds half of a Save All. The
// spreadsheet stores its points itself, in its own transaction, as it answers.
bool CEditorWindows::SaveAll()
{
    std::vector<SWindow*> screens;
    m_pSaveBatch = &screens;
    const std::vector<SWindow*> open = OpenWindows();
    for (SWindow* window : open) {
        window->saveFailed = false;
        if (LiveWindows().count(window) && !window->closing)
            window->plugin->NotifyApp(APPC_SAVE, 0, &window->record);
    }
    m_pSaveBatch = nullptr;
    if (!screens.empty()) {
        KSDBRecordList list;
        for (SWindow* window : screens)
            list.AddTail(window->screen.get());
        const UINT code = KSDBWriteRecords(m_host.Project().Database(), list, RUNTIME_CLASS(CKSScreenRec), nullptr,
                                           nullptr);
        if (code != KSDB_OK) {
            SaveFailed(screens, code);
        } else {
            for (SWindow* window : screens)
                Saved(*window);
        }
    }
    bool all = true;
    for (SWindow* window : OpenWindows())
        all = all && !window->saveFailed && !IsModified(*window);
    return all;
}

bool CEditorWindows::AskToSave(SWindow& window)
{
    const CString question = "Save changes to " + window.title + "?";
    switch (GetUiServices().MessageBox(question, "Vantrel", MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        return Save(window);
    case IDNO:
        return true;
    default:
        return false;
    }
}

bool CEditorWindows::OfferToSave(const CString& panel)
{
    for (SWindow* window : OpenWindows()) {
        const bool shows = window->request.panel.IsEmpty() || window->request.panel.CompareNoCase(panel) == 0;
        if (shows && IsModified(*window) && !AskToSave(*window))
            return false;
    }
    return true;
}

void CEditorWindows::StoreScreen(SWindow& window)
{
    if (m_pSaveBatch) {
        m_pSaveBatch->push_back(&window);
        return;
    }
    const UINT code = KSDBWriteRecord(m_host.Project().Database(), window.screen.get());
    if (code != KSDB_OK) {
        SaveFailed({&window}, code);
        return;
    }
    Saved(window);
}

void CEditorWindows::Saved(SWindow& window)
{
    window.modified = false;
    window.saveFailed = false;
    m_host.AddReport("information", ToQString(window.title) + " saved");
    Retitle(window);
    // What was saved shows in the tree once the editor's call is over. The drivers
    // lent to the editors stay: another editor may be using one.
    QTimer::singleShot(0, &m_host, [host = &m_host] { host->RefreshTree(); });
}

// The windows keep their mark and stay open: their changes are still only theirs.
void CEditorWindows::SaveFailed(const std::vector<SWindow*>& windows, UINT code)
{
    CString names;
    for (SWindow* window : windows) {
        window->saveFailed = true;
        names += (names.IsEmpty() ? "" : ", ") + window->title;
    }
    const CString text = names + " could not be saved: " + CHostProject::ErrorText(code);
    m_host.AddReport("error", ToQString(text));
    GetUiServices().MessageBox(text, "Save", MB_OK | MB_ICONEXCLAMATION);
}

bool CEditorWindows::SetActiveReadOnly(bool readOnly)
{
    SWindow* window = Find(nullptr);
    if (!window)
        return false;
    window->readOnly = readOnly;
    window->plugin->NotifyApp(APPC_SETACCESS, readOnly ? static_cast<LPARAM>(APPA_READONLY) : 0, &window->record);
    return true;
}

bool CEditorWindows::IsActiveReadOnly() const
{
    const SWindow* window = Find(nullptr);
    return window && window->readOnly;
}

bool CEditorWindows::HasActive() const { return Find(nullptr) != nullptr; }

bool CEditorWindows::IsModified(SWindow& window)
{
    if (window.modified)
        return true;
    BOOL modified = FALSE;
    window.plugin->NotifyApp(APPC_QUERYMODIFIED, reinterpret_cast<LPARAM>(&modified), &window.record);
    return modified != FALSE;
}

bool CEditorWindows::AnyModified()
{
    for (SWindow* window : OpenWindows())
        if (IsModified(*window))
            return true;
    return false;
}

// The window's title carries a mark while it holds unsaved changes. The editor is
// told once its own call is over, and only while its window is open.
void CEditorWindows::Retitle(SWindow& window)
{
    const CString title = window.modified ? window.title + " *" : window.title;
    if (window.record.title == title)
        return;
    window.record.title = title;
    SWindow* target = &window;
    QTimer::singleShot(0, &m_host, [target] {
        if (LiveWindows().count(target) && target->frame && !target->closing)
            target->plugin->NotifyApp(APPC_UPDATE, static_cast<LPARAM>(APPU_TITLE), &target->record);
    });
}

int CEditorWindows::HostCallback(int code, SAppNotice* notice)
{
    if (!notice)
        return 0;
    auto* window = reinterpret_cast<SWindow*>(notice->userData);
    if (!LiveWindows().count(window))
        return 0;
    return window->owner->Answer(*window, code, notice->payload);
}

int CEditorWindows::Answer(SWindow& window, int code, void* payload)
{
    CHostProject& project = m_host.Project();
    std::string line;
    switch (code) {
    case APPN_CLOSING:
        window.closing = true;
        line = "APPN_CLOSING " + std::string(window.title.GetString());
        break;
    case APPN_GETPANELS: {
        auto* list = static_cast<SAppNameList*>(payload);
        if (list)
            Fill(list->names, project.PanelNames());
        line = "APPN_GETPANELS -> " + (list ? Join(list->names) : std::string("(no list)"));
        break;
    }
    case APPN_GETDEVICES: {
        auto* list = static_cast<SAppNameList*>(payload);
        if (list)
            Fill(list->names, project.DeviceNames(list->name));
        line = list ? "APPN_GETDEVICES " + std::string(list->name.GetString()) + " -> " + Join(list->names)
                    : "APPN_GETDEVICES (no list)";
        break;
    }
    case APPN_SHEETCLOSED:
        line = "APPN_SHEETCLOSED";
        break;
    case APPN_MODIFIED:
        window.modified = true;
        line = "APPN_MODIFIED " + std::string(window.title.GetString());
        Retitle(window);
        break;
    case APPN_SAVED:
        line = "APPN_SAVED " + std::string(window.title.GetString());
        // A screen editor saves nothing itself: its edits are in the record the host
        // lent it, and the host stores that.
        if (window.screen)
            StoreScreen(window);
        else
            Saved(window);
        break;
    case APPN_GETPROTOCOL:
    case APPN_GETPROTOCOLNAME: {
        auto* query = static_cast<SAppProtocolQuery*>(payload);
        if (!query) {
            line = "protocol query (no record)";
            break;
        }
        // Both are answered in full: the point sheet's address cell asks for the name
        // but builds its address page on the driver and the model of the answer.
        SHostProtocol answer;
        project.QueryProtocol(query->panel, query->device, answer);
        query->protocolName = answer.protocolName;
        query->info = answer.info;
        query->flags = answer.flags;
        query->protocolId = answer.protocolId;
        line = std::string(code == APPN_GETPROTOCOL ? "APPN_GETPROTOCOL " : "APPN_GETPROTOCOLNAME ") +
               query->panel.GetString() + "/" + query->device.GetString() + " -> '" + query->protocolName.GetString() +
               "' id " + std::to_string(query->protocolId) + " model " + std::to_string(query->flags) +
               (query->info ? " driver" : " no driver");
        break;
    }
    case APPN_GETSCREENTYPE: {
        auto* query = static_cast<SAppScreenTypeQuery*>(payload);
        if (query)
            query->screenType = project.ScreenType(query->panel);
        line = query ? "APPN_GETSCREENTYPE " + std::string(query->panel.GetString()) + " -> " +
                           std::to_string(query->screenType)
                     : "APPN_GETSCREENTYPE (no record)";
        break;
    }
    case APPN_CHECKTAG: {
        auto* query = static_cast<SAppTagQuery*>(payload);
        if (query)
            query->reserved = project.IsReservedTag(query->tag, query->panel) ? 1 : 0;
        line = query ? "APPN_CHECKTAG " + std::string(query->tag.GetString()) + " on " + query->panel.GetString() +
                           (query->reserved ? " -> reserved" : " -> free")
                     : "APPN_CHECKTAG (no record)";
        break;
    }
    default:
        line = "callback " + std::to_string(code) + " ignored";
        break;
    }
    m_log.push_back(line);
    return 0;
}
