// The short form of a level a designer writes: the course as a list of features in metres along
// it, lanes by name, gates in pairs, a look by name and the rival in human terms. A level file
// whose root object holds "course" is read in this form (the asset database asks this translator
// when it loads the template) and turned into the level template the race manager plays: ground,
// rails, scenery and heights are computed. Errors name the file and the position in it; so do
// the level check's problems with what was made from an entry.
//
//   {"name": "Level 05", "theme": "canyon", "length": 150, "finale": "disc",
//    "rival": {"speed": 1.05, "stun": 2.5, "aim": "steady"},
//    "course": [{"at": 15, "coins": "player", "count": 3},
//               {"at": 40, "gate": "any"},
//               {"at": 70, "mud": 5}]}
//
// assets/levels/README.md lists every feature with its fields and units.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/content/AssetDatabase.h"

namespace engine {
class ReadContext;
}

namespace course_form {

/// The root member that marks a level file written in this form.
inline constexpr const char* ROOT_KEY = "course";

/// Lane centres across the course (x, m).
inline constexpr float PLAYER_X = -1.5f;
inline constexpr float RIVAL_X = 1.5f;
inline constexpr float EDGE_X = 3.2f;  // beside a lane, towards the course edge

/// What the shipped player's racer really runs at (m/s). Its Character.maxMoveSpeed is 6, but
/// the drive adds moveForce / mass over one physics step (30 N / 1 kg x 0.02 s = 0.6 m/s) after
/// the cap, so a racer runs at maxMoveSpeed + 0.6.
inline constexpr float PLAYER_RUN_SPEED = 6.6f;
inline constexpr float DRIVE_STEP_SPEED = 0.6f;

/// Translates a level file in this form into template JSON (see AssetDatabase::TemplateForm).
bool Translate(const nlohmann::json& file, nlohmann::json& out, engine::AssetDatabase::Origins& origins,
               engine::ReadContext& ctx);

}  // namespace course_form
