// Template files written in a shorter form: a file whose root holds a registered member is
// translated before it is built; the translation's errors name the file and the position in it,
// the builder's errors on what it made are named at the entry it came from, and the origins let
// a later check find the file's own entry for a built object.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "TestComponents.h"
#include "engine/content/FieldCodec.h"
#include "support/TempDir.h"

using namespace engine;
using namespace content_test;
using nlohmann::json;

namespace {

namespace fs = std::filesystem;

// {"row": [names...]} makes one child per name; a name "!" is refused by the translation and
// a name "?" builds a child with an unknown object field (a builder's error).
const bool g_rowForm = [] {
    AssetDatabase::RegisterTemplateForm(
        "row", [](const json& file, json& out, AssetDatabase::Origins& origins, ReadContext& ctx) {
            auto s = ctx.Enter("row");
            size_t n = 0;
            if (!ctx.ExpectArray(file["row"], n, "a list of names")) return false;
            out = {{"name", "Row"}, {"children", json::array()}};
            for (size_t i = 0; i < n; ++i) {
                auto e = ctx.Enter(i);
                const json& name = file["row"][i];
                if (name == "!") {
                    ctx.Fail("refused");
                    continue;
                }
                origins["/children/" + std::to_string(i)] = "/row/" + std::to_string(i);
                json child = {{"name", name}};
                if (name == "?") child["colour"] = 1;
                out["children"].push_back(child);
            }
            return !ctx.failed();
        });
    return true;
}();

class TemplateForm : public ::testing::Test {
protected:
    void SetUp() override {
        root = test::UniqueTempDir("gr-template-form");
        fs::remove_all(root);
        fs::create_directories(root / "templates");
        SetFixtureLayers();
        UseAssets(root.string());
        AssetDatabase::Get().ClearErrors();
    }
    void TearDown() override { fs::remove_all(root); }
    void Write(const std::string& path, const std::string& text) { std::ofstream(root / path) << text; }
    fs::path root;
};

TEST_F(TemplateForm, ATranslatedFileIsBuiltFromWhatItsFormMakes) {
    Write("templates/r.json", R"({"row": ["A", "B"]})");
    const SceneObject* t = AssetDatabase::Get().LoadTemplate("templates/r.json");
    ASSERT_NE(t, nullptr) << (AssetDatabase::Get().errors().empty() ? "" : AssetDatabase::Get().errors()[0]);
    EXPECT_EQ(t->name, "Row");
    ASSERT_EQ(t->children().size(), 2u);
    EXPECT_EQ(t->children()[1]->name, "B");
    EXPECT_EQ(AssetDatabase::Get().SourcePosition("templates/r.json", "/children/1"), "/row/1");
    EXPECT_EQ(AssetDatabase::Get().SourcePosition("templates/r.json", "/children/1/components/0"), "/row/1");
    ASSERT_NE(AssetDatabase::Get().TemplateJson("templates/r.json"), nullptr);
    EXPECT_EQ((*AssetDatabase::Get().TemplateJson("templates/r.json"))["children"].size(), 2u);

    // A file without the member is read as it is; its positions are its own.
    Write("templates/plain.json", R"({"name": "P", "children": [{"name": "C"}]})");
    ASSERT_NE(AssetDatabase::Get().LoadTemplate("templates/plain.json"), nullptr);
    EXPECT_EQ(AssetDatabase::Get().SourcePosition("templates/plain.json", "/children/0"), "/children/0");
}

TEST_F(TemplateForm, ErrorsNameTheFileAndItsOwnEntry) {
    struct Case {
        const char* what;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"refused by the form", R"({"row": ["A", "!"]})", "templates/e.json: /row/1: refused"},
        {"not what the form reads", R"({"row": 3})", "templates/e.json: /row: expected a list of names, got 3"},
        {"the builder's error on a made entry", R"({"row": ["A", "?"]})",
         "templates/e.json: /row/1 (in the template made from it): unknown object field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AssetDatabase::Get().Clear();
        AssetDatabase::Get().ClearErrors();
        Write("templates/e.json", c.text);
        EXPECT_EQ(AssetDatabase::Get().LoadTemplate("templates/e.json"), nullptr);
        ASSERT_FALSE(AssetDatabase::Get().errors().empty());
        EXPECT_EQ(AssetDatabase::Get().errors()[0].rfind(c.expected, 0), 0u) << AssetDatabase::Get().errors()[0];
    }
}

}  // namespace
