/*
 * Keeps the process-wide tables of reflected component classes and enum names. Registration only
 * stores a builder; the ClassInfo is made the first time a lookup or All asks for it and is then
 * kept. Classes live in one vector, and the name and type maps hold positions in it. Nothing here
 * takes a lock.
 */
#include <unordered_map>

#include "engine/content/Reflect.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

struct ClassEntry {
    std::string name;
    std::type_index type;
    ContentRegistry::Builder build;
    std::unique_ptr<ClassInfo> info;  // built on first use, after every static registration ran
};

struct Registry {
    // The maps store indices because the vector moves its entries as it grows. ClassInfo pointers
    // handed out stay valid, since each info is a separate heap object.
    std::vector<ClassEntry> classes;
    std::unordered_map<std::string, size_t> byName;  // lookups run for every copied component
    std::unordered_map<std::type_index, size_t> byType;
    std::unordered_map<std::type_index, std::vector<EnumEntry>> enums;
    std::unordered_map<std::type_index, std::string> enumNames;
};

// A function-local static is constructed on first use, so registrations from static initialisers
// in other source files can run in any order.
Registry& Reg() {
    static Registry r;
    return r;
}

const ClassInfo* Built(ClassEntry& e) {
    if (!e.info) e.info = e.build();
    return e.info.get();
}

}  // namespace

void ContentRegistry::Add(std::string name, std::type_index type, Builder build) {
    // The type is checked before the name, so registering a class again is silent and keeps its
    // first name. Only a different class under a taken name is an error.
    if (Reg().byType.count(type)) return;  // the same registration seen twice
    if (Reg().byName.count(name)) {
        Log::Error("Two component classes are registered as '" + name + "'");
        return;
    }
    // Both indices are taken before push_back: with three classes stored, the new one gets index
    // 3. The name must also be used as a key before it is moved away.
    Reg().byName[name] = Reg().classes.size();
    Reg().byType[type] = Reg().classes.size();
    Reg().classes.push_back({std::move(name), type, std::move(build), nullptr});
}

const ClassInfo* ContentRegistry::Find(std::string_view name) {
    auto it = Reg().byName.find(std::string(name));
    return it == Reg().byName.end() ? nullptr : Built(Reg().classes[it->second]);
}

const ClassInfo* ContentRegistry::Find(std::type_index type) {
    auto it = Reg().byType.find(type);
    return it == Reg().byType.end() ? nullptr : Built(Reg().classes[it->second]);
}

std::vector<const ClassInfo*> ContentRegistry::All() {
    std::vector<const ClassInfo*> out;
    for (auto& e : Reg().classes) out.push_back(Built(e));
    return out;
}

void RegisterEnumNames(std::type_index type, std::string typeName, std::vector<EnumEntry> entries) {
    // Registering an enum again replaces its entries, so the last registration counts.
    Reg().enums[type] = std::move(entries);
    Reg().enumNames[type] = std::move(typeName);
}

const std::vector<EnumEntry>* FindEnumNames(std::type_index type) {
    auto it = Reg().enums.find(type);
    return it == Reg().enums.end() ? nullptr : &it->second;
}

const std::string& EnumTypeName(std::type_index type) {
    static const std::string unknown = "enum";
    auto it = Reg().enumNames.find(type);
    return it == Reg().enumNames.end() ? unknown : it->second;
}

std::string_view EnumName(std::type_index type, int64_t value) {
    // If two names share a value, the earlier entry wins. An unknown enum or value gives an empty
    // view.
    if (auto* names = FindEnumNames(type))
        for (auto& e : *names)
            if (e.value == value) return e.name;
    return {};
}

std::string ReflectedTypeName(std::type_index type) {
    if (type == typeid(SceneObject) || type == typeid(Object)) return "object";
    if (type == typeid(Transform)) return "Transform";
    if (type == typeid(Component)) return "component";
    // Reads the name from the entry without building the class. DescribeArg calls this while a
    // Reflect is running, where building could recurse without end for a method that takes a
    // pointer to its own class.
    auto it = Reg().byType.find(type);
    return it == Reg().byType.end() ? type.name() : Reg().classes[it->second].name;
}

}  // namespace engine
