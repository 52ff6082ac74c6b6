/*
 * Gives sizes, positions and monitors the JSON form that pages receive, and reads a position back
 * from a call's arguments.
 */
#include "services/geometry_json.hpp"

#include "webshell/app/commands.hpp"

namespace webshell::detail {
namespace {

// Pages reckon in fractions of pixels; the window system in whole ones.
int whole_number(const nlohmann::json& args, const char* name) {
  // The cast drops the fraction, toward zero: 10.7 becomes 10 and -10.7 becomes -10. The bounds, a
  // billion either way, fit a 32-bit int.
  return static_cast<int>(number_arg(args, name, -1e9, 1e9));
}

}  // namespace

nlohmann::json to_json(Size size) {
  return {{"width", size.width}, {"height", size.height}};
}

nlohmann::json to_json(Position position) {
  return {{"x", position.x}, {"y", position.y}};
}

nlohmann::json to_json(const Monitor& monitor) {
  return {{"name", monitor.name},
          {"position", to_json(monitor.bounds.position)},
          {"size", to_json(monitor.bounds.size)},
          {"scaleFactor", monitor.scale_factor}};
}

Position position_arg(const nlohmann::json& args) {
  return {whole_number(args, "x"), whole_number(args, "y")};
}

}  // namespace webshell::detail
