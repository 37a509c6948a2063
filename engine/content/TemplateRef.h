// A template named by its file and built the first time it is asked for. A game lists every
// level it has but plays one at a time: with these, only the levels played are ever built.
//
// A TemplateRef field reads `{"asset": "levels/x.json"}`: the path is checked, and the file must
// be readable, when the field is read; the template itself is built (and its errors reported,
// naming its file and position) at the first get(). Any other reference form ({"ref": id},
// a "component") resolves with the file, as a Ref<SceneObject> does. A TemplateRef can also hold
// an object made in code (tests, tools).
#pragma once

#include <string>

#include "engine/content/FieldCodec.h"

namespace engine {

class TemplateRef {
public:
    TemplateRef() = default;
    TemplateRef(std::nullptr_t) {}
    TemplateRef(SceneObject* built) : m_built(built) {}
    TemplateRef(const Ref<SceneObject>& built) : m_built(built) {}
    /// The template file at `path` (a content path), built on first use.
    static TemplateRef FromFile(std::string path);

    /// The template's root; built on the first call for a file. nullptr for none, for an object
    /// that has since been destroyed, or when the file cannot be built (errors are reported to
    /// the asset database, once per attempt).
    SceneObject* get() const;
    /// The content path ("" for an object made in code).
    const std::string& path() const { return m_path; }
    /// Whether get() has something to return without building anything.
    bool IsBuilt() const { return m_built.get() != nullptr; }

private:
    mutable Ref<SceneObject> m_built;
    std::string m_path;
};

template <>
struct FieldCodec<TemplateRef> {
    static bool Read(const nlohmann::json& v, TemplateRef& out, ReadContext& ctx);
    static void Copy(const TemplateRef& src, TemplateRef& dst, CloneContext& ctx);
};

}  // namespace engine
