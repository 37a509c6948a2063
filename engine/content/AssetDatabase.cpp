/*
 * Turns content paths into built templates and shared assets, and keeps the finished results so
 * that a later request for the same path gets the same one. A request passes the path checks,
 * FileOf and ReadBounded, then ParseJson; the JSON goes on to BuildObject for a template or to the
 * registered loader for an asset. While a template is being built its key sits in m_loading and
 * its entry in m_templates, which lets nested requests tell a cycle from a reference back to an
 * existing tree. Problems inside a file gather in its ReadContext::State and reach the log through
 * ReportError. Loaders, keys and forms must be registered before the first load that needs them.
 */
#include "engine/content/AssetDatabase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/content/ContentLimits.h"
#include "engine/content/LoadState.h"
#include "engine/core/Log.h"

#ifndef GR_DEFAULT_ASSETS_DIR
// Used when the build does not define the folder; being relative, it is looked up from the working
// directory.
#define GR_DEFAULT_ASSETS_DIR "assets"
#endif

namespace engine {

using nlohmann::json;

// One entry per template file whose text could be read. It starts as Building and ends as Ready or
// Failed; a Failed entry stays in the map, so the file is not read again until Clear.
struct AssetDatabase::TemplateEntry {
    enum class Status { Building, Ready, Failed };
    Status status = Status::Building;
    std::unique_ptr<SceneObject> root;  // set once the tree is built, before references resolve
    IdMap ids;
    nlohmann::json built;               // the JSON the tree was built from
    AssetDatabase::Origins origins;     // empty for a file read as it is
};

namespace {

// An empty `folder` lets the type's files lie anywhere under the root; `typeName` is used for
// messages.
struct LoaderEntry {
    std::string typeName;
    std::string folder;
    AssetDatabase::Loader load;
};
// The registrars run during static initialisation, in an order across .cpp files that C++ leaves
// open. A static inside a function is built at its first use, so the table exists whichever
// registrar comes first. The same holds for Keys and Forms below.
std::unordered_map<std::type_index, LoaderEntry>& Loaders() {
    static std::unordered_map<std::type_index, LoaderEntry> loaders;
    return loaders;
}
std::unordered_map<std::type_index, std::map<std::string, AssetDatabase::KeyResolver>>& Keys() {
    static std::unordered_map<std::type_index, std::map<std::string, AssetDatabase::KeyResolver>> keys;
    return keys;
}

std::map<std::string, AssetDatabase::TemplateForm>& Forms() {
    static std::map<std::string, AssetDatabase::TemplateForm> forms;
    return forms;
}

std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

// The origin of the longest recorded prefix of `pointer` (whole tokens only).
std::string OriginOf(const AssetDatabase::Origins& origins, const std::string& pointer) {
    // Drops one token per round until a recorded entry fits. With "/a" recorded, "/a/b/0" tries
    // "/a/b/0", "/a/b" and then "/a"; "/ab" does not match it, as cuts fall only at '/'. The root
    // is looked up as "/", and without any match the pointer comes back unchanged.
    std::string p = pointer;
    while (true) {
        if (auto it = origins.find(p.empty() ? "/" : p); it != origins.end()) return it->second;
        if (p.empty() || p == "/") return pointer;
        const size_t cut = p.rfind('/');
        p = cut == std::string::npos || cut == 0 ? "" : p.substr(0, cut);
    }
}

}  // namespace

AssetDatabase::AssetDatabase() {
    const char* env = std::getenv("GR_ASSETS_DIR");
    // A variable that is set but empty counts as unset.
    m_root = env && *env ? env : GR_DEFAULT_ASSETS_DIR;
}
AssetDatabase::~AssetDatabase() = default;

AssetDatabase& AssetDatabase::Get() {
    static AssetDatabase db;
    return db;
}

void AssetDatabase::SetRoot(std::string folder) {
    m_root = std::move(folder);
    // RealRoot caches its answer here, so a stale value would make InsideFolder judge files
    // against the previous folder.
    m_realRoot.clear();
    Clear();
}

// Destroys the template trees, so pointers from LoadTemplate, TemplateIds and TemplateJson end
// here, while assets live on as long as someone shares them. It must not run during a template
// load, which holds a plain pointer to its entry. Mounts and collected errors stay.
void AssetDatabase::Clear() {
    m_templates.clear();
    m_assets.clear();
}

void AssetDatabase::ReportError(const std::string& message) {
    Log::Error(message);
    m_errors.push_back(message);
}

std::string AssetDatabase::CheckPath(std::string_view path) {
    if (path.empty()) return "empty content path";
    if (path.find('\\') != std::string_view::npos)
        return "path " + Quote(path) + " uses backslashes; content paths use '/'";
    // The second test catches drive letters such as "C:/x".
    if (path.front() == '/' || (path.size() > 1 && path[1] == ':'))
        return "path " + Quote(path) + " is absolute; content paths are relative to the assets folder";
    size_t start = 0;
    // `<=` gives a trailing slash its own round: for "a/", start reaches 2, equal to the size, and
    // the empty part found there is refused.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (part == "..") return "path " + Quote(path) + " leaves the assets folder";
        if (part.empty() || part == ".") return "path " + Quote(path) + " has an empty or '.' part";
        start = end + 1;
    }
    return {};
}

// A second mount of a name replaces the first. A template already loaded under that name is not
// dropped, so mount before the first load or call Clear.
void AssetDatabase::MountFile(std::string name, std::string file) {
    m_mounts[std::move(name)] = std::move(file);
}

std::string AssetDatabase::TemplatePath(const SceneObject* root) const {
    // A failed entry has a null root, which a null argument would otherwise match.
    if (!root) return "";
    for (const auto& [path, entry] : m_templates)
        if (entry && entry->root.get() == root) return path;
    return "";
}

bool AssetDatabase::IsMounted(std::string_view name) const {
    return m_mounts.find(name) != m_mounts.end();
}

namespace {

using content_limits::MAX_FILE_BYTES;

// Whether `file`, with every link resolved, lies inside the folder whose resolved path is
// `realFolder` ("" when the folder cannot be resolved: nothing is inside it).
bool InsideFolder(const std::string& file, const std::string& realFolder) {
    std::error_code ec;
    const std::filesystem::path realFile = std::filesystem::canonical(file, ec);
    if (ec) return true;  // missing: the open below says so
    if (realFolder.empty()) return false;
    // Both are resolved paths (no "." or "..", no doubled or trailing '/'): inside means below.
    const std::string& f = realFile.native();
    // The general test below would look for a '/' at index 1 and so refuse "/a" under the root
    // folder "/".
    if (realFolder == "/") return f.size() > 1;
    // The character after the prefix must be '/': with the folder "/data/assets",
    // "/data/assets2/x" shares the prefix but has '2' there and is outside.
    return f.size() > realFolder.size() && f.compare(0, realFolder.size(), realFolder) == 0 &&
           f[realFolder.size()] == '/';
}

// Opens a regular file of at most MAX_FILE_BYTES: "" (and fd) or the reason it cannot (fd closed).
std::string OpenBounded(const std::string& file, int& fd) {
    // Without O_NONBLOCK, opening a named pipe to read would wait for a writer; this way the open
    // returns and the file type check refuses it.
    fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::strerror(errno);
    struct stat info {};
    std::string why;
    // Asks about the open descriptor rather than the path, so the answer is about the very file
    // that will be read.
    if (::fstat(fd, &info) != 0)
        why = std::strerror(errno);
    else if (!S_ISREG(info.st_mode))
        why = S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a regular file";
    else if (static_cast<unsigned long long>(info.st_size) > MAX_FILE_BYTES)
        why = "it is larger than " + std::to_string(MAX_FILE_BYTES >> 20) + " MiB";
    if (!why.empty()) {
        ::close(fd);
        fd = -1;
    }
    return why;
}

// Reads a whole regular file of at most MAX_FILE_BYTES; "" or the reason it cannot.
std::string ReadBounded(const std::string& file, std::string& text) {
    int fd = -1;
    std::string why = OpenBounded(file, fd);
    // Cleared before the early return, so a failed open never leaves the caller with older text.
    text.clear();
    if (!why.empty()) return why;
    char buffer[65536];
    while (why.empty()) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the read before any data came; it is tried again rather than
        // reported.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) why = std::strerror(errno);
        // Zero is the end of the file; a negative count has already set `why`.
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
        // The size can change after the check (a file still being written).
        if (text.size() > MAX_FILE_BYTES) why = "it is larger than " + std::to_string(MAX_FILE_BYTES >> 20) + " MiB";
    }
    ::close(fd);
    return why;
}

}  // namespace

const std::string& AssetDatabase::RealRoot() const {
    if (m_realRoot.empty()) {
        std::error_code ec;
        const std::filesystem::path real = std::filesystem::canonical(m_root, ec);
        if (!ec) m_realRoot = real.native();  // not kept while the folder cannot be resolved
    }
    return m_realRoot;
}

// Mounted names skip both CheckPath and the folder test; other paths must pass both. On success
// `whyNot` is empty.
bool AssetDatabase::FileOf(std::string_view path, std::string& file, std::string& whyNot) const {
    const auto mount = m_mounts.find(path);
    const bool mounted = mount != m_mounts.end();
    whyNot = mounted ? "" : CheckPath(path);
    if (!whyNot.empty()) return false;
    file = mounted ? mount->second : m_root + "/" + std::string(path);
    // A link inside the assets folder may not lead out of it; a mounted file is the user's own.
    if (!mounted && !InsideFolder(file, RealRoot())) {
        whyNot = "cannot read " + Quote(path) + " (it leads outside " + m_root + ")";
        return false;
    }
    std::error_code ec;
    // InsideFolder lets a missing file through, so that it is reported here as missing and not as
    // leading outside.
    if (!std::filesystem::exists(file, ec)) {
        whyNot = "cannot read " + Quote(path) + (mounted ? std::string(" (no such file)") : " (no such file in " + m_root + ")");
        return false;
    }
    return true;
}

bool AssetDatabase::ReadText(std::string_view path, std::string& text, std::string& whyNot) const {
    std::string file;
    if (!FileOf(path, file, whyNot)) return false;
    if (std::string why = ReadBounded(file, text); !why.empty()) {
        whyNot = "cannot read " + Quote(path) + " (" + why + ")";
        return false;
    }
    return true;
}

bool AssetDatabase::CheckReadable(std::string_view path, std::string& whyNot) const {
    // Even a failed template counts as readable here; LoadTemplate gives the reason for its
    // failure.
    if (m_templates.find(path) != m_templates.end()) {  // read before (built, being built or failed)
        whyNot.clear();
        return true;
    }
    std::string file;
    if (!FileOf(path, file, whyNot)) return false;
    int fd = -1;
    // Applies the same type and size checks as a read, but a file that grows past the limit while
    // being read is noticed only by ReadText.
    if (std::string why = OpenBounded(file, fd); !why.empty()) {
        whyNot = "cannot read " + Quote(path) + " (" + why + ")";
        return false;
    }
    ::close(fd);
    return true;
}

namespace {

// Rewrites messages from index `from` on. If "/children/0" came from "/gates/2", "f.json:
// /children/0/x: expected..." becomes "f.json: /gates/2 (in the template made from it):
// expected...". Messages without a pointer after the file name stay as they are.
void ResolveTranslated(ReadContext::State& st, const AssetDatabase::TemplateEntry& e, const std::string& file, size_t from) {
    // Errors of the builder are at positions in the built JSON: name the file's own entries.
    const std::string head = file + ": ";
    for (size_t i = from; i < st.errors.size(); ++i) {
        std::string& msg = st.errors[i];
        if (msg.rfind(head + "/", 0) != 0) continue;
        const size_t end = msg.find(": ", head.size());
        if (end == std::string::npos) continue;
        const std::string pointer = msg.substr(head.size(), end - head.size());
        msg = head + OriginOf(e.origins, pointer) + " (in the template made from it)" + msg.substr(end);
    }
}

}  // namespace

const SceneObject* AssetDatabase::LoadTemplate(std::string_view path) {
    std::string whyNot;
    const SceneObject* t = LoadTemplate(path, whyNot);
    if (!t && !whyNot.empty()) ReportError(whyNot);
    return t;
}

// Errors inside the file are logged here even in this overload; `whyNot` then holds just a
// summary. Refusals before the entry is made (bad path, nesting, unreadable file) are not
// remembered, so a later call tries again.
const SceneObject* AssetDatabase::LoadTemplate(std::string_view path, std::string& whyNot) {
    whyNot = IsMounted(path) ? "" : CheckPath(path);
    if (!whyNot.empty()) return nullptr;
    const std::string key(path);
    if (auto it = m_templates.find(key); it != m_templates.end()) {
        TemplateEntry& e = *it->second;
        if (e.status == TemplateEntry::Status::Ready) return e.root.get();
        if (e.status == TemplateEntry::Status::Failed) {
            whyNot = "template " + Quote(path) + " could not be loaded";
            return nullptr;
        }
        // Being built. Once its tree exists, references to it (its own root, or templates that
        // refer back to it) are fine; an instance of it inside itself is a cycle.
        if (e.root) return e.root.get();
        std::string chain;
        bool inChain = false;
        // Starts the chain at the first appearance of the key: with a, b and c loading, a request
        // for b gives "b -> c -> b".
        for (auto& p : m_loading) {
            inChain = inChain || p == key;
            if (inChain) chain += p + " -> ";
        }
        whyNot = "template cycle: " + chain + key;
        return nullptr;
    }

    // Checked after the lookup above, so templates already built do not count. With the limit at
    // 32, 32 files may be in progress and the next one is refused.
    if (m_loading.size() >= content_limits::MAX_TEMPLATE_NESTING) {
        whyNot = "templates are instantiated inside one another more than " +
                 std::to_string(content_limits::MAX_TEMPLATE_NESTING) + " deep (at " + Quote(path) + ")";
        return nullptr;
    }
    std::string text;
    if (!ReadText(path, text, whyNot)) return nullptr;

    // The entry goes in before building starts, since nested requests for this path must find it.
    auto& entry = m_templates[key];
    entry = std::make_unique<TemplateEntry>();
    TemplateEntry* e = entry.get();  // map nodes are stable while nested loads insert
    m_loading.push_back(key);

    ReadContext::State st;
    st.file = key;
    st.db = this;
    ReadContext ctx(st);
    json j;
    bool translated = false;
    size_t builtFrom = 0;  // errors of a translated file from here on are the builder's
    if (ParseJson(text, j, st)) {
        if (!j.is_object()) {
            ctx.Expected(j, "one root object");
        } else {
            const TemplateForm* form = nullptr;
            // There is no early exit: if a file holds several registered keys, the last one in
            // alphabetical order decides.
            for (const auto& [rootKey, f] : Forms())
                if (j.contains(rootKey)) form = &f;
            if (form) {
                json out;
                // If the form fails, the root stays null and the load ends in the failure branch
                // below, even when no error was recorded.
                if ((*form)(j, out, e->origins, ctx) && st.errors.empty() && out.is_object()) {
                    e->built = std::move(out);
                    builtFrom = st.errors.size();
                    translated = true;
                    e->root = BuildObject(ctx, e->built);
                }
            } else {
                e->root = BuildObject(ctx, j);
                e->built = std::move(j);
            }
        }
    }
    // Must follow the assignment of e->root: a request for this same template made from here on
    // gets the tree instead of a cycle error.
    if (e->root) ResolvePending(st);
    // Has to run before the messages are reported below, or they would name positions in the built
    // JSON.
    if (translated) ResolveTranslated(st, *e, key, builtFrom);
    m_loading.pop_back();

    if (!st.errors.empty() || !e->root) {
        for (auto& msg : st.errors) ReportError(msg);
        e->status = TemplateEntry::Status::Failed;
        e->root.reset();
        whyNot = "template " + Quote(path) + " could not be loaded";
        return nullptr;
    }
    // Ids are handed over only on success, and TemplateIds gives them out only for a Ready entry.
    e->ids = std::move(st.ids);
    e->status = TemplateEntry::Status::Ready;
    return e->root.get();
}


const nlohmann::json* AssetDatabase::TemplateJson(std::string_view path) const {
    auto it = m_templates.find(path);
    if (it == m_templates.end() || it->second->status != TemplateEntry::Status::Ready) return nullptr;
    return &it->second->built;
}

// Does not ask for Ready, so positions can be translated for a failed or half-built template too.
std::string AssetDatabase::SourcePosition(std::string_view path, const std::string& pointer) const {
    auto it = m_templates.find(path);
    if (it == m_templates.end() || it->second->origins.empty()) return pointer;
    return OriginOf(it->second->origins, pointer);
}

void AssetDatabase::RegisterTemplateForm(std::string rootKey, TemplateForm form) {
    Forms()[std::move(rootKey)] = std::move(form);
}

SceneObject* AssetDatabase::FindInTemplate(std::string_view path, std::string_view id) {
    if (!LoadTemplate(path)) return nullptr;
    const auto* ids = TemplateIds(path);
    auto it = ids->find(std::string(id));
    return it == ids->end() ? nullptr : it->second;
}

const std::unordered_map<std::string, SceneObject*>* AssetDatabase::TemplateIds(std::string_view path) const {
    auto it = m_templates.find(path);
    if (it == m_templates.end() || it->second->status != TemplateEntry::Status::Ready) return nullptr;
    return &it->second->ids;
}

// Registering a type again replaces its earlier loader.
void AssetDatabase::RegisterLoader(std::type_index type, std::string typeName, std::string folder, Loader loader) {
    Loaders()[type] = {std::move(typeName), std::move(folder), std::move(loader)};
}

void AssetDatabase::RegisterKey(std::type_index type, std::string key, KeyResolver resolver) {
    Keys()[type][std::move(key)] = std::move(resolver);
}

std::shared_ptr<void> AssetDatabase::LoadAsset(std::string_view path, std::type_index type) {
    std::string whyNot;
    auto a = LoadAsset(path, type, whyNot);
    if (!a && !whyNot.empty()) ReportError(whyNot);
    return a;
}

std::shared_ptr<void> AssetDatabase::LoadAsset(std::string_view path, std::type_index type, std::string& whyNot) {
    whyNot = CheckPath(path);
    if (!whyNot.empty()) return nullptr;
    auto loader = Loaders().find(type);
    if (loader == Loaders().end()) {
        whyNot = "no loader is registered for the asset " + Quote(path);
        return nullptr;
    }
    const LoaderEntry& l = loader->second;
    // Comparing with the slash included keeps "materials2/a.json" out of "materials".
    if (!l.folder.empty() && path.substr(0, l.folder.size() + 1) != l.folder + "/") {
        whyNot = "expected a " + l.typeName + " asset under " + l.folder + "/, got " + Quote(path);
        return nullptr;
    }
    // The type is part of the key because the stored pointer is a shared_ptr<void>: the typed
    // LoadAsset casts it back unchecked, so a file loaded as two types needs two entries.
    const auto key = std::make_pair(std::string(path), type);
    if (auto it = m_assets.find(key); it != m_assets.end()) return it->second;

    std::string text;
    if (!ReadText(path, text, whyNot)) return nullptr;
    ReadContext::State st;
    st.file = std::string(path);
    st.db = this;
    ReadContext ctx(st);
    json j;
    std::shared_ptr<void> asset;
    if (ParseJson(text, j, st)) asset = l.load(j, ctx);
    ResolvePending(st);
    if (!st.errors.empty() || !asset) {
        for (auto& msg : st.errors) ReportError(msg);
        whyNot = l.typeName + " " + Quote(path) + " could not be loaded";
        return nullptr;
    }
    // Only successes are kept, so unlike a failed template, a failed asset is read and reported
    // again at the next request.
    m_assets[key] = asset;
    return asset;
}

// Accepts an object with exactly one member, whose key chooses the route: "asset" goes through
// LoadAsset, another key to the resolver registered for this type.
std::shared_ptr<void> AssetDatabase::ReadAssetValue(const json& v, std::type_index type, ReadContext& ctx) {
    const auto keys = Keys().find(type);
    // Lists what the type accepts: with the key "mesh" registered it gives {"asset": path} or
    // {"mesh": ...}.
    auto expectation = [&] {
        std::string s = "{\"asset\": path}";
        if (keys != Keys().end())
            for (auto& [k, r] : keys->second) s += " or {\"" + k + "\": ...}";
        return s;
    };
    if (!v.is_object() || v.size() != 1) {
        ctx.Expected(v, expectation());
        return nullptr;
    }
    const std::string key = v.begin().key();
    const json& value = v.begin().value();
    if (key == "asset") {
        // The named scope lives until the return, so the errors below carry a position ending in
        // "/asset".
        auto s = ctx.Enter("asset");
        if (!value.is_string()) {
            ctx.Expected(value, "an asset path");
            return nullptr;
        }
        std::string whyNot;
        auto asset = LoadAsset(value.get<std::string>(), type, whyNot);
        if (!asset) ctx.Fail(whyNot);
        return asset;
    }
    if (keys != Keys().end())
        if (auto r = keys->second.find(key); r != keys->second.end()) {
            auto s = ctx.Enter(key);
            // The error count shows whether the resolver reported its own failure; if it returned
            // null silently, a general message is added, so a null result comes with an error and
            // none is doubled.
            const size_t before = ctx.state().errors.size();
            auto asset = r->second(value, ctx);
            if (!asset && ctx.state().errors.size() == before) ctx.Expected(value, "a known " + key + " name");
            return asset;
        }
    ctx.Expected(v, expectation());
    return nullptr;
}

std::shared_ptr<void> ReadContext::ReadAsset(const json& v, std::type_index type) {
    // Nested assets load from the database that is reading the file; the shared one serves only a
    // state without its own.
    AssetDatabase& db = m_state.db ? *m_state.db : AssetDatabase::Get();
    return db.ReadAssetValue(v, type, *this);
}

}  // namespace engine
