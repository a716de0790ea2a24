// The screen document: its list operations over the attached screen, the
// notices to its window, and nothing changed while the screen runs.
#include "VistrelDoc.h"
#include "common/tests/ListText.h"

#include "records/KSScreenRec.h"

#include <gtest/gtest.h>

namespace {

using namespace listtext;

class CFakeSite : public CVistrelDocSite {
public:
    void DocumentModified() override { ++modified; }
    void FillSummary() override { ++summaries; }
    bool IsTestMode() const override { return testMode; }
    int modified = 0;
    int summaries = 0;
    bool testMode = false;
};

class VistrelDocTest : public ::testing::Test {
protected:
    // The record and the site are handed over before AttachScreen, which takes no arguments of its
    // own.
    void Open(const char* list)
    {
        Fill(screen.m_Objects, list);
        doc.SetRecord(nullptr, &screen);
        doc.SetSite(&site);
        doc.AttachScreen();
    }
    // The qualified call is needed, because this member hides the function of the same name.
    std::string Text() const { return listtext::Text(screen.m_Objects); }
    // Declared before the document, as is the site, so both outlive it: members are destroyed in
    // reverse order.
    CKSScreenRec screen;
    CFakeSite site;
    CVistrelDoc doc;
};

TEST_F(VistrelDocTest, EditsTheAttachedScreen)
{
    Open("R1 R2 R3 K0/8");
    EXPECT_EQ(doc.GetScreen(), &screen);
    doc.ChangeOrder(Element(screen.m_Objects, "R3"), OrderToBack);
    EXPECT_EQ(Text(), "R3 R1 R2 K0/8");
    doc.m_pCurrentObject = Element(screen.m_Objects, "R1");
    doc.RemoveObject(doc.m_pCurrentObject);
    EXPECT_EQ(Text(), "R3 R2 K0/8");
    EXPECT_EQ(doc.m_pCurrentObject, nullptr);  // never left pointing at a deleted object
    // A null operation unbinds the key, so K0/8 disappears here.
    doc.SetFunctionKey(0, nullptr);
    doc.SetFunctionKey(2, new CFunctionKey(COperationObj::eRunScript, CFunctionKey::eF3));
    COperationObj* found = nullptr;
    EXPECT_TRUE(doc.FindFunctionKey(2, &found));
    EXPECT_EQ(Token(found), "K2/14");
    // The earlier search left a pointer in found, so the null below shows that a failed search
    // clears it.
    EXPECT_FALSE(doc.FindFunctionKey(0, &found));
    EXPECT_EQ(found, nullptr);
    // The third string becomes the script of E36. The "1" after it doesn't appear in the list
    // text, so only reading the events back can check it.
    doc.SetScreenEvents("", "", "leave", "1", "", "", "", "");
    doc.SetDriveTimeOut(45);
    // The time-out was set after the events and therefore stands in front of them.
    EXPECT_EQ(Text(), "T45 E36:leave R3 R2 K2/14");
    CString events[8];
    doc.GetScreenEvents(events[0], events[1], events[2], events[3], events[4], events[5], events[6], events[7]);
    EXPECT_EQ(events[2], "leave");
    EXPECT_EQ(events[3], "1");
    EXPECT_EQ(events[0], "");
    DWORD seconds = 0;
    doc.GetDriveTimeOut(seconds);
    EXPECT_EQ(seconds, 45u);
    EXPECT_EQ(site.modified, 0);  // the operations leave the notice to the caller
}

TEST_F(VistrelDocTest, TestModeLeavesTheListAlone)
{
    Open("R1 R2");
    // Set only after the screen is attached. Both calls below get valid elements and would
    // otherwise change the list.
    site.testMode = true;
    doc.RemoveObject(Element(screen.m_Objects, "R1"));
    doc.ChangeOrder(Element(screen.m_Objects, "R2"), OrderToBack);
    EXPECT_EQ(Text(), "R1 R2");
}

TEST_F(VistrelDocTest, SetModifiedTellsTheWindow)
{
    Open("R1");
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(doc.SetModified());
    EXPECT_TRUE(doc.IsModified());
    doc.UpdateSummary();
    EXPECT_EQ(site.modified, 1);
    EXPECT_EQ(site.summaries, 1);
}

TEST(VistrelDoc, WithoutAScreenNothingHappens)
{
    CVistrelDoc doc;
    doc.SetFunctionKey(1, new CFunctionKey(COperationObj::eGotoScreen, CFunctionKey::eF2));  // freed, not leaked
    doc.SetDriveTimeOut(10);
    DWORD seconds = 5;
    doc.GetDriveTimeOut(seconds);
    EXPECT_EQ(seconds, 5u);
    EXPECT_TRUE(doc.SetModified());  // no window to tell
    // A non-null marker that is never dereferenced; it shows that the failed search writes null
    // even without a screen.
    COperationObj* found = reinterpret_cast<COperationObj*>(1);
    EXPECT_FALSE(doc.FindFunctionKey(1, &found));
    EXPECT_EQ(found, nullptr);
}

}  // namespace
