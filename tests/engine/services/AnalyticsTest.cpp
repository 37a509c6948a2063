/*
 * Sends progression and design events through the static Analytics interface and checks the
 * outputs of each one: a JSON line in analytics.jsonl, an entry in Analytics::Events() and a log
 * line. The fixture's helper reads the file back from disk, so the tests compare what was really
 * written with what is held in memory. Analytics keeps its state in statics, and the expected
 * numbers start at 1, so each test needs a fresh event list and an empty data folder.
 */
#include "TempDataFolder.h"

#include <nlohmann/json.hpp>

using engine::Analytics;
using engine::AnalyticsEvent;
using engine::LogLevel;
using engine::ProgressionStatus;

namespace {

class AnalyticsTest : public TempDataFolder {
protected:
    // Reads the file anew on each call. A file that is missing or can't be opened gives an empty
    // list, not an error, so callers check the size before indexing.
    std::vector<std::string> FileLines() const {
        std::vector<std::string> lines;
        std::ifstream in(Root() / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

TEST_F(AnalyticsTest, EachEventIsOneJsonLineInTheFileAndOneLogLine) {
    Analytics::Initialize();
    Analytics::ProgressionEvent(ProgressionStatus::Start, "Level 1");
    Analytics::DesignEvent("CoinPickUp", 1);
    Analytics::ProgressionEvent(ProgressionStatus::Complete, "Level 1");
    Analytics::ProgressionEvent(ProgressionStatus::Fail, "Level 2");
    Analytics::ProgressionEvent(ProgressionStatus::Undefined, "Restart Level 2");
    Analytics::DesignEvent("CoinPickUp", 0.1f);

    // Compared as whole strings, so key order and number format count too: 1.0f must appear as 1,
    // and 0.1f as 0.1, not the 0.10000000149011612 that widening the float to double would print.
    const std::vector<std::string> expected = {
        R"({"seq":1,"event":"progression","status":"start","text":"Level 1"})",
        R"({"seq":2,"event":"design","name":"CoinPickUp","value":1})",
        R"({"seq":3,"event":"progression","status":"complete","text":"Level 1"})",
        R"({"seq":4,"event":"progression","status":"fail","text":"Level 2"})",
        R"({"seq":5,"event":"progression","status":"undefined","text":"Restart Level 2"})",
        R"({"seq":6,"event":"design","name":"CoinPickUp","value":0.1})",
    };
    EXPECT_EQ(FileLines(), expected);

    auto& events = Analytics::Events();
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].line, expected[i]);
        EXPECT_EQ(events[i].sequence, static_cast<std::int64_t>(i + 1));
    }
    EXPECT_EQ(events[1].kind, AnalyticsEvent::Kind::Design);
    EXPECT_EQ(events[1].text, "CoinPickUp");
    EXPECT_EQ(events[1].value, 1.0f);
    EXPECT_EQ(events[3].kind, AnalyticsEvent::Kind::Progression);
    EXPECT_EQ(events[3].status, ProgressionStatus::Fail);
    EXPECT_EQ(events[3].text, "Level 2");

    EXPECT_TRUE(engine::Log::Contains(LogLevel::Info, "Analytics: progression start \"Level 1\""));
    EXPECT_TRUE(engine::Log::Contains(LogLevel::Info, "Analytics: design \"CoinPickUp\" 1"));
    EXPECT_FALSE(LogHas(LogLevel::Warning, "Analytics"));
}

TEST_F(AnalyticsTest, TextThatNeedsEscapingStaysOneParseableLine) {
    Analytics::Initialize();
    // Holds a raw newline, quotes, a backslash and a two-byte UTF-8 character. If the newline were
    // written unescaped, the two events would fill four lines instead of two.
    const std::string text = "line\nbreak \"quoted\" back\\slash \xC3\xA9";
    Analytics::ProgressionEvent(ProgressionStatus::Start, text);
    Analytics::DesignEvent(text, -2.5f);

    auto lines = FileLines();
    ASSERT_EQ(lines.size(), 2u);
    auto progression = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(progression["text"], text);
    auto design = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(design["name"], text);
    // -2.5 is exact in binary, so float and double compare equal here.
    EXPECT_EQ(design["value"], -2.5);
}

TEST_F(AnalyticsTest, AppendsToAnExistingFile) {
    // The earlier line ends in a newline; without it the appended event would join that line and
    // the count would be 1.
    WriteFile(Root() / "analytics.jsonl", "{\"seq\":1,\"event\":\"design\",\"name\":\"Earlier\",\"value\":3}\n");
    Analytics::Initialize();
    Analytics::DesignEvent("Now", 4);
    auto lines = FileLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("Earlier"), std::string::npos);
    EXPECT_NE(lines[1].find("Now"), std::string::npos);
}

// The events file grew for as long as the game was played; now the newest events are kept, in a
// file and the one set aside before it, about two megabytes at most.
TEST_F(AnalyticsTest, ALongPlayKeepsTheNewestEventsInTwoFilesOfBoundedSize) {
    Analytics::Initialize();
    constexpr int EVENTS = 60000;  // about 3.5 MB of lines
    for (int i = 0; i < EVENTS; ++i) Analytics::DesignEvent("CoinPickUp", 1);

    const fs::path current = Root() / "analytics.jsonl", older = Root() / "analytics.1.jsonl";
    ASSERT_TRUE(fs::exists(older));
    // With a five-digit seq a line here is 60 characters plus the newline, 61 bytes, so a file may
    // pass the limit by one line but not two.
    constexpr size_t LINE = 64;  // more than one event line
    EXPECT_LT(fs::file_size(current), Analytics::MAX_FILE_BYTES + LINE);
    EXPECT_LT(fs::file_size(older), Analytics::MAX_FILE_BYTES + LINE);
    const std::vector<std::string> lines = FileLines();
    ASSERT_FALSE(lines.empty());
    // The closing comma makes the whole number match, not just its first digits.
    EXPECT_NE(lines.back().find("\"seq\":" + std::to_string(EVENTS) + ","), std::string::npos) << lines.back();
    // No event between the two files is lost.
    std::ifstream in(older);
    std::string last;
    // Leaves the final line in last; were the older file empty, the parse below would throw and
    // fail the test.
    for (std::string line; std::getline(in, line);) last = line;
    const auto seq = [](const std::string& l) { return nlohmann::json::parse(l)["seq"].get<long>(); };
    // Equality also rules out an event written to both files.
    EXPECT_EQ(seq(last) + 1, seq(lines.front()));
}

TEST_F(AnalyticsTest, EventsBeforeInitializeAreRecordedWithOneWarning) {
    Analytics::ProgressionEvent(ProgressionStatus::Start, "Level 1");
    Analytics::DesignEvent("CoinPickUp", 1);
    EXPECT_FALSE(Analytics::IsInitialized());
    EXPECT_EQ(Analytics::Events().size(), 2u);
    EXPECT_EQ(FileLines().size(), 2u);
    int warnings = 0;
    // Counted line by line, because Contains can't tell one warning from two.
    for (auto& line : engine::Log::Lines())
        if (line.level == LogLevel::Warning && line.text.find("before Initialize") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);

    Analytics::Initialize();
    Analytics::Initialize();
    EXPECT_TRUE(Analytics::IsInitialized());
    Analytics::DesignEvent("CoinPickUp", 1);
    // Two events before Initialize plus this one: neither Initialize call restarts the numbering.
    EXPECT_EQ(Analytics::Events().back().sequence, 3);
}

TEST_F(AnalyticsTest, AnUnwritableFileIsReportedOnceAndEventsStillCount) {
    // A folder can't be opened for writing even by a privileged user, whereas permission bits
    // might not stop one.
    fs::create_directory(Root() / "analytics.jsonl");  // a folder where the file should be
    Analytics::Initialize();
    Analytics::DesignEvent("CoinPickUp", 1);
    Analytics::DesignEvent("CoinPickUp", 1);
    EXPECT_EQ(Analytics::Events().size(), 2u);
    int errors = 0;
    // Counts errors of any wording, so an unrelated one fails the test too.
    for (auto& line : engine::Log::Lines())
        if (line.level == LogLevel::Error) ++errors;
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(engine::Log::Contains(LogLevel::Info, "Analytics: design \"CoinPickUp\" 1"));
}

}  // namespace
