// An event list: calls designers wire in content, plus listeners code adds.
// Invoke runs the authored calls in order, then code listeners in order of addition. Listeners
// added or removed during an Invoke take effect from the next Invoke (one added during an Invoke
// joins once the outermost Invoke under way has ended). Calls whose target has been destroyed are
// skipped.
#pragma once

#include <array>
#include <cstdint>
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

    EventList() = default;
    /// A copy has the calls and the listeners as they stand (changes pending in an Invoke of the
    /// original already made) and no Invoke under way.
    EventList(const EventList& o) : authored(o.authored), m_nextId(o.m_nextId) { o.CurrentListeners(m_listeners); }
    EventList& operator=(const EventList& o) {
        if (this == &o) return *this;
        std::vector<Listener> listeners;
        o.CurrentListeners(listeners);
        authored = o.authored;
        m_nextId = o.m_nextId;
        if (m_depth > 0) {
            // Assigned from one of its own calls: the running Invokes keep the stored listeners.
            RemoveAllListeners();
            for (Listener& l : listeners) m_pending.push_back(std::move(l));
        } else {
            m_listeners = std::move(listeners);
        }
        return *this;
    }

    /// Subscribes owner->fn. A virtual fn runs the override; removal matches owner and fn.
    template <class C>
    void AddListener(C* owner, void (C::*fn)(Args...)) {
        Listener l;
        l.owner = owner;
        l.key = KeyOf(fn);
        if constexpr (std::is_base_of_v<Object, C>) l.life = static_cast<const Object*>(owner)->Life();
        l.call = [owner, fn](Args... a) { (owner->*fn)(a...); };
        Push(std::move(l));
    }
    template <class C>
    void RemoveListener(C* owner, void (C::*fn)(Args...)) {
        const Key key = KeyOf(fn);
        RemoveWhere([&](const Listener& l) { return l.owner == owner && l.key == key; }, true);
    }
    /// A free-standing listener; returns an id for RemoveListener(id).
    int AddListener(std::function<void(Args...)> fn) {
        Listener l;
        l.id = ++m_nextId;
        l.call = std::move(fn);
        const int id = l.id;
        Push(std::move(l));
        return id;
    }
    void RemoveListener(int id) {
        RemoveWhere([id](const Listener& l) { return l.id == id; }, false);
    }
    void RemoveAllListeners() {
        RemoveWhere([](const Listener&) { return true; }, false);
    }
    size_t ListenerCount() const {
        size_t n = m_pending.size();
        for (const Listener& l : m_listeners) n += l.removedAt == 0;
        return n;
    }
    bool empty() const { return authored.empty() && m_listeners.empty() && m_pending.empty(); }

    /// Allocates nothing of its own: listeners run where they are stored (during an Invoke the
    /// list only marks removals and keeps additions aside, so it never moves), and each
    /// authored call is read as it comes.
    void Invoke(Args... args) {
        if (authored.empty() && m_listeners.empty()) return;
        const uint64_t start = ++m_clock;
        ++m_depth;
        struct Settle {
            EventList& list;
            ~Settle() {
                if (--list.m_depth == 0) list.ApplyChanges();
            }
        } settle{*this};
        // Calls appended meanwhile wait for the next Invoke; one that changes the list under
        // way is read as it is when its turn comes.
        const size_t calls = authored.size();
        for (size_t i = 0; i < calls && i < authored.size(); ++i) {
            Object* target = authored[i].target.get();
            if (!target || !authored[i].invoke) continue;
            const std::function<void(Object&, const EventArg&)> invoke = authored[i].invoke;
            if (authored[i].hasArg) {
                const EventArg arg = authored[i].arg;
                invoke(*target, arg);
            } else {
                invoke(*target, FirstArg(args...));
            }
        }
        const size_t listeners = m_listeners.size();
        for (size_t i = 0; i < listeners && i < m_listeners.size(); ++i) {
            const Listener& l = m_listeners[i];
            if (l.removedAt != 0 && l.removedAt < start) continue;  // removed before this Invoke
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
        /// When it was removed during an Invoke (0: not removed); it leaves after the Invoke.
        uint64_t removedAt = 0;
        std::shared_ptr<bool> life;
        std::function<void(Args...)> call;
    };

    void CurrentListeners(std::vector<Listener>& out) const {
        for (const Listener& l : m_listeners)
            if (l.removedAt == 0) out.push_back(l);
        for (const Listener& l : m_pending) out.push_back(l);
    }

    void Push(Listener&& l) { (m_depth > 0 ? m_pending : m_listeners).push_back(std::move(l)); }

    /// Removes the first listener that matches (or every one), in order of addition. During an
    /// Invoke a stored listener is only marked, so the Invokes under way still run it.
    template <class Match>
    void RemoveWhere(const Match& match, bool firstOnly) {
        for (auto it = m_listeners.begin(); it != m_listeners.end();) {
            if (it->removedAt != 0 || !match(*it)) {
                ++it;
                continue;
            }
            if (m_depth > 0) {
                it->removedAt = ++m_clock;
                ++it;
            } else {
                it = m_listeners.erase(it);
            }
            if (firstOnly) return;
        }
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            if (!match(*it)) {
                ++it;
                continue;
            }
            it = m_pending.erase(it);
            if (firstOnly) return;
        }
    }

    /// After the outermost Invoke: marked listeners leave, the ones added meanwhile join.
    void ApplyChanges() {
        std::erase_if(m_listeners, [](const Listener& l) { return l.removedAt != 0; });
        for (Listener& l : m_pending) m_listeners.push_back(std::move(l));
        m_pending.clear();
    }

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
    std::vector<Listener> m_pending;  ///< added during an Invoke
    int m_nextId = 0;
    int m_depth = 0;  ///< Invokes under way
    uint64_t m_clock = 0;
};

}  // namespace engine
