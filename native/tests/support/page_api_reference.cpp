#include "support/page_api_reference.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <vector>

namespace orvantis::testing {
namespace {

std::vector<std::string> lines_of(const char* path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The member a line of a type declares at `indent` spaces, or nothing.
std::string member_at(const std::string& line, std::size_t indent) {
  static const std::regex MEMBER(R"(^([A-Za-z_]\w*)\??\s*[(:<])");
  if (line.size() <= indent || line.find_first_not_of(' ') != indent) return {};
  std::smatch found;
  const std::string rest = line.substr(indent);
  return std::regex_search(rest, found, MEMBER) ? found[1].str() : std::string();
}

// The members of an object as the reference writes it, "{rid, items: [rid..], at?: position}",
// at its top level: {"rid", "items", "at?"}. What follows a comma but is no name alone or
// before a colon belongs to the value before it ("menu: id, or null").
std::vector<std::string> top_level_members(const std::string& object) {
  static const std::regex MEMBER(R"(^\s*([A-Za-z_]\w*\??)\s*(:|$))");
  std::vector<std::string> members;
  int depth = 0;
  std::string piece;
  auto take = [&] {
    std::smatch found;
    if (std::regex_search(piece, found, MEMBER)) members.push_back(found[1]);
    piece.clear();
  };
  for (char c : object.substr(1, object.size() - 2)) {
    if (c == '{' || c == '[' || c == '(') ++depth;
    if (c == '}' || c == ']' || c == ')') --depth;
    if (c == ',' && depth == 0)
      take();
    else
      piece += c;
  }
  take();
  return members;
}

// The arguments a table row's second cell gives each of the row's `commands`.
void read_arguments(const std::string& cell, const std::vector<std::string>& commands,
                    std::map<std::string, std::vector<std::string>>& arguments) {
  static const std::regex OBJECT("`(\\{[^`]*\\})`");
  std::vector<std::vector<std::string>> objects;
  if (cell == "–") objects.emplace_back();
  for (std::sregex_iterator it(cell.begin(), cell.end(), OBJECT), end; it != end; ++it)
    objects.push_back(top_level_members((*it)[1]));
  for (std::size_t i = 0; i < commands.size(); ++i) {
    if (objects.size() == 1)
      arguments[commands[i]] = objects.front();
    else if (objects.size() == commands.size())
      arguments[commands[i]] = objects[i];
  }
}

}  // namespace

Reference read_reference() {
  static const std::regex FULL(R"(^plugin:([a-z-]+)\|[a-z_]+$)");
  static const std::regex OPERATION(R"(^[a-z_]+$)");
  static const std::regex REMARK(R"(\([^)]*\))");
  static const std::regex QUOTED("`([^`]*)`");
  Reference reference;
  std::string heading;
  for (std::string line : lines_of(VELQ_SOURCE_DIR "/docs/page-api.md")) {
    if (line.starts_with("#")) heading = line;
    std::string second_cell;
    if (line.starts_with("| ")) {
      const std::size_t first_end = line.find(" | ", 2);
      if (first_end != std::string::npos) {
        const std::size_t second_end = line.find(" | ", first_end + 3);
        second_cell = line.substr(first_end + 3, second_end - first_end - 3);
      }
      line = line.substr(2, first_end - 2);
    }
    line = std::regex_replace(line, REMARK, "");
    std::vector<std::string> row;
    std::string service;
    for (std::sregex_iterator it(line.begin(), line.end(), QUOTED), end; it != end; ++it) {
      const std::string word = (*it)[1];
      std::smatch full;
      std::string name;
      if (std::regex_match(word, full, FULL)) {
        service = full[1];
        name = word;
      } else if (!service.empty() && std::regex_match(word, OPERATION)) {
        name = "plugin:" + service + "|" + word;
      } else {
        continue;
      }
      reference.all.insert(name);
      row.push_back(name);
      if (heading == REFUSED_HEADING) reference.refused.insert(name);
    }
    if (!second_cell.empty()) read_arguments(second_cell, row, reference.arguments);
  }
  return reference;
}

std::map<std::string, Names> read_declarations() {
  static const std::regex INTERFACE(R"(^export interface (\w+)(<[^>]*>)? \{$)");
  static const std::regex NAMED(R"(^  (\w+): (\w+);$)");
  static const std::regex PICKED(R"(^  (\w+): Pick<\w+, ([^>]*)>;$)");
  static const std::regex QUOTED("'(\\w+)'");
  const std::vector<std::string> lines = lines_of(VELQ_SOURCE_DIR "/docs/page-api.d.ts");

  // Every interface written over several lines, with the members at its first level.
  std::map<std::string, Names> interfaces;
  std::string open;
  for (const std::string& line : lines) {
    std::smatch found;
    if (std::regex_match(line, found, INTERFACE)) {
      open = found[1];
      interfaces[open];
    } else if (line == "}") {
      open.clear();
    } else if (!open.empty()) {
      if (std::string member = member_at(line, 2); !member.empty()) interfaces[open].insert(member);
    }
  }

  // The global object, GlobalApi: each member, and what each member object holds.
  std::map<std::string, Names> api{{"", {}}};
  auto line = std::find(lines.begin(), lines.end(), "export interface GlobalApi {");
  std::string object;  // the member object written out in place that is open
  for (; line != lines.end() && *line != "}"; ++line) {
    std::smatch found;
    if (!object.empty()) {
      if (*line == "  };")
        object.clear();
      else if (std::string member = member_at(*line, 4); !member.empty())
        api[object].insert(member);
      continue;
    }
    std::string member = member_at(*line, 2);
    if (member.empty()) continue;
    api[""].insert(member);
    if (line->ends_with("{")) {
      object = member;
      api[object];
    } else if (std::regex_match(*line, found, PICKED)) {
      const std::string picks = found[2];
      for (std::sregex_iterator it(picks.begin(), picks.end(), QUOTED), end; it != end; ++it)
        api[member].insert((*it)[1]);
    } else if (std::regex_match(*line, found, NAMED) && interfaces.contains(found[2])) {
      api[member] = interfaces[found[2]];
    }
  }
  return api;
}

Names without(const Names& all, const Names& taken) {
  Names rest;
  std::set_difference(all.begin(), all.end(), taken.begin(), taken.end(), std::inserter(rest, rest.end()));
  return rest;
}

std::string listed(const Names& names) {
  std::string text;
  for (const std::string& name : names) text += "\n  " + name;
  return text;
}

void expect_page_scripts_agree_with_the_docs(const nlohmann::json& found, const std::string& where) {
  std::map<std::string, Names> offered;
  for (const auto& [object, names] : found.at("members").items()) offered[object] = names.get<Names>();
  std::map<std::string, Names> declared = read_declarations();
  for (const auto& [object, names] : declared)
    EXPECT_TRUE(offered.contains(object))
        << "step 3 (offer it): window.webshell." << object << " is declared in docs/page-api.d.ts only";
  for (const auto& [object, names] : offered) {
    const std::string member = "window.webshell" + (object.empty() ? "" : "." + object);
    EXPECT_TRUE(without(names, declared[object]).empty())
        << "step 3 (offer it): " << member << " in " << where
        << " offers, but docs/page-api.d.ts does not declare:" << listed(without(names, declared[object]));
    EXPECT_TRUE(without(declared[object], names).empty())
        << "step 3 (offer it): docs/page-api.d.ts declares, but " << member << " in " << where
        << " does not offer:" << listed(without(declared[object], names));
  }

  const Reference reference = read_reference();
  const auto called = found.at("called").get<std::map<std::string, Names>>();
  ASSERT_GT(called.size(), 100u) << "the functions of " << where << " ran";
  for (const auto& [command, sent] : called) {
    EXPECT_TRUE(reference.all.contains(command)) << "step 4 (document it): " << where << " call " << command
                                                 << ", which docs/page-api.md does not name";
    auto documented = reference.arguments.find(command);
    if (documented == reference.arguments.end()) continue;
    const std::vector<std::string>& shown = documented->second;
    for (const std::string& argument : sent)
      EXPECT_TRUE(std::find(shown.begin(), shown.end(), argument) != shown.end() ||
                  std::find(shown.begin(), shown.end(), argument + "?") != shown.end())
          << "step 4 (document it): " << where << " send " << command << " \"" << argument
          << "\", which docs/page-api.md does not show for it";
  }
}

}  // namespace orvantis::testing
