// Content errors: each kind names the file, the JSON position and what was expected; a broken
// file fails its load without crashing, and every error is logged.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "TestComponents.h"
#include "support/TempDir.h"

using namespace engine;
using namespace content_test;

namespace {

namespace fs = std::filesystem;

/// A scratch assets folder the cases write their files into.
class ContentErrors : public ::testing::Test {
protected:
    void SetUp() override {
        root = test::UniqueTempDir("gr-content-errors");
        // Starts from an empty folder even if the path was used before. The subfolders must exist
        // before Write is called, as a file stream does not create them.
        fs::remove_all(root);
        fs::create_directories(root / "templates");
        fs::create_directories(root / "tints");
        // The layer cases need the fixture's layer table: Ground must be in it and Sky must not.
        SetFixtureLayers();
        UseAssets(root.string());
        // A valid template that the override cases and the mount test refer to; its one child is
        // what the path "Door" finds, while "Nope" finds nothing.
        Write("templates/g.json", R"({"name": "G", "children": [{"name": "Door"}]})");
    }
    void TearDown() override { fs::remove_all(root); }
    void Write(const std::string& path, const std::string& text) { std::ofstream(root / path) << text; }
    fs::path root;
};

struct ErrorCase {
    const char* what;
    const char* file;      // templates/e.json
    const char* expected;  // the first error; {root} stands for the assets folder
};

// Positions are JSON pointers: /children/0/components/0/speed is the field speed of the first
// component of the first child, and an error about the root value has none. The value after "got"
// is printed as compact JSON with sorted keys, so a reference written as ref, component is
// reported as component, ref. A dangling reference is reported at its field, a bad method or
// argument at its own key inside the event entry. In the mask case Ground is valid, so the
// position ends in /1, the index of Sky.
const ErrorCase ERROR_CASES[] = {
    {"wrong number type", R"({"children": [{"components": [{"type": "AllFields", "speed": "fast"}]}]})",
     R"(templates/e.json: /children/0/components/0/speed: expected a number, got "fast")"},
    {"fraction for a whole number", R"({"components": [{"type": "Probe", "value": 1.5}]})",
     R"(templates/e.json: /components/0/value: expected a whole number, got 1.5)"},
    {"string for a bool", R"({"components": [{"type": "AllFields", "flag": "yes"}]})",
     R"(templates/e.json: /components/0/flag: expected true or false, got "yes")"},
    {"vector of the wrong length", R"({"position": [1, 2]})",
     R"(templates/e.json: /position: expected [x, y, z], got [1,2])"},
    {"unknown component type", R"({"components": [{"type": "Probee"}]})",
     R"(templates/e.json: /components/0/type: unknown component type "Probee")"},
    {"component without a type", R"({"components": [{"value": 1}]})",
     R"(templates/e.json: /components/0: expected a component {"type": name, ...fields}, got {"value":1})"},
    {"unknown field", R"({"components": [{"type": "Probe", "valeu": 1}]})",
     R"(templates/e.json: /components/0/valeu: unknown field of Probe)"},
    {"unknown field of a record", R"({"components": [{"type": "AllFields", "range": {"mid": 1}}]})",
     R"(templates/e.json: /components/0/range/mid: unknown field of record)"},
    {"unknown object field", R"({"colour": [1, 0, 0]})",
     "templates/e.json: /colour: unknown object field (expected name, id, tag, layer, active, position, "
     "rotation, "
     "scale, components, children)"},
    {"root is not an object", R"([1])", R"(templates/e.json: expected one root object, got [1])"},
    {"missing id",
     R"({"components": [{"type": "Probe", "partner": {"ref": "nobody", "component": "Probe"}}]})",
     R"(templates/e.json: /components/0/partner: no object with id "nobody" in this file)"},
    {"duplicate id", R"({"id": "x", "children": [{"id": "x"}]})",
     R"(templates/e.json: /children/0/id: duplicate id "x" (ids are unique per file))"},
    {"reference of the wrong type",
     R"({"id": "me", "components": [{"type": "Probe", "partner": {"ref": "me", "component": "Transform"}}]})",
     R"(templates/e.json: /components/0/partner: expected a reference to a Probe, got {"component":"Transform","ref":"me"})"},
    {"referenced object lacks the component",
     R"({"components": [{"type": "Probe", "partner": {"ref": "other"}}], "children": [{"id": "other"}]})",
     R"(templates/e.json: /components/0/partner: object "other" has no Probe component)"},
    {"malformed reference", R"({"components": [{"type": "Probe", "outside": "other"}]})",
     R"(templates/e.json: /components/0/outside: expected a reference {"ref": id} or {"asset": path} (with an optional "component"), got "other")"},
    {"unknown enum name", R"({"components": [{"type": "AllFields", "mood": "Happy"}]})",
     R"(templates/e.json: /components/0/mood: expected one of Calm, Angry, Sleepy, got "Happy")"},
    {"unknown layer in a mask", R"({"components": [{"type": "AllFields", "mask": ["Ground", "Sky"]}]})",
     R"(templates/e.json: /components/0/mask/1: expected a layer name, got "Sky")"},
    {"unknown object layer", R"({"layer": "Sky"})",
     R"(templates/e.json: /layer: expected a layer name from the scene's layer table or a number 0-31, got "Sky")"},
    {"layer out of range", R"({"layer": 40})",
     R"(templates/e.json: /layer: expected a whole number from 0 to 31, got 40)"},
    {"unknown curve preset", R"({"components": [{"type": "AllFields", "ease": {"curve": "bouncy"}}]})",
     R"(templates/e.json: /components/0/ease/curve: expected a curve preset (linear, easeInOut, constant1, overshoot), got "bouncy")"},
    {"unknown event method",
     R"({"id": "me", "components": [{"type": "Probe", "onFire": [{"target": {"ref": "me", "component": "Probe"}, "method": "Explode"}]}]})",
     R"(templates/e.json: /components/0/onFire/0/method: Probe has no callable method "Explode")"},
    {"event argument of the wrong type",
     R"({"id": "me", "components": [{"type": "Probe", "onFire": [{"target": {"ref": "me", "component": "Probe"}, "method": "SetValue", "arg": "x"}]}]})",
     R"(templates/e.json: /components/0/onFire/0/arg: expected a whole number (the argument of Probe.SetValue), got "x")"},
    {"argument for a method without parameters",
     R"({"id": "me", "components": [{"type": "Probe", "onFire": [{"target": {"ref": "me", "component": "Probe"}, "method": "Poke", "arg": 1}]}]})",
     R"(templates/e.json: /components/0/onFire/0/arg: Probe.Poke takes no argument)"},
    {"object methods on the object only",
     R"({"id": "me", "components": [{"type": "Probe", "onFire": [{"target": {"ref": "me"}, "method": "Poke"}]}]})",
     R"(templates/e.json: /components/0/onFire/0/method: SceneObject has no callable method "Poke")"},
    {"override path not in the template",
     R"({"children": [{"instance": "templates/g.json", "override": [{"path": "Nope", "active": false}]}]})",
     R"(templates/e.json: /children/0/override/0/path: no object "Nope" in templates/g.json)"},
    {"override of a missing component",
     R"({"children": [{"instance": "templates/g.json", "override": [{"path": "Door", "component": "Probe", "value": 1}]}]})",
     R"(templates/e.json: /children/0/override/0/component: object "Door" has no Probe component)"},
    {"missing template file", R"({"children": [{"instance": "templates/missing.json"}]})",
     R"(templates/e.json: /children/0/instance: cannot read "templates/missing.json" (no such file in {root}))"},
    {"instance path leaving the assets folder", R"({"children": [{"instance": "../g.json"}]})",
     R"(templates/e.json: /children/0/instance: path "../g.json" leaves the assets folder)"},
    {"absolute asset reference",
     R"({"components": [{"type": "Probe", "outside": {"asset": "/abs/x.json"}}]})",
     R"(templates/e.json: /components/0/outside: path "/abs/x.json" is absolute; content paths are relative to the assets folder)"},
    {"asset of the wrong kind",
     R"({"components": [{"type": "AllFields", "asset": {"asset": "templates/g.json"}}]})",
     R"(templates/e.json: /components/0/asset/asset: expected a tint asset under tints/, got "templates/g.json")"},
    {"unknown built-in asset key", R"({"components": [{"type": "AllFields", "builtin": {"mesh": "cube"}}]})",
     R"(templates/e.json: /components/0/builtin: expected {"asset": path} or {"tint": ...}, got {"mesh":"cube"})"},
};

TEST_F(ContentErrors, EachKindNamesFilePositionAndExpectation) {
    for (const ErrorCase& c : ERROR_CASES) {
        SCOPED_TRACE(c.what);
        // All cases use the same path, so what the database keeps from the case before has to go
        // first, or this case could be answered with it. The error list has its own call, and
        // errors.front() below needs it to start empty.
        AssetDatabase::Get().Clear();
        AssetDatabase::Get().ClearErrors();
        Log::Clear();
        Write("templates/e.json", c.file);
        // A copy, since the table's text is constant and the folder's name is known only at run
        // time. The 6 below is the length of {root}, and one replacement is enough because no
        // entry has it twice.
        std::string expected = c.expected;
        if (auto at = expected.find("{root}"); at != std::string::npos)
            expected.replace(at, 6, root.string());

        EXPECT_EQ(AssetDatabase::Get().LoadTemplate("templates/e.json"), nullptr);
        const auto& errors = AssetDatabase::Get().errors();
        // At least two: the error itself and the closing line that the template failed. Stopping
        // here also keeps front() and back() from being called on an empty list.
        ASSERT_GE(errors.size(), 2u);
        EXPECT_EQ(errors.front(), expected);
        EXPECT_EQ(errors.back(), "template \"templates/e.json\" could not be loaded");
        EXPECT_TRUE(Log::Contains(LogLevel::Error, expected)) << "logged at error level";
    }
}

TEST_F(ContentErrors, AllErrorsOfAFileAreCollected) {
    Write("templates/e.json",
          R"({"components": [{"type": "Probe", "value": "a", "amount": "b"}, {"type": "Nope"}],
                               "children": [{"components": [{"type": "Probe", "partner": {"ref": "ghost"}}]}]})");
    EXPECT_EQ(AssetDatabase::Get().LoadTemplate("templates/e.json"), nullptr);
    // The whole list is compared, so order and number count. Fields come in sorted key order,
    // amount before value although the file has them the other way round. The dangling reference
    // comes last; an id may be declared further down the file than its use, so a reference can
    // only be judged once all objects are known.
    EXPECT_EQ(
        AssetDatabase::Get().errors(),
        (std::vector<std::string>{
            R"(templates/e.json: /components/0/amount: expected a number, got "b")",
            R"(templates/e.json: /components/0/value: expected a whole number, got "a")",
            R"(templates/e.json: /components/1/type: unknown component type "Nope")",
            R"(templates/e.json: /children/0/components/0/partner: no object with id "ghost" in this file)",
            R"(template "templates/e.json" could not be loaded)"}));
}

TEST_F(ContentErrors, ErrorsInAnIncludedTemplateFailTheIncludingOne) {
    Write("templates/inner.json", R"({"components": [{"type": "Probe", "value": true}]})");
    Write("templates/e.json", R"({"children": [{"instance": "templates/inner.json"}]})");
    EXPECT_EQ(AssetDatabase::Get().LoadTemplate("templates/e.json"), nullptr);
    // The failure climbs outwards: first the cause with its position in inner.json, then the
    // instance entry in e.json that needed it, then the summary for the template asked for. The
    // nested template gets no summary line of its own; the instance error says it.
    EXPECT_EQ(
        AssetDatabase::Get().errors(),
        (std::vector<std::string>{
            R"(templates/inner.json: /components/0/value: expected a whole number, got true)",
            R"(templates/e.json: /children/0/instance: template "templates/inner.json" could not be loaded)",
            R"(template "templates/e.json" could not be loaded)"}));
}

TEST_F(ContentErrors, InvalidJsonReportsLineAndColumn) {
    Write("templates/e.json", "{\n  \"name\": \"A\",\n  \"tag\" \"B\"\n}");
    EXPECT_EQ(AssetDatabase::Get().LoadTemplate("templates/e.json"), nullptr);
    // An empty list would make the [0] below undefined. Only the start of the message is compared:
    // rfind from position 0 can match nowhere else, and the text after the prefix is left open.
    ASSERT_FALSE(AssetDatabase::Get().errors().empty());
    // The parser stops at the last character of the offending token ("B" ends in column 11).
    EXPECT_EQ(
        AssetDatabase::Get().errors()[0].rfind("templates/e.json: line 3, column 11: invalid JSON: ", 0), 0u)
        << AssetDatabase::Get().errors()[0];
}

TEST_F(ContentErrors, PathsThatLeaveTheAssetsFolderAreRefused) {
    // The file exists, so it is the spelling that gets a path refused: sub/../sub/x.json would end
    // up inside the folder and is refused all the same.
    fs::create_directories(root / "sub");
    Write("sub/x.json", R"({"name": "X"})");
    const std::pair<const char*, const char*> cases[] = {
        {"sub/../sub/x.json", R"(path "sub/../sub/x.json" leaves the assets folder)"},
        {"../x.json", R"(path "../x.json" leaves the assets folder)"},
        {"/etc/x.json", R"(path "/etc/x.json" is absolute; content paths are relative to the assets folder)"},
        {"sub\\x.json", R"(path "sub\x.json" uses backslashes; content paths use '/')"},
        {"sub/./x.json", R"(path "sub/./x.json" has an empty or '.' part)"},
        {"", "empty content path"},
    };
    for (auto& [path, message] : cases) {
        SCOPED_TRACE(path);
        // Cleared for each case, because the list must then hold exactly one message. A path that
        // is refused gives no summary line after it, unlike a file that fails to load.
        AssetDatabase::Get().ClearErrors();
        EXPECT_EQ(AssetDatabase::Get().LoadTemplate(path), nullptr);
        EXPECT_EQ(AssetDatabase::Get().errors(), (std::vector<std::string>{message}));
    }
    // The plain spelling of the same file loads, which shows that the database can reach it.
    EXPECT_NE(AssetDatabase::Get().LoadTemplate("sub/x.json"), nullptr);
}

// A tool may play a template from outside the assets folder; only that file is let in, what it
// refers to still comes from the root, and the path rules hold for everything else.
TEST_F(ContentErrors, MountedFileOutsideTheRootLoadsAndResolvesItsReferencesUnderTheRoot) {
    const fs::path outside = test::UniqueTempDir("gr-content-mount");
    fs::create_directories(outside);
    // The level's only reference exists under the root and not beside the level, so the child G
    // can only have come from there.
    std::ofstream(outside / "level.json") << R"({"name": "L", "children": [{"instance": "templates/g.json"}]})";
    const std::string name = (outside / "level.json").string();
    AssetDatabase::Get().ClearErrors();
    EXPECT_EQ(AssetDatabase::Get().LoadTemplate(name), nullptr) << "absolute paths stay refused";
    // One string serves as content name and file path alike. It was refused a moment ago and must
    // load now, so the refusal may not be remembered.
    AssetDatabase::Get().MountFile(name, name);
    const SceneObject* level = AssetDatabase::Get().LoadTemplate(name);
    ASSERT_NE(level, nullptr) << (AssetDatabase::Get().errors().empty() ? "" : AssetDatabase::Get().errors().back());
    ASSERT_EQ(level->children().size(), 1u);
    EXPECT_EQ(level->children()[0]->name, "G");

    // A valid file, so the missing mount is the reason for refusing it.
    std::ofstream(outside / "other.json") << R"({"name": "O"})";
    EXPECT_EQ(AssetDatabase::Get().LoadTemplate((outside / "other.json").string()), nullptr)
        << "a neighbour of a mounted file is not let in";
    // TearDown deletes only the root, so this folder is removed here.
    fs::remove_all(outside);
}

}  // namespace
