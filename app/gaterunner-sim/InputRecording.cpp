#include "InputRecording.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/content/FieldCodec.h"
#include "engine/input/KeyCode.h"

using nlohmann::json;
using Type = engine::InputEvent::Type;

namespace {

struct TypeName {
    Type type;
    const char* name;
};
constexpr TypeName TYPE_NAMES[] = {{Type::PointerDown, "down"},
                                   {Type::PointerMove, "move"},
                                   {Type::PointerUp, "up"},
                                   {Type::KeyDown, "key-down"},
                                   {Type::KeyUp, "key-up"}};

bool IsPointer(Type t) {
    return t == Type::PointerDown || t == Type::PointerMove || t == Type::PointerUp;
}

json EventJson(const InputRecording::FrameEvent& fe) {
    json j = {{"frame", fe.frame}};
    for (const TypeName& t : TYPE_NAMES)
        if (t.type == fe.event.type) j["type"] = t.name;
    if (IsPointer(fe.event.type)) {
        j["x"] = fe.event.position.x;
        j["y"] = fe.event.position.y;
        j["button"] = fe.event.button;
    } else {
        j["key"] = std::string(engine::EnumName(fe.event.key));
    }
    return j;
}

// What is wrong with one event entry, or "" when `out` holds it.
std::string ReadEvent(const json& j, int previousFrame, InputRecording::FrameEvent& out) {
    if (!j.is_object()) return "an event object";
    if (!j.contains("frame") || !j["frame"].is_number_integer()) return "\"frame\": a frame number";
    out.frame = j["frame"].get<int>();
    if (out.frame < 1 || out.frame < previousFrame) return "\"frame\": frames from 1, in order";
    const std::string type = j.value("type", "");
    bool known = false;
    for (const TypeName& t : TYPE_NAMES)
        if (type == t.name) {
            out.event.type = t.type;
            known = true;
        }
    if (!known) return "\"type\": one of down, move, up, key-down, key-up";
    if (IsPointer(out.event.type)) {
        if (!j.contains("x") || !j["x"].is_number() || !j.contains("y") || !j["y"].is_number())
            return "\"x\" and \"y\": pixel numbers";
        out.event.position = {j["x"].get<float>(), j["y"].get<float>()};
        out.event.button = j.value("button", 0);
        return "";
    }
    const std::string key = j.value("key", "");
    if (const auto* names = engine::FindEnumNames(typeid(engine::KeyCode)))
        for (const engine::EnumEntry& e : *names)
            if (e.name == key && !key.empty()) {
                out.event.key = static_cast<engine::KeyCode>(e.value);
                return "";
            }
    return "\"key\": a key name such as \"Space\"";
}

}  // namespace

bool InputRecording::Save(const std::string& path, std::string& error) const {
    json events = json::array();
    for (const FrameEvent& fe : this->events) events.push_back(EventJson(fe));
    const json j = {{"format", FORMAT}, {"version", VERSION}, {"scene", scene},
                    {"level", level},   {"levelFile", levelFile}, {"seed", seed},
                    {"dt", dt},         {"size", {width, height}}, {"frames", frames},
                    {"events", events}};
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << j.dump(1) << '\n';
        if (!out) {
            error = "cannot write the recording " + path;
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        error = "cannot write the recording " + path + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

bool InputRecording::Load(const std::string& path, InputRecording& out, std::string& error) {
    auto fail = [&](const std::string& what) {
        error = "the recording " + path + " " + what;
        return false;
    };
    std::ifstream in(path);
    if (!in) return fail("cannot be read");
    const json j = json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("is not a JSON object");
    if (j.value("format", "") != FORMAT) return fail("is not an input recording (\"format\")");
    if (j.value("version", 0) != VERSION)
        return fail("has version " + j.value("version", json()).dump() + "; this program reads version " +
                    std::to_string(VERSION));
    out = {};
    try {
        out.scene = j.at("scene").get<std::string>();
        out.level = j.at("level").get<int>();
        out.levelFile = j.at("levelFile").get<std::string>();
        out.seed = j.at("seed").get<int>();
        out.dt = j.at("dt").get<float>();
        out.width = j.at("size").at(0).get<int>();
        out.height = j.at("size").at(1).get<int>();
        out.frames = j.at("frames").get<int>();
    } catch (const json::exception& e) {
        return fail(std::string("lacks a setting or has one of the wrong kind: ") + e.what());
    }
    if (!(out.dt > 0 && out.dt <= 1) || out.width < 16 || out.height < 16 || out.frames < 0)
        return fail("has settings out of range (dt, size or frames)");
    const json events = j.value("events", json::array());
    if (!events.is_array()) return fail("has no \"events\" list");
    int previous = 1;
    for (size_t i = 0; i < events.size(); ++i) {
        FrameEvent fe;
        const std::string why = ReadEvent(events[i], previous, fe);
        if (!why.empty()) return fail("event " + std::to_string(i) + ": expected " + why);
        previous = fe.frame;
        out.events.push_back(fe);
    }
    return true;
}
