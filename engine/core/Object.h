// Base of everything that lives in a scene (objects and components) and the Ref handle
// whose liveness test reads empty once the target is destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace engine {

class Object {
public:
    Object() : m_life(std::make_shared<bool>(true)) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() {
        if (*m_life) ++s_deaths;
        *m_life = false;
    }

    /// False from the moment destruction is carried out (not when it is merely requested).
    bool IsAlive() const { return *m_life; }
    const std::shared_ptr<bool>& Life() const { return m_life; }
    /// The name shown in logs: an object's own name, a component's object name.
    virtual const std::string& GetName() const = 0;
    /// Changes whenever some object or component stops being alive (lists of them that drop
    /// the dead need no sweep while it stays the same).
    static uint64_t DeathCount() { return s_deaths; }

protected:
    void MarkDead() {
        if (*m_life) ++s_deaths;
        *m_life = false;
    }

private:
    std::shared_ptr<bool> m_life;
    static inline uint64_t s_deaths = 0;
};

/// A non-owning handle to an object or component. Reads as empty once the target is destroyed.
/// Every reference that can outlive a frame is a Ref; raw pointers only for the length of a call.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : m_ptr(target) {
        if (target) m_life = static_cast<const Object*>(target)->Life();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    T* get() const { return (m_life && *m_life) ? m_ptr : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() {
        m_ptr = nullptr;
        m_life.reset();
    }
    /// True if this handle was set to a target that has since been destroyed.
    bool IsDangling() const { return m_ptr && !(m_life && *m_life); }

    template <class U>
    bool operator==(const Ref<U>& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

private:
    T* m_ptr = nullptr;
    std::shared_ptr<bool> m_life;
};

/// Liveness test for raw pointers that came from a Ref during this call.
inline bool IsAlive(const Object* o) { return o && o->IsAlive(); }

}  // namespace engine
