#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace webshell::detail {

// The scripts the shell puts into pages, embedded at build time from webshell/js/.
std::string bridge_world_script();  // the bridge's private world
std::string core_script();          // window.__WEBSHELL__
std::string drag_regions_script();
std::string deep_link_script();  // window.__WEBSHELL_DEEP_LINK__
std::string opener_links_script();
std::string dialogs_script();
std::string notification_script();
std::string os_facts_script(const nlohmann::json& facts);  // window.__WEBSHELL_OS__

}  // namespace webshell::detail
