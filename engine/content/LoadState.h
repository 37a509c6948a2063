// Internal to engine/content: the state of one file being read, and the steps of a load
// (build the objects, then resolve the references once every id of the file is known).
#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/content/FieldCodec.h"

namespace engine {

class AssetDatabase;

/// Ids of a file's objects, including "<instance id>/<id inside the template>".
using IdMap = std::unordered_map<std::string, SceneObject*>;

struct ReadContext::State {
    std::string file;
    // The JSON pointer's tokens are the first `pointerDepth` entries; those past it keep their room
    // for the next tokens.
    std::vector<std::string> pointer;
    size_t pointerDepth = 0;
    std::vector<std::string> errors;
    AssetDatabase* db = nullptr;
    IdMap ids;

    struct PendingRef {
        std::string where;  // "<file>: <pointer>" of the reference
        nlohmann::json value;
        RefSlot slot;
    };
    struct PendingCall {
        std::string where;  // of the call entry
        nlohmann::json target;
        std::string method;
        bool hasArg = false;
        nlohmann::json arg;
        std::vector<AuthoredCall>* list = nullptr;
        size_t index = 0;
    };
    std::vector<PendingRef> refs;
    std::vector<PendingCall> calls;

    int depth = 0;             // objects being built inside one another in this file
    size_t objects = 0;        // objects this file has made, copies of instances included
    bool tooMany = false;      // the object limit was reported
    // Fields this file has already set. Pending references point into a field's storage, so a
    // second setting (two overrides of one field) would clear what they point into.
    class FieldSet {
    public:
        /// False when the pair is in the set already; else adds it.
        bool Insert(const void* object, const void* field);

    private:
        using Slot = std::pair<const void*, const void*>;  // {nullptr, nullptr}: free
        std::vector<Slot> m_slots;                           // open addressing, a power of two
        size_t m_count = 0;
    };
    FieldSet fieldsSet;
    // Template files this file names by path (TemplateRef) that were found readable: a long
    // list naming one file many times checks it once.
    std::set<std::string, std::less<>> readableTemplates;

    std::string Where() const;
    /// False (with an error at the current position) when this file has set the field before.
    bool FirstSet(const void* object, const void* field);
    void Error(const std::string& where, const std::string& message) { errors.push_back(where + ": " + message); }
};

/// "got" part of messages: the value as written, shortened.
std::string Describe(const nlohmann::json& v);

/// Resolves every deferred reference and event call of the file (errors into the state).
void ResolvePending(ReadContext::State& state);

/// Builds one object entry (plain or template instance) at the context's current pointer.
/// Returns nullptr only when the entry is unusable; smaller errors leave defaults in place.
std::unique_ptr<SceneObject> BuildObject(ReadContext& ctx, const nlohmann::json& v);

/// Parses a file's text, reporting a syntax error with its line and column.
bool ParseJson(const std::string& text, nlohmann::json& out, ReadContext::State& state);

}  // namespace engine
