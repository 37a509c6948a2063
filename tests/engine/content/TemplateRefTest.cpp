// Templates named by file and built on first use: a list of levels costs nothing until a level
// is played, and a broken one is still reported, naming its own file and position.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestComponents.h"
#include "engine/content/Instantiate.h"
#include "engine/content/Reflect.h"
#include "engine/content/TemplateRef.h"
#include "engine/core/Engine.h"
#include "support/TempDir.h"

using namespace engine;
using namespace content_test;

namespace {

namespace fs = std::filesystem;

class LevelList : public Component {
public:
    std::vector<TemplateRef> levels;
    TemplateRef spare;
    static void Reflect(TypeInfo<LevelList>& t) { t.Field("levels", &LevelList::levels).Field("spare", &LevelList::spare); }
};

class ContentTemplateRef : public ::testing::Test {
protected:
    void SetUp() override {
        root = test::UniqueTempDir("gr-template-ref");
        fs::remove_all(root);
        fs::create_directories(root / "levels");
        SetFixtureLayers();
        UseAssets(root.string());
        Write("levels/a.json", R"({"name": "A", "children": [{"name": "Door"}]})");
        Write("levels/b.json", R"({"name": "B", "components": [{"type": "Probe", "value": 7}]})");
        Write("levels/broken.json", R"({"name": "C", "components": [{"type": "Probe", "value": "lots"}]})");
    }
    void TearDown() override { fs::remove_all(root); }
    void Write(const std::string& path, const std::string& text) { std::ofstream(root / path) << text; }
    // Loads templates/list.json holding one LevelList with `fields`.
    LevelList* List(const std::string& fields) {
        fs::create_directories(root / "templates");
        Write("templates/list.json", R"({"name": "List", "children": [{"id": "here", "name": "Here"}],
                                         "components": [{"type": "LevelList", )" + fields + "}]}");
        const SceneObject* t = db.LoadTemplate("templates/list.json");
        return t ? t->GetComponent<LevelList>() : nullptr;
    }
    AssetDatabase& db = AssetDatabase::Get();
    fs::path root;
};

TEST_F(ContentTemplateRef, AFileIsBuiltOnlyWhenAskedForAndOnce) {
    LevelList* list = List(R"("levels": [{"asset": "levels/a.json"}, {"asset": "levels/b.json"}])");
    ASSERT_NE(list, nullptr) << (db.errors().empty() ? "" : db.errors()[0]);
    ASSERT_EQ(list->levels.size(), 2u);
    EXPECT_EQ(db.TemplateJson("levels/a.json"), nullptr) << "reading the list builds no level";
    EXPECT_EQ(db.TemplateJson("levels/b.json"), nullptr);
    EXPECT_FALSE(list->levels[1].IsBuilt());

    SceneObject* b = list->levels[1].get();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->name, "B");
    EXPECT_EQ(b->GetComponent<Probe>()->value, 7);
    EXPECT_EQ(b, db.LoadTemplate("levels/b.json")) << "the database's own template, not a copy";
    EXPECT_EQ(list->levels[1].get(), b) << "built once";
    EXPECT_EQ(db.TemplateJson("levels/a.json"), nullptr) << "only the one asked for";

    // A live copy of the list names the same files; what it builds is the same template.
    Engine engine;
    SceneObject* live = Instantiate(*db.LoadTemplate("templates/list.json"));
    LevelList* copy = live->GetComponent<LevelList>();
    EXPECT_EQ(copy->levels[0].path(), "levels/a.json");
    EXPECT_EQ(copy->levels[1].get(), b);
    EXPECT_EQ(copy->levels[0].get(), list->levels[0].get());
    EXPECT_TRUE(db.errors().empty());

    // Forgotten templates are built again from the file rather than read after their end.
    db.Clear();
    EXPECT_FALSE(copy->levels[1].IsBuilt());
    ASSERT_NE(copy->levels[1].get(), nullptr);
    EXPECT_EQ(copy->levels[1].get()->name, "B");
}

TEST_F(ContentTemplateRef, ProblemsAreReportedWithTheirFileAndPosition) {
    // A file that cannot be read belongs to the file that names it, and is found at once.
    const struct {
        const char* field;
        const char* error;  // the first one
    } atRead[] = {
        {R"("levels": [{"asset": "levels/a.json"}, {"asset": "levels/none.json"}])",
         "templates/list.json: /components/0/levels/1: cannot read \"levels/none.json\" (no such file in {root})"},
        {R"("spare": {"asset": "../a.json"})",
         "templates/list.json: /components/0/spare: path \"../a.json\" leaves the assets folder"},
        {R"("spare": {"asset": "levels"})", "templates/list.json: /components/0/spare: cannot read \"levels\" (it is a folder)"},
    };
    for (const auto& c : atRead) {
        SCOPED_TRACE(c.field);
        db.Clear();
        db.ClearErrors();
        EXPECT_EQ(List(c.field), nullptr);
        ASSERT_FALSE(db.errors().empty());
        std::string expected = c.error;
        if (auto at = expected.find("{root}"); at != std::string::npos) expected.replace(at, 6, db.root());
        EXPECT_EQ(db.errors()[0], expected);
    }
    db.ClearErrors();
    db.Clear();

    // A broken level is reported when it is built, at its own position; asking again fails again.
    LevelList* list = List(R"("levels": [{"asset": "levels/broken.json"}])");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(db.errors().empty());
    EXPECT_EQ(list->levels[0].get(), nullptr);
    ASSERT_FALSE(db.errors().empty());
    EXPECT_EQ(db.errors()[0], "levels/broken.json: /components/0/value: expected a whole number, got \"lots\"");
    EXPECT_EQ(list->levels[0].get(), nullptr);
}

TEST_F(ContentTemplateRef, OtherReferenceFormsResolveWithTheFile) {
    const struct {
        const char* field;
        const char* name;  // of the object the reference reaches, "" for none
    } cases[] = {
        {R"("spare": {"ref": "here"})", "Here"},
        {R"("spare": null)", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        db.Clear();
        LevelList* list = List(c.field);
        ASSERT_NE(list, nullptr) << (db.errors().empty() ? "" : db.errors()[0]);
        EXPECT_EQ(list->spare.IsBuilt(), *c.name != 0) << "resolved with the file";
        SceneObject* o = list->spare.get();
        EXPECT_EQ(o ? o->name : "", c.name);
    }
    db.Clear();
    EXPECT_EQ(List(R"("spare": {"ref": "nobody"})"), nullptr);
    ASSERT_FALSE(db.errors().empty());
    EXPECT_EQ(db.errors()[0], "templates/list.json: /components/0/spare: no object with id \"nobody\" in this file");
    db.ClearErrors();
}

}  // namespace

GR_REGISTER_COMPONENT_AS(LevelList, "LevelList");
