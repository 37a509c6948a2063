// The key-value store on a page's local storage (the in-memory stand-in of local-storage.js):
// what a player's browser keeps across visits, what happens to an item it cannot read, and a
// write the browser refuses. The store never touches the data folder here.
#include <emscripten.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/services/KeyValueStore.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using engine::KeyValueStore;
using engine::Log;
using engine::LogLevel;

// clang-format off
EM_JS(void, gr_test_storage_reset, (), { grTestStorage.reset(); });
// The limit is counted in the same units as `gr_test_storage_used`, so `used() + 16` leaves room
// for 16 more units beyond what is already stored.
EM_JS(void, gr_test_storage_quota, (int units), { grTestStorage.quota = units; });
EM_JS(int, gr_test_storage_used, (), { return grTestStorage.used(); });
// Writes to the page's storage behind the store's back. The store sees the text only when it next
// loads, so a value it has already read stays in memory until `Reload`.
EM_JS(void, gr_test_storage_put, (const char* key, const char* value), {
    window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
});
// The item's text, "<none>" when there is none.
EM_JS(char*, gr_test_storage_get, (const char* key), {
    var value = window.localStorage.getItem(UTF8ToString(key));
    if (value === null) value = '<none>';
    var size = lengthBytesUTF8(value) + 1;
    var text = _malloc(size);
    stringToUTF8(value, text, size);
    return text;
});
// Every item's name, sorted, one a line.
EM_JS(char*, gr_test_storage_keys, (), {
    var keys = [];
    for (var i = 0; i < window.localStorage.length; ++i) keys.push(window.localStorage.key(i));
    var value = keys.sort().join('\n');
    var size = lengthBytesUTF8(value) + 1;
    var text = _malloc(size);
    stringToUTF8(value, text, size);
    return text;
});
// The code points of a stored value as the page's scripts see them, e.g. "233,127937".
EM_JS(char*, gr_test_storage_code_points, (const char* key), {
    var value = JSON.parse(window.localStorage.getItem('gaterunner.prefs'))[UTF8ToString(key)];
    var points = Array.from(value).map(function (c) { return c.codePointAt(0); }).join(',');
    var size = lengthBytesUTF8(points) + 1;
    var text = _malloc(size);
    stringToUTF8(points, text, size);
    return text;
});
// clang-format on

namespace {

constexpr const char* ITEM = "gaterunner.prefs";

// Takes ownership of text that a script helper allocated with `_malloc`: the bytes are copied
// first, then freed. Pass each returned pointer here exactly once and don't use it afterwards.
std::string Take(char* text) {
    std::string copy = text;
    std::free(text);
    return copy;
}
std::string Item(const std::string& key) { return Take(gr_test_storage_get(key.c_str())); }
// Splits the newline-joined names. For "a\nb" the first pass takes "a" and moves start to 2; the
// second finds no newline, takes "b" and ends the loop. With nothing stored the loop never runs
// and the list is empty.
std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    const std::string all = Take(gr_test_storage_keys());
    for (size_t start = 0; start < all.size();) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        keys.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return keys;
}
// Looks through everything logged since `SetUp` cleared the log, so a match may come from any
// earlier step of the same test.
bool LogHas(LogLevel level, const std::string& part) {
    for (auto& line : Log::Lines())
        if (line.level == level && line.text.find(part) != std::string::npos) return true;
    return false;
}

class LocalStorageStore : public ::testing::Test {
protected:
    // The folder and variable are in place before the store is reloaded, and storage is emptied
    // first, so nothing from an earlier test can be read back. The folder must exist and start
    // empty for the check in `TearDown` to mean anything.
    void SetUp() override {
        m_dir = test::UniqueTempDir("gr-web-store");
        fs::create_directories(m_dir);
        setenv("GATERUNNER_DATA_DIR", m_dir.c_str(), 1);
        Log::SetEcho(false);
        Log::Clear();
        gr_test_storage_reset();
        KeyValueStore::Reload();
    }
    void TearDown() override {
        // Discards values the test left unsaved in memory, so the next test does not inherit them.
        KeyValueStore::Reload();
        gr_test_storage_reset();
        // Local storage is the only place the page's store writes.
        EXPECT_TRUE(fs::is_empty(m_dir)) << "the store wrote into the data folder";
        unsetenv("GATERUNNER_DATA_DIR");
        fs::remove_all(m_dir);
    }
    fs::path m_dir;
};

TEST_F(LocalStorageStore, SavedValuesSurviveReloadInOneItemAndUnsavedOnesDoNot) {
    KeyValueStore::SetString("coins", "12");
    KeyValueStore::SetString("level", "3");
    ASSERT_TRUE(KeyValueStore::Save());
    EXPECT_EQ(Keys(), std::vector<std::string>{ITEM});
    // Pins the written form too, including the space after the colon.
    EXPECT_NE(Item(ITEM).find("\"coins\": \"12\""), std::string::npos) << Item(ITEM);

    KeyValueStore::SetString("coins", "99");  // never saved
    KeyValueStore::Reload();
    EXPECT_EQ(KeyValueStore::GetString("coins"), "12");
    EXPECT_EQ(KeyValueStore::GetString("level"), "3");

    // Clearing must be saved as well; the reload that follows shows that the stored item lost its
    // values, not just memory.
    KeyValueStore::DeleteAll();
    ASSERT_TRUE(KeyValueStore::Save());
    KeyValueStore::Reload();
    EXPECT_FALSE(KeyValueStore::HasKey("level"));
    EXPECT_TRUE(Log::Lines().empty());
}

// Local storage holds UTF-16 text; the store's UTF-8 must cross both ways unharmed, and a page
// script reading the item must see the same characters.
TEST_F(LocalStorageStore, TextCrossesIntoTheItemAndBackUnchanged) {
    struct Case {
        std::string value, points;
    };
    // The points are decimal: bytes C3 A9 decode to 0xE9, which is 233, and F0 9F 8F 81 to
    // 0x1F3C1, which is 127937.
    const std::vector<Case> cases = {
        {"caf\xC3\xA9", "99,97,102,233"},
        {"\xF0\x9F\x8F\x81!", "127937,33"},  // outside the BMP: a surrogate pair in the item
        {"a\"b\\c\n", "97,34,98,92,99,10"},
        {"x\xFFy", "120,65533,121"},  // an invalid byte is stored as U+FFFD
    };
    // The key ends in a two-byte character, so names are tested for the same crossing as values.
    for (size_t i = 0; i < cases.size(); ++i)
        KeyValueStore::SetString("k" + std::to_string(i) + "\xC3\xBC", cases[i].value);
    ASSERT_TRUE(KeyValueStore::Save());
    KeyValueStore::Reload();
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string key = "k" + std::to_string(i) + "\xC3\xBC";
        // Case 3 is the one that does not come back as it was set: EF BF BD is U+FFFD in UTF-8.
        // The index is tied to the order of the list above.
        const std::string expected = i == 3 ? "x\xEF\xBF\xBDy" : cases[i].value;
        EXPECT_EQ(KeyValueStore::GetString(key), expected) << "case " << i;
        EXPECT_EQ(Take(gr_test_storage_code_points(key.c_str())), cases[i].points) << "case " << i;
    }
}

class LocalStorageCorruptItem : public LocalStorageStore, public ::testing::WithParamInterface<const char*> {};

TEST_P(LocalStorageCorruptItem, IsKeptAsideWithAWarningAndTheStoreStartsEmpty) {
    gr_test_storage_put(ITEM, GetParam());
    // This first read after the `Reload` in `SetUp` is what loads the planted item, so no further
    // reload is needed.
    EXPECT_EQ(KeyValueStore::GetString("coins", "none"), "none");
    EXPECT_TRUE(LogHas(LogLevel::Warning, "local storage item gaterunner.prefs"));
    const auto keys = Keys();
    // One name left means the item was moved, not duplicated: the original name is gone.
    ASSERT_EQ(keys.size(), 1u);
    // `rfind` with position 0 matches only at the start, so this is a prefix test; whatever
    // follows the prefix is left open.
    EXPECT_EQ(keys[0].rfind("gaterunner.prefs.corrupt-", 0), 0u) << keys[0];
    EXPECT_TRUE(LogHas(LogLevel::Warning, keys[0])) << "the warning names the copy";
    EXPECT_EQ(Item(keys[0]), GetParam());

    KeyValueStore::SetString("coins", "1");
    ASSERT_TRUE(KeyValueStore::Save());
    KeyValueStore::Reload();
    EXPECT_EQ(KeyValueStore::GetString("coins"), "1");
    EXPECT_EQ(Item(keys[0]), GetParam()) << "a later save leaves the copy alone";
}

// Broken syntax is not the only kind of corruption: an array is valid JSON but not an object, and
// 12 is a number where the store expects text.
INSTANTIATE_TEST_SUITE_P(Contents, LocalStorageCorruptItem,
                         ::testing::Values("", "{\"coins\": ", "[1, 2]", "{\"coins\": 12}"));

TEST_F(LocalStorageStore, TwoCorruptItemsWithinOneSecondAreBothKept) {
    for (const char* text : {"first", "second", "third"}) {
        gr_test_storage_put(ITEM, text);
        // Each round needs its own reload, because the `HasKey` of the round before has already
        // loaded the store. That `HasKey` also moves the text aside before the next round
        // overwrites it.
        KeyValueStore::Reload();
        EXPECT_FALSE(KeyValueStore::HasKey("coins"));
    }
    std::vector<std::string> kept;
    for (const auto& key : Keys()) kept.push_back(Item(key));
    // Names need not sort in the order the copies were made, so the contents are sorted before
    // comparing. A clash of names would lose a copy and shorten the list.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(LocalStorageStore, ARefusedWriteFailsTheSaveAndLeavesThePreviousItem) {
    KeyValueStore::SetString("coins", "12");
    ASSERT_TRUE(KeyValueStore::Save());
    const std::string before = Item(ITEM);
    // The fixture does not reset this counter, so the test compares against its value here.
    const int failedBefore = KeyValueStore::FailedSaves();

    // The 100-character name alone exceeds the 16 units left, so the larger item cannot fit.
    gr_test_storage_quota(gr_test_storage_used() + 16);
    KeyValueStore::SetString("name", std::string(100, 'n'));
    EXPECT_FALSE(KeyValueStore::Save());
    EXPECT_TRUE(LogHas(LogLevel::Error, "local storage refused the write"));
    EXPECT_EQ(KeyValueStore::FailedSaves(), failedBefore + 1);
    EXPECT_EQ(Item(ITEM), before);

    // Memory kept the change: once there is room, the next save stores it.
    gr_test_storage_quota(1 << 20);
    EXPECT_TRUE(KeyValueStore::Save());
    KeyValueStore::Reload();
    EXPECT_EQ(KeyValueStore::GetString("name"), std::string(100, 'n'));
}

TEST_F(LocalStorageStore, ACorruptItemWithNoRoomForItsCopyIsReplacedAtTheNextSave) {
    const std::string broken(200, '{');
    gr_test_storage_put(ITEM, broken.c_str());
    // Set after the item is planted, so that it counts as used. A copy needs at least 200 more
    // units and only 16 are free.
    gr_test_storage_quota(gr_test_storage_used() + 16);
    EXPECT_FALSE(KeyValueStore::HasKey("coins"));
    EXPECT_TRUE(LogHas(LogLevel::Warning, "could not keep it aside"));
    // With no copy made, the unreadable text stays under its own name until a save replaces it.
    EXPECT_EQ(Keys(), std::vector<std::string>{ITEM});

    KeyValueStore::SetString("coins", "5");
    // This fits under the same quota because the new text is far shorter than the 200 characters
    // it replaces.
    ASSERT_TRUE(KeyValueStore::Save());
    KeyValueStore::Reload();
    EXPECT_EQ(KeyValueStore::GetString("coins"), "5");
}

}  // namespace
