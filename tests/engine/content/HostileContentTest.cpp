// Content as an attacker or a broken tool writes it: fields set twice, numbers out of range,
// nesting and sizes without bound, links out of the assets folder, files that are not files.
// Each is refused with an error naming the file; none may crash, hang or exhaust memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TestComponents.h"
#include "engine/content/AssetDatabase.h"
#include "engine/core/Log.h"
#include "support/TempDir.h"

using namespace engine;
using namespace content_test;

namespace {

namespace fs = std::filesystem;

// The database behind AssetDatabase::Get() is shared by the tests, so each one works in its own
// folder and loads through FirstError, which clears what an earlier load left there.
class HostileContent : public ::testing::Test {
protected:
    void SetUp() override {
        // The assets folder sits one level below base, so a test can put files beside it, outside
        // what the database may read, and TearDown still removes them.
        base = test::UniqueTempDir("gr-hostile");
        fs::remove_all(base);
        root = base / "assets";
        fs::create_directories(root / "templates");
        SetFixtureLayers();
        UseAssets(root.string());
        Write(
            "templates/p.json",
            R"({"name": "P", "id": "p", "components": [{"type": "AllFields"}], "children": [{"name": "Q", "id": "q"}]})");
    }
    void TearDown() override { fs::remove_all(base); }
    void Write(const std::string& path, const std::string& text) {
        fs::create_directories((root / path).parent_path());
        // The temporary stream closes at the end of the statement, so the text is written out
        // before a load follows. Opening truncates the file, which lets the cases reuse
        // templates/e.json.
        std::ofstream(root / path) << text;
    }
    // Loads the template and returns its first error ("" when it loaded).
    std::string FirstError(const std::string& path) {
        AssetDatabase& db = AssetDatabase::Get();
        // Without this a template built from an earlier templates/e.json could stand in for the
        // rewritten file.
        db.Clear();
        db.ClearErrors();
        if (db.LoadTemplate(path)) return "";
        // A refusal that reports nothing becomes a text no expectation matches; returning "" here
        // would read as a successful load.
        return db.errors().empty() ? "refused without an error" : db.errors().front();
    }
    fs::path base, root;
};

// Nested("[", "", "]", 3) gives "[[[]]]". With the children pieces each step adds an object and an
// array, so n steps around "{}" make 2n + 1 JSON levels but n + 1 scene objects.
std::string Nested(const std::string& open, const std::string& inner, const std::string& close, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += open;
    s += inner;
    for (int i = 0; i < n; ++i) s += close;
    return s;
}

struct HostileCase {
    const char* what;
    std::string file;      // templates/e.json
    std::string expected;  // the start of the first error
};

TEST_F(HostileContent, OneFileIsRefusedNamingFileAndPosition) {
    const std::string many = R"({"ref": "p/q"})";
    const std::string call = R"({"target": {"ref": "p"}, "method": "SetActive", "arg": true})";
    // The column in the case of endless arrays follows from the limit: the outer object is level 1
    // and the first bracket, at column 14, is level 2, so level 513 is the 512th bracket, at
    // column 13 + 512 = 525.
    const HostileCase cases[] = {
        {"a number beyond double range", R"({"position": [1e999, 0, 0]})",
         "templates/e.json: line 1, column 15: invalid JSON: number out of range: 1e999"},
        {"a vector beyond float range", R"({"position": [1e300, 0, 0]})",
         "templates/e.json: /position/0: expected a number from -3.4e38 to 3.4e38, got 1e+300"},
        {"a field beyond float range", R"({"components": [{"type": "AllFields", "speed": -1e39}]})",
         "templates/e.json: /components/0/speed: expected a number from -3.4e38 to 3.4e38, got -1e+39"},
        {"a curve key beyond float range",
         R"({"components": [{"type": "AllFields", "keyed": {"curve": [[0, 0], [1, 1e40]]}}]})",
         "templates/e.json: /components/0/keyed/curve/1/1: expected a number from -3.4e38 to 3.4e38"},
        {"a fixed argument beyond int range",
         R"({"id": "x", "components": [{"type": "Probe", "onFire": [{"target": {"ref": "x", "component": "Probe"},
             "method": "SetValue", "arg": 9999999999}]}]})",
         "templates/e.json: /components/0/onFire/0/arg: expected a whole number that fits 32 bits"},
        {"arrays nested without end", R"({"position": )" + Nested("[", "", "]", 100000) + "}",
         "templates/e.json: line 1, column 525: invalid JSON: arrays and objects nest deeper than 512 "
         "levels"},
        {"children nested deeper than any level", Nested(R"({"children": [)", "{}", "]}", 200),
         "templates/e.json: /children/0/children/0/children/0/children/0/children/0/children/0/children/0/"},
        {"an event list set by two overrides (fewer calls the second time)",
         R"({"children": [{"instance": "templates/p.json", "id": "p", "override": [
             {"path": "", "component": "AllFields", "onGo": [)" +
             call + "," + call + "," + call + R"(]},
             {"path": "", "component": "AllFields", "onGo": [)" +
             call + R"(]}]}]})",
         "templates/e.json: /children/0/override/1/onGo: this field is already set in this file"},
        {"a reference list set by two overrides (more references the second time)",
         R"({"children": [{"instance": "templates/p.json", "id": "p", "override": [
             {"path": "", "component": "AllFields", "many": [)" +
             many + R"(]},
             {"path": "", "component": "AllFields", "many": [)" +
             many + "," + many + "," + many + "," + many + R"(]}]}]})",
         "templates/e.json: /children/0/override/1/many: this field is already set in this file"},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.what);
        Write("templates/e.json", c.file);
        const std::string error = FirstError("templates/e.json");
        EXPECT_EQ(error.substr(0, c.expected.size()), c.expected) << error;
    }
    // The deep children stop at the limit, not at the bottom of the stack.
    Write("templates/e.json", Nested(R"({"children": [)", "{}", "]}", 200));
    // 200 steps make 401 JSON levels, below the parser's 512, so the text parses and the refusal
    // has to come from the separate limit on nested objects.
    EXPECT_NE(FirstError("templates/e.json").find("objects nest deeper than 128 levels"), std::string::npos);
}

TEST_F(HostileContent, TemplatesInsideTemplatesAreBoundedInDepthAndSize) {
    // A chain: each template one instance of the next.
    for (int i = 0; i < 2000; ++i)
        Write("templates/c" + std::to_string(i) + ".json",
              R"({"children": [{"instance": "templates/c)" + std::to_string(i + 1) + R"(.json"}]})");
    // The chain ends in a real, empty template, so c0 cannot be refused for a missing file or a
    // cycle: its 2000 links are the one thing wrong with it.
    Write("templates/c2000.json", "{}");
    std::string error = FirstError("templates/c0.json");
    EXPECT_NE(error.find("more than 32 deep"), std::string::npos) << error;

    // A fan-out: ten instances of the next, six times over, would be a million objects.
    for (int i = 0; i < 6; ++i) {
        // With one object per template root, f6 makes 1, f5 makes 1 + 10 = 11, then 111, 1111,
        // 11111, and f1 already 111111, past the 50000 allowed. The files are only seven deep, so
        // the depth limit of 32 does not hide the size limit.
        std::string children;
        for (int k = 0; k < 10; ++k)
            children += std::string(k ? "," : "") + R"({"instance": "templates/f)" + std::to_string(i + 1) +
                        R"(.json"})";
        Write("templates/f" + std::to_string(i) + ".json", R"({"children": [)" + children + "]}");
    }
    Write("templates/f6.json", "{}");
    error = FirstError("templates/f0.json");
    EXPECT_NE(error.find("makes more than 50000 objects"), std::string::npos) << error;

    // A template whose tree is deep, placed deep: the sum counts.
    Write("templates/deep.json", Nested(R"({"children": [)", "{}", "]}", 100));
    // 100 levels and 60 levels each stay under 128 and under the parser's limit; only their sum of
    // about 160 is too deep. A check that looked at each file alone would let this through.
    Write("templates/e.json",
          Nested(R"({"children": [)", R"({"instance": "templates/deep.json"})", "]}", 60));
    error = FirstError("templates/e.json");
    EXPECT_NE(error.find("nest deeper than 128 levels with this instance"), std::string::npos) << error;
}

TEST_F(HostileContent, ReadsStayInsideTheAssetsFolderAndInsideBounds) {
    fs::create_directories(base / "outside");
    // The text is well formed, so a refusal has to come from where the file lies. The name in it
    // is the marker searched for in the errors below.
    std::ofstream(base / "outside/secret.json") << R"({"name": "Secret"})";
    fs::create_symlink(base / "outside/secret.json", root / "templates/linked.json");
    // Here the link is a folder in the middle of the path and the last part is an ordinary file,
    // so checking the last part alone would miss it.
    fs::create_symlink(base / "outside", root / "templates/linkedFolder");
    // A folder beside the assets folder whose name starts with the same letters is still outside.
    fs::create_directories(base / "assets-beside");
    std::ofstream(base / "assets-beside/secret.json") << R"({"name": "Secret"})";
    fs::create_symlink(base / "assets-beside/secret.json", root / "templates/beside.json");
    // A link that stays inside is an ordinary file.
    fs::create_symlink(root / "templates/p.json", root / "templates/alias.json");
    {
        // The inner block closes the stream before the file is loaded. The name is 10 bytes over
        // 16 MiB and the JSON around it adds 12, so the file is 22 bytes too large and otherwise
        // valid.
        std::ofstream big(root / "templates/big.json");
        big << R"({"name": ")" << std::string((16u << 20) + 10, 'x') << R"("})";
    }
    fs::create_directories(root / "templates/folder.json");
    // Reading /dev/zero never reaches an end, so it has to be refused by its kind before its
    // content is read. The mount must also outlast the Clear in FirstError for this case to reach
    // the device.
    AssetDatabase::Get().MountFile("levels/zero.json", "/dev/zero");

    const std::pair<std::string, std::string> cases[] = {
        {"templates/linked.json", "leads outside"},
        {"templates/linkedFolder/secret.json", "leads outside"},
        {"templates/beside.json", "leads outside"},
        {"templates/big.json", "larger than 16 MiB"},
        {"templates/folder.json", "it is a folder"},
        {"levels/zero.json", "it is not a regular file"},
    };
    for (const auto& [path, said] : cases) {
        SCOPED_TRACE(path);
        const std::string error = FirstError(path);
        EXPECT_NE(error.find("cannot read \"" + path + "\""), std::string::npos) << error;
        EXPECT_NE(error.find(said), std::string::npos) << error;
        // The search is case-sensitive: the error quotes the requested path, which may contain
        // "secret.json", while "Secret" with a capital stands only in the content.
        EXPECT_EQ(error.find("Secret"), std::string::npos) << "nothing of the file outside is shown";
    }
    EXPECT_EQ(FirstError("templates/alias.json"), "");
}

}  // namespace
