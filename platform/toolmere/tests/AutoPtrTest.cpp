// Owning pointer and containers delete exactly what they still hold.
#include "toolmere/AutoPtr.h"

#include <gtest/gtest.h>

namespace {
struct Counted {
    static inline int alive = 0;
    Counted() { ++alive; }
    ~Counted() { --alive; }
};
}  // namespace

TEST(AutoPtr, ContainersDeleteWhatTheyHold)
{
    Counted::alive = 0;
    {
        CAuTypedPtrList<CPtrList, Counted*> list;
        for (int i = 0; i < 4; ++i)
            list.AddTail(new Counted);
        CAutoObjPtr<Counted> taken(list.RemoveHead());  // handed over, not deleted
        EXPECT_EQ(Counted::alive, 4);
        list.RemoveAt(list.GetHeadPosition());
        EXPECT_EQ(Counted::alive, 3);
    }
    EXPECT_EQ(Counted::alive, 0);
    {
        CAuTypedPtrArray<CPtrArray, Counted*> array;
        for (int i = 0; i < 5; ++i)
            array.Add(new Counted);
        array.SetAt(0, new Counted);  // the replaced element goes
        array.SetAt(1, array.GetAt(1));  // the same element stays
        EXPECT_EQ(Counted::alive, 5);
        array.RemoveAt(3, 10);  // a count past the end stops at the end
        EXPECT_EQ(Counted::alive, 3);
        CAutoObjPtr<Counted> detached(array.Detach(0));
        EXPECT_EQ(array.GetSize(), 2);
        array.RemoveAll();
        EXPECT_EQ(Counted::alive, 1);
    }
    EXPECT_EQ(Counted::alive, 0);
    CAutoObjPtr<Counted> owner(new Counted);
    owner = new Counted;
    EXPECT_EQ(Counted::alive, 1);
    delete owner.Detach();
    EXPECT_TRUE(owner.IsNull());
    EXPECT_EQ(Counted::alive, 0);
}
