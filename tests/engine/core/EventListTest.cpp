#include <gtest/gtest.h>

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
