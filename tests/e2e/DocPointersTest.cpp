// The repository explains itself: every docs/ page a file names exists, and nothing points a
// reader to documents that live outside the repository. Walks the source tree (build folders,
// hidden folders, links and binary files left out).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {
namespace {

namespace fs = std::filesystem;

fs::path SourceRoot() { return fs::weakly_canonical(fs::path(GR_FIXTURES_DIR) / ".." / ".."); }

bool SkippedFolder(const fs::path& dir) {
    const std::string name = dir.filename().string();
    return name.empty() || name[0] == '.' || name.rfind("build", 0) == 0 || name == "node_modules";
}

// The text of a file small enough to be a source or a document, or "" for anything binary.
std::string TextOf(const fs::path& file) {
    std::error_code ec;
    if (fs::file_size(file, ec) > (2u << 20) || ec) return "";
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    return text.find('\0') == std::string::npos ? text : "";
}

// Cheap test before the expressions (which are slow on a whole tree in a debug build).
bool MayPoint(const std::string& line) {
    if (line.find("docs/") != std::string::npos || line.find(".md") != std::string::npos) return true;
    const std::string word = "design";
    return std::search(line.begin(), line.end(), word.begin(), word.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           }) != line.end();
}

struct Pointer {
    std::string file;
    int line;
    std::string what;
};

std::vector<Pointer> BadPointers(const fs::path& root) {
    // A docs/ path not preceded by more path (so "build-web/docs/x" is not one).
    static const std::regex docsPage(R"((^|[^A-Za-z0-9_./-])docs/([A-Za-z0-9_./-]*[A-Za-z0-9_]))");
    // Documents that were never part of the repository, however they are named.
    static const std::regex outside(R"((^|[^/A-Za-z0-9_-])(ENGINE|CONTENT)\.md|design notes|shared design)",
                                    std::regex::icase);
    std::vector<Pointer> bad;
    const fs::path self = fs::weakly_canonical(__FILE__);
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_symlink()) {
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (it->is_directory()) {
            if (SkippedFolder(it->path())) it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file() || fs::weakly_canonical(it->path()) == self) continue;
        const std::string text = TextOf(it->path());
        const std::string rel = fs::relative(it->path(), root).string();
        std::istringstream lines(text);
        std::string line;
        for (int n = 1; std::getline(lines, line); ++n) {
            if (!MayPoint(line)) continue;
            for (std::sregex_iterator m(line.begin(), line.end(), docsPage), end; m != end; ++m)
                if (!fs::exists(root / "docs" / (*m)[2].str()))
                    bad.push_back({rel, n, "names docs/" + (*m)[2].str() + ", which does not exist"});
            std::smatch m;
            if (std::regex_search(line, m, outside))
                bad.push_back({rel, n, "points outside the repository: \"" + m[0].str() + "\""});
        }
    }
    return bad;
}

TEST(DocPointers, EveryPointerNamesAFileOfTheRepository) {
    const fs::path root = SourceRoot();
    ASSERT_TRUE(fs::exists(root / "README.md")) << root;
    for (const Pointer& p : BadPointers(root)) ADD_FAILURE() << p.file << ":" << p.line << ": " << p.what;
}

// The walk itself: a missing page and each outside pointer are caught, a page that exists and
// a docs folder inside another path are not.
TEST(DocPointers, TheCheckCatchesWhatItIsFor) {
    const fs::path dir = fs::temp_directory_path() / ("gr-doc-pointers-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "docs");
    fs::create_directories(dir / "build" / "x");
    std::ofstream(dir / "docs" / "HERE.md") << "# here\n";
    std::ofstream(dir / "build" / "x" / "old.h") << "// see docs/GONE.md\n";
    std::ofstream(dir / "a.h") << "// see docs/HERE.md and build-web/docs/whatever.js\n"
                               << "// see docs/GONE.md\n"
                               << "// see ENGINE.md \"Components\"\n"
                               << "// described in the Design Notes\n"
                               << "// (shared design notes)\n";
    const auto bad = BadPointers(dir);
    fs::remove_all(dir);
    ASSERT_EQ(bad.size(), 4u);
    EXPECT_EQ(bad[0].line, 2);
    EXPECT_NE(bad[0].what.find("docs/GONE.md"), std::string::npos);
    EXPECT_EQ(bad[1].line, 3);
    EXPECT_EQ(bad[2].line, 4);
    EXPECT_EQ(bad[3].line, 5);
}

}  // namespace
}  // namespace e2e
