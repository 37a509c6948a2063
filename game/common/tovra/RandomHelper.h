// A scope that runs a stretch of code on the engine's global random generator with a fixed seed
// and afterwards puts the generator back exactly where it was.
//
//   Tovra::RandomHelper& scope = Tovra::RandomHelper::WithSeed(42);
//   ... draws from engine::Random are the sequence seed 42 determines ...
//   scope.Dispose();
//
// Scopes nest and must be closed in reverse order of opening, each exactly once (not checked).
// While a scope is open every draw by any code comes from the seeded sequence, so keep it within
// one call. Closed scope objects are recycled: opening and closing allocates nothing once as many
// objects exist as were ever open at the same time.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Random.h"

namespace Tovra {

class RandomHelper {
public:
    RandomHelper(const RandomHelper&) = delete;
    RandomHelper& operator=(const RandomHelper&) = delete;

    /// Saves the generator's state, seeds it, and returns the open scope. The reference stays
    /// valid for the life of the process.
    static RandomHelper& WithSeed(int seed);
    /// Restores the state saved when the scope opened and returns the object for reuse.
    void Dispose();

private:
    RandomHelper() = default;

    /// Closed scope objects waiting to be reused (top = last closed). Only grows.
    static inline std::vector<RandomHelper*> instances;
    engine::Random::State m_randomState{};
};

/// Closes a scope at the end of a C++ block (the usual way to use RandomHelper from code).
class SeededRandomScope {
public:
    explicit SeededRandomScope(int seed) : m_scope(RandomHelper::WithSeed(seed)) {}
    ~SeededRandomScope() { m_scope.Dispose(); }
    SeededRandomScope(const SeededRandomScope&) = delete;
    SeededRandomScope& operator=(const SeededRandomScope&) = delete;

private:
    RandomHelper& m_scope;
};

}  // namespace Tovra
