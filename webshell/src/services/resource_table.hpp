#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "webshell/commands.hpp"

namespace webshell::detail {

// Something a page created and refers to by id until it closes it.
class Resource {
 public:
  virtual ~Resource() = default;
};

using ResourceId = std::uint32_t;

// The page's native objects by id. Ids count up and are never given out twice, so a page
// that keeps a closed id gets an error instead of someone else's object. Main thread only.
class ResourceTable {
 public:
  ResourceId add(std::shared_ptr<Resource> resource);

  // Throws std::invalid_argument when the id is unknown or names another kind of object;
  // `kind` is what the caller expected ("image", "menu", ...).
  template <class T>
  std::shared_ptr<T> get(ResourceId id, const char* kind) const {
    auto it = resources_.find(id);
    if (it == resources_.end()) throw std::invalid_argument("there is no resource " + std::to_string(id));
    auto typed = std::dynamic_pointer_cast<T>(it->second);
    if (!typed) throw std::invalid_argument("the resource " + std::to_string(id) + " is not " + kind);
    return typed;
  }

  // Throws std::invalid_argument when the id is unknown. A closed object that something
  // else still uses (an item inside a menu) lives on there.
  void close(ResourceId id);

  // Whether `id` is open and names `resource`.
  bool names(ResourceId id, const Resource* resource) const {
    auto it = resources_.find(id);
    return it != resources_.end() && it->second.get() == resource;
  }

  std::size_t size() const { return resources_.size(); }

 private:
  std::map<ResourceId, std::shared_ptr<Resource>> resources_;
  ResourceId next_ = 1;
};

// Reads a resource id member of a call's arguments; throws std::invalid_argument naming it.
ResourceId rid_arg(const nlohmann::json& args, const char* name);

// "plugin:resources|close": the page lets go of one of its objects.
void add_resource_commands(CommandRegistry& commands, ResourceTable& resources);

}  // namespace webshell::detail
