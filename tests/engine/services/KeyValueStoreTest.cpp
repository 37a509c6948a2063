/*
 * Exercises the string key-value store, its file on disk and the lookup of the folder that holds
 * it. The store is reached through static calls: values change in memory, Save writes them to
 * prefs.json, and Reload goes back to the disk, which is how the tests tell saved values from
 * merely remembered ones. Two parameterised suites build on the same fixture, one making a chosen
 * stage of the write fail, the other planting unreadable contents before the store is read. A last
 * suite leaves the store alone and checks which environment variable decides the folder.
 */
#include "TempDataFolder.h"

#include "engine/services/DataFolder.h"

using engine::AtomicFile;
using engine::KeyValueStore;
using engine::LogLevel;

namespace engine {
// Test listings and failures name the stage, not its bytes.
inline void PrintTo(AtomicFile::FailPoint p, std::ostream* os) {
    // Indexed by the enumerator's numeric value, so the order here has to follow the values of
    // FailPoint.
    static const char* const names[] = {"None", "Open", "Write", "Sync", "Rename"};
    // As unsigned, a negative value becomes a huge one, so the single i < 5 test guards both ends
    // of the array.
    const auto i = static_cast<unsigned>(p);
    *os << (i < 5 ? names[i] : "Other");
}
}  // namespace engine

namespace {

class KeyValueStoreTest : public TempDataFolder {};

TEST_F(KeyValueStoreTest, SavedValuesSurviveReloadAndUnsavedOnesDoNot) {
    // Characters that JSON must escape, then a two-byte and a three-byte UTF-8 sequence, which
    // have to come back byte for byte.
    const std::string awkward = "quote \" backslash \\ newline \n tab \t unicode \xC3\xA9\xE2\x82\xAC";
    KeyValueStore::SetString("UserData", "{\"coins\":5,\"currentLevel\":2}");
    KeyValueStore::SetString("awkward", awkward);
    KeyValueStore::SetString("empty", "");
    KeyValueStore::SetString("gone", "x");
    KeyValueStore::DeleteKey("gone");
    ASSERT_TRUE(KeyValueStore::Save());
    // Set after the save, so it exists in memory alone and Reload has to drop it.
    KeyValueStore::SetString("unsaved", "lost");

    KeyValueStore::Reload();
    EXPECT_EQ(KeyValueStore::GetString("UserData"), "{\"coins\":5,\"currentLevel\":2}");
    EXPECT_EQ(KeyValueStore::GetString("awkward"), awkward);
    EXPECT_TRUE(KeyValueStore::HasKey("empty"));
    // The fallback differs from the stored value, so getting "" proves that an empty string counts
    // as present.
    EXPECT_EQ(KeyValueStore::GetString("empty", "fallback"), "");
    EXPECT_FALSE(KeyValueStore::HasKey("gone"));
    EXPECT_FALSE(KeyValueStore::HasKey("unsaved"));
    EXPECT_EQ(KeyValueStore::GetString("unsaved", "fallback"), "fallback");
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"prefs.json"});

    KeyValueStore::DeleteAll();
    // Saving the emptied store before Reload checks that the deletion reaches the disk, not just
    // memory.
    ASSERT_TRUE(KeyValueStore::Save());
    KeyValueStore::Reload();
    EXPECT_FALSE(KeyValueStore::HasKey("UserData"));
    EXPECT_TRUE(engine::Log::Lines().empty());
}

TEST_F(KeyValueStoreTest, AMissingFileIsAnEmptyStoreAndIsNotCreatedByReading) {
    EXPECT_EQ(KeyValueStore::GetString("UserData"), "");
    EXPECT_FALSE(KeyValueStore::HasKey("UserData"));
    // Both reads above have run by now, so a load that wrote an empty file would show here.
    EXPECT_FALSE(fs::exists(StoreFile()));
    EXPECT_TRUE(engine::Log::Lines().empty());
}

TEST_F(KeyValueStoreTest, SaveCreatesMissingFolders) {
    fs::path nested = Root() / "a" / "b";
    ScopedEnv env("GATERUNNER_DATA_DIR", nested.c_str());
    // Makes the store look up its folder again, now under the variable set above.
    KeyValueStore::Reload();
    KeyValueStore::SetString("k", "v");
    ASSERT_TRUE(KeyValueStore::Save());
    EXPECT_TRUE(fs::is_regular_file(nested / "prefs.json"));
}

TEST_F(KeyValueStoreTest, SaveIntoAnImpossibleFolderReportsFalseAndLogsAnError) {
    // A regular file in the middle of the path makes creating "sub" fail whatever rights the user
    // running the test has.
    WriteFile(Root() / "file", "not a folder");
    ScopedEnv env("GATERUNNER_DATA_DIR", (Root() / "file" / "sub").c_str());
    KeyValueStore::Reload();
    KeyValueStore::SetString("k", "v");
    EXPECT_FALSE(KeyValueStore::Save());
    EXPECT_TRUE(LogHas(LogLevel::Error, "KeyValueStore: cannot save"));
    EXPECT_EQ(KeyValueStore::GetString("k"), "v");  // memory is kept for a later try
}

// Whatever stage of the write fails, the old file stays byte for byte, no temporary file is
// left behind, the failure is an error line, and a later save with the same memory succeeds.
class FailedSaveTest : public KeyValueStoreTest, public ::testing::WithParamInterface<AtomicFile::FailPoint> {};

TEST_P(FailedSaveTest, LeavesThePreviousStoreIntact) {
    KeyValueStore::SetString("UserData", "old");
    ASSERT_TRUE(KeyValueStore::Save());
    const std::string before = ReadFile(StoreFile());

    // Far longer than "old", so even a partly written file would differ from the bytes kept in
    // before.
    KeyValueStore::SetString("UserData", std::string(4096, 'n'));
    // Armed only after the first save, which has to succeed to give the test an old file to
    // protect.
    AtomicFile::SetFailPointForTests(GetParam());
    EXPECT_FALSE(KeyValueStore::Save());
    EXPECT_TRUE(LogHas(LogLevel::Error, "KeyValueStore: cannot save " + StoreFile().string()));
    EXPECT_EQ(ReadFile(StoreFile()), before);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"prefs.json"});

    AtomicFile::SetFailPointForTests(AtomicFile::FailPoint::None);
    // Nothing is set again before this retry: it must write the value that memory kept through the
    // failure.
    EXPECT_TRUE(KeyValueStore::Save());
    KeyValueStore::Reload();
    EXPECT_EQ(KeyValueStore::GetString("UserData"), std::string(4096, 'n'));
}

// None is left out because the test expects its second save to fail for each parameter.
INSTANTIATE_TEST_SUITE_P(EveryStage, FailedSaveTest,
                         ::testing::Values(AtomicFile::FailPoint::Open, AtomicFile::FailPoint::Write,
                                           AtomicFile::FailPoint::Sync, AtomicFile::FailPoint::Rename),
                         [](const auto& info) {
                             // The result ends the test's name, as in
                             // EveryStage/FailedSaveTest.LeavesThePreviousStoreIntact/Open, where
                             // googletest takes only letters, digits and underscores.
                             switch (info.param) {
                             case AtomicFile::FailPoint::Open: return std::string("Open");
                             case AtomicFile::FailPoint::Write: return std::string("Write");
                             case AtomicFile::FailPoint::Sync: return std::string("Sync");
                             case AtomicFile::FailPoint::Rename: return std::string("Rename");
                             default: return std::string("Other");
                             }
                         });

// The name also ends the test's name, so it must be unique among the rows and free of spaces and
// punctuation.
struct CorruptCase {
    const char* name;
    std::string contents;
};
// A failure names the row.
void PrintTo(const CorruptCase& c, std::ostream* out) {
    *out << c.name;
}

class CorruptStoreTest : public KeyValueStoreTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptStoreTest, IsKeptAsideWithAWarningAndTheStoreStartsEmpty) {
    // Must come before the first use of the store: no Reload follows, so the read below is what
    // loads this file.
    WriteFile(StoreFile(), GetParam().contents);

    EXPECT_EQ(KeyValueStore::GetString("UserData", "fallback"), "fallback");
    EXPECT_FALSE(fs::exists(StoreFile()));
    auto entries = FolderEntries();
    ASSERT_EQ(entries.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the rest of the name is left open.
    EXPECT_EQ(entries[0].rfind("prefs.json.corrupt-", 0), 0u) << entries[0];
    EXPECT_EQ(ReadFile(Root() / entries[0]), GetParam().contents);
    EXPECT_TRUE(LogHas(LogLevel::Warning, (Root() / entries[0]).string()));
    EXPECT_TRUE(KeyValueStore::LoadedUnreadable()) << "the store says it forgot someone";

    // The next save writes a fresh store next to the kept one.
    KeyValueStore::SetString("UserData", "new");
    ASSERT_TRUE(KeyValueStore::Save());
    // Saving does not clear the flag; it describes the last load, so only the Reload below resets
    // it.
    EXPECT_TRUE(KeyValueStore::LoadedUnreadable()) << "until it is loaded again";
    KeyValueStore::Reload();
    EXPECT_EQ(KeyValueStore::GetString("UserData"), "new");
    EXPECT_FALSE(KeyValueStore::LoadedUnreadable());
    EXPECT_EQ(FolderEntries().size(), 2u);
}

// Nothing stored yet, or a store read whole: nobody was forgotten.
TEST_F(KeyValueStoreTest, AMissingOrReadableStoreWasNotLoadedUnreadable) {
    EXPECT_FALSE(KeyValueStore::LoadedUnreadable());
    KeyValueStore::SetString("k", "v");
    ASSERT_TRUE(KeyValueStore::Save());
    KeyValueStore::Reload();
    EXPECT_FALSE(KeyValueStore::LoadedUnreadable());
    EXPECT_EQ(KeyValueStore::GetString("k"), "v");
}

// The rows go from bytes that are no JSON, through text cut off inside a string, to valid JSON of
// the wrong shape. In the last row "a" holds a string, yet the number under "UserData" is enough
// to set the whole file aside.
INSTANTIATE_TEST_SUITE_P(Contents, CorruptStoreTest,
                         ::testing::Values(CorruptCase{"garbage", "\x01\x02 not json"},
                                           CorruptCase{"empty", ""},
                                           CorruptCase{"truncated", "{\n  \"UserData\": \"{\\\"coi"},
                                           CorruptCase{"array", "[\"UserData\"]"},
                                           CorruptCase{"null", "null"},
                                           CorruptCase{"nonStringValue", "{\"a\":\"ok\",\"UserData\":5}"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyValueStoreTest, AFolderInPlaceOfTheFileIsKeptAside) {
    fs::create_directory(StoreFile());
    WriteFile(StoreFile() / "inside", "kept");
    // This read triggers the load that moves the folder away, contents included. The save below
    // needs the name free, since a file cannot be renamed over a folder.
    EXPECT_FALSE(KeyValueStore::HasKey("UserData"));
    EXPECT_TRUE(LogHas(LogLevel::Warning, "prefs.json.corrupt-"));
    KeyValueStore::SetString("k", "v");
    ASSERT_TRUE(KeyValueStore::Save());
    EXPECT_TRUE(fs::is_regular_file(StoreFile()));
}

struct FolderCase {
    const char* name;
    const char* dataDir;  // nullptr: unset
    const char* xdg;
    const char* home;
    std::string expected;
};
// A failure names the row.
void PrintTo(const FolderCase& c, std::ostream* out) {
    *out << c.name;
}

class DataFolderTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(DataFolderTest, PrecedenceOfTheEnvironment) {
    const FolderCase& c = GetParam();
    // Each row sets or unsets all three variables, so the environment of the machine running the
    // test cannot change the result.
    ScopedEnv data("GATERUNNER_DATA_DIR", c.dataDir);
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(engine::DataFolder::Path(), c.expected);
}

// The override is used as it stands, while the others get a suffix: "/x" gives "/x/gaterunner" and
// "/h" gives "/h/.local/share/gaterunner". An empty override or a relative XDG path falls through
// to the next choice.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataFolderTest,
    ::testing::Values(FolderCase{"overrideWins", "/tmp/d", "/x", "/h", "/tmp/d"},
                      FolderCase{"emptyOverrideIgnored", "", "/x", "/h", "/x/gaterunner"},
                      FolderCase{"xdg", nullptr, "/x", "/h", "/x/gaterunner"},
                      FolderCase{"relativeXdgIgnored", nullptr, "rel", "/h", "/h/.local/share/gaterunner"},
                      FolderCase{"home", nullptr, nullptr, "/h", "/h/.local/share/gaterunner"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyValueStoreTest, ReloadLooksUpTheFolderAgain) {
    KeyValueStore::SetString("k", "first");
    ASSERT_TRUE(KeyValueStore::Save());
    fs::path other = Root() / "other";
    ScopedEnv env("GATERUNNER_DATA_DIR", other.c_str());
    KeyValueStore::Reload();
    EXPECT_FALSE(KeyValueStore::HasKey("k"));
    KeyValueStore::SetString("k", "second");
    ASSERT_TRUE(KeyValueStore::Save());
    EXPECT_TRUE(fs::exists(other / "prefs.json"));
    // StoreFile() still names the file in the first folder, which the second save must leave
    // untouched.
    EXPECT_NE(ReadFile(StoreFile()).find("first"), std::string::npos);
}

}  // namespace
