#include "services/geometry_json.hpp"

#include <stdexcept>

namespace webshell::detail {
namespace {

int whole_number(const nlohmann::json& args, const char* name) {
  auto it = args.find(name);
  if (it == args.end() || !it->is_number())
    throw std::invalid_argument(std::string("the argument \"") + name + "\" must be a number");
  const double value = it->get<double>();
  if (!(value >= -1e9 && value <= 1e9))
    throw std::invalid_argument(std::string("the argument \"") + name + "\" is out of range");
  return static_cast<int>(value);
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
