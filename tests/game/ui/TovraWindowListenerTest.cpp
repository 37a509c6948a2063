// Window listeners (plain and singleton), the key handler and the debug test input.
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "engine/core/Application.h"
#include "engine/input/InputModule.h"
#include "engine/input/ScriptedInput.h"
#include "game/ui/WindowKeyPressHandler.h"
#include "game/ui/tovra/TovraWindowEventListener.h"
#include "game/ui/tovra/TovraWindowEventListenerSingleton.h"
#include "game/ui/tovra/TovraWindowTestInput.h"

namespace uitest {
namespace {

// Listeners are created through AddComponent and hold no reference to the fixture, so they report
// through this pointer. The fixture sets it in SetUp and nulls it in TearDown, and the handlers
// use it unchecked: no recording listener may get an event outside that span.
std::vector<std::string>* g_heard = nullptr;

// Overrides are what the window calls.
class HearingListener : public Tovra::TovraWindowEventListener {
protected:
    // The overrides do not call the base handlers, so an event heard here goes into the list and
    // not into the engine log. The tests use that difference to tell an override from an inherited
    // handler.
    void OnOpenBegin() override { g_heard->push_back("OnOpenBegin"); }
    void OnOpenFinished() override { g_heard->push_back("OnOpenFinished"); }
    void OnCloseBegin() override { g_heard->push_back("OnCloseBegin"); }
    void OnCloseFinished() override { g_heard->push_back("OnCloseFinished"); }
};

// Passes itself as the template argument, which gives it its own typed static instance. One
// handler is overridden; the other three keep the inherited behaviour of writing a log line, and
// the singleton test checks both paths side by side.
class PauseMenu : public Tovra::TovraWindowEventListenerSingleton<PauseMenu> {
protected:
    void OnOpenFinished() override { g_heard->push_back("PauseMenu OnOpenFinished"); }
};

class ListenerTest : public WindowTest {
protected:
    std::vector<std::string> heard;
    void SetUp() override {
        WindowTest::SetUp();
        // Set after the base SetUp and before the test body builds a window, so the first event a
        // listener can receive already has a place to go.
        g_heard = &heard;
    }
    void TearDown() override {
        g_heard = nullptr;
        WindowTest::TearDown();
    }
    /// Opens fully, then closes fully.
    void Cycle() {
        // Expects a window resting in Closed and leaves it there, so cycles can be chained. At
        // normal speed a frame moves the transition by an eighth, so 8 frames finish each
        // direction exactly.
        window->Open();
        Step(8);
        window->Close();
        Step(8);
    }
    std::vector<std::string> LogLines() const {
        std::vector<std::string> out;
        // The text is copied into strings that stay valid after a later Log::Clear(). The level is
        // dropped here, so a test that cares about it has to walk the log lines itself.
        for (auto& l : engine::Log::Lines()) out.emplace_back(l.text);
        return out;
    }
};

// Order matters, since whole vectors are compared: a missing, doubled or swapped event fails the
// test.
const std::vector<std::string> FULL_CYCLE = {"OnOpenBegin", "OnOpenFinished", "OnCloseBegin",
                                             "OnCloseFinished"};

TEST_F(ListenerTest, DisabledAndEnabledAgainHearsEachEventOnce) {
    BuildStarted(TovraWindowState::Closed);
    // The window has already started when the listener is added, so subscribing has to work on a
    // running window and not just during its setup.
    auto* listener = window->sceneObject().AddComponent<HearingListener>();
    EXPECT_EQ(listener->window(), window);
    Cycle();
    EXPECT_EQ(heard, FULL_CYCLE);

    listener->SetEnabled(false);
    heard.clear();
    // The window still opens and closes here although nothing is recorded, which brings it back to
    // Closed for the third cycle.
    Cycle();
    EXPECT_EQ(heard, std::vector<std::string>{}) << "a disabled listener hears nothing";

    // A subscription left over from any of these switches would add entries beyond the four of one
    // cycle.
    listener->SetEnabled(true);
    listener->SetEnabled(false);
    listener->SetEnabled(true);
    Cycle();
    EXPECT_EQ(heard, FULL_CYCLE) << "re-enabling subscribes once, not once per enabling";
}

TEST_F(ListenerTest, InitialOpeningIsHeardOnTheFirstFrameAndTurningAroundEndsTheCycle) {
    // Build leaves the first frame to the test. The listener must be attached before that frame,
    // because the begin event of an initial Opening fires in it and would otherwise be missed.
    Build(TovraWindowState::Opening);
    window->sceneObject().AddComponent<HearingListener>();
    Step();
    EXPECT_EQ(heard, std::vector<std::string>{"OnOpenBegin"});
    Step(8);
    EXPECT_EQ(heard, (std::vector<std::string>{"OnOpenBegin", "OnOpenFinished"}));

    heard.clear();
    window->Close();
    Step(8);
    window->Open();
    // Three frames bring the opening to 0.375. The Close below runs that back in three more
    // frames, so the following Step(8) leaves five frames in which an unwanted late event would
    // show up.
    Step(3);
    window->Close();  // while still opening
    Step(8);
    EXPECT_EQ(heard, (std::vector<std::string>{"OnCloseBegin", "OnCloseFinished", "OnOpenBegin"}))
        << "closing while opening: the begin and nothing more for that cycle";
    EXPECT_EQ(window->state(), TovraWindowState::Closed);
}

TEST_F(ListenerTest, HandlersAsDeliveredWriteOneInfoLineEach) {
    BuildStarted(TovraWindowState::Closed);
    window->sceneObject().AddComponent<Tovra::TovraWindowEventListener>();
    // Cleared after the listener is added, so lines written while building and subscribing cannot
    // mix with the four expected ones.
    engine::Log::Clear();
    Cycle();
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"Window: OnOpenBegin", "Window: OnOpenFinished",
                                                    "Window: OnCloseBegin", "Window: OnCloseFinished"}));
    for (auto& l : engine::Log::Lines()) EXPECT_EQ(l.level, engine::LogLevel::Info);
}

TEST_F(ListenerTest, WithoutAWindowLogsTheErrorOncePerEnablingAndSubscribesNothing) {
    auto* object = engine.scene().CreateObject("Lonely Panel");
    auto* listener = object->AddComponent<HearingListener>();
    // AddComponent enables the listener at once, so the window lookup has already run and failed
    // by now.
    EXPECT_EQ(listener->window(), nullptr);
    const std::string line = "Lonely Panel: TovraWindow not found! Can't register window events!";
    EXPECT_TRUE(engine::Log::Contains(engine::LogLevel::Error, line));
    listener->SetEnabled(false);  // nothing to remove
    listener->SetEnabled(true);
    // Each match adds 1, because the comparison result converts to an integer. One line comes from
    // AddComponent and one from the second enabling, giving 2; the disabling in between must add
    // none.
    int count = 0;
    for (auto& l : engine::Log::Lines()) count += l.text == line && l.level == engine::LogLevel::Error;
    EXPECT_EQ(count, 2);
}

TEST_F(ListenerTest, SingletonListenerRegistersHearsAndRejectsASecondInstance) {
    BuildStarted(TovraWindowState::Closed);
    auto* first = window->sceneObject().AddComponent<PauseMenu>();
    // Registration happens within AddComponent, without waiting for a frame.
    EXPECT_EQ(PauseMenu::instance.get(), first);
    EXPECT_EQ(first->window(), window);

    auto* other = engine.scene().CreateObject("Second Pause");
    // This object has no window of its own, so what it logs while being added is removed by the
    // Clear below and the later comparison sees just the opening.
    other->AddComponent<PauseMenu>();
    engine::Log::Clear();
    window->Open();
    // Eight frames complete the opening and also give the engine time to remove the rejected
    // object, which is looked up only afterwards.
    Step(8);
    EXPECT_EQ(heard, std::vector<std::string>{"PauseMenu OnOpenFinished"}) << "the override runs";
    EXPECT_EQ(LogLines(), std::vector<std::string>{"Window: OnOpenBegin"}) << "the others as delivered";
    EXPECT_EQ(engine.scene().Find("Second Pause"), nullptr) << "the second instance's object is destroyed";
    EXPECT_EQ(PauseMenu::instance.get(), first);
    // The instance is static and outlives a test. Destroying its component must empty it, or the
    // next test would meet a pointer to a dead object.
    engine.scene().Clear();
    EXPECT_FALSE(PauseMenu::instance);
}

class KeyTest : public ListenerTest {
protected:
    engine::ScriptedInput input;
    // Read when the fixture is constructed, before a test can change the flag. The flag is shared
    // by the whole process, so TearDown writes this value back to keep one test from affecting the
    // next.
    bool m_wasEditor = engine::Application::isEditor();
    void SetUp() override {
        ListenerTest::SetUp();
        // The module gets the address of a fixture member, so the scripted keys must stay alive
        // for as long as frames are stepped.
        engine.GetModule<engine::InputModule>().SetBackend(&input);
    }
    void TearDown() override {
        engine::Application::SetIsEditor(m_wasEditor);
        ListenerTest::TearDown();
    }
    // Changes nothing in the window by itself: the reaction comes in the Step that follows, so the
    // state that counts is the one the window has in that frame.
    void Press(engine::KeyCode k) {
        input.KeyDown(k);
        input.KeyUp(k, 1);
    }
};

TEST_F(KeyTest, KeysActOnlyWhileOpenedAndEveryMatchingBindingFiresInOrder) {
    Build(TovraWindowState::Closed);
    auto* handler = window->sceneObject().AddComponent<WindowKeyPressHandler>();
    // Two bindings share Return with an Escape binding between them. That shows that the search
    // goes on after a match, passes over other keys and keeps the order of the list.
    handler->keyEventPairs.resize(3);
    handler->keyEventPairs[0].keyCode = engine::KeyCode::Return;
    handler->keyEventPairs[0].keyEvent.AddListener([this] { heard.push_back("first Return"); });
    handler->keyEventPairs[1].keyCode = engine::KeyCode::Escape;
    handler->keyEventPairs[1].keyEvent.AddListener([this] { heard.push_back("Escape"); });
    handler->keyEventPairs[2].keyCode = engine::KeyCode::Return;
    handler->keyEventPairs[2].keyEvent.AddListener([this] { heard.push_back("second Return"); });
    Step();

    Press(engine::KeyCode::Return);
    Step(2);
    EXPECT_EQ(heard, std::vector<std::string>{}) << "Closed";

    window->Open();
    Press(engine::KeyCode::Return);
    // These 2 frames and the 6 below make up the 8 of the opening. The key is pressed and released
    // within the first two, so nothing is left over to fire once the window is Opened.
    Step(2);
    EXPECT_EQ(heard, std::vector<std::string>{}) << "ignored while opening";
    Step(6);
    ASSERT_EQ(window->state(), TovraWindowState::Opened);

    Press(engine::KeyCode::Return);
    Step();
    EXPECT_EQ(heard, (std::vector<std::string>{"first Return", "second Return"}));
    Step(3);  // held and released: no repeat
    EXPECT_EQ(heard.size(), 2u);
    Press(engine::KeyCode::Escape);
    Step(2);
    EXPECT_EQ(heard.back(), "Escape");
    EXPECT_EQ(heard.size(), 3u);

    window->Close();
    // Close() has already changed the state to Closing when the key arrives, so even the first
    // frame of the closing must ignore it.
    Press(engine::KeyCode::Escape);
    Step(2);
    EXPECT_EQ(heard.size(), 3u) << "ignored while closing";
}

TEST_F(KeyTest, UnassignedKeyEventIsSkipped) {
    BuildStarted(TovraWindowState::Opened);
    auto* handler = window->sceneObject().AddComponent<WindowKeyPressHandler>();
    handler->keyEventPairs.resize(2);
    // This binding has a matching key but no listener. It stands first on purpose: if the empty
    // event ended the loop or failed, the second Space binding would not be heard.
    handler->keyEventPairs[0].keyCode = engine::KeyCode::Space;
    handler->keyEventPairs[1].keyCode = engine::KeyCode::Space;
    handler->keyEventPairs[1].keyEvent.AddListener([this] { heard.push_back("Space"); });
    Press(engine::KeyCode::Space);
    Step();
    EXPECT_EQ(heard, std::vector<std::string>{"Space"});
}

TEST_F(KeyTest, TestInputOpensOnOAndClosesOnCOnlyInDevelopmentBuilds) {
    Build(TovraWindowState::Closed);
    window->sceneObject().AddComponent<Tovra::TovraWindowTestInput>();
    Step();

    engine::Application::SetIsEditor(false);
    Press(engine::KeyCode::O);
    Step(2);
    EXPECT_EQ(Take(), "Closed") << "no debug keys in release builds";

    engine::Application::SetIsEditor(true);
    Press(engine::KeyCode::O);
    Step();
    EXPECT_EQ(Take(), "Opening onOpenBegin@Opening");
    Step(8);
    // Take() was not called after the eight opening frames, so the finished event is still waiting
    // and appears in the next result ahead of the closing's begin.
    Press(engine::KeyCode::C);
    Step();
    EXPECT_EQ(Take(), "Closing onOpenFinished@Opened onCloseBegin@Closing");
    Step(8);
    EXPECT_EQ(Take(), "Closed onCloseFinished@Closed");

    // Both in one frame: open, then close (running the fresh opening back from 0: closed at once).
    input.KeyDown(engine::KeyCode::O);
    input.KeyDown(engine::KeyCode::C);
    // O is handled before C. The opening fires its begin event at time 0, and the Close then has
    // no time to run back, so the window is Closed in the same frame without a finished or close
    // event.
    Step();
    EXPECT_EQ(Take(), "Closed onOpenBegin@Opening");
}

TEST_F(KeyTest, TestInputDrivesTheWindowItIsGivenElseItsOwn) {
    BuildStarted(TovraWindowState::Closed);
    engine::Application::SetIsEditor(true);
    auto* remote = engine.scene().CreateObject("Debug Keys")->AddComponent<Tovra::TovraWindowTestInput>();
    // Assigned after AddComponent but before the first frame. Both key components see the same O
    // press, so the Opening below can only come from this one, while the other must cope with
    // having no window.
    remote->window = window;
    auto* idle = engine.scene().CreateObject("No Window")->AddComponent<Tovra::TovraWindowTestInput>();
    Press(engine::KeyCode::O);
    Step();
    EXPECT_EQ(window->state(), TovraWindowState::Opening);
    EXPECT_FALSE(idle->window) << "no window on its object: does nothing";
}

}  // namespace
}  // namespace uitest
