/*
 * Loads a JSON file of shared test data from VELQ_CONFORMANCE_DIR. The raw text goes through
 * replace_lone_surrogates before parsing, because nlohmann::json throws on a surrogate escape
 * without its partner. A file that cannot be opened gives nothing, while malformed JSON still
 * throws.
 */
#include "conformance_data.hpp"

#include <fstream>
#include <sstream>

namespace webshell::testing {
namespace {

// The value of a "\uXXXX" escape at `i`, or -1.
long escape_at(const std::string& text, std::size_t i) {
  if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return -1;
  try {
    return std::stol(text.substr(i + 2, 4), nullptr, 16);
  } catch (const std::exception&) {
    return -1;
  }
}

std::string replace_lone_surrogates(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Taking both characters at once keeps the second backslash from starting a false escape.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {  // an escaped backslash
      out += "\\\\";
      ++i;
      continue;
    }
    long unit = escape_at(text, i);
    bool high = unit >= 0xD800 && unit <= 0xDBFF, low = unit >= 0xDC00 && unit <= 0xDFFF;
    long next = high ? escape_at(text, i + 6) : -1;
    if (high && next >= 0xDC00 && next <= 0xDFFF) {
      out.append(text, i, 12);
      i += 11;
    } else if (high || low) {
      out += "\\uFFFD";
      i += 5;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::string conformance_path(const std::string& file) {
  return std::string(VELQ_CONFORMANCE_DIR) + "/" + file;
}

std::optional<nlohmann::json> load_conformance(const std::string& file) {
  std::ifstream in(conformance_path(file), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return nlohmann::json::parse(replace_lone_surrogates(text.str()));
}

}  // namespace webshell::testing
