#pragma once

// What the page API's reference (docs/page-api.md) and its declarations (docs/page-api.d.ts)
// say, read for the tests that hold them to the code.
#include <nlohmann/json.hpp>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orvantis::testing {

using Names = std::set<std::string>;

struct Reference {
  Names all;      // every command the reference names
  Names refused;  // those it says the scripts offer and the permissions refuse
  // The members of the arguments object of each command whose table row shows them, as the
  // row writes them at the top level, in order: {"rid", "at?", "window?"} (none for "–").
  std::map<std::string, std::vector<std::string>> arguments;
};

inline constexpr std::string_view REFUSED_HEADING = "### Offered but refused by the Orvantis permissions";

// The commands docs/page-api.md names: a command is written in full, in backticks, as
// `plugin:<service>|<operation>`, and may be followed on its line by more operations of that
// service alone, each in backticks. In a table only the first cell names commands; what
// stands in parentheses is a remark. The second cell holds their arguments: one object in
// backticks for all of them, one for each in turn, or "–" for none.
Reference read_reference();

// The members docs/page-api.d.ts declares for `window.webshell`, by object: "" for the
// members of the object itself (such as `invoke`), then one entry per member object (`app`,
// `window`, ...), whether written out in place or as a named interface or a Pick of one.
std::map<std::string, Names> read_declarations();

// What `all` has and `taken` has not; the names a line each, for a failure's message.
Names without(const Names& all, const Names& taken);
std::string listed(const Names& names);

// Holds what the page scripts were found to offer and send (`found`: {"members": {object:
// [names]}, "called": {command: [members of its arguments]}}, as `where` found them) to the
// declarations and the reference, failing the test with the step of "Adding a page command"
// that was left out.
void expect_page_scripts_agree_with_the_docs(const nlohmann::json& found, const std::string& where);

}  // namespace orvantis::testing
