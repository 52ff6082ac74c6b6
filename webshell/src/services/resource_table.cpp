#include "services/resource_table.hpp"

#include <limits>

namespace webshell::detail {

ResourceId ResourceTable::add(std::shared_ptr<Resource> resource) {
  if (next_ == std::numeric_limits<ResourceId>::max()) throw std::runtime_error("no resource ids are left");
  const ResourceId id = next_++;
  resources_.emplace(id, std::move(resource));
  return id;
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
