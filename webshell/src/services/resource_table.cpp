/*
 * Keeps the objects pages hold by id, and counts the bytes each document's objects take. The two
 * accounts are separate: closing an id drops the table's reference, while bytes return when a hold
 * is destroyed or shrinks. Holds share ownership of the ledger, so they may outlive the KeptBytes
 * they came from, and they change it under its mutex. The table itself has no lock.
 */
#include "services/resource_table.hpp"

#include <limits>
#include <mutex>
#include <vector>

namespace webshell::detail {

ResourceId ResourceTable::add(std::shared_ptr<Resource> resource, std::string owner) {
  if (resources_.size() >= MAX_RESOURCES)
    throw std::runtime_error("the page has " + std::to_string(MAX_RESOURCES) +
                             " objects open (images, menus, menu items and tray icons), as many as it "
                             "may have: close some with plugin:resources|close first");
  // Stopping at the largest value keeps next_ from wrapping round to ids already given out.
  if (next_ == std::numeric_limits<ResourceId>::max()) throw std::runtime_error("no resource ids are left");
  const ResourceId id = next_++;
  resources_.emplace(id, Entry{std::move(resource), std::move(owner)});
  return id;
}

// Bytes taken, by document token; the mutex guards the map. Rows that fall to zero are erased, so
// documents that have gone do not pile up here.
struct KeptBytes::Hold::Ledger {
  std::mutex mutex;
  std::map<std::string, std::size_t, std::less<>> by_owner;
};

KeptBytes::KeptBytes() : ledger_(std::make_shared<Hold::Ledger>()) {}

KeptBytes::Hold::Hold(std::shared_ptr<Ledger> ledger, std::string owner, std::size_t bytes)
    : ledger_(std::move(ledger)), owner_(std::move(owner)), bytes_(bytes) {}

KeptBytes::Hold::~Hold() {
  std::lock_guard lock(ledger_->mutex);
  auto it = ledger_->by_owner.find(owner_);
  if (it == ledger_->by_owner.end()) return;
  it->second -= bytes_;
  if (it->second == 0) ledger_->by_owner.erase(it);
}

namespace {

// Counts `more` bytes against `owner` in `by_owner`, or throws when that would pass the budget.
template <class Ledger>
void count_more(Ledger& by_owner, const std::string& owner, std::size_t more) {
  // This adds a row of zero for a new owner; the refusal below takes it out again.
  std::size_t& taken = by_owner[owner];
  // `taken` stays within the budget, so the subtraction cannot wrap, while adding a huge `more`
  // could. With 200 MiB taken, 56 MiB more fits and one byte beyond that throws.
  if (more > MAX_DOCUMENT_BYTES - taken) {
    if (taken == 0) by_owner.erase(owner);
    throw std::runtime_error("the page's objects would keep more than " +
                             std::to_string(MAX_DOCUMENT_BYTES / (1024 * 1024)) +
                             " MiB (images counted at their decoded size, menu entries with their texts): "
                             "close some with plugin:resources|close first");
  }
  taken += more;
}

}  // namespace

// Only the difference is counted: growing from 100 to 150 asks for 50. bytes_ changes last, so it
// still matches the ledger when count_more throws.
void KeptBytes::Hold::resize(std::size_t bytes) {
  std::lock_guard lock(ledger_->mutex);
  if (bytes > bytes_) {
    count_more(ledger_->by_owner, owner_, bytes - bytes_);
  } else if (auto it = ledger_->by_owner.find(owner_); it != ledger_->by_owner.end()) {
    it->second -= bytes_ - bytes;
    if (it->second == 0) ledger_->by_owner.erase(it);
  }
  bytes_ = bytes;
}

std::unique_ptr<KeptBytes::Hold> KeptBytes::take(const std::string& owner, std::size_t bytes) {
  std::lock_guard lock(ledger_->mutex);
  count_more(ledger_->by_owner, owner, bytes);
  // The constructor is private and open to KeptBytes as a friend; std::make_unique could not call
  // it.
  return std::unique_ptr<Hold>(new Hold(ledger_, owner, bytes));
}

void ResourceTable::close_owned_by(std::string_view owner) {
  // Taken out of the table before any is destroyed: a tray icon's going reaches the
  // status area, and nothing it sets off may find the table half changed.
  std::vector<Entry> gone;
  for (auto it = resources_.begin(); it != resources_.end();) {
    if (it->second.owner == owner) {
      gone.push_back(std::move(it->second));
      // erase gives the next position, so the loop must not step forward as well.
      it = resources_.erase(it);
    } else {
      ++it;
    }
  }
}

// The object is destroyed here when the table was its last owner. Closing the same id twice throws
// the second time.
void ResourceTable::close(ResourceId id) {
  if (resources_.erase(id) == 0) throw std::invalid_argument("there is no resource " + std::to_string(id));
}

ResourceId rid_arg(const nlohmann::json& args, const char* name) {
  auto it = args.find(name);
  // Negative numbers and fractions are refused. The range is checked in 64 bits before narrowing,
  // as 4294967297 would otherwise turn into id 1.
  if (it == args.end() || !it->is_number_unsigned() ||
      it->get<std::uint64_t>() > std::numeric_limits<ResourceId>::max())
    throw std::invalid_argument(std::string("the argument \"") + name + "\" must be a resource id");
  return it->get<ResourceId>();
}

// The handler keeps a reference to `resources`, which must live as long as the command can be
// called.
void add_resource_commands(CommandRegistry& commands, ResourceTable& resources) {
  commands.add("plugin:resources|close", {"rid"}, [&resources](const Invocation& inv, Reply reply) {
    resources.close(rid_arg(inv.args, "rid"));
    reply.resolve();
  });
}

}  // namespace webshell::detail
