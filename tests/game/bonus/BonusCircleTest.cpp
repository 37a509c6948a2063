// The wheel: how numbers are dealt and arranged, where the segments sit, how the wheel spins,
// and when its points show and hide.
#include <algorithm>
#include <climits>
#include <map>
#include <string>

#include "BonusFixture.h"
#include "engine/core/Scene.h"

namespace bonus_test {
namespace {

using engine::Random;

// How many draws from the global generator lead from `from` to `to` (0 if never, within a
// bound far above what the bounded search can make).
long DrawsBetween(Random::State from, const Random::State& to) {
    // Replays the generator from `from`, one draw at a time, so it overwrites the global state. On
    // a match it stands at `to` again, as if nothing had been replayed. After a miss it is left
    // far beyond, so callers must have taken the states they need beforehand.
    Random::SetState(from);
    // The count starts at one because the states are compared after a draw; equal states are
    // therefore not reported as zero draws.
    for (long n = 1; n < 50'000'000; ++n) {
        Random::NextUInt();
        if (Random::state() == to) return n;
    }
    return 0;
}

// BonusTest already derives from the test base class, so only the parameter interface is mixed in;
// TestWithParam would bring in that base a second time. The parameter is the random seed.
class Arrangement : public BonusTest, public ::testing::WithParamInterface<int> {};

TEST_P(Arrangement, EachOfFourNumbersTwiceAndNoEqualNeighboursAllRound) {
    // The seed is set before the wheel exists, so the whole deal is drawn from a known state and a
    // failing seed can be repeated.
    Random::InitState(GetParam());
    BonusCircle* circle = Circle({2, 3, 5, 10});
    Frames(1);
    const std::vector<BonusPoint*> points = Points(circle);
    // Stops here on a wrong count, since the checks below rely on eight segments: four numbers,
    // each dealt twice.
    ASSERT_EQ(points.size(), 8u);
    std::map<int, int> counts;
    for (size_t j = 0; j < points.size(); ++j) {
        const BonusPoint* p = points[j];
        ++counts[p->value];
        // The modulo closes the ring: for j = 7 the next index is 8 % 8 = 0, so the last segment
        // is compared with the first as well.
        EXPECT_NE(p->value, points[(j + 1) % points.size()]->value) << "segments " << j << " and the next";
        EXPECT_EQ(p->transform().parent(), &circle->transform());
        EXPECT_EQ(p->transform().localPosition(), Vec3(0, 0, 0));
        EXPECT_EQ(p->transform().localScale(), BonusPoint::HIDE_SCALE) << "hidden in place";
        EXPECT_TRUE(p->sceneObject().activeSelf());
        EXPECT_EQ(p->renderer->material->name, "bonus " + std::to_string(p->value));
        EXPECT_EQ(p->sceneObject().GetComponentInChildren<engine::TextLabel>()->text,
                  std::to_string(p->value));
    }
    // Comparing whole maps also catches a number that was never in the list, not just a wrong
    // count.
    EXPECT_EQ(counts, (std::map<int, int>{{2, 2}, {3, 2}, {5, 2}, {10, 2}}));
}

INSTANTIATE_TEST_SUITE_P(BonusCircle, Arrangement, ::testing::Values(1, 7, 42, 1234, 99999),
                         [](const auto& info) { return "Seed" + std::to_string(info.param); });

// Arrangements that cannot avoid equal neighbours (a single segment is its own neighbour) keep
// the search going until its time is spent; it then keeps what the last pass made. The search
// shows in the draws it made: whole passes of one draw per segment, then the direction.
struct SearchCase {
    const char* name;
    std::vector<int> numbers;
    int partCount;
    // List these in ascending order: the test sorts the wheel's values and compares them with this
    // list as it stands.
    std::vector<int> dealt;  // the numbers on the wheel, in any order
    bool searchRunsOut;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SearchCase; a failure then prints the row's name instead of raw bytes.
void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.name;
}

class Search : public BonusTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(Search, KeepsTheDealtNumbersAndSearchesOnlyWhileItCanHelp) {
    const SearchCase& c = GetParam();
    Random::InitState(3);
    // Taken after seeding and before the circle is created, so each draw made by building the
    // wheel and by its first frame falls between the two states.
    const Random::State before = Random::state();
    BonusCircle* circle = Circle(c.numbers, c.partCount);
    Frames(1);
    // Must be read before DrawsBetween runs, because that function moves the global generator.
    const Random::State after = Random::state();

    std::vector<int> values;
    for (BonusPoint* p : Points(circle)) values.push_back(p->value);
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, c.dealt);

    const long draws = DrawsBetween(before, after);
    // With 8 segments, 25 draws are (25 - 1) / 8 = 3 passes plus one draw for the direction. The
    // guard avoids dividing by zero and keeps a negative count out. If no match was found, draws
    // is 0 and the leading -1 makes the checks for a wheel with segments fail.
    const int passes = c.partCount > 0 ? (draws - 1) / c.partCount : 0;
    if (c.partCount > 0) {
        EXPECT_EQ((draws - 1) % c.partCount, 0) << "whole passes, then the direction";
    }
    // A search that ran out must have made at least two passes. Otherwise one pass is expected,
    // and with no segments the direction is the only draw, which makes the total 1.
    if (c.searchRunsOut)
        EXPECT_GT(passes, 1) << "searched on while equal neighbours were left";
    else
        EXPECT_EQ(draws, c.partCount > 0 ? c.partCount + 1 : 1);
}

// In the third row, three of the four segments carry a 1, and a ring of four can keep at most two
// apart, so no order succeeds. The zero and negative counts expect an empty wheel and no
// searching.
INSTANTIATE_TEST_SUITE_P(
    BonusCircle, Search,
    ::testing::Values(SearchCase{"OneNumberOnEverySegment", {4}, 8, {4, 4, 4, 4, 4, 4, 4, 4}, true},
                      SearchCase{"OneSegmentIsItsOwnNeighbour", {4, 5}, 1, {4}, true},
                      SearchCase{"OneNumberOnMoreThanHalf", {1, 1, 2}, 4, {1, 1, 1, 2}, true},
                      SearchCase{"NoSegments", {4}, 0, {}, false},
                      SearchCase{"NegativeCountMeansNoSegments", {4}, -3, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BonusTest, NoBonusDatasBuildsNoPointsAndSaysSoOnce) {
    BonusCircle* circle = Circle({});
    SceneObject* runner = Runner("Racer", true);
    Frames(1);
    EXPECT_TRUE(circle->bonusPoints.empty());
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error,
                                      "BonusCircle 'Bonus Circle': no bonusDatas for 8 segments; "
                                      "the wheel has no points"));
    // Puts the racer inside the trigger, so the empty wheel also goes through a real entry before
    // Show and HideInstant are called directly.
    runner->transform().SetPosition({0, 0, 0});
    Frames(3);
    circle->Show();
    circle->HideInstant();
    EXPECT_TRUE(circle->bonusPoints.empty());
    EXPECT_EQ(circle->sceneObject().transform().childCount(), 0);
}

// The step is 360 / partCount: 45 for eight segments, 60 for six. It is written out so that the
// test does not repeat the calculation it checks.
struct AngleCase {
    const char* name;
    int partCount;
    float angleOffset;
    float step;  // degrees between segments
};
// A failure names the row.
void PrintTo(const AngleCase& c, std::ostream* out) {
    *out << c.name;
}

class Angles : public BonusTest, public ::testing::WithParamInterface<AngleCase> {};

TEST_P(Angles, SegmentJIsTurnedByJStepsPlusTheOffset) {
    const AngleCase& c = GetParam();
    BonusCircle* circle = Circle({1, 2}, c.partCount);
    circle->angleOffset = c.angleOffset;
    // The first frame already turns the wheel by one step, so a spinning wheel would be off the
    // authored angles by the time they are read.
    circle->rotationSpeed = 0;
    Frames(1);
    const std::vector<BonusPoint*> points = Points(circle);
    ASSERT_EQ(points.size(), static_cast<size_t>(c.partCount));
    // With six segments and an offset of -30, segment 2 is expected at 2 * 60 - 30 = 90 degrees.
    for (int j = 0; j < c.partCount; ++j)
        EXPECT_LT(engine::Angle(points[j]->transform().localRotation(),
                                engine::Euler(0, 0, j * c.step + c.angleOffset)),
                  1e-3f)
            << "segment " << j;
}

INSTANTIATE_TEST_SUITE_P(BonusCircle, Angles,
                         ::testing::Values(AngleCase{"EightSegments", 8, 0, 45},
                                           AngleCase{"EightSegmentsTurned", 8, 12.5f, 45},
                                           AngleCase{"SixSegmentsTurnedBack", 6, -30, 60}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BonusTest, SpinsEitherWayAboutEquallyOftenAtRotationSpeed) {
    int clockwise = 0, anticlockwise = 0;
    for (int seed = 0; seed < 200; ++seed) {
        Random::InitState(seed);
        BonusCircle* circle = Circle({1, 2});
        Frames(1);  // the first frame picks the direction, then its one step turns the wheel
        ASSERT_TRUE(circle->direction == 1 || circle->direction == -1) << circle->direction;
        (circle->direction > 0 ? clockwise : anticlockwise) += 1;
        // A speed of 50 degrees a second over a 0.02 s step is 1 degree a frame, signed by the
        // direction.
        const float perStep = 50 * STEP * circle->direction;
        for (int j = 0; j < 8; ++j)
            ASSERT_LT(engine::Angle(circle->bonusPoints[j]->transform().localRotation(),
                                    engine::Euler(0, 0, j * 45 + perStep)),
                      1e-3f);
        // Five more frames must add 5 degrees about the point's own z axis, hence the turn
        // multiplied on the right of the earlier rotation.
        engine::Quat before = circle->bonusPoints[3]->transform().localRotation();
        Frames(5);
        EXPECT_LT(engine::Angle(circle->bonusPoints[3]->transform().localRotation(),
                                before * engine::Euler(0, 0, 5 * perStep)),
                  1e-3f);
        engine::Destroy(&circle->sceneObject());
    }
    // An even choice gives about 100 of 200 each way, with a standard deviation near 7, so 70
    // leaves wide room. The seeds are fixed, so the counts do not vary from run to run.
    EXPECT_GT(clockwise, 70);
    EXPECT_GT(anticlockwise, 70);
}

TEST_F(BonusTest, KnockedOutPointsKeepTheirPlaceOnTheSpinningWheel) {
    BonusCircle* circle = Circle({1, 2});
    // That is 2 degrees a frame, so the 50 frames below turn the wheel by 100 degrees. A point
    // that stopped turning once inactive would no longer be 45 degrees from its neighbour.
    circle->rotationSpeed = 100;
    Frames(1);
    circle->ShowInstant();
    BonusPoint* hit = circle->bonusPoints[2].get();
    BonusPoint* neighbour = circle->bonusPoints[3].get();
    hit->Hit();
    Frames(50);  // one second: long gone
    EXPECT_FALSE(hit->sceneObject().activeSelf());
    EXPECT_NEAR(engine::Angle(hit->transform().localRotation(), neighbour->transform().localRotation()), 45,
                1e-2f)
        << "the gone point turned with the wheel";

    // Gone points stay gone when hidden, and take the hidden scale without coming back.
    circle->Hide();
    Frames(30);
    EXPECT_FALSE(hit->sceneObject().activeSelf());
    EXPECT_FALSE(neighbour->sceneObject().activeSelf()) << "shrunk away by the hide";
    // Runs on points that are already inactive, the case where resetting the scale could wrongly
    // switch them on again.
    circle->HideInstant();
    EXPECT_FALSE(hit->sceneObject().activeSelf());
    EXPECT_EQ(hit->transform().localScale(), BonusPoint::HIDE_SCALE);
}

// Any racer entering the trigger shows the wheel; other bodies do not.
struct EntryCase {
    const char* name;
    bool character;
    const char* tag;
    bool shows;
};

void PrintTo(const EntryCase& c, std::ostream* os) {
    *os << c.name;
}

class Entry : public BonusTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(Entry, ARacerEnteringMakesEveryPointGrowTogetherWithoutDelay) {
    const EntryCase& c = GetParam();
    BonusCircle* circle = Circle({1, 2, 3, 4});
    SceneObject* runner = Runner("Runner", c.character);
    // The rows cross tag and component: an untagged body with a Character opens the wheel, while
    // one tagged "Player" without a Character does not.
    runner->tag = c.tag;
    Frames(2);
    for (BonusPoint* p : Points(circle)) ASSERT_EQ(p->transform().localScale(), BonusPoint::HIDE_SCALE);

    // The runner waited at z = -20, well outside the trigger, which is 1 deep around the origin;
    // this jump is what makes the entry.
    runner->transform().SetPosition({0, 0, 0});
    Frames(1);  // the step that reports the entry
    Frames(1);  // the delay (0, 0) ends on the next frame: growing starts at curve(0)
    Frames(1);
    // The first point is the reference; with a delay of (0, 0) the others must match its scale in
    // the same frame.
    const float grown = ScaleOf(circle->bonusPoints[0].get());
    for (BonusPoint* p : Points(circle)) {
        if (c.shows) {
            EXPECT_GT(ScaleOf(p), BonusPoint::HIDE_SCALE.x);
            EXPECT_FLOAT_EQ(ScaleOf(p), grown) << "all together";
        } else {
            EXPECT_EQ(p->transform().localScale(), BonusPoint::HIDE_SCALE);
        }
    }
    if (!c.shows) return;
    // Twenty frames are 0.4 s, longer than the third of a second that the delay test below allows
    // for growing.
    Frames(20);
    for (BonusPoint* p : Points(circle)) EXPECT_EQ(p->transform().localScale(), BonusPoint::NORMAL_SCALE);
}

INSTANTIATE_TEST_SUITE_P(BonusCircle, Entry,
                         ::testing::Values(EntryCase{"Player", true, "Player", true},
                                           EntryCase{"Opponent", true, "Untagged", true},
                                           EntryCase{"ABodyThatIsNoRacer", false, "Player", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BonusTest, PointsGrowEachAfterItsOwnDelay) {
    Random::InitState(11);
    // Set on the template before the circle's first frame, because the points are copied from it
    // then.
    pointPrefab->delay = {0.2f, 0.6f};
    BonusCircle* circle = Circle({1, 2, 3, 4});
    Frames(1);
    circle->Show();
    const float shownAt = engine::Time::time();
    int grewEarly = 0, grewLate = 0;
    // Runs for the longest delay, the third of a second of growing and 0.1 s to spare, about 1.03
    // s, so that every point has reached full size by the final check.
    while (engine::Time::time() < shownAt + 0.6f + 1.0f / 3.0f + 0.1f) {
        Frames(1);
        const float since = engine::Time::time() - shownAt;
        for (BonusPoint* p : Points(circle)) {
            if (since < 0.2f) {
                ASSERT_EQ(p->transform().localScale(), BonusPoint::HIDE_SCALE) << since;
            }
            // Counts a point once for each frame it qualifies, so only zero or more than zero has
            // a meaning here.
            if (since < 0.4f && ScaleOf(p) > 0.01f) ++grewEarly;
        }
        if (since > 0.3f && since < 0.4f)
            for (BonusPoint* p : Points(circle))
                if (ScaleOf(p) < 0.01f) ++grewLate;
    }
    EXPECT_GT(grewEarly, 0);
    EXPECT_GT(grewLate, 0) << "the delays differ from point to point";
    for (BonusPoint* p : Points(circle)) EXPECT_EQ(p->transform().localScale(), BonusPoint::NORMAL_SCALE);
}

TEST_F(BonusTest, AuthoredChildPointsAreLeftAlone) {
    SceneObject* o = engine.scene().CreateObject("Bonus Circle");
    // The child has to exist before the BonusCircle is added, since the component collects its
    // child points on creation.
    BonusPoint* authored = o->CreateChild("Authored Point")->AddComponent<BonusPoint>();
    auto* circle = o->AddComponent<BonusCircle>();
    ASSERT_EQ(circle->bonusPoints.size(), 1u) << "collected on creation";
    circle->bonusPointPrefab = pointPrefab;
    circle->bonusDatas = Datas({1, 2});
    Frames(1);
    // The first frame replaces the collected list with the eight points it made; the authored one
    // drops out of the list but stays in the scene untouched.
    ASSERT_EQ(circle->bonusPoints.size(), 8u);
    EXPECT_EQ(std::count(circle->bonusPoints.begin(), circle->bonusPoints.end(), authored), 0);
    EXPECT_EQ(authored->transform().localScale(), BonusPoint::NORMAL_SCALE) << "not hidden";
    EXPECT_EQ(authored->transform().localRotation(), engine::QuatIdentity()) << "not spun";
}

}  // namespace
}  // namespace bonus_test

namespace bonus_test {
namespace {

// partCount INT_MAX or 1e9 aborted on memory and 1e5 hung the first frame: a wheel that reaches
// the game unchecked is made with the most segments a wheel has, and says so.
TEST_F(BonusTest, AWheelOfMoreThanOneSegmentADegreeIsMadeWithThreeHundredSixty) {
    // 361 is the first count above the limit and INT_MAX the largest an int can hold.
    for (int count : {361, 100000, 1000000000, INT_MAX}) {
        SCOPED_TRACE(count);
        engine::Log::Clear();
        BonusCircle* circle = Circle({2, 3, 5, 10}, count);
        // Called directly, with no frame run, so the wheel has not spun and segment 90 can be
        // checked at exactly 90 degrees.
        circle->MakeFromCircleChildren();
        ASSERT_EQ(circle->bonusPoints.size(), size_t{360});
        EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error,
                                          "BonusCircle 'Bonus Circle': partCount " + std::to_string(count) +
                                              " is more than 360; the wheel has 360 segments"));
        // Each made in place: segment j stands at j degrees.
        const engine::Vec3 e = engine::EulerAngles(circle->bonusPoints[90]->transform().localRotation());
        EXPECT_NEAR(e.z, 90.0f, 1e-3f);
        // Removed at once, so that no wheel of 360 points is left in the scene for the next count.
        engine::DestroyImmediate(&circle->sceneObject());
    }
}

}  // namespace
}  // namespace bonus_test
