// The generic pool: last in, first out reuse and the four callbacks. Both copies share one body,
// so the game copy is exercised here and the library copy only for its independence.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "game/common/Pool.h"
#include "game/common/tovra/Pool.h"

namespace {

// Runs a pool through GetInstance, MakeFree and Destroy and compares the calls it makes with an
// exact expected sequence. RecordingPool ties the four callbacks to a Recorded owned by the test:
// created items get numbered names, and the other callbacks append a line to its log, so both
// order and count are checked. The assertion here fails the build if one copy becomes an alias of
// the other.
static_assert(!std::is_same_v<Pool<int>, Tovra::Pool<int>>, "the two copies are independent classes");

struct Recorded {
    std::vector<std::string> log;
    int made = 0;
};

Pool<std::string> RecordingPool(Recorded& r) {
    // The callbacks hold r by reference, so it must outlive the pool; the tests declare it first.
    // Pre-increment makes the first name "new1".
    return Pool<std::string>([&r] { return "new" + std::to_string(++r.made); },
                             [&r](std::string& s) { r.log.push_back("get " + s); },
                             [&r](std::string& s) { r.log.push_back("release " + s); },
                             [&r](const std::vector<std::string>& all) {
                                 std::string joined;
                                 for (auto& s : all) joined += s + ";";
                                 r.log.push_back("destroy " + joined);
                             });
}

TEST(Pool, ReusesTheMostRecentlyReleasedItemFirst) {
    Recorded r;
    auto pool = RecordingPool(r);
    const std::string a = pool.GetInstance();
    const std::string b = pool.GetInstance();
    EXPECT_NE(a, b);
    pool.MakeFree(a);
    pool.MakeFree(b);
    EXPECT_EQ(pool.GetInstance(), b);
    EXPECT_EQ(pool.GetInstance(), a);
    EXPECT_EQ(pool.GetInstance(), "new3") << "all out: a new one is made";
    EXPECT_EQ(r.log, (std::vector<std::string>{"get new1", "get new2", "release new1", "release new2",
                                               "get new2", "get new1", "get new3"}));
}

TEST(Pool, ReleaseCallbackRunsBeforeTheItemIsStored) {
    Pool<int> pool;
    // A size the empty pool cannot report, so the check also fails if the callback never runs.
    size_t freeWhenReleased = 99;
    pool.onReleaseInstance = [&](int&) { freeWhenReleased = pool.instances.size(); };
    pool.MakeFree(5);
    EXPECT_EQ(freeWhenReleased, 0u);
    EXPECT_EQ(pool.instances.size(), 1u);
}

TEST(Pool, WithoutCreateFunctionMakesDefaultItems) {
    Pool<std::string> pool;
    EXPECT_EQ(pool.GetInstance(), "");
    // An int made without a create function starts at 0, and the callback turns it into 7.
    Pool<int> ints(nullptr, [](int& i) { i += 7; });
    EXPECT_EQ(ints.GetInstance(), 7) << "on-get applies to new items too";
}

TEST(Pool, DestroyHandsFreeItemsTopFirstOnceAndEmpties) {
    Recorded r;
    auto pool = RecordingPool(r);
    pool.MakeFree("x");
    pool.MakeFree("y");
    pool.MakeFree("z");
    // Drops the three release lines so that only what Destroy reports remains.
    r.log.clear();
    pool.Destroy();
    EXPECT_EQ(r.log, (std::vector<std::string>{"destroy z;y;x;"}));
    EXPECT_TRUE(pool.instances.empty());
    pool.Destroy();
    EXPECT_EQ(r.log.back(), "destroy ") << "a second destroy sees an empty pool";
}

}  // namespace
