#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/EventList.h"
#include "engine/core/Scene.h"

using namespace engine;

namespace {

struct Base : Behaviour {
    std::vector<std::string>* log = nullptr;
    virtual void OnHit(int n) { log->push_back("base " + std::to_string(n)); }
};
struct Derived : Base {
    void OnHit(int n) override { log->push_back("derived " + std::to_string(n)); }
};

TEST(EventList, AuthoredCallsRunFirstThenListenersInOrderOfAddition) {
    Engine e;
    std::vector<std::string> log;
    auto* d = e.scene().CreateObject("D")->AddComponent<Derived>();
    d->log = &log;
    EventList<int> ev;
    AuthoredCall call;
    call.target = Ref<Object>(d);
    call.invoke = [&](Object&, const EventArg& a) { log.push_back("authored " + std::to_string(std::get<int>(a))); };
    ev.authored.push_back(call);
    AuthoredCall fixed = call;
    fixed.hasArg = true;
    fixed.arg = 7;
    ev.authored.push_back(fixed);
    ev.AddListener<Base>(d, &Base::OnHit);
    ev.AddListener([&](int n) { log.push_back("lambda " + std::to_string(n)); });
    ev.Invoke(3);
    EXPECT_EQ(log, (std::vector<std::string>{"authored 3", "authored 7", "derived 3", "lambda 3"}));
    log.clear();
    ev.RemoveListener<Base>(d, &Base::OnHit);
    engine::DestroyImmediate(d);
    ev.Invoke(1);
    EXPECT_EQ(log, (std::vector<std::string>{"lambda 1"})) << "destroyed target skipped, removed listener gone";
}

TEST(EventList, ChangesDuringInvokeTakeEffectNextTime) {
    EventList<> ev;
    int a = 0, b = 0;
    int idB = 0;
    ev.AddListener([&] {
        ++a;
        if (idB == 0) idB = ev.AddListener([&] { ++b; });
    });
    ev.Invoke();
    EXPECT_EQ(b, 0);
    ev.Invoke();
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    EventList<> empty;
    empty.Invoke();
}

}  // namespace

namespace {

// A listener removed while the list runs still runs this time (it was listed when the Invoke
// began) but not in an Invoke that begins after its removal, nested in the first or later; one
// that adds many listeners while it runs keeps running on its own captures.
TEST(EventList, RemovalsDuringInvokeShowInInvokesThatBeginAfterThem) {
    EventList<int> ev;
    std::vector<std::string> log;
    int idB = 0, idC = 0;
    bool nested = false;
    ev.AddListener([&](int n) {
        log.push_back("a" + std::to_string(n));
        if (n != 1) return;
        ev.RemoveListener(idB);
        if (!nested) {
            nested = true;
            ev.Invoke(2);  // b is gone for this one
        }
        for (int k = 0; k < 50; ++k) ev.AddListener([&](int) { log.push_back("late"); });
        log.push_back("a done " + std::to_string(n));
    });
    idB = ev.AddListener([&](int n) { log.push_back("b" + std::to_string(n)); });
    idC = ev.AddListener([&](int n) {
        log.push_back("c" + std::to_string(n));
        if (n == 1) ev.RemoveListener(idC);  // itself, while running
    });
    ev.Invoke(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "a2", "c2", "a done 1", "b1", "c1"}));
    EXPECT_EQ(ev.ListenerCount(), 51u);
    log.clear();
    ev.Invoke(3);
    ASSERT_EQ(log.size(), 51u);
    EXPECT_EQ(log.front(), "a3");
    EXPECT_EQ(log.back(), "late");
}

}  // namespace

namespace {

// A copy taken by a listener while the list runs is a list of its own at rest: it has the change
// the listener just made, and what is added to it runs at its next Invoke.
TEST(EventList, ACopyMadeDuringInvokeIsAtRest) {
    EventList<> ev;
    std::vector<std::string> log;
    std::unique_ptr<EventList<>> copy;
    ev.AddListener([&] {
        log.push_back("a");
        if (copy) return;
        ev.AddListener([&] { log.push_back("b"); });
        copy = std::make_unique<EventList<>>(ev);
    });
    ev.Invoke();
    EXPECT_EQ(log, std::vector<std::string>{"a"});
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->ListenerCount(), 2u);
    copy->AddListener([&] { log.push_back("c"); });
    log.clear();
    copy->Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    log.clear();
    ev.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
