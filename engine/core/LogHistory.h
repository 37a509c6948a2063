// A bounded, in-memory history of records that carry text (log lines, analytics events). The
// records sit in one vector and all their text in one buffer, both sized when the first record
// arrives, so adding a record allocates nothing after that: a steady game can log every frame.
//
// When the records or the text would overflow, the oldest records are dropped (down to half the
// record cap, or until the text left takes half the buffer) and the text of the rest moves to
// the front of the buffer. The newest record is therefore always kept whole; a record whose text
// is larger than the whole buffer grows the buffer to fit it (the only other allocation).
//
// `Texts` names the record's text fields (std::string_view members). A record handed to Add may
// view any text; the history stores a copy and points the fields at it. The views of stored
// records stay valid until the next Add or Clear.
#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

template <class Record, std::string_view Record::*... Texts>
class LogHistory {
    static_assert(sizeof...(Texts) > 0, "a history record needs at least one text field");

public:
    LogHistory(std::size_t maxRecords, std::size_t textBytes)
        : m_maxRecords(maxRecords < 2 ? 2 : maxRecords), m_textBytes(textBytes < 64 ? 64 : textBytes) {}
    LogHistory(const LogHistory&) = delete;
    LogHistory& operator=(const LogHistory&) = delete;

    /// Oldest first.
    const std::vector<Record>& records() const { return m_records; }
    std::size_t maxRecords() const { return m_maxRecords; }
    /// The text buffer's size (it only grows for a record larger than it).
    std::size_t textCapacity() const { return m_capacity; }

    /// Stores a copy of `record` and its texts as the newest record; returns the stored one.
    const Record& Add(const Record& given) {
        const Record record = given;  // `given` may be a stored record, which making room moves
        if (Aliases(record)) {
            // Text of a stored record, which making room may move or drop: copied out first.
            Record copy = record;
            std::string kept[sizeof...(Texts)];
            std::size_t i = 0;
            ((kept[i] = copy.*Texts, copy.*Texts = kept[i], ++i), ...);
            return Add(copy);
        }
        if (!m_text) {
            m_records.reserve(m_maxRecords);
            m_capacity = m_textBytes;
            m_text = NewText(m_capacity);
        }
        const std::size_t need = (std::size_t{0} + ... + (record.*Texts).size());
        if (m_records.size() >= m_maxRecords || m_used + need > m_capacity) MakeRoom(need);
        m_records.push_back(record);
        Record& stored = m_records.back();
        (Store(stored.*Texts), ...);
        return stored;
    }

    /// Drops every record; the memory stays for the next ones.
    void Clear() {
        m_records.clear();
        m_used = 0;
    }

private:
    /// A text buffer left unset (only bytes written by Store are ever read): zeroing a buffer of
    /// a megabyte costs more than the lines a short run logs.
    static std::unique_ptr<char[]> NewText(std::size_t bytes) {
        return std::unique_ptr<char[]>(new char[bytes]);
    }

    bool Aliases(const Record& r) const {
        const char* begin = m_text.get();
        const char* end = begin + m_capacity;
        auto inside = [&](const std::string_view& v) {
            return !v.empty() && std::less_equal<const char*>()(begin, v.data()) && std::less<const char*>()(v.data(), end);
        };
        return begin && (inside(r.*Texts) || ...);
    }

    void Store(std::string_view& text) {
        char* at = m_text.get() + m_used;
        if (!text.empty()) std::memcpy(at, text.data(), text.size());
        text = std::string_view(at, text.size());
        m_used += text.size();
    }

    /// Where the record's text begins in the buffer (its fields are stored one after another).
    std::size_t Begin(const Record& r) const {
        return static_cast<std::size_t>(FirstText(r).data() - m_text.get());
    }
    template <std::string_view Record::*Head, std::string_view Record::*...>
    static const std::string_view& HeadText(const Record& r) {
        return r.*Head;
    }
    static const std::string_view& FirstText(const Record& r) { return HeadText<Texts...>(r); }

    /// Points every stored view at `base` + (its offset from the old base - `shift`).
    void Rebase(const char* oldBase, char* base, std::size_t shift) {
        auto move = [&](std::string_view& v) {
            v = std::string_view(base + (v.data() - oldBase) - shift, v.size());
        };
        for (Record& r : m_records) (move(r.*Texts), ...);
    }

    void MakeRoom(std::size_t need) {
        const std::size_t n = m_records.size();
        std::size_t drop = n >= m_maxRecords ? n - m_maxRecords / 2 : 0;
        if (m_used + need > m_capacity)
            while (drop < n && m_used - Begin(m_records[drop]) + need > m_capacity / 2) ++drop;
        if (drop == n) {
            m_records.clear();
            m_used = 0;
        } else if (drop > 0) {
            const std::size_t from = Begin(m_records[drop]);
            m_records.erase(m_records.begin(), m_records.begin() + static_cast<std::ptrdiff_t>(drop));
            std::memmove(m_text.get(), m_text.get() + from, m_used - from);
            m_used -= from;
            Rebase(m_text.get(), m_text.get(), from);
        }
        if (m_used + need > m_capacity) {  // one record larger than the buffer
            const std::size_t grown = m_used + need > 2 * m_capacity ? m_used + need : 2 * m_capacity;
            auto text = NewText(grown);
            if (m_used) std::memcpy(text.get(), m_text.get(), m_used);
            Rebase(m_text.get(), text.get(), 0);
            m_text = std::move(text);
            m_capacity = grown;
        }
    }

    std::size_t m_maxRecords, m_textBytes;
    std::vector<Record> m_records;
    std::unique_ptr<char[]> m_text;
    std::size_t m_capacity = 0, m_used = 0;
};

}  // namespace engine
