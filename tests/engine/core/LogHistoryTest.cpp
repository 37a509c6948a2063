// The bounded history behind the log and the analytics events: whatever it drops to make room,
// what it keeps is the newest records, in order, with every character of their text, and it
// does so in the memory it took at the start.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/LogHistory.h"

using namespace engine;

namespace {

struct Entry {
    int n = 0;
    std::string_view name;
    std::string_view body;
};
using History = LogHistory<Entry, &Entry::name, &Entry::body>;

// Distinct texts of varying length (0 to `longest` characters), so a view that points at the
// wrong place, or at text of a neighbour, shows.
std::string Name(int n) { return "#" + std::to_string(n); }
std::string Body(int n, int longest) {
    std::string s;
    const int len = longest ? (n * 7919) % (longest + 1) : 0;
    for (int i = 0; i < len; ++i) s += static_cast<char>('a' + (n + i) % 26);
    return s;
}

// Every kept record is one of the newest, in order, ending with the last one added, whole.
void ExpectNewestWhole(const History& h, int added, int longest) {
    const std::vector<Entry>& kept = h.records();
    ASSERT_FALSE(kept.empty());
    ASSERT_LE(kept.size(), h.maxRecords());
    EXPECT_EQ(kept.back().n, added - 1);
    for (size_t i = 0; i < kept.size(); ++i) {
        const int n = added - static_cast<int>(kept.size()) + static_cast<int>(i);
        ASSERT_EQ(kept[i].n, n);
        ASSERT_EQ(kept[i].name, Name(n));
        ASSERT_EQ(kept[i].body, Body(n, longest));
    }
}

}  // namespace

TEST(LogHistory, KeepsTheNewestRecordsWholeThroughEveryWayOfMakingRoom) {
    struct Case {
        const char* what;
        size_t maxRecords, textBytes;
        int longest;  // body length, 0 to this
        size_t atLeastKept;  // once records have been dropped
    };
    for (const Case& c : {
             Case{"records run out first", 64, 1 << 16, 20, 32},
             Case{"text runs out first", 4096, 2048, 120, 4},
             Case{"both, in turns", 40, 1200, 60, 4},
             Case{"records as long as half the text", 100, 256, 120, 1},
         }) {
        SCOPED_TRACE(c.what);
        History h(c.maxRecords, c.textBytes);
        h.Add({-1, "first", "makes the memory"});
        h.Clear();
        const Entry* records = h.records().data();
        const size_t capacity = h.textCapacity();
        for (int n = 0; n < 3000; ++n) {
            const std::string name = Name(n), body = Body(n, c.longest);
            const Entry& stored = h.Add({n, name, body});
            ASSERT_NE(stored.body.data(), body.data()) << "kept a view of the caller's text";
            ExpectNewestWhole(h, n + 1, c.longest);
            if (h.records().size() <= static_cast<size_t>(n)) {
                ASSERT_GE(h.records().size(), c.atLeastKept) << n;
            }
        }
        EXPECT_EQ(h.records().data(), records) << "the records moved to new memory";
        EXPECT_EQ(h.textCapacity(), capacity) << "the text buffer grew";
    }
}

TEST(LogHistory, ARecordLargerThanTheBufferIsKeptWholeAndTheNextOnesStillFit) {
    History h(16, 256);
    h.Add({0, Name(0), Body(0, 50)});
    h.Add({1, Name(1), Body(1, 50)});
    const std::string huge(1000, 'x');
    h.Add({2, "huge", huge});
    ASSERT_GE(h.textCapacity(), 1000u + 4u);
    EXPECT_EQ(h.records().back().body, huge);
    EXPECT_EQ(h.records().back().name, "huge");
    for (int n = 3; n < 100; ++n) h.Add({n, Name(n), Body(n, 50)});
    ExpectNewestWhole(h, 100, 50);
}

TEST(LogHistory, ReAddingTheTextOfAStoredRecordCopiesItBeforeMakingRoom) {
    // The oldest record is dropped to make room and the newer ones move over its text: it must
    // be copied out first. Both ways of running out, in turns.
    for (size_t textBytes : {size_t{4096}, size_t{160}}) {
        SCOPED_TRACE(textBytes);
        History h(4, textBytes);
        for (int n = 0; n < 4; ++n) h.Add({n, Name(n), Body(n, 30)});
        for (int round = 0; round < 20; ++round) {
            const Entry oldest = h.records().front();
            const std::string name(oldest.name), body(oldest.body);
            h.Add(h.records().front());
            EXPECT_EQ(h.records().back().n, oldest.n);
            EXPECT_EQ(h.records().back().name, name);
            EXPECT_EQ(h.records().back().body, body);
            h.Add({round, Name(round), Body(round + 1, 30)});
        }
    }
}

TEST(LogHistory, TheLogKeepsItsNewestLinesPastItsCapAndEchoesAStoredLineRight) {
    Log::SetEcho(false);
    Log::Clear();
    const int total = static_cast<int>(Log::MAX_LINES) * 2 + 123;
    for (int i = 0; i < total; ++i) Log::Write(i % 3 ? LogLevel::Info : LogLevel::Warning, "line " + std::to_string(i));
    const std::vector<LogLine>& lines = Log::Lines();
    ASSERT_GE(lines.size(), Log::MAX_LINES / 2);
    ASSERT_LE(lines.size(), Log::MAX_LINES);
    for (size_t k = 0; k < lines.size(); ++k) {
        const int i = total - static_cast<int>(lines.size()) + static_cast<int>(k);
        ASSERT_EQ(lines[k].text, "line " + std::to_string(i));
        ASSERT_EQ(lines[k].level, i % 3 ? LogLevel::Info : LogLevel::Warning);
    }
    // Logging a line of the history itself, when that line is the next to be dropped.
    while (Log::Lines().size() < Log::MAX_LINES) Log::Info("filler");
    const std::string oldest(Log::Lines().front().text);
    Log::Error(Log::Lines().front().text);
    EXPECT_EQ(Log::Lines().back().text, oldest);
    EXPECT_EQ(Log::Lines().back().level, LogLevel::Error);
    Log::Clear();
    Log::SetEcho(true);
}
