// The class-wide `instance` slot of a scene singleton: readable by everyone, written only by the
// singleton base that owns it. It holds a liveness-tested handle, so a manager that has been
// destroyed reads as empty even before its own on-destruction step has cleared the slot.
#pragma once

#include <cstddef>

#include "engine/core/Object.h"

template <class T, class Owner>
class SingletonSlot {
public:
    SingletonSlot() = default;
    SingletonSlot(const SingletonSlot&) = delete;
    SingletonSlot& operator=(const SingletonSlot&) = delete;

    /// The registered instance, or nullptr when none is registered or it has been destroyed.
    /// A plain load: it never searches the scene and never creates anything.
    T* get() const { return m_ref.get(); }
    T* operator->() const { return m_ref.get(); }
    T& operator*() const { return *m_ref.get(); }
    explicit operator bool() const { return m_ref.get() != nullptr; }
    bool operator==(const T* other) const { return m_ref.get() == other; }
    bool operator==(std::nullptr_t) const { return m_ref.get() == nullptr; }
    operator engine::Ref<T>() const { return m_ref; }

private:
    friend Owner;
    void Set(T* target) { m_ref = engine::Ref<T>(target); }
    void Clear() { m_ref.reset(); }

    engine::Ref<T> m_ref;
};
