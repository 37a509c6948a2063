/*
 * Loads a scene from JSON text and holds the build list that maps scene indices to paths. A load
 * parses the text, names the layers, builds the objects, then resolves references, collecting
 * errors in one shared state along the way. The scene receives the objects only if that state
 * holds no error. The engine's scene loader goes through the same function after checking the
 * index.
 */
#include "engine/content/SceneFile.h"

#include "engine/content/AssetDatabase.h"
#include "engine/content/LoadState.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"

namespace engine {

using nlohmann::json;

namespace {

std::vector<std::string>& BuildList() {
    static std::vector<std::string> list;
    return list;
}

void ReadLayerTable(ReadContext& ctx, const json& v) {
    if (!v.is_object()) {
        ctx.Expected(v, "a table {\"<layer number>\": \"<name>\"}");
        return;
    }
    // The old names are cleared only once the value is known to be a table, so a value of the
    // wrong shape leaves them alone.
    Layers::Reset();
    for (auto& [key, name] : v.items()) {
        auto s = ctx.Enter(key);
        int layer = -1;
        // Limiting the key to one or two digits means stoi can neither throw nor overflow. "07"
        // gives 7 and "99" gives 99, which the range check rejects; "-1", "123" and an empty key
        // leave layer at -1.
        if (!key.empty() && key.size() <= 2 && key.find_first_not_of("0123456789") == std::string::npos)
            layer = std::stoi(key);
        if (layer < 0 || layer >= Layers::COUNT) {
            ctx.Fail("expected a layer number 0-31 as the key, got \"" + key + "\"");
            continue;
        }
        if (!name.is_string() || name.get<std::string>().empty()) {
            ctx.Expected(name, "a layer name");
            continue;
        }
        Layers::SetName(layer, name.get<std::string>());
    }
}

}  // namespace

bool LoadSceneFile(Scene& scene, std::string_view path) {
    AssetDatabase& db = AssetDatabase::Get();
    std::string text, whyNot;
    if (!db.ReadText(path, text, whyNot)) {
        db.ReportError(whyNot);
        return false;
    }
    ReadContext::State st;
    st.file = std::string(path);
    st.db = &db;
    ReadContext ctx(st);
    std::vector<std::unique_ptr<SceneObject>> roots;
    json j;
    if (ParseJson(text, j, st)) {
        if (!j.is_object()) {
            ctx.Expected(j, "a scene {\"layers\": {...}, \"objects\": [...]}");
        } else {
            // Layers are read ahead of the loop so their names are set before any object is built,
            // whatever order the keys come in.
            if (j.contains("layers")) {
                auto s = ctx.Enter("layers");
                ReadLayerTable(ctx, j["layers"]);
            }
            for (auto& [key, value] : j.items()) {
                if (key == "layers") continue;
                auto s = ctx.Enter(key);
                // An unknown key is an error and so fails the load, but the loop goes on to report
                // problems in the remaining keys too.
                if (key != "objects") {
                    ctx.Fail("unknown scene field (expected layers, objects)");
                    continue;
                }
                size_t n = 0;
                if (!ctx.ExpectArray(value, n, "a list of objects")) continue;
                for (size_t i = 0; i < n; ++i) {
                    auto os = ctx.Enter(i);
                    if (auto o = BuildObject(ctx, value[i])) roots.push_back(std::move(o));
                }
            }
            // Runs after the whole object list is built, so the first object can refer to the last
            // one by id.
            ResolvePending(st);
        }
    }
    // One error anywhere rejects the whole scene. Every collected error is reported first, then a
    // closing line that names the scene.
    if (!st.errors.empty()) {
        for (auto& e : st.errors) db.ReportError(e);
        db.ReportError("scene " + std::string(path) + " was not loaded");
        return false;  // the built objects never reached a scene: no lifecycle ran
    }
    // This is the first use of scene, so a failed load leaves the objects it already holds in
    // place.
    scene.Load(std::move(roots));
    return true;
}

void SetBuildScenes(std::vector<std::string> paths) {
    BuildList() = std::move(paths);
    // Without an engine only the list is stored, and the loader has to be installed separately
    // once one exists.
    if (Engine* e = Engine::TryGet()) e->SetSceneLoader(BuildSceneLoader());
}

const std::vector<std::string>& BuildScenes() { return BuildList(); }

Engine::SceneLoader BuildSceneLoader() {
    return [](Scene& scene, int index) {
        // The list is read at each call, not captured, so a loader made earlier follows later
        // changes to it.
        const auto& list = BuildList();
        // With three scenes, indices 0 to 2 are valid. Negative ones are rejected first, before
        // the index is used on the vector.
        if (index < 0 || index >= static_cast<int>(list.size())) {
            AssetDatabase::Get().ReportError("scene index " + std::to_string(index) + " is not in the build list (" +
                                             std::to_string(list.size()) + " scenes)");
            return false;
        }
        return LoadSceneFile(scene, list[index]);
    };
}

}  // namespace engine
