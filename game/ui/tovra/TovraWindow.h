// An interface window: a canvas, a group alpha and a UI rectangle on one object, moved between a
// closed and an opened pose by animated transitions.
//
// Callers ask it to Open(), Open(delay) or Close() and read `state`. A request that arrives while
// the opposite transition runs turns that transition around from where it stands. Every state
// change is stored before its event fires, so handlers see the new state; the handlers run inside
// the change, before the pose, the canvas and the animation time of that step are updated.
//
//   Closed  --Open-->  Opening (onOpenBegin)  --1/speed s-->  Opened (onOpenFinished)
//   Opened  --Close--> Closing (onCloseBegin) --1/speed s-->  Closed (onCloseFinished)
//   a turned-around transition ends in its starting state and fires no event.
//
// Transitions run on game time (they stretch under slow motion and halt at time scale 0).
// Authoring requirements: a Canvas and a GroupAlpha on the same object (the window's transform is
// a UiRect), `m_windowAnimation`, `closedTransform` and `openedTransform` set. Missing ones are
// not reported; without a config nothing is posed and transitions end at once.
#pragma once

#include <memory>

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Routine.h"
#include "game/ui/tovra/TovraWindowAnimationConfig.h"
#include "game/ui/tovra/TovraWindowState.h"

namespace engine {
class Canvas;
class GroupAlpha;
class UiRect;
}  // namespace engine

namespace Tovra {

class TovraWindow : public engine::Behaviour {
public:
    /// Reference pose of the closed window; read, never written.
    engine::Ref<engine::UiRect> closedTransform;
    /// Reference pose of the opened window; read, never written.
    engine::Ref<engine::UiRect> openedTransform;

    engine::EventList<> onOpenBegin;      // Closed -> Opening
    engine::EventList<> onCloseBegin;     // Opened -> Closing
    engine::EventList<> onOpenFinished;   // Opening -> Opened
    engine::EventList<> onCloseFinished;  // Closing -> Closed

    TovraWindowState state() const { return m_state; }
    bool isOpenedOrOpening() const {
        return m_state == TovraWindowState::Opening || m_state == TovraWindowState::Opened;
    }
    bool isClosedOrClosing() const {
        return m_state == TovraWindowState::Closed || m_state == TovraWindowState::Closing;
    }

    /// Cancels a pending delayed open and starts opening now. By return the state change and
    /// the begin event (if any) have happened and the window stands at its start pose.
    void Open();
    /// Cancels a pending delayed open and opens after `delay` seconds of game time (the delay
    /// counts from the latest call); `delay` <= 0 opens within this call.
    void Open(float delay);
    /// Cancels a pending delayed open and starts closing now. On a Closed window it only
    /// enables the canvas.
    void Close();

    /// As Open(), as a routine that goes on until the opening transition has ended.
    engine::Routine OpenRoutine();
    /// As Close(), as a routine that goes on until the closing transition has ended.
    engine::Routine CloseRoutine();

    // Inspection (tests, tools).
    float animationTime() const { return m_animationTime; }
    bool animationReversed() const { return m_animationReversed; }
    TovraWindowState initialState() const { return m_initialState; }
    const std::shared_ptr<TovraWindowAnimationConfig>& windowAnimation() const { return m_windowAnimation; }
    /// Set before the window's first frame (code-built windows; content sets the fields).
    void SetInitialState(TovraWindowState s) { m_initialState = s; }
    void SetWindowAnimation(std::shared_ptr<TovraWindowAnimationConfig> config) {
        m_windowAnimation = std::move(config);
    }
    bool HasPendingDelayedOpen() const { return m_delayedOpen.IsRunning(); }

    static void Reflect(engine::TypeInfo<TovraWindow>& t);

protected:
    /// Takes the window's UI rectangle, canvas and group alpha from its own object.
    void Awake() override;
    /// Applies the authored initial state, then opens or closes if it is a moving state.
    void Start() override;

private:
    // The first steps of OpenRoutine/CloseRoutine: false when there is nothing to wait for.
    bool BeginOpen();
    bool BeginClose();
    engine::Routine WaitForTransition();
    engine::Routine OpenDelayedRoutine(float delay);
    engine::Routine PrivateOpenRoutine();
    engine::Routine PrivateCloseRoutine();
    engine::Routine PlayAnimation(float startTime, float endTime, bool opening);
    void StopCurrentTransition();
    void StopDelayedOpen();
    /// Instant change: state (with its event), then the pose of that state and the canvas.
    void SetState(TovraWindowState newState);
    /// State change with its event, no pose. Pointer blocking follows on every call.
    void ChangeState(TovraWindowState newState);
    void OnStateChanged(TovraWindowState oldState, TovraWindowState newState);
    void Pose(bool opening, float time);
    void SetCanvasEnabled(bool enabled);

    engine::Ref<engine::Canvas> m_canvas;
    engine::Ref<engine::GroupAlpha> m_canvasGroup;
    engine::RoutineHandle m_currentTransition;
    engine::Ref<engine::UiRect> m_rectTransform;
    float m_animationTime = 0;
    bool m_animationReversed = false;
    TovraWindowState m_initialState = TovraWindowState::Closed;
    std::shared_ptr<TovraWindowAnimationConfig> m_windowAnimation;
    TovraWindowState m_state = TovraWindowState::Closed;
    engine::RoutineHandle m_delayedOpen;  // the pending delayed open, found and stopped by identity
    // Counts the transitions started. The handle of a transition is stored only once its first
    // step has run, and that step fires the begin event: a handler's request can replace the
    // transition before it is stored, so the transition tells by this number that it is replaced.
    unsigned m_transitionSerial = 0;
};

}  // namespace Tovra
