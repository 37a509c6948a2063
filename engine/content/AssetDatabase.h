// The authored content under assets/: templates (built once per file, never in a scene) and
// shared assets loaded by kind. Paths are relative to the assets folder, use '/', and may not
// leave it; such paths are refused with an error naming them.
//
// Other engine areas teach the database their asset types, from a static registrar in their .cpp:
//
//     static const bool registered = engine::AssetDatabase::RegisterLoader<Material>(
//         "materials", [](const nlohmann::json& file, engine::ReadContext& ctx) -> std::shared_ptr<Material> {
//             auto m = std::make_shared<Material>();
//             ctx.Read(file, *m);   // e.g. with a record Reflect, or field by field
//             return ctx.failed() ? nullptr : m;
//         });
//     static const bool meshes = engine::AssetDatabase::RegisterKey<Mesh>(
//         "mesh", [](const nlohmann::json& value, engine::ReadContext& ctx) -> std::shared_ptr<Mesh> { ... });
//
// after which any std::shared_ptr<Material> field reads `{"asset": "materials/red.json"}` and
// any std::shared_ptr<Mesh> field reads `{"mesh": "cube"}`.
//
// A template file may also be written in a shorter form that the game translates: a file whose
// root object holds the member a translator was registered for (RegisterTemplateForm) is turned
// into template JSON by it before the builder reads it. Errors of the translation name the file
// and the position in it; the origins it records let later checks name the entry of the file an
// object was made from.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

class ReadContext;
class SceneObject;

class AssetDatabase {
public:
    using Loader = std::function<std::shared_ptr<void>(const nlohmann::json& file, ReadContext& ctx)>;
    using KeyResolver = std::function<std::shared_ptr<void>(const nlohmann::json& value, ReadContext& ctx)>;
    /// Built JSON pointer -> the JSON pointer of the entry of the file it was made from.
    using Origins = std::map<std::string, std::string>;
    /// Writes the template JSON for `file` into `out` and where each built entry comes from into
    /// `origins`; reports errors through ctx (at positions in `file`) and returns false on them.
    using TemplateForm =
        std::function<bool(const nlohmann::json& file, nlohmann::json& out, Origins& origins, ReadContext& ctx)>;

    /// The database the loaders use. Its root is $GR_ASSETS_DIR, else the build's assets folder.
    static AssetDatabase& Get();

    const std::string& root() const { return m_root; }
    /// Points the database at another folder and forgets everything loaded.
    void SetRoot(std::string folder);
    /// Forgets every loaded template and asset (live copies are unaffected).
    void Clear();

    /// Makes the content name `name` read the file `file`, wherever it is: a tool plays a
    /// template given on its command line this way (LoadTemplate(name)); the paths inside it
    /// still resolve under the root. Only the program mounts files, never content.
    void MountFile(std::string name, std::string file);
    bool IsMounted(std::string_view name) const;

    /// The root object of a template file, built once; nullptr (errors logged) if it cannot load.
    const SceneObject* LoadTemplate(std::string_view path);
    /// As LoadTemplate; problems with the path itself (refused, missing, a cycle) go to `whyNot`
    /// instead of the log, for the caller to report at its own position.
    const SceneObject* LoadTemplate(std::string_view path, std::string& whyNot);
    /// An object inside a loaded template by its id ("target", or "gate1/target" inside an instance).
    SceneObject* FindInTemplate(std::string_view path, std::string_view id);
    /// The content path a loaded template's root was read from ("" for any other object), so
    /// checks of a template can name its file.
    std::string TemplatePath(const SceneObject* root) const;
    /// The JSON a loaded template was built from (a translated file's template JSON), or nullptr.
    const nlohmann::json* TemplateJson(std::string_view path) const;
    /// The position in the file of the entry that made the built entry at `pointer` (the same
    /// pointer for a file the builder read as it is).
    std::string SourcePosition(std::string_view path, const std::string& pointer) const;
    /// Every id of a loaded template (nullptr unless it loaded).
    const std::unordered_map<std::string, SceneObject*>* TemplateIds(std::string_view path) const;

    template <class T>
    std::shared_ptr<T> LoadAsset(std::string_view path) {
        return std::static_pointer_cast<T>(LoadAsset(path, typeid(T)));
    }
    std::shared_ptr<void> LoadAsset(std::string_view path, std::type_index type);
    std::shared_ptr<void> LoadAsset(std::string_view path, std::type_index type, std::string& whyNot);

    /// "" when the content path is acceptable, else what is wrong with it.
    static std::string CheckPath(std::string_view path);
    /// Reads a file under the root; false with a message when refused or unreadable.
    bool ReadText(std::string_view path, std::string& text, std::string& whyNot) const;
    /// What ReadText would refuse, found without reading the file (true for a template already read).
    bool CheckReadable(std::string_view path, std::string& whyNot) const;

    /// Every content error logged since the last ClearErrors(), oldest first (for tests and
    /// for showing why a level did not start).
    const std::vector<std::string>& errors() const { return m_errors; }
    void ClearErrors() { m_errors.clear(); }
    /// Logs one content error at error level and keeps it in errors().
    void ReportError(const std::string& message);

    /// Loader for the asset type T, whose files live in `folder` ("materials").
    static void RegisterLoader(std::type_index type, std::string typeName, std::string folder, Loader loader);
    /// Template files whose root object holds the member `rootKey` are translated by `form`.
    static void RegisterTemplateForm(std::string rootKey, TemplateForm form);
    /// Built-in values of T written as {"<key>": value}.
    static void RegisterKey(std::type_index type, std::string key, KeyResolver resolver);
    template <class T, class F>
    static bool RegisterLoader(std::string folder, F loader, std::string typeName = "") {
        RegisterLoader(typeid(T), typeName.empty() ? folder : typeName, std::move(folder),
                       [loader](const nlohmann::json& j, ReadContext& c) -> std::shared_ptr<void> { return loader(j, c); });
        return true;
    }
    template <class T, class F>
    static bool RegisterKey(std::string key, F resolver) {
        RegisterKey(typeid(T), std::move(key),
                    [resolver](const nlohmann::json& j, ReadContext& c) -> std::shared_ptr<void> { return resolver(j, c); });
        return true;
    }

    /// Resolves an asset value of a shared_ptr<type> field (used by the generic codec).
    std::shared_ptr<void> ReadAssetValue(const nlohmann::json& v, std::type_index type, ReadContext& ctx);

    struct TemplateEntry;

private:
    AssetDatabase();
    /// The file a content path names, if it is acceptable and exists.
    bool FileOf(std::string_view path, std::string& file, std::string& whyNot) const;
    /// The root with every link resolved, worked out once per root ("" while it cannot be).
    const std::string& RealRoot() const;
    ~AssetDatabase();
    std::string m_root;
    mutable std::string m_realRoot;
    std::map<std::string, std::unique_ptr<TemplateEntry>, std::less<>> m_templates;
    std::map<std::string, std::string, std::less<>> m_mounts;  // content name -> file
    std::map<std::pair<std::string, std::type_index>, std::shared_ptr<void>> m_assets;
    std::vector<std::string> m_loading;  // template files being built, outermost first
    std::vector<std::string> m_errors;
};

}  // namespace engine
