#pragma once

#include <nlohmann/json.hpp>

#include "webshell/app/window_state.hpp"

// The one JSON shape of sizes, positions and monitors that every service answers with.
namespace webshell::detail {

nlohmann::json to_json(Size size);               // {"width", "height"}
nlohmann::json to_json(Position position);       // {"x", "y"}
nlohmann::json to_json(const Monitor& monitor);  // {"name", "position", "size", "scaleFactor"}

// Reads {"x", "y"} whole numbers from a call's arguments; throws std::invalid_argument.
Position position_arg(const nlohmann::json& args);

}  // namespace webshell::detail
