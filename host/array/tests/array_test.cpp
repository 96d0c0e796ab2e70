// Tests of the growable arrays: order kept through adds, inserts and removals,
// and indexes outside the array answered without touching memory.
#include "array.h"

#include <gtest/gtest.h>

namespace {

TEST(ArrayTest, KeepsOrderThroughAddInsertAndRemove) {
    TDWordArray a;
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(a.Add(10), 0);
    EXPECT_EQ(a.Add(30), 1);
    a.InsertAt(1, 20);
    a.InsertAt(3, 40);  // at the end
    ASSERT_EQ(a.GetSize(), 4);
    EXPECT_EQ(a[0], 10u);
    EXPECT_EQ(a[1], 20u);
    EXPECT_EQ(a[3], 40u);
    a.RemoveAt(0);
    EXPECT_EQ(a.GetAt(0), 20u);
    EXPECT_EQ(a.Find(40), 2);
    EXPECT_EQ(a.Find(99), -1);
    a.SetAt(0, 0xFFFFFFFFu);
    EXPECT_EQ(a[0], 0xFFFFFFFFu);
    a.RemoveAll();
    EXPECT_EQ(a.GetCount(), 0);
}

TEST(ArrayTest, IndexesOutsideTheArrayAreHarmless) {
    TPtrArray p;
    int x = 0;
    p.Add(&x);
    EXPECT_EQ(p.GetAt(-1), nullptr);
    EXPECT_EQ(p.GetAt(1), nullptr);
    p.SetAt(5, &x);
    p.RemoveAt(7);
    p.InsertAt(9, &x);
    p.InsertAt(-1, &x);
    ASSERT_EQ(p.GetSize(), 1);
    EXPECT_EQ(p[0], &x);
}

}  // namespace
