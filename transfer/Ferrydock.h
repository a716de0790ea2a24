// CFerrydock: the object through which the host transfers one panel's project. The
// host lends it the open project database, the panel's name and record, a message
// callback and a user pointer; the object reports progress and messages through the
// callback and keeps the state of the panel's prepared folder ("SUCCESS.OK").
#pragma once

#include "HostTransferInterface.h"
#include "SetKeyIndex.h"
#include "records/ComsBlock.h"
#include "records/PackedFile.h"
#include "include/PanelInfo.h"
#include "toolmere/AutoPtr.h"

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class CDaoDatabase;
class CKSDBSet;
class CKSPanelRec;
class CKSScreenRec;
class CKSScriptRec;
class CKSSockProtocol;
class CPanelWatcher;
class CProtocolInfo;

// The driver objects made for the protocols met while blocks are built, by protocol
// number; each is deleted and its library freed with the table.
class CBlockDrivers {
public:
    CBlockDrivers() = default;
    ~CBlockDrivers();
    CBlockDrivers(const CBlockDrivers&) = delete;
    CBlockDrivers& operator=(const CBlockDrivers&) = delete;

    // Null when none was made for that number.
    CProtocolInfo* Get(DWORD protocol) const;
    // Takes the driver (null allowed) for that number, growing the table.
    void Set(DWORD protocol, CProtocolInfo* driver);

private:
    std::vector<CProtocolInfo*> m_Drivers;
};

// The host's entry points: InitExchange before the first transfer, ExitExchange
// when it stops transferring.
extern "C" void InitExchange();
extern "C" void ExitExchange();

class CFerrydock {
public:
    // The result of a preparation, download or upload.
    enum class EState : int { Completed = 0, Failed = 1 };

    // Nothing given is owned; `database` is read through at every use, so the host
    // may replace the database object behind it.
    CFerrydock(CDaoDatabase** database, CString* panelName, CKSPanelRec* panel, HostTransferCallback callback,
               void* user);
    virtual ~CFerrydock();
    CFerrydock(const CFerrydock&) = delete;
    CFerrydock& operator=(const CFerrydock&) = delete;

    // Creates the standard and the high-speed link and the panel watcher over both,
    // and starts watching; a second call while the links exist does nothing.
    static void InitPanelCom();
    // Stops watching for panels; the objects stay until the library unloads.
    static void ExitPanelCom();

    // Writes the panel's folder (folder/<panel name>) from the project database:
    // one packed file per record type with its index, the communication blocks,
    // the protocol files the devices need and, when all went well, "SUCCESS.OK".
    // `panelType` is an EScreenType (0-10).
    EState PrepareDownLoad(const char* folder, int panelType);

    int GetProgressRange() const { return m_nProgressRange; }
    // The closing warning of the last preparation when records were discarded for
    // want of memory: how many of each record class, and which limit was passed.
    // Empty when nothing was discarded.
    const CString& GetDiscardSummary() const { return m_csDiscardSummary; }
    WORD GetAddressGranularity() const { return m_wAddressGranularity; }

    // The callback's answer; only a progress step's answer is a stop request.
    bool Report(eMessageType type, const char* text);
    // A text of the library's table, formatted printf-style with the arguments.
    bool ReportProgress(eMessageType type, UINT stringId, ...);
    bool ReportProgress(eMessageType type, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // A project-database status code, reported as an error with the database's text.
    bool ReportProgress(UINT code);

    // folder/<panel name>/file, or folder/<panel name> without a file. Empty when
    // the panel name is not a bare file name, so that no path leaves the folder.
    void BuildFilePath(CString& out, const char* folder, const char* file) const;
    // Whether the panel's prepared folder must be prepared again: no status file,
    // a project changed after it was written, or a protocol file installed again
    // after the copy was made. `database` is not consulted.
    bool NeedtoPrepare(const char* folder, const char* database, CTime& databaseTime) const;
    // Empties the panel's folder (subfolders stay); with `runtimeToo` also the local
    // runtime's prepared files. Failures are ignored.
    void DeleteAllFiles(const char* folder, bool runtimeToo) const;
    // Creates (or truncates) the empty "SUCCESS.OK" in the panel's folder.
    void CreateStatusFile(const char* folder) const;
    // Whether the panel's prepared folder looks whole: the status file, the panel's
    // own packed file, and every packed file with its index and every index with its
    // packed file. False with the reason; `unreadable` is set when the folder
    // could not be looked at (the reason is then the system's, and preparing again
    // would not help).
    bool IsPreparedFolderWhole(const char* folder, CString& reason, bool* unreadable = nullptr) const;

    // One progress step of `units` units (0 or 1: a single step); the answer is the
    // host's stop request.
    bool StepProgress(long units = 0);

    // Communication blocks. Whether `candidate` may share a block with `first`: the
    // same port, device and table, not a text, and on a server-configured table
    // the same data type.
    static bool IsBlockable(const CPointInfo* first, const CPointInfo* candidate);
    // Inserts before the first point with a greater start offset, so that equal
    // offsets keep their arrival order; the list takes the point.
    static void InsertPoint(CPointInfoList& list, CAutoObjPtr<CPointInfo>& point);
    // Turns a point into a block point numbered `pointNumber` and inserts it: nothing
    // for a device the panel does not have or an address the driver refuses; a
    // protocol that is not registered is reported and the point still taken.
    void AddPoint(CKSPointRec& point, CPointInfoList& list, CBlockDrivers& drivers, DWORD pointNumber);
    // Collect the block points of the whole point set, numbered by set position + 1:
    // the poll-once points (polled always, with one event of one poll-once action),
    // or the other always-polled points, each point walked costing a progress step.
    // 0 at the end of the set or on a stop request, else the read's status.
    UINT CopyReadOncePoints(bool& stop, CPointInfoList& list, CKSDBSet& points, CBlockDrivers& drivers);
    UINT CopyAlwaysPollPoints(bool& stop, CPointInfoList& list, CKSDBSet& points, CBlockDrivers& drivers);
    static bool IsPollOncePoint(const CKSPointRec& point);
    // The block points of one script: the points its symbols refer to, read by name
    // in this panel, unless the script suppresses blocking. A point the panel does
    // not hold is passed over, so the other scripts keep their blocks; another read
    // failure ends the collecting with its status.
    UINT CopyScriptPoints(CKSScriptRec& script, CPointInfoList& list, CKSDBSet& points, CBlockDrivers& drivers);
    // Cuts the next block of `blockClass` from the head of the sorted list: the first
    // point and those behind it within the driver's maximum block size, aligned to
    // the address granularity. Points left out stay in the list; with a progress
    // step other than -1 the block's points cost that many units each.
    std::unique_ptr<CKSComsBlockRec> CreateBlock(bool& stop, CPointInfoList& list, CRuntimeClass* blockClass,
                                                 SRecID::EType ownerType, int progressStep);

    // Writes the whole sorted list as blocks of `blockClass` into `file` (opened as
    // directory + name, with its index, unless it is open), numbered 1, 2, ... A block
    // that would exceed the panel's memory is taken out again, reported, and ends the
    // file with status 13; a packing failure is reported and its code returned once
    // the list is done.
    UINT CreateBlockSet(bool& stop, CPackedFile& file, CPointInfoList& list, const char* directory,
                        const char* name, CRuntimeClass* blockClass, SRecID::EType ownerType, int progressStep);

    // Reports the start of one file and names it: directory = folder/<panel name>,
    // file = "\\DB%04d.zdb" of the type.
    void StartPrepare(SRecID::EType type, UINT startMessage, const char* folder, CString& directory, CString& file);
    // The poll-once (file 11) and the always-poll (file 4) block files: the points
    // collected from the whole set, cut into blocks whose progress makes up one
    // walk of the set.
    UINT PreparePollOnceBlocks(bool& stop, const char* folder, CKSDBSet& points, CBlockDrivers& drivers);
    UINT PrepareAlwaysPollBlocks(bool& stop, const char* folder, CKSDBSet& points, CBlockDrivers& drivers);
    // The script block file (7): each script's points, blocked apart and owned by
    // the script; one progress step per script.
    UINT PrepareScriptBlocks(bool& stop, const char* folder, CKSDBSet& points, CKSDBSet& scripts,
                             CBlockDrivers& drivers);
    // One item-block file: for each item of the set its collected points as blocks
    // of `CKSItemBlock` owned by the item (owner type 1 screen, 6 script).
    using CollectItemPoints = UINT (CFerrydock::*)(CKSRecord& item, CPointInfoList& list, CKSDBSet& points,
                                                   CBlockDrivers& drivers);
    UINT GenerateItemBlocks(bool& stop, const char* directory, const char* file, CKSDBSet& points, CKSDBSet& items,
                            CKSRecord& item, CPackedFile& packed, CBlockDrivers& drivers, CollectItemPoints collect,
                            SRecID::EType ownerType);

    // The pack callback: turns the keys of a referenced record into its number in
    // the prepared file of its type (its position in the open set + 1), 0 when this
    // panel does not hold it. `context` is the CFerrydock.
    static void HandleCrossRef(CKSRecord* record, const char* caption, CStringList& keys, SRecID& id,
                               void* context);
    // The requests of the pack callback that are not references: a point's device,
    // a point's poll-always flag or data type, a script's helper flag, and the
    // warnings of script calls. True when the request was one of these.
    bool HandleSpecialRequest(CKSRecord* record, CStringList& keys, SRecID& id, const char* caption);
    // Copies the protocol file of a protocol on a port into the panel's folder;
    // true for the panels that need none.
    bool SelectProtocolFile(DWORD protocol, WORD port);
    // The panel's language section and its two language files; 0 when the panel
    // names both, else 123.
    UINT GetLanguageNames(CString& section, CString& primary, CString& secondary);

    // Decides whether a record goes into its file; may report why it does not.
    using RecordPredicate = bool (*)(CKSRecord* record, CFerrydock* dock);
    static bool PointPredicate(CKSRecord* record, CFerrydock* dock);
    static bool ScriptPredicate(CKSRecord* record, CFerrydock* dock);

    // The steps of a preparation; each answers a project-database status (2000
    // counts as success) or the code of a packing failure.
    UINT PreparePanels(bool& stop, const char* folder, CKSDBSet& panels);
    UINT Prepare(bool& stop, const char* folder, CKSDBSet& set, SRecID::EType type, UINT startMessage,
                 UINT doneMessage, CKSRecord* record, RecordPredicate predicate);
    // One packed file: the records of the set, or the fonts or texts a font or
    // translation record names.
    UINT GeneratePackFile(bool& stop, const char* directory, const char* file, CKSRecord* record, CKSDBSet& set,
                          RecordPredicate predicate);
    // The memory checks and the packing of one record; a packing failure is
    // reported and its code left in `packingError`.
    UINT AddRecordToFile(UINT& packingError, CKSRecord* record, CPackedFile& file, RecordPredicate predicate);

    // All four block files of a graphic or larger text panel.
    UINT PrepareBlocks(bool& stop, const char* folder, CKSDBSet& points, CKSDBSet& screens, int screenCount,
                       CKSDBSet& scripts, int scriptCount);
    // The screen block file (5): each screen's external points, owned by the screen.
    UINT PrepareScreenBlocks(bool& stop, const char* folder, CKSDBSet& points, CKSDBSet& screens,
                             CBlockDrivers& drivers);
    // The block points of one screen: the points its items show, read by name in
    // this panel, up to the panel's limit per screen.
    UINT CopyScreenPoints(CKSScreenRec& screen, CPointInfoList& list, CKSDBSet& points, CBlockDrivers& drivers);

    // Download and upload of a prepared panel folder (folder/<panel name>).
    EState DownLoad(BYTE id, const char* folder, int panelType);
    // The firmware file of a panel type and hardware revision in the current
    // directory; empty for a type that has none.
    static void BuildFirmwareName(CString& path, int panelType, char revision);
    // Copies the panel-side driver files of a graphic panel into its folder.
    bool SelectDefaultCEProtocolFiles();
    EState UpLoad(BYTE id, const char* folder, int panelType);
    // Receives each unpacked record; the record is reused for the next one.
    using RecordCallback = void (*)(CKSRecord* record, void* context);
    EState UnPackUpLoad(const char* folder, RecordCallback callback, void* context, int panelType);
    EState CreateVersionInfo(CString folder, int major, int minor);
    EState GetVersionFromFile(CString folder, DWORD& version);
    UINT UnPack(const char* folder, bool& stop, RecordCallback callback, void* context, UINT startMessage,
                UINT doneMessage, CKSRecord* record, CPackedFile& file, DWORD skip);
    UINT GenerateRecords(CKSRecord* record, CPackedFile* file, bool& stop, RecordCallback callback, void* context,
                         DWORD skip);
    // The unpack callback: a reference (type, number) becomes the referenced
    // record's name, read from the uploaded file of its type.
    static void HandleFileCrossRef(CKSRecord* record, const char* caption, CStringList& keys, SRecID& id,
                                   void* context);

    // The library-wide links, created by InitPanelCom, and the watcher over them.
    static CAutoObjPtr<CHostTransferInterface> m_aupPanelCom;
    static CAutoObjPtr<CHostTransferInterface> m_aupFastPanelCom;
    static CAutoObjPtr<CPanelWatcher> m_auWatcher;
    // How long a networked panel may take to answer, in ms.
    static void SetNetReplyTimeout(int ms) { s_nNetReplyTimeout = ms; }
    // Cancels the network transfer under way, as the link's CancelOperation does a
    // serial one; it reaches the transfer at its next wait. A cancel made before the
    // transfer reached the panel holds for it too: the library never clears it, the
    // host does (ClearNetCancel) when the user starts a transfer.
    static void CancelNetTransfer() { s_bNetCancel = true; }
    static void ClearNetCancel() { s_bNetCancel = false; }

    // Bytes of packed records and of index entries a panel holds, with the
    // per-segment limits that apply instead when the memory is segmented.
    enum ESegment : int { segMain, segGraphics, segScripts, segHelperScripts, segRecipes, segBitmaps, segCount };
    DWORD m_dwTotalLimit = 64000;
    DWORD m_dwIndexLimit = 32000;
    std::array<DWORD, segCount> m_dwSegmentLimits{};
    bool m_bSegmentedMemory = false;

protected:
    UINT CollectScreenPoints(CKSRecord& item, CPointInfoList& list, CKSDBSet& points, CBlockDrivers& drivers);
    UINT CollectScriptPoints(CKSRecord& item, CPointInfoList& list, CKSDBSet& points, CBlockDrivers& drivers);
    using CollectSetPoints = UINT (CFerrydock::*)(bool& stop, CPointInfoList& list, CKSDBSet& points,
                                                  CBlockDrivers& drivers);
    struct SPointPass;
    UINT PreparePointBlocks(bool& stop, const char* folder, CKSDBSet& points, CBlockDrivers& drivers,
                            const SPointPass& pass);
    void ResolveReference(CKSRecord* record, const char* caption, CStringList& keys, SRecID& id);
    // The set's row with these keys: from an index of the set's keys while a
    // preparation runs, else by the set's own search. Leaves the set on the row
    // only when `onRow` asks for it.
    UINT FindKeys(CKSDBSet& set, CStringList& keys, long& position, bool onRow);
    CKSDBSet* SetOfType(SRecID::EType type) const;
    template <class Visit>
    UINT WalkPoints(bool& stop, CKSDBSet& points, Visit visit);
    bool ReportV(eMessageType type, const char* format, va_list args);
    static int s_nNetReplyTimeout;
    static std::atomic<bool> s_bNetCancel;
    // A progress step of this object's network transfer answered stop.
    bool m_bNetStop = false;
    // Sets up a network transfer: the panel's address from the watcher, the reply
    // time-out, the cancel. False when the watcher knows no address.
    bool ReachNetPanel(BYTE id, CKSSockProtocol& panel);
    // A download or an upload adds to the range the preparation set.
    void GrowProgressRange(long units);
    // The steps of a download and an upload (FerrydockDownload.cpp, FerrydockUpload.cpp).
    UINT DownLoadSerial(BYTE id, int panelType, int method, bool& reported);
    UINT CheckRevision(CHostTransferInterface& link, BYTE id, char& revision);
    CString FirmwarePath(int panelType, char revision) const;
    UINT FinishPanel(CHostTransferInterface& link, BYTE id, int panelType, int method);
    EState DownLoadNetwork(BYTE id);
    void SendProtocolSet(CHostTransferInterface& link, BYTE id);
    UINT UpLoadSerial(BYTE id, const CString& uploadFolder, bool& reported);
    EState UpLoadNetwork(BYTE id, const CString& uploadFolder);
    // False, with the folder and the system's reason reported, when a folder
    // cannot be made or written in.
    bool PrepareUploadFolders(const CString& uploadFolder);
    void ReportOverBounds();
    EState FailTransfer(CHostTransferInterface* link, UINT status, UINT unknownText);
    // A panel the host reaches over the network whose type has a serial port only:
    // the transfer fails rather than going over a link the host did not choose.
    bool RefusesNetwork(int method, int panelType);
    UINT UnPackFiles(const CString& uploadFolder, bool& stop, RecordCallback callback, void* context, int panelType);
    // Reports a packed file of an upload whose index is missing, or an index whose
    // packed file is; false when both are there or neither is.
    bool ReportHalfFile(const CString& packedPath);
    // Reports a packed file of an upload that disagrees with its index.
    void ReportDamagedFile(const CPackedFile& file, const CString& reason);
    // KSDB_OK when `read` records are all that the file's index names.
    UINT CheckAllRead(CPackedFile& file, LONG read);
    void ResolveFileReference(CKSRecord* record, const char* caption, CStringList& keys, SRecID& id);

    // Parts of a preparation.
    using PreparationSets = std::array<std::unique_ptr<CKSDBSet>, 8>;
    UINT CheckPreparation(const char* folder, int panelType);
    UINT CheckInternalPoints();
    // The panel's folder with every folder above it; kStatusReported (the path and the
    // reason reported) when it cannot be made.
    UINT CreatePanelFolder(const char* folder);
    UINT OpenPreparationSets(PreparationSets& sets, int panelType);
    void AnnounceProgressRange(PreparationSets& sets, int panelType);
    void AddProgressRange(long units);
    UINT PrepareRecordFiles(bool& stop, const char* folder, PreparationSets& sets, int panelType);
    UINT PrepareScripts(bool& stop, const char* folder, CKSDBSet& scripts);
    UINT PrepareLanguages(bool& stop, const char* folder, CKSDBSet& points);
    UINT WriteFonts(UINT& packingError, CKSRecord* record, CPackedFile& packed);
    UINT WriteTexts(UINT& packingError, CKSRecord* record, CPackedFile& packed);
    UINT WriteSet(bool& stop, CKSRecord* record, CKSDBSet& set, CPackedFile& packed, const CString& directory,
                  const CString& file, RecordPredicate predicate, UINT& packingError);
    bool BelongsToThisPass(const CKSRecord* record) const;
    void CopyToLocalRuntime(const CString& directory, const CString& file) const;
    ESegment SegmentOf(const CKSRecord* record) const;
    // The limit a record met: its segment's, the single total, or the index's.
    enum class ELimit : int { segment, total, index };
    // Whether the record's memory is spent, and which limit it reached.
    bool MemorySpent(const CKSRecord* record, ELimit& limit) const;
    void CountGrowth(const CKSRecord* record, DWORD dataBytes, DWORD indexBytes);
    void ReportMemoryUse();
    // Notes a record left out for want of memory and reports it (warning 2040).
    void Discard(const CKSRecord* record, ELimit limit);
    // The closing warning naming what was discarded; nothing when nothing was.
    void ReportDiscards();
    void ReportPointDevice(CKSPointRec& point);
    void ReadPointAnswer(CStringList& keys, SRecID& id);
    void ReadHelperAnswer(CStringList& keys, SRecID& id);
    CString PanelName() const;
    // The small text panels of the first hardware revision, with their own limits.
    bool IsSmallTextPanel() const;
    // A revision-B panel of type 2 to 4, whose helper scripts have their own file.
    bool IsRevisionBMidTextPanel() const;

    // A failure whose message the host has already had.
    static constexpr UINT kStatusReported = 13;

    // The panel type of the running preparation, and which script file is written.
    int m_nPreparePanelType = -1;
    bool m_bHelperPass = false;
    // Whether the last record AddRecordToFile was given is in its file.
    bool m_bLastRecordWritten = false;
    // While a preparation runs: every error and severe error reported, and every
    // reference that found no record, makes it fail once all is written.
    bool m_bPreparing = false;
    bool m_bPreparationFaulted = false;
    // The key indexes of the preparation's sets, by set and number of keys; null
    // for a set that could not be indexed.
    std::map<std::pair<const CKSDBSet*, int>, std::unique_ptr<CSetKeyIndex>> m_KeyIndexes;

    // Working state of one preparation.
    DWORD m_dwNormalScripts = 0;
    DWORD m_dwPollAlwaysPoints = 0;
    CKSPanelRec* m_pPanel;
    SPanelInfo m_PanelInfo;
    DWORD m_dwTotalBytes = 0;
    DWORD m_dwIndexBytes = 0;
    std::array<DWORD, segCount> m_dwSegmentBytes{};
    // Records discarded for want of memory, by kind in the order first met, and the
    // limits they passed: the segments, then the total and the index.
    std::vector<std::pair<CString, int>> m_Discarded;
    std::array<bool, segCount + 2> m_bOverLimit{};
    CString m_csDiscardSummary;
    CDaoDatabase** m_ppDatabase;
    CString* m_pPanelName;
    CString m_csFolder;
    HostTransferCallback m_pCallback;
    void* m_pUser;
    DWORD m_dwLastProtocol = 0;
    DWORD m_dwLastPort = 0;
    // Why the last protocol file was not found: the folder looked in and the
    // setting that names it; empty when the file was there.
    CString m_csProtocolLookup;
    int m_nProgressRange = 0;
    WORD m_wAddressGranularity = 32;

    // Record sets open while a preparation runs: points, screens, screen groups,
    // panel, scripts, recipe templates, recipes, images.
    enum ESet : int { setPoints, setScreens, setScreenGroups, setPanel, setScripts, setTemplates, setRecipes,
                      setImages, setCount };
    std::array<CKSDBSet*, setCount> m_pSets{};
    // The packed files of an uploaded panel, open while it is unpacked.
    std::array<CPackedFile, setCount> m_UploadFiles;
};
