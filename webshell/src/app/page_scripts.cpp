/*
 * Hands out the shell's JavaScript, embedded as byte arrays, as strings the runtime passes on for
 * pages. Every function copies its arrays through one small template, so each call returns a fresh
 * string and no state is shared. Two results are assembled: the global interface joins two arrays,
 * and the facts script wraps its source in a call with JSON as the argument.
 */
#include "app/page_scripts.hpp"

#include "js/bridge_world_js.hpp"
#include "js/core_js.hpp"
#include "js/deep_link_api_js.hpp"
#include "js/dialog_api_js.hpp"
#include "js/dialogs_js.hpp"
#include "js/drag_regions_js.hpp"
#include "js/global_api_js.hpp"
#include "js/notification_api_js.hpp"
#include "js/notification_js.hpp"
#include "js/opener_api_js.hpp"
#include "js/opener_links_js.hpp"
#include "js/os_api_js.hpp"
#include "js/os_facts_js.hpp"
#include "js/tray_api_js.hpp"

namespace webshell::detail {
namespace {

template <std::size_t N>
std::string text(const unsigned char (&bytes)[N], std::size_t size) {
  // The length comes from the separate size constant, so the text needs no terminating zero and
  // may contain one.
  return std::string(reinterpret_cast<const char*>(bytes), size);
}

}  // namespace

std::string bridge_world_script() {
  return text(js::bridge_world, js::bridge_world_size);
}
std::string core_script() {
  return text(js::core, js::core_size);
}
std::string drag_regions_script() {
  return text(js::drag_regions, js::drag_regions_size);
}
std::string opener_links_script() {
  return text(js::opener_links, js::opener_links_size);
}
std::string dialogs_script() {
  return text(js::dialogs, js::dialogs_size);
}
std::string notification_script() {
  return text(js::notification, js::notification_size);
}

// The tray's object lives in a file of its own but belongs to the core interface: one script.
std::string global_api_script() {
  // The newline keeps a line comment at the end of the first text from swallowing the start of the
  // second.
  return text(js::global_api, js::global_api_size) + "\n" + text(js::tray_api, js::tray_api_size);
}
std::string deep_link_api_script() {
  return text(js::deep_link_api, js::deep_link_api_size);
}
std::string dialog_api_script() {
  return text(js::dialog_api, js::dialog_api_size);
}
std::string notification_api_script() {
  return text(js::notification_api, js::notification_api_size);
}
std::string opener_api_script() {
  return text(js::opener_api, js::opener_api_size);
}
std::string os_api_script() {
  return text(js::os_api, js::os_api_size);
}

// Trailing semicolons must go because the source ends up inside parentheses: "f;\n" with the facts
// {"a":1} becomes (f)({"a":1});
std::string os_facts_script(const nlohmann::json& facts) {
  // The file is one function expression; the facts are its argument, as a JSON literal.
  std::string source = text(js::os_facts, js::os_facts_size);
  while (!source.empty() && (source.back() == '\n' || source.back() == ';')) source.pop_back();
  // With the replace handler, invalid UTF-8 in a fact becomes a replacement character; the default
  // handler would throw.
  return "(" + source + ")(" + facts.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ");";
}

}  // namespace webshell::detail
