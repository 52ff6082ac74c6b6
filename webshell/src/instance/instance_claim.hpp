#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "instance/hand_over.hpp"
#include "instance/instance_listener.hpp"
#include "webshell/app/launch.hpp"

namespace webshell::detail {

// The folder that keys the running copy of `identifier`: "$XDG_RUNTIME_DIR/<identifier>".
// The runtime folder belongs to the user alone and lives as long as the user's session.
// Nothing without one, or for an identifier that is not a plain file name.
std::optional<std::string> instance_folder(std::string_view identifier);

// Bounds on every wait of a claim, so that a starting copy never hangs on another.
struct InstanceTimeouts {
  std::chrono::milliseconds lock{5000};    // another copy deciding at the same moment
  std::chrono::milliseconds answer{5000};  // the running copy reading and answering
  std::chrono::milliseconds read{2000};    // as the running copy: one peer's hand-over
};

struct ClaimOutcome {
  InstanceClaim claim = InstanceClaim::alone;
  std::unique_ptr<InstanceListener> listener;  // for the primary copy
  // Why this copy is alone: the step of the claim that failed, and the system's reason.
  // Empty when it is not.
  std::string failure;
};

// Decides, in `folder`, which copy runs. Under an exclusive lock on "instance.lock" (so
// that copies started together decide one after the other) a copy connects to
// "instance.sock": when the running copy answers it takes `own` and this copy is handed
// over; when nothing listens there (no socket, or one left by a copy that ended) this copy
// puts its own socket in its place and becomes the primary, whose listener hands later
// copies' messages to `sink`. Any other failure leaves this copy alone, saying why. The folder is made
// if missing (only the user may enter it) and refused if anybody else may.
ClaimOutcome claim_running_copy(const std::string& folder, const HandOver& own, InstanceListener::Sink sink,
                                const InstanceTimeouts& timeouts = {});

}  // namespace webshell::detail
