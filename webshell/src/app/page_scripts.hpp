#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace webshell::detail {

// The scripts the shell puts into pages, embedded at build time from webshell/js/.
std::string bridge_world_script();  // the bridge's private world
std::string core_script();          // window.__WEBSHELL__
std::string drag_regions_script();
std::string opener_links_script();
std::string dialogs_script();
std::string notification_script();
std::string os_facts_script(const nlohmann::json& facts);  // window.__WEBSHELL_OS__
// The global script interface, window.webshell, and the facilities' objects in it.
std::string global_api_script();
std::string deep_link_api_script();
std::string dialog_api_script();
std::string notification_api_script();
std::string opener_api_script();
std::string os_api_script();

}  // namespace webshell::detail
