// An event list: calls designers wire in content, plus listeners code adds.
// Invoke runs the authored calls in order, then code listeners in order of addition. Listeners
// added or removed during an Invoke take effect from the next Invoke. Calls whose target has
// been destroyed are skipped.
#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

/// The argument an authored call passes: its fixed argument, or the event's first argument.
using EventArg = std::variant<std::monostate, bool, int, float, std::string, Ref<Object>>;

/// One designer-wired call: a target and a method registered as callable by its class.
struct AuthoredCall {
    Ref<Object> target;
    std::string method;
    bool hasArg = false;
    EventArg arg;
    /// Resolved at load time from the method registry.
    std::function<void(Object&, const EventArg&)> invoke;
};

template <class... Args>
class EventList {
public:
    std::vector<AuthoredCall> authored;

    /// Subscribes owner->fn. A virtual fn runs the override; removal matches owner and fn.
    template <class C>
    void AddListener(C* owner, void (C::*fn)(Args...)) {
        Listener l;
        l.owner = owner;
        l.key = KeyOf(fn);
        if constexpr (std::is_base_of_v<Object, C>) l.life = static_cast<const Object*>(owner)->Life();
        l.call = [owner, fn](Args... a) { (owner->*fn)(a...); };
        m_listeners.push_back(std::move(l));
    }
    template <class C>
    void RemoveListener(C* owner, void (C::*fn)(Args...)) {
        auto key = KeyOf(fn);
        for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it)
            if (it->owner == owner && it->key == key) {
                m_listeners.erase(it);
                return;
            }
    }
    /// A free-standing listener; returns an id for RemoveListener(id).
    int AddListener(std::function<void(Args...)> fn) {
        Listener l;
        l.id = ++m_nextId;
        l.call = std::move(fn);
        m_listeners.push_back(std::move(l));
        return l.id;
    }
    void RemoveListener(int id) {
        std::erase_if(m_listeners, [id](const Listener& l) { return l.id == id; });
    }
    void RemoveAllListeners() { m_listeners.clear(); }
    size_t ListenerCount() const { return m_listeners.size(); }
    bool empty() const { return authored.empty() && m_listeners.empty(); }

    void Invoke(Args... args) {
        if (authored.empty() && m_listeners.empty()) return;
        const std::vector<AuthoredCall> calls = authored;
        for (const AuthoredCall& c : calls) {
            Object* target = c.target.get();
            if (!target || !c.invoke) continue;
            c.invoke(*target, c.hasArg ? c.arg : FirstArg(args...));
        }
        const std::vector<Listener> listeners = m_listeners;
        for (const Listener& l : listeners) {
            if (l.life && !*l.life) continue;
            l.call(args...);
        }
    }

private:
    using Key = std::array<unsigned char, 2 * sizeof(void*)>;
    struct Listener {
        const void* owner = nullptr;
        Key key{};
        int id = 0;
        std::shared_ptr<bool> life;
        std::function<void(Args...)> call;
    };
    template <class F>
    static Key KeyOf(F fn) {
        static_assert(sizeof(F) <= sizeof(Key));
        Key k{};
        std::memcpy(k.data(), &fn, sizeof(F));
        return k;
    }
    static EventArg FirstArg() { return std::monostate{}; }
    template <class A, class... Rest>
    static EventArg FirstArg(const A& a, const Rest&...) {
        using D = std::decay_t<A>;
        if constexpr (std::is_same_v<D, bool>) return a;
        else if constexpr (std::is_integral_v<D>) return static_cast<int>(a);
        else if constexpr (std::is_floating_point_v<D>) return static_cast<float>(a);
        else if constexpr (std::is_convertible_v<D, std::string>) return std::string(a);
        else if constexpr (std::is_pointer_v<D> && std::is_base_of_v<Object, std::remove_pointer_t<D>>)
            return Ref<Object>(const_cast<Object*>(static_cast<const Object*>(a)));
        else return std::monostate{};
    }
    std::vector<Listener> m_listeners;
    int m_nextId = 0;
};

}  // namespace engine
