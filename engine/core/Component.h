// Components and behaviours: what a scene object is made of, and the lifecycle messages.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class SceneObject;
class Transform;
class Collider;
struct Collision;

/// A part of a scene object. Lifecycle messages are virtual and optional; the scene calls them
/// (see docs/ARCHITECTURE.md, "Lifecycle"). A component never outlives its object.
class Component : public Object {
public:
    ~Component() override = default;

    SceneObject& sceneObject() const { return *m_object; }
    Transform& transform() const;
    const std::string& GetName() const override;
    /// Enabled state for the lifecycle; plain components are always enabled.
    virtual bool IsEnabled() const { return true; }

    /// Lower values run Awake/OnEnable earlier in a scene load and per-frame messages earlier.
    virtual int ExecutionOrder() const { return 0; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    bool WasAwoken() const { return m_awoken; }
    /// This component as a behaviour, or nullptr (what a dynamic_cast would say, for free).
    Behaviour* AsBehaviour() const { return m_behaviour; }
    /// Destruction has begun (it receives no further messages).
    bool IsDestroying() const { return m_destroying; }

protected:
    /// For classes looked up through EnabledComponents: `counter` is bumped whenever this
    /// component is enabled or disabled. Set it in the constructor.
    void TrackEnabledChanges(uint64_t* counter) { m_enabledChanges = counter; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class SceneObject;
    friend class Scene;
    friend class Lifecycle;
    friend class Behaviour;
    SceneObject* m_object = nullptr;
    Behaviour* m_behaviour = nullptr;
    uint64_t* m_enabledChanges = nullptr;
    bool m_awoken = false;
    bool m_live = false;  // OnEnable ran and OnDisable has not yet
    bool m_started = false;
    bool m_startPending = false;
    bool m_destroying = false;
};

/// A component with an `enabled` flag, per-frame messages, physics messages and routines.
class Behaviour : public Component {
public:
    Behaviour() { m_behaviour = this; }

    bool IsEnabled() const override { return m_enabled; }
    /// Runs OnEnable/OnDisable at once when the object is active in the hierarchy.
    void SetEnabled(bool enabled);
    /// Enabled and its object active in the hierarchy (and awake).
    bool isActiveAndEnabled() const;

    /// Runs the routine's first step inside this call; the behaviour owns the routine.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle);
    void StopAllRoutines();

    /// Bits of FrameMessages().
    enum FrameMessage : unsigned {
        FixedUpdateMessage = 1u,
        UpdateMessage = 2u,
        LateUpdateMessage = 4u,
        AllFrameMessages = 7u,
    };
    /// The per-frame messages this class handles; each pass calls only the behaviours that
    /// handle its message, so that props which do nothing per frame cost nothing per frame.
    /// Read once, as the behaviour starts. All of them unless a class says otherwise; a class
    /// deriving from one that narrowed it and handling more must widen it again.
    virtual unsigned FrameMessages() const { return AllFrameMessages; }
    /// The messages whose handler the behaviour's class (or a base below Behaviour) defines, as
    /// noted by the templates that make components (AddComponent<T>, content types); all of them
    /// when it was made some other way. A pass calls only what both this and FrameMessages() name.
    unsigned definedFrameMessages() const { return m_definedFrameMessages; }
    /// Called by those templates with the class's DefinedFrameMessages<T>().
    void NoteDefinedFrameMessages(unsigned messages) { m_definedFrameMessages = messages; }

    /// Bits of contactMessages().
    enum ContactMessage : unsigned {
        TriggerEnterMessage = 1u,
        TriggerStayMessage = 2u,
        TriggerExitMessage = 4u,
        CollisionEnterMessage = 8u,
        CollisionStayMessage = 16u,
        CollisionExitMessage = 32u,
        AllContactMessages = 63u,
    };
    /// The trigger and collision messages this behaviour takes: those whose handler its class
    /// (or a base below Behaviour) defines, as noted by the templates that make components
    /// (DefinedContactMessages<T>); all of them when it was made some other way. A contact is
    /// delivered only to the behaviours that take its message, and one whose objects hold none
    /// costs nothing (no Collision is built). Taken on as the behaviour wakes (0 before).
    unsigned contactMessages() const { return m_contactMessages; }
    /// Called by those templates with the class's DefinedContactMessages<T>().
    void NoteDefinedContactMessages(unsigned messages) { m_definedContactMessages = messages; }

    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}

private:
    friend class Lifecycle;
    bool m_enabled = true;
    unsigned m_contactMessages = 0;
    unsigned m_definedContactMessages = AllContactMessages;
    unsigned m_definedFrameMessages = AllFrameMessages;
};

/// The frame messages whose handler T defines or inherits from a class between it and
/// Behaviour. A handler that cannot be named from here (private) counts as defined.
template <class T>
constexpr unsigned DefinedFrameMessages() {
    if constexpr (!std::is_base_of_v<Behaviour, T>) {
        return 0;
    } else {
        using Plain = void (Behaviour::*)();
        unsigned m = 0;
        if constexpr (!requires { requires std::is_same_v<decltype(&T::FixedUpdate), Plain>; })
            m |= Behaviour::FixedUpdateMessage;
        if constexpr (!requires { requires std::is_same_v<decltype(&T::Update), Plain>; })
            m |= Behaviour::UpdateMessage;
        if constexpr (!requires { requires std::is_same_v<decltype(&T::LateUpdate), Plain>; })
            m |= Behaviour::LateUpdateMessage;
        return m;
    }
}

/// The contact messages whose handler T defines or inherits from a class between it and
/// Behaviour. A handler that cannot be named from here (private) counts as defined.
template <class T>
constexpr unsigned DefinedContactMessages() {
    if constexpr (!std::is_base_of_v<Behaviour, T>) {
        return 0;
    } else {
        using OnTrigger = void (Behaviour::*)(Collider&);
        using OnCollision = void (Behaviour::*)(const Collision&);
        unsigned m = 0;
        if constexpr (!requires { requires std::is_same_v<decltype(&T::OnTriggerEnter), OnTrigger>; })
            m |= Behaviour::TriggerEnterMessage;
        if constexpr (!requires { requires std::is_same_v<decltype(&T::OnTriggerStay), OnTrigger>; })
            m |= Behaviour::TriggerStayMessage;
        if constexpr (!requires { requires std::is_same_v<decltype(&T::OnTriggerExit), OnTrigger>; })
            m |= Behaviour::TriggerExitMessage;
        if constexpr (!requires { requires std::is_same_v<decltype(&T::OnCollisionEnter), OnCollision>; })
            m |= Behaviour::CollisionEnterMessage;
        if constexpr (!requires { requires std::is_same_v<decltype(&T::OnCollisionStay), OnCollision>; })
            m |= Behaviour::CollisionStayMessage;
        if constexpr (!requires { requires std::is_same_v<decltype(&T::OnCollisionExit), OnCollision>; })
            m |= Behaviour::CollisionExitMessage;
        return m;
    }
}

// What the derivation rests on: Behaviour itself defines nothing to deliver.
static_assert(DefinedFrameMessages<Behaviour>() == 0 && DefinedContactMessages<Behaviour>() == 0);

/// Notes on a freshly made component the messages its class defines (DefinedFrameMessages<T>(),
/// DefinedContactMessages<T>()). Only when T is the object's own class: seen through a base,
/// a derived class's handlers would go unheard, so such a component keeps all of them.
template <class T>
void NoteMessagesOf(T& component) {
    if constexpr (std::is_base_of_v<Behaviour, T>) {
        if (typeid(component) != typeid(T)) return;
        component.NoteDefinedFrameMessages(DefinedFrameMessages<T>());
        component.NoteDefinedContactMessages(DefinedContactMessages<T>());
    }
}

}  // namespace engine
