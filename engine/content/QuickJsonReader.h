// Internal to engine/content: a quick reader for the plain JSON content is written in. It
// builds exactly the tree the general reader (nlohmann's) builds for the same text — the same
// values, number kinds (unsigned, signed, floating) and, for a repeated key, the last value —
// or gives up and says so, leaving the general reader to read the file and to name the line
// and column of what is wrong. It never reports an error itself and never accepts text the
// general reader refuses.
//
// It gives up on anything outside what content needs: any byte outside ASCII, any \u escape,
// numbers it cannot convert exactly (integers of more than 18 digits, floats out of range),
// nesting deeper than the content limit, and every syntax error.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace engine {

/// True with `out` the file's tree; false (out unspecified) when the general reader must read it.
bool ReadPlainJson(const std::string& text, nlohmann::json& out);

}  // namespace engine
