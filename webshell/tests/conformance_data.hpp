#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace webshell::testing {

// Reads one file of the shared conformance data (VELQ_CONFORMANCE_DIR), or nothing
// when the folder is not there, as on a machine that has only the project. Escaped
// lone surrogates, which the data uses for text a page cannot hold, become U+FFFD as
// they do when a page passes them to a URL function.
std::optional<nlohmann::json> load_conformance(const std::string& file);

std::string conformance_path(const std::string& file);

}  // namespace webshell::testing
