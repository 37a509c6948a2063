#include "game/ui/tovra/TovraWindow.h"

#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GroupAlpha.h"
#include "engine/ui/UiRect.h"

GR_REGISTER_COMPONENT_AS(Tovra::TovraWindow, "TovraWindow");

namespace Tovra {

void TovraWindow::Reflect(engine::TypeInfo<TovraWindow>& t) {
    t.Field("m_initialState", &TovraWindow::m_initialState)
        .Field("m_windowAnimation", &TovraWindow::m_windowAnimation)
        .Field("closedTransform", &TovraWindow::closedTransform)
        .Field("openedTransform", &TovraWindow::openedTransform)
        .Field("onOpenBegin", &TovraWindow::onOpenBegin)
        .Field("onCloseBegin", &TovraWindow::onCloseBegin)
        .Field("onOpenFinished", &TovraWindow::onOpenFinished)
        .Field("onCloseFinished", &TovraWindow::onCloseFinished)
        .Method("Open", static_cast<void (TovraWindow::*)()>(&TovraWindow::Open))
        .Method("OpenDelayed", static_cast<void (TovraWindow::*)(float)>(&TovraWindow::Open))
        .Method("Close", &TovraWindow::Close);
}

void TovraWindow::Awake() {
    m_rectTransform = dynamic_cast<engine::UiRect*>(&transform());
    m_canvas = GetComponent<engine::Canvas>();
    m_canvasGroup = GetComponent<engine::GroupAlpha>();
}

void TovraWindow::Start() {
    SetState(m_initialState);
    if (m_initialState == TovraWindowState::Closing)
        Close();
    else if (m_initialState == TovraWindowState::Opening)
        Open();
}

// ---- requests ----

void TovraWindow::Open() {
    StopDelayedOpen();
    BeginOpen();
}

void TovraWindow::Open(float delay) {
    StopDelayedOpen();
    engine::RoutineHandle delayed = StartRoutine(OpenDelayedRoutine(delay));
    // A delay <= 0 opens within the call, and a handler of that open may have asked for a new
    // delayed open: that one is the pending one.
    if (!m_delayedOpen.IsRunning()) m_delayedOpen = delayed;
}

void TovraWindow::Close() {
    StopDelayedOpen();
    BeginClose();
}

engine::Routine TovraWindow::OpenRoutine() {
    if (BeginOpen()) co_await WaitForTransition();
}

engine::Routine TovraWindow::CloseRoutine() {
    if (BeginClose()) co_await WaitForTransition();
}

bool TovraWindow::BeginOpen() {
    SetCanvasEnabled(true);
    m_animationReversed = m_state == TovraWindowState::Closing;
    if (m_state == TovraWindowState::Opened) return false;
    StopCurrentTransition();
    const unsigned serial = ++m_transitionSerial;
    engine::RoutineHandle transition = StartRoutine(PrivateOpenRoutine());
    // Unless a begin handler's request has started a transition of its own, which is kept.
    if (serial == m_transitionSerial) m_currentTransition = transition;
    return true;
}

bool TovraWindow::BeginClose() {
    SetCanvasEnabled(true);
    m_animationReversed = m_state == TovraWindowState::Opening;
    if (m_state == TovraWindowState::Closed) return false;
    StopCurrentTransition();
    const unsigned serial = ++m_transitionSerial;
    engine::RoutineHandle transition = StartRoutine(PrivateCloseRoutine());
    // Unless a begin handler's request has started a transition of its own, which is kept.
    if (serial == m_transitionSerial) m_currentTransition = transition;
    return true;
}

engine::Routine TovraWindow::WaitForTransition() {
    // A frame-by-frame check rather than co_await WaitUntil{lambda}: GCC 12 destroys that
    // temporary twice when the lambda holds non-trivial state such as this handle.
    const engine::RoutineHandle transition = m_currentTransition;
    while (transition.IsRunning()) co_await engine::NextFrame{};
}

engine::Routine TovraWindow::OpenDelayedRoutine(float delay) {
    if (delay > 0) {
        co_await engine::WaitSeconds{delay};
        // This routine is the pending open that Open() would cancel; it is ending anyway.
        m_delayedOpen = {};
    }
    Open();
}

void TovraWindow::StopDelayedOpen() {
    if (m_delayedOpen.IsRunning()) StopRoutine(m_delayedOpen);
    m_delayedOpen = {};
}

void TovraWindow::StopCurrentTransition() {
    // Stopping the transition also ends the animation it waits on: one animation per window.
    if (m_currentTransition.IsRunning()) StopRoutine(m_currentTransition);
    m_currentTransition = {};
}

// ---- transitions ----

engine::Routine TovraWindow::PrivateOpenRoutine() {
    const unsigned serial = m_transitionSerial;
    if (m_state == TovraWindowState::Closing) {
        // Back along the closing motion; the state stays Closing, so the pointer stays unblocked.
        co_await PlayAnimation(m_animationTime, 0, false);
    } else {
        ChangeState(TovraWindowState::Opening);
        // A begin handler that asked this window for another move has started its transition
        // already: this one is replaced and must not animate beside it.
        if (serial != m_transitionSerial) co_return;
        const float start = m_animationReversed ? 0.0f : m_animationTime;
        co_await PlayAnimation(start, 1, true);
    }
    // Reset before the finished event: a request from its handler starts a full transition.
    if (serial == m_transitionSerial) m_animationTime = 0;
    SetState(TovraWindowState::Opened);
}

engine::Routine TovraWindow::PrivateCloseRoutine() {
    const unsigned serial = m_transitionSerial;
    if (m_state == TovraWindowState::Opening) {
        co_await PlayAnimation(m_animationTime, 0, true);
    } else {
        ChangeState(TovraWindowState::Closing);
        if (serial != m_transitionSerial) co_return;  // replaced by a begin handler's request
        const float start = m_animationReversed ? 0.0f : m_animationTime;
        co_await PlayAnimation(start, 1, false);
    }
    if (serial == m_transitionSerial) m_animationTime = 0;
    SetState(TovraWindowState::Closed);
}

engine::Routine TovraWindow::PlayAnimation(float startTime, float endTime, bool opening) {
    const bool forward = startTime < endTime;
    const float multiplier = forward ? 1.0f : -1.0f;
    float t = startTime;
    while (m_windowAnimation && (forward ? t < endTime : t > endTime)) {
        m_animationTime = t;
        Pose(opening, t);
        co_await engine::NextFrame{};
        // Game time, and the speed read anew each frame.
        t += engine::Time::deltaTime() * m_windowAnimation->speed * multiplier;
    }
    // The animation time keeps the last in-range t until the transition resets it.
    Pose(opening, endTime);
}

// ---- state ----

void TovraWindow::SetState(TovraWindowState newState) {
    const unsigned serial = m_transitionSerial;
    ChangeState(newState);
    // A handler of the event has started a transition: it owns the pose and the canvas now.
    if (serial != m_transitionSerial) return;
    const bool opening = newState == TovraWindowState::Opened || newState == TovraWindowState::Closing;
    Pose(opening, 1);
    SetCanvasEnabled(newState != TovraWindowState::Closed);
}

void TovraWindow::ChangeState(TovraWindowState newState) {
    if (auto* group = m_canvasGroup.get()) group->blocksPointer = newState == TovraWindowState::Opened;
    if (newState == m_state) return;
    const TovraWindowState oldState = m_state;
    m_state = newState;
    OnStateChanged(oldState, newState);
}

void TovraWindow::OnStateChanged(TovraWindowState oldState, TovraWindowState newState) {
    using S = TovraWindowState;
    if (oldState == S::Closed && newState == S::Opening)
        onOpenBegin.Invoke();
    else if (oldState == S::Opening && newState == S::Opened)
        onOpenFinished.Invoke();
    else if (oldState == S::Opened && newState == S::Closing)
        onCloseBegin.Invoke();
    else if (oldState == S::Closing && newState == S::Closed)
        onCloseFinished.Invoke();
}

void TovraWindow::Pose(bool opening, float time) {
    if (!m_windowAnimation) return;
    m_windowAnimation->Lerp(m_rectTransform.get(), m_canvasGroup.get(), opening, time, closedTransform.get(),
                            openedTransform.get());
}

void TovraWindow::SetCanvasEnabled(bool enabled) {
    if (auto* canvas = m_canvas.get()) canvas->SetEnabled(enabled);
}

}  // namespace Tovra
