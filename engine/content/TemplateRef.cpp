#include "engine/content/TemplateRef.h"

#include <nlohmann/json.hpp>

#include "engine/content/AssetDatabase.h"
#include "engine/content/LoadState.h"

namespace engine {

TemplateRef TemplateRef::FromFile(std::string path) {
    TemplateRef r;
    r.m_path = std::move(path);
    return r;
}

SceneObject* TemplateRef::get() const {
    if (SceneObject* built = m_built.get()) return built;
    if (m_path.empty()) return nullptr;
    // The database keeps what it built (and what failed): asking again costs a lookup.
    const SceneObject* root = AssetDatabase::Get().LoadTemplate(m_path);
    m_built = Ref<SceneObject>(const_cast<SceneObject*>(root));  // templates are only read
    return m_built.get();
}

bool FieldCodec<TemplateRef>::Read(const nlohmann::json& v, TemplateRef& out, ReadContext& ctx) {
    const bool byPath = v.is_object() && v.size() == 1 && v.contains("asset") && v["asset"].is_string();
    if (!byPath) {
        // Ids of this file, or a component named: resolved with the file, as any reference.
        RefSlot slot;
        slot.typeName = ReflectedTypeName(typeid(SceneObject));
        slot.pick = [](SceneObject& o) -> Object* { return &o; };
        slot.set = [&out](Object* target) {
            auto* o = dynamic_cast<SceneObject*>(target);
            if (!o) return false;
            out = TemplateRef(o);
            return true;
        };
        out = TemplateRef();
        return ctx.ReadReference(v, std::move(slot));
    }
    std::string path = v["asset"].get<std::string>();
    ReadContext::State& st = ctx.state();
    AssetDatabase& db = st.db ? *st.db : AssetDatabase::Get();
    // A file that is not there is reported with the file that names it, as if it were built now.
    if (st.readableTemplates.find(path) == st.readableTemplates.end()) {
        std::string whyNot;
        if (!db.CheckReadable(path, whyNot)) {
            ctx.Fail(whyNot);
            return false;
        }
        st.readableTemplates.insert(path);
    }
    out = TemplateRef::FromFile(std::move(path));
    return true;
}

void FieldCodec<TemplateRef>::Copy(const TemplateRef& src, TemplateRef& dst, CloneContext& ctx) {
    if (!src.path().empty()) {
        dst = src;  // a file: the copy names the same file
        return;
    }
    dst = TemplateRef(dynamic_cast<SceneObject*>(ctx.Map(src.get())));
}

}  // namespace engine
