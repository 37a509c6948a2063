// The win window's coin line: one line, counted up in order on real time, whatever the game's
// time scale, and ending on the exact total.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/TextLabel.h"
#include "game/ui/CoinCountUp.h"

namespace {

// Steps the engine at 60 frames a second and compares the texts a CoinCountUp writes to its label
// with the expected lines. The fixture builds the component and runs one frame; each test then
// calls CountTo and lets Lines step until counting ends or time runs out.
constexpr float DT = 1.0f / 60;

class CoinCountUpTest : public ::testing::Test {
protected:
    engine::Engine engine;
    engine::SceneObject* object = engine.scene().CreateObject("Message");
    engine::TextLabel* label = object->AddComponent<engine::TextLabel>();
    CoinCountUp* count = nullptr;

    void SetUp() override {
        auto c = std::make_unique<CoinCountUp>();
        // Set before the object takes ownership; `count` only borrows the component.
        c->label = label;
        count = static_cast<CoinCountUp*>(object->AddComponent(std::move(c)));
        engine.Step(1, DT);
    }
    // The time scale is static and would carry over into the next test.
    void TearDown() override { engine::Time::SetTimeScale(1); }
    /// Every distinct line shown until the count ends (at most `seconds`), in order.
    std::vector<std::string> Lines(float seconds) {
        // Starts with the text already there, so CountTo must have written the zero line itself.
        std::vector<std::string> out{label->text};
        for (int i = 0; i < static_cast<int>(seconds / DT) && count->counting(); ++i) {
            engine.Step(1, DT);
            if (label->text != out.back()) out.push_back(label->text);
        }
        return out;
    }
};

TEST_F(CoinCountUpTest, CountsEveryNumberInOrderToTheTotalOnOneLine) {
    struct Case {
        int coins;
        std::vector<std::string> lines;
    };
    // The cases share one component, so each count must also restart from zero; -4 counts as 0.
    const Case cases[] = {
        {3, {"You get 0 coins", "You get 1 coin", "You get 2 coins", "You get 3 coins"}},
        {1, {"You get 0 coins", "You get 1 coin"}},
        {0, {"You get 0 coins"}},
        {-4, {"You get 0 coins"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coins);
        count->CountTo(c.coins);
        EXPECT_EQ(Lines(count->seconds + 0.1f), c.lines);
        EXPECT_FALSE(count->counting());
    }
}

TEST_F(CoinCountUpTest, ABigHaulEndsOnTimeAndExactlyEvenInSlowMotion) {
    // On scaled time the count would need five times `seconds` and outlast the limit.
    engine::Time::SetTimeScale(0.2f);
    count->CountTo(250);
    const std::vector<std::string> lines = Lines(count->seconds + 0.1f);
    EXPECT_FALSE(count->counting()) << "still counting after " << count->seconds << " s";
    // Numbers may be skipped: 250 at one a frame would take over 4 s.
    EXPECT_EQ(lines.back(), "You get 250 coins");
    EXPECT_EQ(count->shown(), 250);
}

}  // namespace
