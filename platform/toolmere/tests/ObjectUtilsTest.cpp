// Packing, unpacking, assigning and cloning objects through their Serialize.
#include "toolmere/KSObject.h"
#include "toolmere/ObjectUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Provides a serialisable object with a string and a number for checking PackObject, UnpackObject,
// AssignObjects and CloneObject. All four are judged by what passes through this Serialize, which
// calls the base first and then handles its own fields in the same order for storing and loading.
// COtherSample serves only as an object of a different class.
class CToolSample : public CKSObject {
    DECLARE_SERIAL(CToolSample)
public:
    CToolSample() : CKSObject(3) {}
    CString m_name;
    WORD m_number = 0;
    void Serialize(CArchive& ar) override
    {
        CKSObject::Serialize(ar);
        if (ar.IsStoring())
            ar << m_name << m_number;
        else
            ar >> m_name >> m_number;
    }
};
IMPLEMENT_SERIAL(CToolSample, CKSObject, 1)

class COtherSample : public CKSObject {
    DECLARE_SERIAL(COtherSample)
};
IMPLEMENT_SERIAL(COtherSample, CKSObject, 1)

TEST(ObjectUtils, PackIsTheObjectsOwnSerializeWithoutClassHeader)
{
    CToolSample sample;
    sample.m_name = "Ab";
    sample.m_number = 0x0102;
    CByteArray bytes;
    bytes.Add(0xEE);  // replaced, not appended to
    ASSERT_TRUE(PackObject(&sample, &bytes));
    // Four bytes hold the base's 3, low byte first; then come the text length 2, the two letters,
    // and 0x0102 as 02 01.
    const std::vector<BYTE> expected = {0x03, 0x00, 0x00, 0x00, 0x02, 'A', 'b', 0x02, 0x01};
    EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.end()), expected);

    CToolSample loaded;
    ASSERT_TRUE(UnpackObject(&loaded, &bytes));
    EXPECT_STREQ(loaded.m_name, "Ab");
    EXPECT_EQ(loaded.m_number, 0x0102);
    EXPECT_EQ(loaded.GetLoadedVersion(), 3);

    // Six bytes end after the "A" of a two-letter string, so loading runs out of data and must
    // report failure.
    CByteArray shortBytes;
    for (int i = 0; i < 6; ++i)
        shortBytes.Add(bytes[i]);
    EXPECT_FALSE(UnpackObject(&loaded, &shortBytes));
    EXPECT_FALSE(PackObject(nullptr, &bytes));
}

TEST(ObjectUtils, CloneAndAssignCopyEveryField)
{
    CToolSample source;
    source.m_name = "Pump, north";
    source.m_number = 77;
    // The caller owns the clone, hence the unique_ptr.
    std::unique_ptr<CObject> clone(CloneObject(&source));
    ASSERT_NE(clone, nullptr);
    ASSERT_TRUE(clone->IsKindOf(RUNTIME_CLASS(CToolSample)));
    auto* copy = static_cast<CToolSample*>(clone.get());
    EXPECT_STREQ(copy->m_name, "Pump, north");
    EXPECT_EQ(copy->m_number, 77);

    CToolSample target;
    EXPECT_NE(AssignObjects(&target, &source), 0);
    EXPECT_STREQ(target.m_name, "Pump, north");
    COtherSample other;
    target.m_number = 5;
    // Different classes give 0 and leave the target as it was, which the 5 set just before proves.
    EXPECT_EQ(AssignObjects(&target, &other), 0);
    EXPECT_EQ(target.m_number, 5);
    EXPECT_EQ(CloneObject(nullptr), nullptr);
}
