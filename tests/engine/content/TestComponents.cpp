/*
 * Supplies the content tests with a shared lifecycle log, a reset routine and the registrations
 * through which fixtures name the test types. Tests call UseAssets first, which points the asset
 * database at a folder and empties the errors and logs left by an earlier test. The tint loader
 * and key register from static initializers, so both are in place before a test body runs.
 */
#include "TestComponents.h"

#include <nlohmann/json.hpp>
#include "engine/core/Layers.h"

namespace content_test {

std::vector<std::string>& ProbeLog() {
    static std::vector<std::string> log;
    return log;
}

std::string FixtureAssets() { return std::string(GR_FIXTURES_DIR) + "/content"; }

void UseAssets(const std::string& root) {
    AssetDatabase::Get().SetRoot(root);
    AssetDatabase::Get().ClearErrors();
    Log::SetEcho(false);
    Log::Clear();
    ProbeLog().clear();
}

void SetFixtureLayers() {
    Layers::Reset();
    Layers::SetName(8, "Ground");
    Layers::SetName(9, "Character");
}

}  // namespace content_test

using namespace content_test;

GR_REGISTER_COMPONENT_AS(content_test::Probe, "Probe");
GR_REGISTER_COMPONENT_AS(content_test::LoudProbe, "LoudProbe");
GR_REGISTER_COMPONENT_AS(content_test::TestRect, "TestRect");
GR_REGISTER_COMPONENT_AS(content_test::AllFields, "AllFields");
GR_REGISTER_ENUM(content_test::Mood, {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}, {"Sleepy", Mood::Sleepy}});
GR_REGISTER_ENUM(content_test::Flags, {{"A", Flags::A}, {"B", Flags::B}, {"C", Flags::C}});

[[maybe_unused]] static const bool tintLoader = AssetDatabase::RegisterLoader<Tint>(
    "tints",
    [](const nlohmann::json& file, ReadContext& ctx) -> std::shared_ptr<Tint> {
        auto t = std::make_shared<Tint>();
        // A failed read yields null, so a half-filled tint is never handed on.
        return ctx.Read(file, *t) ? t : nullptr;
    },
    "tint");
[[maybe_unused]] static const bool tintKey =
    AssetDatabase::RegisterKey<Tint>("tint", [](const nlohmann::json& v, ReadContext& ctx) -> std::shared_ptr<Tint> {
        // The type test must come first, because get<std::string>() throws on a value that is not
        // a string.
        if (!v.is_string() || v.get<std::string>() != "white") {
            ctx.Expected(v, "a built-in tint (white)");
            return nullptr;
        }
        auto t = std::make_shared<Tint>();
        t->label = "white";
        return t;
    });
