// A short buzz of the phone, where the program runs in a browser that can (the Vibration API);
// elsewhere nothing is felt. Every request is counted, felt or not, for tests.
#pragma once

namespace engine {

/// One pulse of `milliseconds` (clamped to 1..200); a pulse still running is replaced.
void Vibrate(int milliseconds);
/// Pulses asked for since the program started (or the last reset).
int VibrationRequests();
void ResetVibrationRequestsForTests();

}  // namespace engine
