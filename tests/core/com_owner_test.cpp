// The COM owner releases exactly the references it holds: once on reset, replacement and
// destruction, never for a detached or moved-from object.
#include <gtest/gtest.h>

#include "core/com_owner.h"

namespace {

struct CountedObject {
    int references = 1;
    unsigned long Release() { return static_cast<unsigned long>(--references); }
};

}  // namespace

TEST(ComOwner, ReleasesOnceWhenDestroyedOrReset) {
    CountedObject a, b;
    {
        ComOwner<CountedObject> owner(&a);
        EXPECT_EQ(owner.Get(), &a);
        owner.Reset(&b);
        EXPECT_EQ(a.references, 0) << "the first object is released when replaced";
        EXPECT_EQ(b.references, 1);
    }
    EXPECT_EQ(b.references, 0) << "the held object is released when the owner goes";
}

TEST(ComOwner, MoveAndDetachHandOverWithoutRelease) {
    CountedObject a;
    ComOwner<CountedObject> first(&a);
    ComOwner<CountedObject> second(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(a.references, 1);
    CountedObject* raw = second.Detach();
    EXPECT_EQ(raw, &a);
    EXPECT_FALSE(second);
    EXPECT_EQ(a.references, 1) << "detaching keeps the caller's reference alive";
}

TEST(ComOwner, ReceiveReleasesWhatWasHeldBeforeTheFactoryWrites) {
    CountedObject a, b;
    ComOwner<CountedObject> owner(&a);
    CountedObject** slot = owner.Receive();
    EXPECT_EQ(a.references, 0);
    EXPECT_EQ(*slot, nullptr);
    *slot = &b;  // what a factory function does with its out-parameter
    EXPECT_EQ(owner.Get(), &b);
    owner.Reset();
    EXPECT_EQ(b.references, 0);
}
