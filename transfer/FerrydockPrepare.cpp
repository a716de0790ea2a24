// Download preparation: one panel's project, out of the project database, into the
// packed record files of the panel's folder.
#include "Ferrydock.h"

#include "BareName.h"
#include "FerrydockPaths.h"
#include "FerrydockTransfer.h"
#include "ProfileFile.h"
#include "TransferStrings.h"
#include "database/KSDB.h"
#include "database/KSDBSet.h"
#include "database/KSImageRec.h"
#include "database/KSPackable.h"
#include "database/KSPanelFontRec.h"
#include "records/KSPanelRec.h"
#include "records/KSPointRec.h"
#include "database/KSRecipeRec.h"
#include "database/KSRecipeTemplate.h"
#include "records/KSScreenRec.h"
#include "database/KSTranslationRec.h"
#include "larkpost/KSLog.h"
#include "larkpost/UiServices.h"
#include "screenobjects/KSScriptRec.h"
#include "screenobjects/TextItems.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Turns one panel's project from the database into packed record files in the panel's folder and
// reports progress on the way. PrepareDownLoad checks the request, opens a snapshot set for each
// record type, clears the folder, and writes the panel record first and the other types after it.
// Prepare, GeneratePackFile and WriteSet lead each file down to AddRecordToFile, which packs a
// record and charges its bytes to counters that last for the whole run. Status and stop flag are
// passed back up, and either can end the run early.
constexpr UINT kNoLanguages = 123;
// The limit of the small text panels of the first hardware revision, for internal
// points and for points polled always.
constexpr int kSmallPanelLimit = 26;
// Beyond this many bytes of points a revision-A panel has no room to edit recipes.
constexpr DWORD kRecipeEditingBytes = 65536;
constexpr const char* kFontSection = "Font";

// A walk over a set ends with KSDB_NO_RECORD once the rows run out, so that status counts as
// success.
bool Succeeded(UINT status) { return status == KSDB_OK || status == KSDB_NO_RECORD; }

bool IsMidTextPanel(int type) { return type >= 2 && type <= 4; }

// The panels whose protocol files are installed with their runtime, not copied.
bool TakesNoProtocolFile(int type) { return type == 6 || type == 7 || type == 8 || type == 10; }


// The product is taken in double because used * 100 would overflow a DWORD from about 43 million
// bytes on. The result is cut, not rounded: 2 of 3 gives 66. A limit of zero gives 0 instead of a
// division by zero.
int Percent(DWORD used, DWORD limit)
{
    return limit ? static_cast<int>(static_cast<double>(used) * 100.0 / static_cast<double>(limit)) : 0;
}

// A file that cannot be opened leaves the array empty and reports nothing, so the caller cannot
// tell it from an empty file.
void ReadWholeFile(const CString& path, CByteArray& data)
{
    data.RemoveAll();
    std::ifstream in(path.str(), std::ios::binary);
    if (!in)
        return;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    data.SetSize(static_cast<INT_PTR>(bytes.size()));
    if (!bytes.empty())
        std::copy(bytes.begin(), bytes.end(), reinterpret_cast<char*>(data.GetData()));
}

// The folder part of a path ("" when it has none).
CString FolderOf(const CString& path)
{
    // Looks for "/" alone, which suits paths built by JoinPath: "C:/lang/en.ini" gives "C:/lang".
    const int slash = path.ReverseFind('/');
    return slash < 0 ? CString() : path.Left(slash);
}

}  // namespace

CString CFerrydock::PanelName() const { return m_pPanelName ? *m_pPanelName : CString(); }

// Goes by the type stored in the panel record, while IsRevisionBMidTextPanel goes by the type
// being prepared.
bool CFerrydock::IsSmallTextPanel() const
{
    return m_pPanel && (m_pPanel->m_PanelType == 0 || m_pPanel->m_PanelType == 1) &&
           m_pPanel->m_HardwareRevision != eRevB;
}

bool CFerrydock::IsRevisionBMidTextPanel() const
{
    return m_pPanel && m_pPanel->m_HardwareRevision == eRevB && IsMidTextPanel(m_nPreparePanelType);
}

void CFerrydock::AddProgressRange(long units)
{
    // Replaces the range instead of adding to it, so the caller has to pass the total of the whole
    // run in one call.
    m_nProgressRange = static_cast<int>(units);
    if (m_pCallback)
        m_pCallback(mtProgressRange, nullptr, units, m_pUser);
}

// ---- the whole preparation ----------------------------------------------------------

CFerrydock::EState CFerrydock::PrepareDownLoad(const char* folder, int panelType)
{
    CWaitCursor wait;
    m_csFolder = folder ? folder : "";
    // These counters and lists describe a single run. Bytes left from an earlier preparation would
    // make this one discard records that still fit.
    m_dwTotalBytes = 0;
    m_dwIndexBytes = 0;
    m_dwSegmentBytes.fill(0);
    m_Discarded.clear();
    m_bOverLimit.fill(false);
    m_csDiscardSummary.Empty();
    m_bPreparationFaulted = false;
    m_bPreparing = true;
    m_KeyIndexes.clear();
    // The destructor ends the preparing state on every way out, including the early return after a
    // failed check and an exception.
    struct SPreparing {
        CFerrydock& dock;
        ~SPreparing()
        {
            dock.m_bPreparing = false;
            dock.m_KeyIndexes.clear();
        }
    } preparing{*this};
    m_nPreparePanelType = panelType;
    const CString panel = PanelName();

    UINT status = CheckPreparation(folder, panelType);
    if (status == KSDB_OK) {
        // Comes after the type has been checked and before CheckInternalPoints, which reads its
        // limit from m_PanelInfo.
        m_PanelInfo.SetPanelType(static_cast<EScreenType>(panelType));
        status = CheckInternalPoints();
    }
    // Both checks report their own error and return kStatusReported, so the closing line is all
    // that is added. The folder has not been cleared yet.
    if (status != KSDB_OK) {
        ReportProgress(mtInformation, static_cast<UINT>(IDS_ABORTED), static_cast<const char*>(panel));
        return EState::Failed;
    }

    // Owns the open sets until the function returns; m_pSets holds plain pointers to the same
    // objects.
    PreparationSets sets;
    bool stop = false;
    status = OpenPreparationSets(sets, panelType);
    if (status == KSDB_OK) {
        // The folder is cleared once every set is open, so a database that cannot be read leaves
        // the previous preparation in place.
        DeleteAllFiles(folder, panelType == static_cast<int>(EScreenType::eGraphicCustom));
        status = CreatePanelFolder(folder);
        if (status == KSDB_OK) {
            AnnounceProgressRange(sets, panelType);
            status = PreparePanels(stop, folder, *sets[setPanel]);
        }
        if (Succeeded(status) && !stop)
            status = PrepareRecordFiles(stop, folder, sets, panelType);
    }
    // An error reported on the way, or a reference that found no record, has been
    // named already; a panel prepared with it would not run as the project says.
    if (Succeeded(status) && m_bPreparationFaulted)
        status = kStatusReported;

    // A stopped run also ends as Failed, and it gets neither the status file nor the memory and
    // discard reports.
    const bool completed = Succeeded(status) && !stop;
    if (completed) {
        CreateStatusFile(folder);
        ReportMemoryUse();
        ReportDiscards();
    } else {
        // kStatusReported marks an error whose message is already out; reporting it again would
        // show a second, meaningless one.
        if (!Succeeded(status) && status != kStatusReported)
            ReportProgress(status);
        ReportProgress(mtInformation, static_cast<UINT>(IDS_ABORTED), static_cast<const char*>(panel));
    }
    m_dwLastProtocol = 0;
    m_dwLastPort = 0;
    // The sets are destroyed on return, so pointers left here would dangle.
    m_pSets.fill(nullptr);
    return completed ? EState::Completed : EState::Failed;
}

// The first check that fails reports its cause and ends the method with kStatusReported, so one
// bad request gives one message.
UINT CFerrydock::CheckPreparation(const char* folder, int panelType)
{
    const CString panel = PanelName();
    CString directory;
    BuildFilePath(directory, folder, nullptr);
    if (directory.IsEmpty()) {
        ReportProgress(mtError, static_cast<UINT>(IDS_PANEL_NOT_A_FOLDER), static_cast<const char*>(panel));
        return kStatusReported;
    }
    if (panelType < static_cast<int>(EScreenType::eText20x2) ||
        panelType > static_cast<int>(EScreenType::eGraphicCustom)) {
        ReportProgress(mtError, static_cast<UINT>(IDS_BAD_PANEL_TYPE), panelType, static_cast<const char*>(panel));
        return kStatusReported;
    }
    // CheckInternalPoints and OpenPreparationSets use *m_ppDatabase without testing it, and
    // PreparePanels hands on m_pPanel, so nothing may run ahead of this test.
    if (!m_pPanel || !m_ppDatabase || !*m_ppDatabase) {
        ReportProgress(KSDB_NULL_HANDLE);
        return kStatusReported;
    }
    return KSDB_OK;
}

UINT CFerrydock::CreatePanelFolder(const char* folder)
{
    CString directory;
    BuildFilePath(directory, folder, nullptr);
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(directory.str()), error);
    // create_directories also returns false for a folder that already exists, so the error code
    // decides and not the return value.
    if (!error)
        return KSDB_OK;
    // The first file written there would fail without saying where or why.
    ReportProgress(mtError, "cannot make the folder '%s': %s", directory.GetString(), error.message().c_str());
    return kStatusReported;
}

UINT CFerrydock::CheckInternalPoints()
{
    const CString panel = PanelName();
    const long limit = IsSmallTextPanel() ? kSmallPanelLimit : m_PanelInfo.m_nMaxInternalPoints;
    const long count = static_cast<long>(CKSPointRec::GetInternalPointCount(*m_ppDatabase, panel));
    if (count <= limit)
        return KSDB_OK;
    // The message gets the limit, the count and the excess: a small text panel with 30 internal
    // points gives 26, 30 and 4.
    ReportProgress(mtError, static_cast<UINT>(IDS_INTERNAL_POINT_LIMIT), static_cast<const char*>(panel),
                   static_cast<int>(limit), static_cast<int>(count), static_cast<int>(count - limit));
    return kStatusReported;
}

// Names reach the statements as quoted literals, never pasted as they stand.
UINT CFerrydock::OpenPreparationSets(PreparationSets& sets, int panelType)
{
    const CString panel = PanelName();
    const CString byPanel = "PanelName=" + KSDBQuoteLiteral(panel);
    const CString byName = "TagName=" + KSDBQuoteLiteral(panel);
    // The filter is a plain pointer into byPanel or byName, so both strings must live until the
    // loop below has opened the last set.
    struct SOpen {
        ESet set;
        CRuntimeClass* recordClass;
        const char* filter;
        const char* order;
    };
    const SOpen opens[] = {
        {setPanel, RUNTIME_CLASS(CKSPanelRec), byName, nullptr},
        {setPoints, RUNTIME_CLASS(CKSPointRec), byPanel, nullptr},
        {setScreens, RUNTIME_CLASS(CKSScreenRec), byPanel, "[Order] ASC"},
        {setScreenGroups, RUNTIME_CLASS(CKSScreenGroupRec), byPanel, "[Order] ASC"},
        {setScripts, RUNTIME_CLASS(CKSScriptRec), byPanel, nullptr},
        {setTemplates, RUNTIME_CLASS(CKSRecipeTemplate), byPanel, nullptr},
        {setRecipes, RUNTIME_CLASS(CKSRecipeRec), byPanel, nullptr},
        {setImages, RUNTIME_CLASS(CKSImageRec), byPanel, nullptr},
    };
    for (const SOpen& open : opens) {
        auto set = std::make_unique<CKSDBSet>(*m_ppDatabase);
        UINT status = KSDB_OK;
        if (open.set == setPoints && panelType >= 2) {
            // The system points first, then each group by tag name.
            CString query;
            // IIf gives 0 for points of the system device and 1 for the others, so the ascending
            // order puts the system points in front. Types 0 and 1 go through the plain Open
            // below, without an order.
            query.Format("SELECT * FROM CKSPointRec WHERE %s ORDER BY IIf(DeviceName=%s,0,1), TagName",
                         static_cast<const char*>(byPanel),
                         static_cast<const char*>(KSDBQuoteLiteral(KS_SYSTEM_DEVICE)));
            status = set->OpenSQL(open.recordClass, dbOpenSnapshot, query);
        } else {
            status = set->Open(open.recordClass, dbOpenSnapshot, open.filter, open.order);
        }
        if (status != KSDB_OK)
            return status;
        // Moving the unique_ptr on the next line does not move the set itself, so the pointer
        // stored here stays valid.
        m_pSets[open.set] = set.get();
        sets[open.set] = std::move(set);
    }
    return KSDB_OK;
}

void CFerrydock::AnnounceProgressRange(PreparationSets& sets, int panelType)
{
    // The points are walked four times and the screens and scripts twice when the
    // communication blocks are built as well.
    const long again = panelType >= 2 ? 1 : 0;
    long total = 0;
    for (int set = 0; set < setCount; ++set) {
        // Works from GetRecordCount, so the sets must be open by now. With type 2, 100 points, 10
        // screens and 5 scripts count 400 + 20 + 10 = 430 units; with type 0 the same records
        // count 115.
        const long count = sets[set]->GetRecordCount();
        long weight = 1;
        if (set == setPoints)
            weight += 3 * again;
        else if (set == setScreens || set == setScripts)
            weight += again;
        total += count * weight;
    }
    AddProgressRange(total);
}

UINT CFerrydock::PrepareRecordFiles(bool& stop, const char* folder,
                                    PreparationSets& sets, int panelType)
{
    CKSDBSet& points = *sets[setPoints];
    CKSDBSet& screens = *sets[setScreens];
    CKSDBSet& scripts = *sets[setScripts];
    UINT status = KSDB_OK;
    // Holds status and stop by reference, so each call sees their current values. After a failure
    // or a stop the remaining steps fall through, and an empty set is skipped without a start
    // message.
    const auto due = [&](CKSDBSet& set) { return Succeeded(status) && !stop && set.GetRecordCount() != 0; };

    // The order of the steps decides who gets the memory: records written early are charged first,
    // and those of later files are discarded once a limit is reached. Moving a step changes what
    // is lost on a full panel.
    if (due(*sets[setScreenGroups])) {
        CKSScreenGroupRec group;
        status = Prepare(stop, folder, *sets[setScreenGroups], SRecID::eScreenGroup, IDS_SCREEN_GROUPS_START,
                         IDS_SCREEN_GROUPS_DONE, &group, nullptr);
    }
    if (due(screens)) {
        CKSScreenRec screen;
        status = Prepare(stop, folder, screens, SRecID::eScreen, IDS_SCREENS_START, IDS_SCREENS_DONE, &screen, nullptr);
    }
    if (due(points)) {
        if (panelType >= 2)
            status = PrepareBlocks(stop, folder, points, screens, static_cast<int>(screens.GetRecordCount()), scripts,
                                   static_cast<int>(scripts.GetRecordCount()));
        if (Succeeded(status) && !stop) {
            // PointPredicate counts into this member while the file is written, so it starts at
            // zero right before that walk.
            m_dwPollAlwaysPoints = 0;
            CKSPointRec point;
            status = Prepare(stop, folder, points, SRecID::ePoint, IDS_POINTS_START, IDS_POINTS_DONE, &point,
                             &CFerrydock::PointPredicate);
        }
    }
    if (due(scripts))
        status = PrepareScripts(stop, folder, scripts);

    struct SFile {
        ESet set;
        SRecID::EType type;
        UINT start;
        UINT done;
    };
    const SFile files[] = {
        {setTemplates, SRecID::eRecipeTemplate, IDS_TEMPLATES_START, IDS_TEMPLATES_DONE},
        {setRecipes, SRecID::eRecipe, IDS_RECIPES_START, IDS_RECIPES_DONE},
        {setImages, SRecID::eImage, IDS_IMAGES_START, IDS_IMAGES_DONE},
    };
    for (const SFile& f : files) {
        if (!due(*sets[f.set]))
            continue;
        // Serves to tell Prepare which class is being written; WriteSet creates its own object for
        // every row it reads.
        std::unique_ptr<CKSRecord> record(static_cast<CKSRecord*>(sets[f.set]->GetType()->CreateObject()));
        status = Prepare(stop, folder, *sets[f.set], f.type, f.start, f.done, record.get(), nullptr);
    }
    if (panelType == static_cast<int>(EScreenType::eText53x30) && Succeeded(status) && !stop)
        status = PrepareLanguages(stop, folder, points);
    return status;
}

UINT CFerrydock::PrepareScripts(bool& stop, const char* folder, CKSDBSet& scripts)
{
    // WriteSet counts the scripts written in the first pass here, and the test below needs that
    // number for this run alone.
    m_dwNormalScripts = 0;
    m_bHelperPass = false;
    CKSScriptRec script;
    UINT status = Prepare(stop, folder, scripts, SRecID::eScript, IDS_SCRIPTS_START, IDS_SCRIPTS_DONE, &script,
                          &CFerrydock::ScriptPredicate);
    // A second pass is worth making when the first one wrote fewer scripts than the set holds.
    // With 8 scripts and 6 written, the other 2 may be helpers, although scripts left out for
    // errors or lack of room make the same difference.
    if (!Succeeded(status) || stop || !IsRevisionBMidTextPanel() ||
        static_cast<long>(m_dwNormalScripts) >= scripts.GetRecordCount())
        return status;
    // Prepare has no parameter for the pass, so this member tells BelongsToThisPass which scripts
    // to let through. It goes back to false afterwards because false stands for the normal pass.
    m_bHelperPass = true;
    status = Prepare(stop, folder, scripts, SRecID::eHelperScript, IDS_HELPER_SCRIPTS_START, IDS_HELPER_SCRIPTS_DONE,
                     &script, &CFerrydock::ScriptPredicate);
    m_bHelperPass = false;
    return status;
}

// ---- one file -----------------------------------------------------------------------

UINT CFerrydock::PreparePanels(bool& stop, const char* folder, CKSDBSet&)
{
    CString directory;
    CString file;
    StartPrepare(SRecID::ePanel, IDS_PANEL_START, folder, directory, file);
    CPackedFile packed(m_PanelInfo.m_eType);
    UINT status = packed.Open(directory, file, CPackedFile::openCreate | CPackedFile::openWithIndex);
    if (status != KSDB_OK)
        return status;
    UINT packingError = 0;
    // Packs the panel already held in m_pPanel; the set passed to this method is not read. No
    // predicate applies, so only the memory limits could keep the record out.
    status = AddRecordToFile(packingError, m_pPanel, packed, nullptr);
    packed.CloseFile();
    // AddRecordToFile returns KSDB_OK after a packing exception, so without this line a panel file
    // that failed to pack would pass as done.
    if (packingError)
        status = packingError;
    if (status != KSDB_OK)
        return status;
    stop = StepProgress();
    ReportProgress(mtInformation, static_cast<UINT>(IDS_PANEL_DONE), static_cast<const char*>(PanelName()),
                   static_cast<const char*>(PreparedPath(directory, file)));
    if (m_nPreparePanelType == static_cast<int>(EScreenType::eGraphicCustom))
        CopyToLocalRuntime(directory, file);
    return status;
}

UINT CFerrydock::Prepare(bool& stop, const char* folder, CKSDBSet& set, SRecID::EType type, UINT startMessage,
                         UINT doneMessage, CKSRecord* record, RecordPredicate predicate)
{
    CString directory;
    CString file;
    // Fills directory and file, which the packing and the closing message both need.
    StartPrepare(type, startMessage, folder, directory, file);
    const UINT status = GeneratePackFile(stop, directory, file, record, set, predicate);
    if (status == KSDB_OK)
        ReportProgress(mtInformation, doneMessage, static_cast<const char*>(PanelName()),
                       static_cast<const char*>(PreparedPath(directory, file)));
    return status;
}

UINT CFerrydock::GeneratePackFile(bool& stop, const char* directory, const char* file, CKSRecord* record,
                                  CKSDBSet& set, RecordPredicate predicate)
{
    CPackedFile packed(m_PanelInfo.m_eType);
    UINT packingError = 0;
    UINT status = KSDB_OK;
    // Font and translation records are not read from the set. The record passed in carries the
    // paths of the language files, and the entries are built from those.
    const bool fonts = record->IsKindOf(RUNTIME_CLASS(CKSPanelFontRec));
    const bool texts = record->IsKindOf(RUNTIME_CLASS(CKSTranslationRec));
    if (fonts || texts) {
        // Opened up front, so this file exists even when no entry follows; WriteSet waits for its
        // first row instead.
        status = packed.Open(directory, file, CPackedFile::openCreate | CPackedFile::openWithIndex);
        if (status == KSDB_OK)
            status = fonts ? WriteFonts(packingError, record, packed) : WriteTexts(packingError, record, packed);
    } else {
        status = WriteSet(stop, record, set, packed, directory, file, predicate, packingError);
    }
    // Must come before CopyToLocalRuntime, which copies the finished file and its index from disk.
    packed.CloseFile();

    // m_dwTotalBytes is the running total of the preparation, so screens and groups written before
    // the points count towards the 65536 bytes too. It grows only while memory is not segmented.
    if (record->IsKindOf(RUNTIME_CLASS(CKSPointRec)) && IsMidTextPanel(m_nPreparePanelType) && m_pPanel &&
        m_pPanel->m_HardwareRevision == eRevA && m_dwTotalBytes > kRecipeEditingBytes)
        ReportProgress(mtWarning, static_cast<UINT>(IDS_RECIPE_EDITING_LOST));
    // Reaching the end of the set is the normal way out of WriteSet; Prepare reports a file as
    // done on KSDB_OK alone.
    if (status == KSDB_NO_RECORD)
        status = KSDB_OK;
    if (status == KSDB_OK && m_nPreparePanelType == static_cast<int>(EScreenType::eGraphicCustom))
        CopyToLocalRuntime(directory, file);
    if (status == KSDB_OK && packingError)
        status = packingError;
    return status;
}

// Only a script of the kind the running pass writes goes into its file on a
// revision-B panel; every other panel takes all scripts into the one file.
bool CFerrydock::BelongsToThisPass(const CKSRecord* record) const
{
    const auto* script = dynamic_cast<const CKSScriptRec*>(record);
    if (!script || !IsRevisionBMidTextPanel())
        return true;
    return (script->m_bHelper != 0) == m_bHelperPass;
}

UINT CFerrydock::WriteSet(bool& stop, CKSRecord* record, CKSDBSet& set, CPackedFile& packed,
                          const CString& directory, const CString& file, RecordPredicate predicate,
                          UINT& packingError)
{
    CRuntimeClass* recordClass = record->GetRuntimeClass();
    const bool normalScripts = record->IsKindOf(RUNTIME_CLASS(CKSScriptRec)) && !m_bHelperPass;
    UINT status = KSDB_OK;
    for (bool first = true; !stop; first = false) {
        // A new object for every row keeps values of the previous one, such as a panel type filled
        // in by AddRecordToFile, from carrying over.
        std::unique_ptr<CKSRecord> read(static_cast<CKSRecord*>(recordClass->CreateObject()));
        status = first ? set.GetFirstRec(read.get()) : set.GetNextRec(read.get());
        if (status != KSDB_OK)
            break;
        // A type without records leaves no file.
        if (!packed.IsOpen()) {
            status = packed.Open(directory, file, CPackedFile::openCreate | CPackedFile::openWithIndex);
            if (status != KSDB_OK)
                break;
        }
        // The continue still sets first to false, so the next round reads the following row. It
        // also passes over StepProgress, so a script moves the progress on in just one of the two
        // passes.
        if (!BelongsToThisPass(read.get()))
            continue;
        status = AddRecordToFile(packingError, read.get(), packed, predicate);
        // m_bLastRecordWritten is false for a script that was rejected for errors or discarded for
        // lack of room. PrepareScripts compares this count with the size of the set.
        if (normalScripts && m_bLastRecordWritten)
            ++m_dwNormalScripts;
        // Steps for records that were left out as well, because the announced range counted them.
        stop = StepProgress();
        if (status != KSDB_OK)
            break;
    }
    return status;
}

UINT CFerrydock::WriteFonts(UINT& packingError, CKSRecord* record, CPackedFile& packed)
{
    const auto* list = static_cast<CKSPanelFontRec*>(record);
    DWORD number = 0;
    UINT status = KSDB_OK;
    // Each list entry is the path of a language file whose "Font" section describes one font. The
    // first packing error ends the loop.
    for (POSITION pos = list->m_FontNames.GetHeadPosition(); pos && status == KSDB_OK && !packingError;) {
        const CString path = list->m_FontNames.GetNext(pos);
        CKSPanelFontRec font;
        font.m_PanelName = PanelName();
        // Ids follow the list from 1. A file without a font name still uses up its number and is
        // written with m_bHasFont at 0, so the fonts after it keep their ids.
        font.m_dwFontId = ++number;
        const CProfileFile ini(path);
        const CString face = ini.GetString(kFontSection, "Fontname");
        font.m_bHasFont = face.IsEmpty() ? 0 : 1;
        if (!face.IsEmpty()) {
            // atoi gives 0 for text that is not a number, and the cast keeps the low byte, so a
            // value has to stay within 0 to 255: 300 would be stored as 44.
            font.m_byBpp = static_cast<BYTE>(std::atoi(ini.GetString(kFontSection, "Bpp")));
            font.m_wChars = static_cast<WORD>(std::atoi(ini.GetString(kFontSection, "Chars")));
            font.m_byWidth = static_cast<BYTE>(std::atoi(ini.GetString(kFontSection, "Width")));
            font.m_byHeight = static_cast<BYTE>(std::atoi(ini.GetString(kFontSection, "Height")));
            font.m_wCountry = static_cast<WORD>(std::atoi(ini.GetString(kFontSection, "Country")));
            // The glyph file lies beside its font file; a name that leads elsewhere
            // is refused.
            if (IsBareName(face)) {
                ReadWholeFile(JoinPath(FolderOf(path), face), font.m_FontData);
            } else {
                ReportProgress(mtError, static_cast<UINT>(IDS_NOT_A_FILE_NAME), static_cast<const char*>(face),
                               static_cast<const char*>(PanelName()));
            }
        }
        status = AddRecordToFile(packingError, &font, packed, nullptr);
    }
    return status;
}

UINT CFerrydock::WriteTexts(UINT& packingError, CKSRecord* record, CPackedFile& packed)
{
    // The carrier's fields are borrowed: m_csText holds the path of the language file and
    // m_TagName the section with its strings.
    const auto* carrier = static_cast<CKSTranslationRec*>(record);
    const CProfileFile ini(carrier->m_csText);
    DWORD number = 0;
    UINT status = KSDB_OK;
    for (const CString& key : ini.GetKeyNames(carrier->m_TagName)) {
        if (status != KSDB_OK || packingError)
            break;
        CKSTranslationRec text(carrier->m_eTranslation);
        text.m_PanelName = PanelName();
        text.m_csText = ini.GetString(carrier->m_TagName, key);
        // The id comes from the position of the key and not from its name. A string therefore has
        // the same id in both languages only if both files yield their keys in the same order.
        text.m_dwStringId = ++number;
        status = AddRecordToFile(packingError, &text, packed, nullptr);
    }
    return status;
}

UINT CFerrydock::PrepareLanguages(bool& stop, const char* folder, CKSDBSet& points)
{
    CString section;
    CString primary;
    CString secondary;
    const UINT names = GetLanguageNames(section, primary, secondary);
    // A panel without languages is a normal case and needs no files, so it ends as success; any
    // other status is a failure and goes up.
    if (names == kNoLanguages)
        return KSDB_OK;
    if (names != KSDB_OK)
        return names;
    CKSTranslationRec first(CKSTranslationRec::eFirstLanguage);
    first.m_TagName = section;
    first.m_csText = primary;
    // The points set is passed because Prepare asks for one. GeneratePackFile sends translation
    // and font records past the code that reads it.
    UINT status = Prepare(stop, folder, points, SRecID::eTranslation, IDS_PRIMARY_LANGUAGE_START,
                          IDS_PRIMARY_LANGUAGE_DONE, &first, nullptr);
    if (!Succeeded(status) || stop)
        return status;
    CKSTranslationRec second(CKSTranslationRec::eSecondLanguage);
    second.m_TagName = section;
    second.m_csText = secondary;
    status = Prepare(stop, folder, points, SRecID::EType(13), IDS_SECONDARY_LANGUAGE_START,
                     IDS_SECONDARY_LANGUAGE_DONE, &second, nullptr);
    if (!Succeeded(status) || stop)
        return status;
    // The language files are used twice: WriteTexts has read their strings, and WriteFonts now
    // reads their "Font" section.
    CKSPanelFontRec fonts;
    fonts.AddFont(primary);
    fonts.AddFont(secondary);
    return Prepare(stop, folder, points, SRecID::eFont, IDS_FONT_START, IDS_FONT_DONE, &fonts, nullptr);
}

UINT CFerrydock::GetLanguageNames(CString& section, CString& primary, CString& secondary)
{
    if (!m_pPanel)
        return kNoLanguages;
    section = m_pPanel->m_csLanguageSection;
    CString location;
    CKSRegAccess().GetKeyValue(HKEY_LOCAL_MACHINE, FerrydockString(IDS_TRANSLATION_KEY),
                               FerrydockString(IDS_TRANSLATION_VALUE), location);
    const CString& first = m_pPanel->m_csPrimaryLanguage;
    const CString& second = m_pPanel->m_csSecondaryLanguage;
    // Both languages are needed; a panel with just one of them counts as having none.
    if (first.IsEmpty() || second.IsEmpty())
        return kNoLanguages;
    // The names come from the project and are about to be joined to the installed folder, so they
    // are checked first. A refused name ends the preparation, as kStatusReported is not a success.
    for (const CString* name : {&first, &second}) {
        if (IsBareName(*name))
            continue;
        ReportProgress(mtError, static_cast<UINT>(IDS_NOT_A_FILE_NAME), static_cast<const char*>(*name),
                       static_cast<const char*>(PanelName()));
        return kStatusReported;
    }
    primary = JoinPath(location, first);
    secondary = JoinPath(location, second);
    return KSDB_OK;
}

// ---- one record ---------------------------------------------------------------------

CFerrydock::ESegment CFerrydock::SegmentOf(const CKSRecord* record) const
{
    if (record->IsKindOf(RUNTIME_CLASS(CKSScreenRec)) || record->IsKindOf(RUNTIME_CLASS(CKSImageRec)))
        return segGraphics;
    if (const auto* script = dynamic_cast<const CKSScriptRec*>(record))
        return script->m_bHelper ? segHelperScripts : segScripts;
    if (record->IsKindOf(RUNTIME_CLASS(CKSRecipeRec)) || record->IsKindOf(RUNTIME_CLASS(CKSRecipeTemplate)))
        return segRecipes;
    // The panel record, points, translations and fonts share the main segment. Images were sent to
    // segGraphics above, so no record is charged to segBitmaps here.
    return segMain;
}

bool CFerrydock::MemorySpent(const CKSRecord* record, ELimit& limit) const
{
    // Set ahead of each test, so on true it names the limit that was hit. On false its value means
    // nothing.
    limit = ELimit::index;
    if (m_dwIndexBytes >= m_dwIndexLimit)
        return true;
    limit = ELimit::total;
    if (!m_bSegmentedMemory)
        return m_dwTotalBytes >= m_dwTotalLimit;
    limit = ELimit::segment;
    const ESegment segment = SegmentOf(record);
    // Segments are judged one by one: a full graphics segment turns away screens and images while
    // recipes can still be written.
    return m_dwSegmentBytes[segment] >= m_dwSegmentLimits[segment];
}

void CFerrydock::Discard(const CKSRecord* record, ELimit limit)
{
    ReportProgress(mtWarning, static_cast<UINT>(IDS_RECORD_DISCARDED), static_cast<const char*>(record->m_TagName));
    CString kind = KindOfRecord(record);
    if (kind.IsEmpty())
        kind = record->GetRuntimeClass()->m_lpszClassName;
    // A plain search keeps the kinds in the order of their first loss, which is the order the
    // summary lists them in.
    auto it = std::find_if(m_Discarded.begin(), m_Discarded.end(), [&](const auto& k) { return k.first == kind; });
    if (it == m_Discarded.end())
        m_Discarded.emplace_back(kind, 1);
    else
        ++it->second;
    // The slots are the segments, then the total at segCount and the index at segCount + 1.
    // ReportDiscards reads them back by the same rule, so both must change together.
    const size_t slot = limit == ELimit::segment ? static_cast<size_t>(SegmentOf(record))
                        : limit == ELimit::total ? static_cast<size_t>(segCount)
                                                 : static_cast<size_t>(segCount) + 1;
    m_bOverLimit[slot] = true;
}

// A full panel discards its records one warning at a time among every other
// report; one closing line says how much was lost and where the panel ran out.
void CFerrydock::ReportDiscards()
{
    if (m_Discarded.empty())
        return;
    int total = 0;
    CString kinds;
    // Losses of 3 records of kind A and 1 of kind B give the text "A 3, B 1" and a total of 4.
    for (const auto& [kind, count] : m_Discarded) {
        total += count;
        CString part;
        part.Format("%s %d", kind.GetString(), count);
        kinds += (kinds.IsEmpty() ? "" : ", ") + part;
    }
    // Indexed by slot, so the names must stand in the order of ESegment.
    static const UINT kSegmentNames[segCount] = {IDS_SEGMENT_MAIN,           IDS_SEGMENT_GRAPHICS,
                                                 IDS_SEGMENT_SCRIPTS,        IDS_SEGMENT_HELPER_SCRIPTS,
                                                 IDS_SEGMENT_RECIPES,        IDS_SEGMENT_BITMAPS};
    CString limits;
    for (size_t slot = 0; slot < m_bOverLimit.size(); ++slot) {
        if (!m_bOverLimit[slot])
            continue;
        CString limit;
        if (slot < segCount) {
            // The segment's name as the memory report gives it ("Graphics : %d%%").
            CString name = FerrydockString(kSegmentNames[slot]);
            // Cuts the text to "Graphics", so every segment text has to keep the " :" before its
            // number.
            name = name.Left(name.Find(" :"));
            limit.Format(FerrydockString(IDS_OVER_SEGMENT), name.GetString());
        } else {
            limit = FerrydockString(slot == segCount ? IDS_OVER_TOTAL : IDS_OVER_INDEX);
        }
        limits += (limits.IsEmpty() ? "" : ", ") + limit;
    }
    m_csDiscardSummary.Format(FerrydockString(IDS_DISCARDED_SUMMARY), total, static_cast<const char*>(PanelName()),
                              kinds.GetString(), limits.GetString());
    // The text is finished and may contain a "%" from the panel name, so it goes to Report and not
    // through another round of formatting.
    Report(mtWarning, m_csDiscardSummary);
}

void CFerrydock::CountGrowth(const CKSRecord* record, DWORD dataBytes, DWORD indexBytes)
{
    // Data bytes go either to a segment or to the total, so with segmented memory the total does
    // not grow here. The index is counted once for all types.
    if (m_bSegmentedMemory)
        m_dwSegmentBytes[SegmentOf(record)] += dataBytes;
    else
        m_dwTotalBytes += dataBytes;
    m_dwIndexBytes += indexBytes;
}

UINT CFerrydock::AddRecordToFile(UINT& packingError, CKSRecord* record, CPackedFile& file, RecordPredicate predicate)
{
    // Cleared first, so that the early returns below count as not written.
    m_bLastRecordWritten = false;
    if (ELimit limit; MemorySpent(record, limit)) {
        Discard(record, limit);
        // A discarded record is a warning and not a failure; the walk goes on with the next one.
        return KSDB_OK;
    }
    // The predicates warn and count as well as decide, so they run after the memory test and a
    // discarded point does not use up the poll-always limit.
    if (predicate && !predicate(record, this))
        return KSDB_OK;
    const ULONGLONG dataBefore = file.GetLength();
    const DWORD indexBefore = file.GetIndexSize();
    // IsKindOf also accepts derived classes, hence the separate test that keeps screen groups out.
    // Points on a screen are counted for panel types 0 and 1 alone.
    const bool counting = record->IsKindOf(RUNTIME_CLASS(CKSScreenRec)) &&
                          !record->IsKindOf(RUNTIME_CLASS(CKSScreenGroupRec)) && m_nPreparePanelType >= 0 &&
                          m_nPreparePanelType <= 1;
    if (counting) {
        CTagObjData::m_bCounting = true;
        // The counter is static and shared by all screen objects, so it starts again from zero for
        // every screen.
        CTagObjData::m_dwNumberExPoints = 0;
    }
    if (auto* based = dynamic_cast<CKSPanelBasedRec*>(record); based && based->m_PanelType == -1)
        based->m_PanelType = m_nPreparePanelType;
    // A type of -1 stands for not set. When the panel file is written the record is m_pPanel
    // itself, so the type filled in here stays in that object after the preparation.
    if (auto* panel = dynamic_cast<CKSPanelRec*>(record); panel && panel->m_PanelType == -1)
        panel->m_PanelType = m_nPreparePanelType;
    if (auto* script = dynamic_cast<CKSScriptRec*>(record); script && m_pPanel)
        script->m_bPackSource = m_pPanel->m_dwPackScriptSource;

    UINT status = KSDB_OK;
    bool packed = false;
    try {
        status = file.AddRec(record, &CFerrydock::HandleCrossRef, this);
        packed = status == KSDB_OK;
    } catch (CPackingException& e) {
        // The status stays KSDB_OK and the code leaves through packingError, which the callers
        // turn into a failure once the file is closed. WriteSet goes on to the next record
        // meanwhile, so further packing errors are reported in the same run.
        packingError = e.m_nCode;
        Report(mtSevereError, e.m_strMessage);
    }
    if (counting) {
        const long limit = m_PanelInfo.m_nMaxScreenPoints;
        // Only a warning, the screen stays in the file. With a limit of 40, a screen with 45
        // points reports 40 and an excess of 5.
        if (packed && static_cast<long>(CTagObjData::m_dwNumberExPoints) > limit)
            ReportProgress(mtWarning, static_cast<UINT>(IDS_SCREEN_POINTS_EXCEEDED), static_cast<const char*>(PanelName()),
                           static_cast<int>(limit), static_cast<const char*>(record->m_TagName),
                           static_cast<int>(CTagObjData::m_dwNumberExPoints - limit));
        CTagObjData::m_bCounting = false;
    }
    // Charged by what the file gained, since the packed size is known only afterwards. After a
    // packing failure the bytes that did reach the file still count.
    CountGrowth(record, static_cast<DWORD>(file.GetLength() - dataBefore), file.GetIndexSize() - indexBefore);
    // Only a record that went in whole may be taken out again: after a packing
    // failure the last whole record is another one.
    if (packed && (m_dwTotalBytes > m_dwTotalLimit || m_dwIndexBytes > m_dwIndexLimit)) {
        file.RemoveLast();
        Discard(record, m_dwIndexBytes > m_dwIndexLimit ? ELimit::index : ELimit::total);
        packed = false;
    }
    m_bLastRecordWritten = packed;
    return status;
}

bool CFerrydock::PointPredicate(CKSRecord* record, CFerrydock* dock)
{
    auto* point = static_cast<CKSPointRec*>(record);
    const CString panel = dock->PanelName();
    // Alters the record before it is packed; a true result means that data this panel type cannot
    // hold was dropped.
    if (point->SetPanelType(static_cast<EScreenType>(dock->m_nPreparePanelType)))
        dock->ReportProgress(mtWarning, static_cast<UINT>(IDS_POINT_DATA_REMOVED),
                             static_cast<const char*>(point->m_TagName), static_cast<const char*>(panel));
    if (point->m_PollAlways)
        ++dock->m_dwPollAlwaysPoints;
    const long limit = dock->IsSmallTextPanel() ? kSmallPanelLimit : dock->m_PanelInfo.m_nMaxPollAlwaysPoints;
    // The count already includes this point, so on a small text panel the 27th is the first to be
    // named. It is written all the same, as this predicate rejects nothing.
    if (point->m_PollAlways && static_cast<long>(dock->m_dwPollAlwaysPoints) > limit)
        dock->ReportProgress(mtWarning, static_cast<UINT>(IDS_POLL_ALWAYS_LIMIT), static_cast<const char*>(panel),
                             static_cast<int>(limit), static_cast<const char*>(point->m_TagName),
                             static_cast<const char*>(point->m_Address));
    return true;
}

bool CFerrydock::ScriptPredicate(CKSRecord* record, CFerrydock* dock)
{
    const auto* script = static_cast<CKSScriptRec*>(record);
    // A script with errors is left out of the file with a warning, and the preparation can still
    // complete.
    if (script->m_ErrorCount == 0)
        return true;
    dock->ReportProgress(mtWarning, static_cast<UINT>(IDS_SCRIPT_HAS_ERRORS), static_cast<const char*>(script->m_TagName),
                         static_cast<int>(script->m_ErrorCount));
    return false;
}

// ---- files beside the records -------------------------------------------------------

bool CFerrydock::SelectProtocolFile(DWORD protocol, WORD port)
{
    if (TakesNoProtocolFile(m_nPreparePanelType))
        return true;
    CString name;
    // Protocol 12 on port 1 gives "0012.pro" on a revision-A panel with a single port and
    // "0012_01.pro" on the others.
    if (m_pPanel && m_pPanel->m_Ports.GetSize() == 1 && m_pPanel->m_HardwareRevision == eRevA)
        name.Format("%04d.pro", static_cast<int>(protocol));
    else
        name.Format("%04d_%02d.pro", static_cast<int>(protocol), static_cast<int>(port));
    // Emptied first, so that the text of an earlier lookup cannot be taken for the result of this
    // one.
    m_csProtocolLookup.Empty();
    CString location;
    if (!ReadLocation(kProtocolLocationKey, location)) {
        KSLogMessage(KS_LOG_ERROR, "CFerrydock::SelectProtocolFile failed to get reg key value for protocol location");
        m_csProtocolLookup.Format(FerrydockString(IDS_PROTOCOL_FOLDER_UNSET), kProtocolLocationKey);
        return false;
    }
    // Without the folder of a preparation there is nowhere to copy to.
    CString panelFolder;
    if (!m_csFolder.IsEmpty())
        BuildFilePath(panelFolder, m_csFolder, nullptr);
    const CString source = JoinPath(location, name);
    if (!panelFolder.IsEmpty() && CopyFileOver(source, JoinPath(panelFolder, name)))
        return true;
    // Whoever reads the error must learn where the file was looked for and which
    // setting chose that folder.
    std::error_code ignored;
    // The text is set only when no such file is there. False with an empty text means that the
    // file exists but was not copied, or that there was no folder to copy it to.
    if (!std::filesystem::is_regular_file(std::filesystem::path(source.str()), ignored))
        m_csProtocolLookup.Format(FerrydockString(IDS_PROTOCOL_FILE_LOOKED_FOR), name.GetString(),
                                  location.GetString(), kProtocolLocationKey);
    return false;
}

void CFerrydock::CopyToLocalRuntime(const CString& directory, const CString& file) const
{
    CString runtime;
    // Without a runtime location there is no local panel to update, which is no error. Failed
    // copies below are not reported either, so the prepared folder alone decides the result.
    if (!ReadLocation(kRuntimeLocationKey, runtime))
        return;
    const CString local = JoinPath(runtime, kLocalPanelFolder);
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(local.str()), ignored);
    const CString source = PreparedPath(directory, file);
    // PreparedPath uses "/" throughout its folder part, so the last one ends the folder:
    // "C:/p/DB0001.zdb" gives "DB0001.zdb", and its index is stored as "DB0001.idx".
    const CString name = source.Mid(source.ReverseFind('/') + 1);
    const int dot = name.ReverseFind('.');
    const CString indexName = (dot < 0 ? name : name.Left(dot)) + ".idx";
    CopyFileOver(source, JoinPath(local, name));
    CopyFileOver(CPackedFile::IndexPathFor(source), JoinPath(local, indexName));
}

void CFerrydock::ReportMemoryUse()
{
    const CString panel = PanelName();
    if (!m_bSegmentedMemory) {
        ReportProgress(mtInformation, static_cast<UINT>(IDS_MEMORY_USED), Percent(m_dwTotalBytes, m_dwTotalLimit),
                       static_cast<const char*>(panel));
        return;
    }
    ReportProgress(mtInformation, static_cast<UINT>(IDS_SEGMENT_REPORT), static_cast<const char*>(panel));
    struct SLine {
        ESegment segment;
        UINT text;
    };
    const SLine lines[] = {{segMain, IDS_SEGMENT_MAIN},       {segGraphics, IDS_SEGMENT_GRAPHICS},
                           {segScripts, IDS_SEGMENT_SCRIPTS}, {segHelperScripts, IDS_SEGMENT_HELPER_SCRIPTS},
                           {segRecipes, IDS_SEGMENT_RECIPES}, {segBitmaps, IDS_SEGMENT_BITMAPS}};
    // From type 4 on the bitmap segment has its own line. For lower types it is also kept out of
    // the sums, where its limit would lower the overall percentage.
    const bool bitmaps = m_nPreparePanelType >= 4;
    // Wider than the segment counters because the sum of several DWORD values can exceed 32 bits,
    // which also rules out Percent for the overall figure.
    ULONGLONG used = 0;
    ULONGLONG limit = 0;
    for (const SLine& line : lines) {
        if (line.segment == segBitmaps && !bitmaps)
            continue;
        ReportProgress(mtInformation, line.text,
                       Percent(m_dwSegmentBytes[line.segment], m_dwSegmentLimits[line.segment]));
        used += m_dwSegmentBytes[line.segment];
        limit += m_dwSegmentLimits[line.segment];
    }
    // Weighs the segments by their size instead of averaging their percentages: 50 of 100 bytes
    // and 0 of 300 give 12, not 25.
    const int percent = limit ? static_cast<int>(static_cast<double>(used) * 100.0 / static_cast<double>(limit)) : 0;
    ReportProgress(mtInformation, static_cast<UINT>(IDS_MEMORY_USED), percent, static_cast<const char*>(panel));
}
