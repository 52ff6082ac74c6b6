#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "webshell/app/commands.hpp"
#include "webshell/base/page_bounds.hpp"

namespace webshell::detail {

// Something a page created and refers to by id until it closes it.
class Resource {
 public:
  virtual ~Resource() = default;
};

using ResourceId = std::uint32_t;

// The bytes each document's pictures and menu entries take for as long as they live: after
// the page closes the id of a picture or an item, a menu that holds it keeps it, and it still
// counts. From any thread (a picture may be let go of on the image worker's).
class KeptBytes {
 public:
  // Bytes taken for one object, given back when the hold goes.
  class Hold {
   public:
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    // The object now takes `bytes`. Throws std::runtime_error as take() does, holding what
    // it held, when that would pass the budget.
    void resize(std::size_t bytes);

   private:
    friend class KeptBytes;
    struct Ledger;
    Hold(std::shared_ptr<Ledger> ledger, std::string owner, std::size_t bytes);
    std::shared_ptr<Ledger> ledger_;
    std::string owner_;
    std::size_t bytes_;
  };

  KeptBytes();
  // Takes `bytes` for the document `owner`; throws std::runtime_error, saying so, when its
  // objects would then take more than MAX_DOCUMENT_BYTES.
  std::unique_ptr<Hold> take(const std::string& owner, std::size_t bytes);

 private:
  std::shared_ptr<Hold::Ledger> ledger_;
};

// The page's native objects by id, each with the token of the document that made it. Ids
// count up and are never given out twice, so a page that keeps a closed id gets an error
// instead of someone else's object. Main thread only.
class ResourceTable {
 public:
  // Throws std::runtime_error, saying so, when MAX_RESOURCES objects are open already.
  ResourceId add(std::shared_ptr<Resource> resource, std::string owner);

  // Throws std::invalid_argument when the id is unknown or names another kind of object;
  // `kind` is what the caller expected ("image", "menu", ...).
  template <class T>
  std::shared_ptr<T> get(ResourceId id, const char* kind) const {
    auto it = resources_.find(id);
    if (it == resources_.end()) throw std::invalid_argument("there is no resource " + std::to_string(id));
    auto typed = std::dynamic_pointer_cast<T>(it->second.resource);
    if (!typed) throw std::invalid_argument("the resource " + std::to_string(id) + " is not " + kind);
    return typed;
  }

  // Throws std::invalid_argument when the id is unknown. A closed object that something
  // else still uses (an item inside a menu) lives on there.
  void close(ResourceId id);

  // Closes every object the document `owner` made: it has gone.
  void close_owned_by(std::string_view owner);

  // Whether `id` is open and names `resource`.
  bool names(ResourceId id, const Resource* resource) const {
    auto it = resources_.find(id);
    return it != resources_.end() && it->second.resource.get() == resource;
  }

  std::size_t size() const { return resources_.size(); }

  // What the documents' pictures and menu entries take.
  KeptBytes& kept() { return kept_; }

 private:
  struct Entry {
    std::shared_ptr<Resource> resource;
    std::string owner;  // the token of the document that made it
  };
  std::map<ResourceId, Entry> resources_;
  ResourceId next_ = 1;
  KeptBytes kept_;
};

// Reads a resource id member of a call's arguments; throws std::invalid_argument naming it.
ResourceId rid_arg(const nlohmann::json& args, const char* name);

// "plugin:resources|close": the page lets go of one of its objects.
void add_resource_commands(CommandRegistry& commands, ResourceTable& resources);

}  // namespace webshell::detail
