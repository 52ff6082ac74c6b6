#include "services/resource_table.hpp"

#include <limits>
#include <vector>

namespace webshell::detail {

ResourceId ResourceTable::add(std::shared_ptr<Resource> resource, std::string owner) {
  if (resources_.size() >= MAX_RESOURCES)
    throw std::runtime_error("the page has " + std::to_string(MAX_RESOURCES) +
                             " objects open (images, menus, menu items and tray icons), as many as it "
                             "may have: close some with plugin:resources|close first");
  if (next_ == std::numeric_limits<ResourceId>::max()) throw std::runtime_error("no resource ids are left");
  // Summed afresh each time: what an object keeps changes (a menu item gets an icon).
  std::size_t kept = resource->kept_bytes();
  for (const auto& [_, entry] : resources_)
    if (entry.owner == owner) kept += entry.resource->kept_bytes();
  if (kept > MAX_DOCUMENT_BYTES)
    throw std::runtime_error("the page's objects would keep more than " +
                             std::to_string(MAX_DOCUMENT_BYTES / (1024 * 1024)) +
                             " MiB (images counted at their decoded size): close some with "
                             "plugin:resources|close first");
  const ResourceId id = next_++;
  resources_.emplace(id, Entry{std::move(resource), std::move(owner)});
  return id;
}

void ResourceTable::close_owned_by(std::string_view owner) {
  // Taken out of the table before any is destroyed: a tray icon's going reaches the
  // status area, and nothing it sets off may find the table half changed.
  std::vector<Entry> gone;
  for (auto it = resources_.begin(); it != resources_.end();) {
    if (it->second.owner == owner) {
      gone.push_back(std::move(it->second));
      it = resources_.erase(it);
    } else {
      ++it;
    }
  }
}

void ResourceTable::close(ResourceId id) {
  if (resources_.erase(id) == 0) throw std::invalid_argument("there is no resource " + std::to_string(id));
}

ResourceId rid_arg(const nlohmann::json& args, const char* name) {
  auto it = args.find(name);
  if (it == args.end() || !it->is_number_unsigned() ||
      it->get<std::uint64_t>() > std::numeric_limits<ResourceId>::max())
    throw std::invalid_argument(std::string("the argument \"") + name + "\" must be a resource id");
  return it->get<ResourceId>();
}

void add_resource_commands(CommandRegistry& commands, ResourceTable& resources) {
  commands.add("plugin:resources|close", [&resources](const Invocation& inv, Reply reply) {
    resources.close(rid_arg(inv.args, "rid"));
    reply.resolve();
  });
}

}  // namespace webshell::detail
