// Point events: threshold conditions, the simple form, packed bytes with their
// reference captions, reading back, and the archive through the classes' names.
#include "records/KSEvent.h"
#include "records/KSPanelRec.h"
#include "records/KSPointRec.h"
#include "records/KSScreenRec.h"
#include "screenobjects/FunctionKeys.h"
#include "screenobjects/ShapeItems.h"
#include "screenobjects/TextItems.h"
#include "screenobjects/tests/ScreenTestSupport.h"

#include <gtest/gtest.h>

#include "toolmere/ObjectUtils.h"

#include <algorithm>
#include <functional>
#include <string>

using namespace screentest;

// An action class of a module of its own, which the events' walk does not know: a point
// holding one reads its events the full way.
class CEventsTestAction : public CAction {
    // The serial macros give the class a name in the archive and a way to be made from that name,
    // which a load through CArchive depends on. IMPLEMENT_SERIAL below must name the same class
    // and base.
    DECLARE_SERIAL(CEventsTestAction)
public:
    // A load first makes the object with this default constructor and then calls Serialize on it,
    // so the constructor must stay free of arguments. The type and name set here are then
    // overwritten from the archive.
    CEventsTestAction() : CAction(eLogEvent, "module") {}
    void Serialize(CArchive& ar) override
    {
        // The base part goes first in both directions. Storing and loading must keep the same
        // order, or m_Extra would be read out of the bytes of the base part.
        CAction::Serialize(ar);
        if (ar.IsStoring())
            ar << m_Extra;
        else
            ar >> m_Extra;
    }
    DWORD m_Extra = 0;
};
IMPLEMENT_SERIAL(CEventsTestAction, CAction, 1)

namespace {

std::unique_ptr<CKSPointRec> Owner(int panelType = 7)
{
    auto point = std::make_unique<CKSPointRec>();
    point->m_TagName = "Level";
    point->m_PanelName = "Line 1";
    point->m_PanelType = panelType;
    return point;
}

// Without a resolver both the callback and its context are null, so the event is packed with no
// references asked for. With one, the same pointer is the context that Callback gets back.
Bytes PackEvent(CKSEvent& event, CKSRecord* owner, Resolver* resolver = nullptr)
{
    CMemFile file;
    event.Pack(owner, file, resolver ? &Resolver::Callback : nullptr, resolver);
    return FileBytes(file);
}

bool UnPackEvent(const Bytes& bytes, CKSEvent& event, CKSRecord* owner, Resolver* resolver)
{
    // CMemFile attaches to a writable buffer and does not copy it, so the const bytes are copied
    // first. The copy is declared before the file and so outlives it.
    Bytes copy = bytes;
    CMemFile file(copy.data(), static_cast<UINT>(copy.size()));
    return event.UnPack(owner, file, resolver ? &Resolver::Callback : nullptr, resolver);
}

// Both comparisons are strict: at the limit of 5.0 neither greater nor less is broken. Equality
// takes no tolerance, since 5.0000001 does not count as 5.0, and a type outside the four named
// ones is not broken.
TEST(PointEvents, ThresholdsBreakByType)
{
    struct Case {
        CThreshHold::EType type;
        double value;
        bool broken;
    } const cases[] = {
        {CThreshHold::eEqual, 5.0, true},    {CThreshHold::eEqual, 5.0000001, false},
        {CThreshHold::eGreater, 5.0, false}, {CThreshHold::eGreater, 6.0, true},
        {CThreshHold::eLess, 4.0, true},     {CThreshHold::eLess, 5.0, false},
        {CThreshHold::eChanged, -1e9, true}, {static_cast<CThreshHold::EType>(4), 5.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.value));
        // The limit is 5.0 in each case. Only the type and the value tested against it change.
        EXPECT_EQ(CThreshHold(c.type, 5.0).IsBroken(c.value), c.broken);
    }
}

TEST(PointEvents, ActionFactoryMakesTheClassOfTheType)
{
    for (LONG type = 0; type <= 11; ++type) {
        // CreateObj hands over a new object that the caller must delete, hence the unique_ptr.
        std::unique_ptr<CAction> action(CAction::CreateObj(static_cast<CAction::EType>(type)));
        const char* expected = type == 2 ? "CDriveoutAction" : type == 6 ? "CScriptAction" : "CAction";
        // The class is checked by its runtime name because the pointer is a plain CAction in every
        // case. Types 2 and 6 carry extra data, a drive value and script parameters, and so get
        // classes of their own.
        EXPECT_STREQ(action->GetRuntimeClass()->m_lpszClassName, expected) << type;
        EXPECT_EQ(action->GetKSIdentifier(), type);
    }
}

// A simple action and an event with one action and one threshold are two forms of the same thing.
// The action's m_Value becomes the limit of an equality threshold, so 3.5 here means "when the
// value is 3.5, drive Valve to 10".
TEST(PointEvents, SimpleFormRoundTrips)
{
    SAction drive;
    drive.m_Type = 2;
    drive.m_Name = "Valve";
    drive.m_Value = 3.5;
    // The drive value is held through a pointer, which lets an action without one leave it null.
    // Type 2 needs it.
    drive.m_pDriveValue = std::make_unique<double>(10.0);
    CKSEvent event(&drive);
    ASSERT_EQ(event.m_Actions.GetSize(), 1);
    ASSERT_EQ(event.m_Thresholds.GetSize(), 1);
    EXPECT_EQ(event.m_Thresholds[0]->m_Type, CThreshHold::eEqual);
    EXPECT_TRUE(event.m_Actions[0]->IsKindOf(RUNTIME_CLASS(CDriveoutAction)));

    // The way back must recover all four parts, among them the trigger value from the threshold
    // and the drive value from the action's own class.
    SAction back;
    ASSERT_TRUE(event.GetAction(&back));
    EXPECT_EQ(back.m_Type, 2);
    EXPECT_EQ(back.m_Name, "Valve");
    EXPECT_EQ(back.m_Value, 3.5);
    ASSERT_TRUE(back.m_pDriveValue);
    EXPECT_EQ(*back.m_pDriveValue, 10.0);
    EXPECT_TRUE(event.IsCompatable(EScreenType::eText20x2));

    // A second action ends the simple form, as SAction has room for one. The plain text panel then
    // refuses the event, while the keypad variant of the same size still takes it.
    event.m_Actions.Add(new CAction(CAction::eScreen, "Main"));
    EXPECT_FALSE(event.GetAction(&back));
    EXPECT_FALSE(event.IsCompatable(EScreenType::eText20x4));
    EXPECT_TRUE(event.IsCompatable(EScreenType::eText20x4Keypad));

    // One action and one threshold are not enough for the simple form. Raising an alarm is type 3,
    // so the type alone rules this event out.
    CKSEvent alarm;
    alarm.m_Actions.Add(new CAction(CAction::eRaiseAlarm, "Too high"));
    alarm.m_Thresholds.Add(new CThreshHold(CThreshHold::eEqual, 1));
    EXPECT_FALSE(alarm.GetAction(&back)) << "only types 0 to 2 have a simple form";
    EXPECT_FALSE(alarm.IsCompatable(EScreenType::eNone));
    EXPECT_EQ(alarm.GetAlarmCount(), 1u);
}

// The packed form is a DWORD action count, then a WORD type and the text of the action, then a
// DWORD threshold count, and for the threshold one type byte and a float.
TEST(PointEvents, PackedRaiseAlarmEvent)
{
    auto owner = Owner();
    CKSEvent event;
    event.m_Actions.Add(new CAction(CAction::eRaiseAlarm, "High"));
    // The limit is a double in memory but a 4-byte float when packed. 2.5 is exact in both, so the
    // expected bytes do not depend on rounding.
    event.m_Thresholds.Add(new CThreshHold(CThreshHold::eGreater, 2.5));
    Bytes expected;
    AppendDword(expected, 1);
    AppendWord(expected, 3);
    AppendText(expected, "High");
    AppendDword(expected, 1);
    Append(expected, {2});
    AppendFloat(expected, 2.5f);
    EXPECT_EQ(PackEvent(event, owner.get()), expected);
}

// The number in a caption counts references and not actions. The log action refers to nothing and
// is passed over, so the copy action, fourth in the list, is announced as "Action 2".
TEST(PointEvents, ReferenceCaptionsCountWithinOneEvent)
{
    auto owner = Owner();
    CKSEvent event;
    event.m_Actions.Add(new CAction(CAction::eScreen, "Main"));
    event.m_Actions.Add(new CAction(CAction::eLogEvent, "logged"));
    event.m_Actions.Add(new CDriveoutAction(CAction::eDriveOut, "Valve", 4.0));
    event.m_Actions.Add(new CAction(CAction::eCopyValue, "Copy"));
    // The threshold is there for the way back: an event that has actions but no threshold is
    // refused when read, unless it polls always.
    event.m_Thresholds.Add(new CThreshHold(CThreshHold::eChanged, 0));
    Resolver resolver;
    // The second pass shows that the count starts again with each event. A counter that ran on
    // would announce the first screen as "Action 3".
    for (int pass = 0; pass < 2; ++pass) {
        resolver.calls.clear();
        const Bytes bytes = PackEvent(event, owner.get(), &resolver);
        ASSERT_EQ(resolver.calls.size(), 3u);
        EXPECT_EQ(resolver.calls[0].caption, "Action 0, type-Trigger screen");
        EXPECT_EQ(resolver.calls[1].caption, "Action 1, type-Drive out");
        EXPECT_EQ(resolver.calls[2].caption, "Action 2, type-Copy value");
        // A screen is looked up by its own name and the name of the owner's panel, so the owner
        // has to have its panel name before packing.
        EXPECT_EQ(resolver.calls[0].keys, (std::vector<std::string>{"Main", "Line 1"}));
        EXPECT_EQ(resolver.calls[1].type, SRecID::ePoint);

        CKSEvent back;
        // Cleared again so that the last check of the pass sees the calls made by reading and not
        // those left from packing.
        resolver.calls.clear();
        ASSERT_TRUE(UnPackEvent(bytes, back, owner.get(), &resolver));
        ASSERT_EQ(back.m_Actions.GetSize(), 4);
        EXPECT_EQ(back.m_Actions[0]->m_Name, "Main");
        EXPECT_EQ(back.m_Actions[1]->m_Name, "logged");
        // The cast relies on the reader having made a CDriveoutAction for type 2, as the factory
        // test requires.
        EXPECT_EQ(static_cast<CDriveoutAction*>(back.m_Actions[2])->m_DriveValue, 4.0);
        EXPECT_EQ(back.m_Actions[3]->m_Name, "Copy");
        EXPECT_EQ(resolver.calls.back().caption, "Action 2, type-Copy value");
    }
}

// A script action is written as its type 6, a reference made of a type word and a DWORD id, and
// one zero byte. The threshold part follows as for any other event.
TEST(PointEvents, UnresolvedScriptPacksItsReferenceAndAZeroByte)
{
    auto owner = Owner();
    CKSEvent event;
    // Neither the name "Startup" nor the parameters "1,2" appear in the expected bytes. With a
    // resolver the name is replaced by the reference.
    event.m_Actions.Add(new CScriptAction(CAction::eRunScript, "Startup", "1,2"));
    event.m_Thresholds.Add(new CThreshHold(CThreshHold::eEqual, 1));
    Resolver resolver;
    const Bytes bytes = PackEvent(event, owner.get(), &resolver);
    Bytes expected;
    AppendDword(expected, 1);
    AppendWord(expected, 6);
    AppendWord(expected, SRecID::eScript);
    AppendDword(expected, 1);
    Append(expected, {0});
    AppendDword(expected, 1);
    Append(expected, {0});
    AppendFloat(expected, 1.0f);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(resolver.calls.at(0).caption, "Action 0, type-Run Script");
}

// An event is read successfully when it has at least one action and one threshold. Polling always
// is the exception that needs no threshold, while polling once is not.
TEST(PointEvents, ReadingNeedsActionsAndThresholdsUnlessPollAlways)
{
    auto owner = Owner();
    struct Case {
        CAction::EType action;
        bool withThreshold;
        bool read;
    } const cases[] = {
        {CAction::eRaiseAlarm, true, true},
        {CAction::eRaiseAlarm, false, false},
        {CAction::ePollAlways, false, true},
        {CAction::ePollOnce, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        CKSEvent event;
        // The event's array takes over the object that the factory made, so nothing here deletes
        // it.
        event.m_Actions.Add(CAction::CreateObj(c.action));
        if (c.withThreshold)
            event.m_Thresholds.Add(new CThreshHold);
        CKSEvent back;
        EXPECT_EQ(UnPackEvent(PackEvent(event, owner.get()), back, owner.get(), nullptr), c.read);
    }
    // A reference that cannot be named drops its action.
    CKSEvent event;
    // This event would pass on its own, having an action and a threshold. It is packed without a
    // resolver and read with one that finds no name, which leaves the failure to the reading side.
    event.m_Actions.Add(new CAction(CAction::eScreen, "Main"));
    event.m_Thresholds.Add(new CThreshHold);
    Resolver unresolved;
    unresolved.unresolved = true;
    CKSEvent back;
    // The dropped action leaves the event with none, and that is what makes the read report
    // failure.
    EXPECT_FALSE(UnPackEvent(PackEvent(event, owner.get()), back, owner.get(), &unresolved));
    EXPECT_EQ(back.m_Actions.GetSize(), 0);
    // The thresholds are read even after the action was dropped. Stopping early would leave the
    // file in the middle of the event, and whatever follows would be read from the wrong place.
    EXPECT_EQ(back.m_Thresholds.GetSize(), 1);
}

// Numbers are written with up to ten significant digits and no trailing zeros: a third gives
// 0.3333333333 and 0.1 stays 0.1.
TEST(PointEvents, FieldTextsAndDumpLines)
{
    CKSEvent event;
    event.m_Actions.Add(new CDriveoutAction(CAction::eDriveOut, "Valve", 0.1));
    event.m_Actions.Add(new CScriptAction(CAction::eRunScript, "Run", "a,b"));
    event.m_Thresholds.Add(new CThreshHold(CThreshHold::eLess, 1.0 / 3));
    CStringArray fields;
    event.GetFieldData(fields);
    // The field texts hold names, parameters and numbers alone, with the actions before the
    // thresholds.
    EXPECT_EQ(Lines(fields), (std::vector<std::string>{"Valve", "0.1", "Run", "a,b", "0.3333333333"}));
    CStringArray lines;
    event.DumpData(lines);
    // The dump puts the same texts under count and type lines. The spelling "Threshhold" is part
    // of the output, so correcting it in the code changes what this test expects.
    EXPECT_EQ(Lines(lines), (std::vector<std::string>{"Number Of Actions='2'", "Action Type='2'", "Valve", "0.1",
                                                      "Action Type='6'", "Run", "a,b", "Number Of Threshholds='1'",
                                                      "Threshhold Type='3'", "0.3333333333"}));
}

// MFC writes a class name as plain text the first time the class appears in an archive, so the
// names can be searched for in the bytes. Renaming a class would stop existing archives from
// loading.
TEST(PointEvents, ArchiveKeepsEveryClass)
{
    CKSEvent event;
    event.m_Actions.Add(new CDriveoutAction(CAction::eDriveOut, "Valve", 7.25));
    event.m_Actions.Add(new CScriptAction(CAction::eRunScript, "Run", "x"));
    event.m_Actions.Add(new CAction(CAction::ePollOnce, "once"));
    event.m_Thresholds.Add(new CThreshHold(CThreshHold::eGreater, -2));
    const Bytes bytes = ArchiveObject(&event);
    const std::string text(bytes.begin(), bytes.end());
    for (const char* name : {"CKSEvent", "CDriveoutAction", "CScriptAction", "CAction", "CThreshHold"})
        EXPECT_NE(text.find(name), std::string::npos) << name;
    auto object = LoadObject(bytes);
    auto* back = dynamic_cast<CKSEvent*>(object.get());
    // The assertion must come before the checks below, as the cast gives null when the archive
    // held some other class.
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->m_Actions.GetSize(), 3);
    EXPECT_EQ(static_cast<CDriveoutAction*>(back->m_Actions[0])->m_DriveValue, 7.25);
    EXPECT_EQ(static_cast<CScriptAction*>(back->m_Actions[1])->m_Parameters, "x");
    EXPECT_EQ(back->m_Actions[2]->m_Type, CAction::ePollOnce);
    EXPECT_EQ(back->m_Thresholds[0]->m_Value, -2);
}

// An archive that hands one object to two owners (both would delete it) is
// damaged, wherever in the archive the two owners sit.
TEST(PointEvents, ArchiveGivesNoObjectToTwoOwners)
{
    // Each case builds its owners, archives them while both hold the object, and then takes it
    // away from one of them so that the cleanup of the record deletes it once.
    struct Case {
        const char* what;
        std::function<Bytes()> archive;  // stores owners that share one object, then lets it go
    };
    const Case cases[] = {
        {"two point events sharing one action",
         [] {
             CKSPointRec point;
             point.m_PanelType = 7;  // a panel that keeps whole events
             auto* action = new CAction(CAction::eLogEvent, "shared");
             point.m_Events.Add(new CKSEvent);
             point.m_Events.Add(new CKSEvent);
             point.m_Events[0]->m_Actions.Add(action);
             point.m_Events[1]->m_Actions.Add(action);
             // The archive writes the action in full once and an index to it the second time.
             // Loading that index gives the same pointer again, and both events would come to hold
             // it.
             const Bytes bytes = ArchiveObject(&point);
             point.m_Events[1]->m_Actions.CObArray::RemoveAll();  // without deleting
             return bytes;
         }},
        {"two ports sharing one device",
         [] {
             CKSPanelRec panel;
             auto* device = new CDeviceData;
             panel.m_Ports.Add(new CPortData);
             panel.m_Ports.Add(new CPortData);
             panel.m_Ports[0]->m_Devices.AddTail(device);
             panel.m_Ports[1]->m_Devices.AddTail(device);
             const Bytes bytes = ArchiveObject(&panel);
             panel.m_Ports[1]->m_Devices.RemoveHead();  // hands it back, undeleted
             return bytes;
         }},
        {"a key in a screen's list and in a touch item",
         [] {
             CKSScreenRec screen;
             auto* key = new CFNGotoScreen(CFunctionKey::eF2, "Main");
             screen.m_Objects.AddTail(key);
             screen.m_Objects.AddTail(new CTouchObjData(CRect(0, 0, 4, 4), key));
             const Bytes bytes = ArchiveObject(&screen);
             // The key was added first, so it is the head of the list. Once it is taken off, the
             // touch item is its one remaining holder.
             screen.m_Objects.RemoveHead();
             return bytes;
         }},
        {"two dynamic bitmaps sharing an entry",
         [] {
             CKSScreenRec screen;
             auto* entry = new CDynItem("Lamp", 1);
             auto* first = new CDynamicBitmapObjData("P1");
             auto* second = new CDynamicBitmapObjData("P2");
             first->m_lstItems.AddTail(entry);
             second->m_lstItems.AddTail(entry);
             screen.m_Objects.AddTail(first);
             screen.m_Objects.AddTail(second);
             // The bytes have to be taken here, while both bitmaps still list the entry. After the
             // second is cleared there would be nothing shared to store.
             const Bytes bytes = ArchiveObject(&screen);
             second->Clear();
             return bytes;
         }},
    };
    for (const Case& c : cases) {
        const Bytes bytes = c.archive();
        // The archives are well formed byte by byte, so the refusal has to come from noticing the
        // second owner while loading.
        EXPECT_EQ(ErrorOf([&] { LoadObject(bytes); }), "archive") << c.what;
    }
}

// ---- a point's events kept as read ------------------------------------------------

// A point of an event panel with `events` events of every action class (names past any
// small-string room), stored by itself as a record's blob is.
std::unique_ptr<CKSPointRec> PointWithEvents(int events)
{
    auto point = Owner();
    point->m_DeviceName = "Plc1";
    // The message and the alarm are stored behind the events. They show whether a reader that
    // passed over the events stopped at the right byte.
    point->m_Messages.Add("after the events");
    point->m_MessageAlarms.Add(2);
    for (int e = 0; e < events; ++e) {
        auto* event = new CKSEvent;
        // The lengths grow by nine: 10, 19, 28 and so on, up to 64 for the seventh event. The
        // damage test finds the first of them by its ten letters.
        event->m_Actions.Add(new CAction(CAction::eRaiseAlarm, CString('a', 10 + e * 9)));
        // The second action goes by the remainder: event 0 has the alarm alone, event 1 adds a
        // script, event 2 a drive-out, and event 3 starts over.
        if (e % 3 == 1)
            event->m_Actions.Add(new CScriptAction(CAction::eRunScript, "Count", "1, 2.5"));
        if (e % 3 == 2)
            event->m_Actions.Add(new CDriveoutAction(CAction::eDriveOut, "Target", e * 0.25));
        event->m_Thresholds.Add(new CThreshHold(CThreshHold::eGreater, 90 + e));
        // Event 1 is left with one threshold while the others have two, so a reader that assumed a
        // fixed count would lose its place.
        if (e != 1)
            event->m_Thresholds.Add(new CThreshHold(CThreshHold::eLess, e));
        point->m_Events.Add(event);
    }
    return point;
}

// The same bytes read from a file that is read through the archive's buffer: the
// events are made at the read, as every reader made them before they were kept.
void LoadPointMade(const Bytes& bytes, CKSPointRec& point)
{
    CMemFile file;
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    // Writing leaves the position at the end of the file. Without the seek the archive would find
    // nothing to read.
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    point.Serialize(ar);
}

// Reaching an event through the array turns kept bytes into objects, so this call changes the
// state of the point. Check IsArchived before calling it where the kept state matters.
std::vector<std::string> EventLines(CKSPointRec& point)
{
    std::vector<std::string> lines;
    for (INT_PTR i = 0; i < point.m_Events.GetSize(); ++i) {
        CStringArray dump;
        point.m_Events[i]->DumpData(dump);
        for (INT_PTR l = 0; l < dump.GetSize(); ++l)
            lines.emplace_back(dump[l].GetString());
    }
    return lines;
}

// A point read and stored again gives its bytes back whether its events were left as
// read, made into objects, or changed (then the change is what reads back); the count
// and the poll rule need no objects.
TEST(PointEvents, KeptEventsStoreBackByteForByte)
{
    // Zero is the case with nothing to keep, for which IsArchived stays false. Three is the first
    // count that holds all the action classes.
    for (int events : {0, 1, 2, 3, 7}) {
        SCOPED_TRACE(events);
        auto original = PointWithEvents(events);
        const Bytes bytes = SerializeObject(*original);
        const std::vector<std::string> expected = EventLines(*original);

        CKSPointRec untouched;
        untouched.m_PanelType = 7;
        ASSERT_NO_THROW(LoadSerialized(bytes, untouched));
        EXPECT_EQ(untouched.m_Events.IsArchived(), events > 0);
        // The count has to come from the kept bytes. If asking for it made the objects, the second
        // IsArchived check below would fail.
        EXPECT_EQ(untouched.m_Events.GetSize(), events);
        EXPECT_EQ(SerializeObject(untouched), bytes);
        EXPECT_EQ(untouched.m_Events.IsArchived(), events > 0);  // storing made nothing

        CKSPointRec made;
        ASSERT_NO_THROW(LoadSerialized(bytes, made));
        EXPECT_EQ(EventLines(made), expected);
        EXPECT_FALSE(made.m_Events.IsArchived());
        EXPECT_EQ(SerializeObject(made), bytes);

        CKSPointRec fromBuffer;
        ASSERT_NO_THROW(LoadPointMade(bytes, fromBuffer));
        EXPECT_FALSE(fromBuffer.m_Events.IsArchived());
        EXPECT_EQ(EventLines(fromBuffer), expected);

        CKSPointRec changed;
        ASSERT_NO_THROW(LoadSerialized(bytes, changed));
        // Added first so that index 0 exists even when the point was read with no events. In that
        // case the action below goes into this new event.
        changed.m_Events.Add(new CKSEvent);
        changed.m_Events.GetAt(0)->m_Actions.Add(new CAction(CAction::eLogEvent, "changed"));
        CKSPointRec back;
        ASSERT_NO_THROW(LoadSerialized(SerializeObject(changed), back));
        EXPECT_EQ(back.m_Events.GetSize(), events + 1);
        // The new event has an action but no threshold. The archive keeps it all the same, unlike
        // the packed form, whose reader would refuse it.
        EXPECT_EQ(EventLines(back), EventLines(changed));
        EXPECT_EQ(back.m_Messages.GetSize(), 1);
        EXPECT_EQ(back.m_MessageAlarms.GetSize(), 1);
    }
}

// Gives the cause of the archive exception that the read throws, or none if it returns normally.
// Exceptions of other types pass through.
template <class F>
int ArchiveCause(F&& read)
{
    try {
        read();
    } catch (CArchiveException* e) {
        // MFC throws the exception by pointer and the catcher has to delete it, so the cause is
        // copied out first.
        const int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return CArchiveException::none;
}

// A damaged events part is refused at the read, as the read that makes the objects
// refuses it, so that the objects made later from the kept bytes cannot fail.
TEST(PointEvents, DamagedKeptEventsAreRefusedAtTheRead)
{
    auto original = PointWithEvents(3);
    const Bytes bytes = SerializeObject(*original);
    const std::string text(bytes.begin(), bytes.end());
    // A text that is not found is recorded as a failure and gives 0. A fatal assertion cannot be
    // used here, because the lambda returns a value.
    auto at = [&](const char* what, size_t from = 0) {
        const size_t found = text.find(what, from);
        EXPECT_NE(found, std::string::npos) << what;
        return found == std::string::npos ? 0 : found;
    };
    // Each class is archived as its new-class tag (2 bytes), schema (2), name length (2)
    // and name; the events' count (2) comes before the first.
    const size_t eventClass = at("CKSEvent");
    // The tag before this class is replaced in two cases. 0x8030 has the class bit set and asks
    // for class 48, which was not mapped. Tag 2 is the first event itself, since null takes 0 and
    // the event's class takes 1.
    const size_t script = at("CScriptAction");
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
    } const cases[] = {
        {"a class name nobody registered", [&](Bytes& b) { b[eventClass] = 'X'; }},
        {"a count past the bytes", [&](Bytes& b) { b[eventClass - 8] = 0x40; }},
        {"a text longer than the rest", [&](Bytes& b) { b[at("aaaaaaaaaa") - 1] = 0xFF; }},
        {"a reference to a class index not mapped", [&](Bytes& b) { b[script - 6] = 0x30; b[script - 5] = 0x80; }},
        {"a reference to the event in an action's place", [&](Bytes& b) { b[script - 6] = 0x02; b[script - 5] = 0; }},
        {"a null event", [&](Bytes& b) { b[eventClass - 6] = 0; b[eventClass - 5] = 0; }},
        {"cut short in the events", [&](Bytes& b) { b.resize(at("CThreshHold")); }},
    };
    for (const Case& c : cases) {
        // Each case damages a fresh copy, so the offsets found in the undamaged bytes stay right.
        Bytes damaged = bytes;
        c.damage(damaged);
        CKSPointRec kept, made;
        const int keptCause = ArchiveCause([&] { LoadSerialized(damaged, kept); });
        const int madeCause = ArchiveCause([&] { LoadPointMade(damaged, made); });
        EXPECT_NE(keptCause, CArchiveException::none) << c.what;
        // The test does not fix which cause is given, but both ways of reading must give the same
        // one.
        EXPECT_EQ(keptCause, madeCause) << c.what;
        // A refused read must leave no events behind, neither kept bytes nor a part of the
        // objects.
        EXPECT_EQ(kept.m_Events.GetSize(), 0) << c.what;
    }
}

// An action class the walk does not know is read the full way from where the events
// began: the point holds the objects, and stores the same bytes.
TEST(PointEvents, UnknownActionClassIsReadTheFullWay)
{
    auto original = PointWithEvents(2);
    auto* own = new CEventsTestAction;
    own->m_Extra = 77;
    // Event 1 already has an alarm and a script action, so this one becomes the third, at index 2.
    original->m_Events.GetAt(1)->m_Actions.Add(own);
    const Bytes bytes = SerializeObject(*original);
    CKSPointRec point;
    ASSERT_NO_THROW(LoadSerialized(bytes, point));
    // Asked before GetAt is used, since reaching an event makes the objects anyway and would hide
    // whether the read had made them.
    EXPECT_FALSE(point.m_Events.IsArchived());
    ASSERT_EQ(point.m_Events.GetSize(), 2);
    ASSERT_EQ(point.m_Events.GetAt(1)->m_Actions.GetSize(), 3);
    auto* back = dynamic_cast<CEventsTestAction*>(point.m_Events.GetAt(1)->m_Actions.GetAt(2));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_Extra, 77u);
    EXPECT_EQ(point.m_Messages.GetSize(), 1);  // what follows the events read from its place
    EXPECT_EQ(SerializeObject(point), bytes);
}

// A copy of a point whose events were never made carries them over, as bytes or as
// objects, and each point's events are its own.
TEST(PointEvents, CopyOfAPointWithKeptEvents)
{
    auto original = PointWithEvents(3);
    const Bytes bytes = SerializeObject(*original);
    const std::vector<std::string> expected = EventLines(*original);
    CKSPointRec point;
    ASSERT_NO_THROW(LoadSerialized(bytes, point));
    // A precondition for the rest: if the events were already objects here, the test would say
    // nothing about copying kept ones.
    ASSERT_TRUE(point.m_Events.IsArchived());

    std::unique_ptr<CKSPointRec> clone(static_cast<CKSPointRec*>(CloneObject(&point)));
    ASSERT_NE(clone, nullptr);
    // Cloning must leave the source as it was, with its events still kept as bytes.
    EXPECT_TRUE(point.m_Events.IsArchived());
    EXPECT_EQ(clone->m_Events.GetSize(), 3);
    EXPECT_EQ(SerializeObject(*clone), bytes);
    EXPECT_EQ(clone->m_PollAlways, point.m_PollAlways);
    // Reaching the action makes the clone's objects from its own bytes. The next check would find
    // this name in the original if the two shared anything.
    clone->m_Events.GetAt(0)->m_Actions.GetAt(0)->m_Name = "the clone's";
    EXPECT_EQ(EventLines(point), expected);  // the original's own objects, unchanged

    CKSPointRec assigned;
    // The panel type is set before assigning because it decides how many events are taken. A
    // simple panel would keep the first alone.
    assigned.m_PanelType = 7;
    CKSPointRec source;
    ASSERT_NO_THROW(LoadSerialized(bytes, source));
    ASSERT_TRUE(assigned.AssignEvents(source.m_Events));
    EXPECT_EQ(EventLines(assigned), expected);
    EXPECT_EQ(EventLines(source), expected);
}

// Where the archive has mapped objects before the point (a point archived as an
// object), its events are made at the read; bytes kept from an empty map take their
// indices when stored, so that an object archived after them is referred to rightly.
TEST(PointEvents, KeptEventsKeepTheArchiveNumbering)
{
    auto original = PointWithEvents(2);
    // Here the point's class and the point itself take indices 1 and 2, so its first event class
    // is 3. Bytes numbered from an empty map would start at 1 and refer to the wrong entries.
    auto object = LoadObject(ArchiveObject(original.get()));
    auto* asObject = dynamic_cast<CKSPointRec*>(object.get());
    ASSERT_NE(asObject, nullptr);
    EXPECT_FALSE(asObject->m_Events.IsArchived());
    EXPECT_EQ(EventLines(*asObject), EventLines(*original));

    CKSPointRec point;
    ASSERT_NO_THROW(LoadSerialized(SerializeObject(*original), point));
    ASSERT_TRUE(point.m_Events.IsArchived());
    CThreshHold after(CThreshHold::eLess, 4);
    CMemFile file;
    {
        // The archive is closed at the end of this block, which writes out its buffer. Only then
        // does the file hold all the bytes.
        CArchive ar(&file, CArchive::store);
        point.Serialize(ar);
        // The first write refers back to the threshold class already used in the events, and the
        // second to the object just written. Both indices come out wrong if the stored events are
        // not counted in the map.
        ar << static_cast<const CObject*>(&after) << static_cast<const CObject*>(&after);
    }
    Bytes both = FileBytes(file);
    CMemFile in(both.data(), static_cast<UINT>(both.size()));
    CArchive ar(&in, CArchive::load);
    CKSPointRec back;
    back.Serialize(ar);
    CObject* first = nullptr;
    CObject* second = nullptr;
    ar >> first >> second;
    // Both pointers are expected to be the same object, so just one of them is given an owner.
    std::unique_ptr<CObject> owned(first);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(static_cast<CThreshHold*>(first)->m_Value, 4);
    EXPECT_EQ(EventLines(back), EventLines(*original));
}

}  // namespace
