// The point mixes the read benchmarks measure on, each made from the sample project's
// points through the record API and copied under tags of their own until there are
// enough:
//   a  the sample's points (text, graphic and language panels; no system points)
//      with their messages, scaling and events, as they are;
//   b  the sample's number points, each with a long description and a scaling of its own;
//   c  the graphic panel's points, each with two or three events that raise alarms.
// Copy n is tagged "M<n, six digits>_<the original's tag>", cut to the column's 20.
// Header only: the database and the spreadsheet benchmarks share it (both link
// Vantrel_sample).
#pragma once

#include "database/KSDB.h"
#include "records/KSPointRec.h"
#include "sample/SampleProject.h"

#include <memory>
#include <string>
#include <vector>

enum class EPointMix { eSampleCopies = 0, eLongNumbers = 1, eGraphicEvents = 2 };

inline const char* PointMixName(EPointMix mix)
{
    switch (mix) {
    case EPointMix::eSampleCopies:
        return "a";
    case EPointMix::eLongNumbers:
        return "b";
    default:
        return "c";
    }
}

// The panel type of a sample panel, as a host answers it (-1 for another name).
inline int SamplePanelType(const CString& panel)
{
    if (panel.CompareNoCase(kSampleTextPanel) == 0)
        return 4;
    if (panel.CompareNoCase(kSampleGraphicPanel) == 0)
        return 8;
    if (panel.CompareNoCase(kSampleLanguagePanel) == 0)
        return 9;
    return -1;
}

namespace point_mix_detail {

// A copy through the point's own archive, as a write and a read would make it.
inline std::unique_ptr<CKSPointRec> CopyPoint(CKSPointRec& original)
{
    auto point = std::make_unique<CKSPointRec>();
    CMemFile file;
    {
        CArchive store(&file, CArchive::store);
        original.Serialize(store);
    }
    file.SeekToBegin();
    CArchive load(&file, CArchive::load);
    point->Serialize(load);
    return point;
}

inline void AddAlarmEvent(CKSPointRec& point, CThreshHold::EType condition, double value, CAction* first,
                          CAction* second)
{
    auto event = std::make_unique<CKSEvent>();
    event->m_Thresholds.Add(new CThreshHold(condition, value));
    event->m_Actions.Add(first);
    event->m_Actions.Add(second);
    point.m_Events.Add(event.release());
}

// Two events (high and low, each raising an alarm), and on every other point a third
// (a change that raises a printed alarm and drives a value out).
inline void SetAlarmEvents(CKSPointRec& point, bool third)
{
    point.m_Events.RemoveAll();
    const CString tag = point.m_TagName;
    AddAlarmEvent(point, CThreshHold::eGreater, 90, new CAction(CAction::eRaiseAlarm, tag + " high"),
                  new CAction(CAction::eLogEvent, tag + " high logged"));
    AddAlarmEvent(point, CThreshHold::eLess, 10, new CAction(CAction::eRaiseAlarm, tag + " low"),
                  new CAction(CAction::eScreen, "Alarms"));
    if (third)
        AddAlarmEvent(point, CThreshHold::eChanged, 0, new CAction(CAction::eRaisePrintAlarm, tag + " changed"),
                      new CDriveoutAction(CAction::eDriveOut, "Mixer", 1));
}

// The sample's points that a mix copies in turn, read from a sample project made in
// `folder`; without the internal points where a panel's limit on them would refuse
// the copies (an import).
inline std::vector<std::unique_ptr<CKSPointRec>> MixPattern(EPointMix mix, const std::string& folder,
                                                            bool withInternal)
{
    const std::string path = folder + "/sample.mdb";
    CreateSampleProject(path.c_str());
    CDaoDatabase* sample = nullptr;
    KSDBRecordList read;
    KSDBConnectToDatabase(sample, path.c_str());
    KSDBReadRecords(sample, read, RUNTIME_CLASS(CKSPointRec), nullptr, nullptr, nullptr, nullptr);
    KSDBDisconnectFromDatabase(sample);
    std::vector<std::unique_ptr<CKSPointRec>> pattern;
    while (!read.IsEmpty()) {
        std::unique_ptr<CKSPointRec> point(static_cast<CKSPointRec*>(read.RemoveHead()));
        if (point->IsSystem() || (!withInternal && point->IsInternal()))
            continue;
        if (mix == EPointMix::eLongNumbers && !CKSPointRec::IsNumberType(point->GetDataType()))
            continue;
        if (mix == EPointMix::eGraphicEvents && point->m_PanelName != kSampleGraphicPanel)
            continue;
        if (mix == EPointMix::eLongNumbers)
            point->m_Description = point->m_Description +
                                   ", measured at the line's second station and shown on the operator's overview "
                                   "with its unit, limits and the time of its last change";
        if (mix == EPointMix::eGraphicEvents)
            SetAlarmEvents(*point, pattern.size() % 2 == 0);
        pattern.push_back(std::move(point));
    }
    return pattern;
}

}  // namespace point_mix_detail

// Writes `count` points of the mix into db (in batches of 10,000, one transaction
// each); `folder` takes the sample project they are made from.
inline void WritePointMix(CDaoDatabase* db, EPointMix mix, unsigned count, const std::string& folder,
                          bool withInternal = true)
{
    auto pattern = point_mix_detail::MixPattern(mix, folder, withInternal);
    if (pattern.empty())
        return;
    KSDBRecordList list;
    auto flush = [&] {
        KSDBWriteRecords(db, list, RUNTIME_CLASS(CKSPointRec), nullptr, nullptr);
        while (!list.IsEmpty())
            delete list.RemoveHead();
    };
    for (unsigned i = 0; i < count; ++i) {
        CKSPointRec& original = *pattern[i % pattern.size()];
        std::unique_ptr<CKSPointRec> point = point_mix_detail::CopyPoint(original);
        // The number first, so that the tag order is the order of writing: a sheet's
        // order by tag then walks the table as a plain read does, not across it.
        CString prefix;
        prefix.Format("M%06u_", i);
        point->m_TagName = prefix + original.m_TagName.Left(20 - prefix.GetLength());
        if (mix == EPointMix::eLongNumbers) {
            // A scaling of the point's own: no two neighbours alike.
            point->m_Scaling.m_bUsed = 1;
            point->m_Scaling.m_pScaling = std::make_unique<SPointScaling>();
            SPointScaling& s = *point->m_Scaling.m_pScaling;
            s.m_EL = 0;
            s.m_EU = 4000 + i % 977;
            s.m_IL = -static_cast<double>(i % 13);
            s.m_IU = 100 + (i % 251) * 0.5;
        }
        list.AddTail(point.release());
        if (list.GetCount() == 10000)
            flush();
    }
    flush();
}
