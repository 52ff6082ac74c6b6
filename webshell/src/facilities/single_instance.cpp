#include "webshell/facilities/single_instance.hpp"

#include <cstdio>
#include <cstdlib>

#include "app/runtime.hpp"
#include "facilities/deep_link_urls.hpp"

namespace webshell {

Status SingleInstance::init(const AppHandle& app) {
  detail::Runtime& runtime = detail::HandleAccess::runtime(app);
  InstanceClaim claim =
      runtime.claim_instance([callback = callback_](const AppHandle& running, Launch launch) {
        callback(running, launch.args, launch.cwd);
        std::vector<std::string> urls = detail::deep_link_urls(
            launch.args, running.context().config.facilities.deep_link.desktop_schemes);
        detail::Runtime& rt = detail::HandleAccess::runtime(running);
        if (urls.empty())
          (void)rt.raise(Reopen{});
        else
          (void)rt.raise(OpenUrls{std::move(urls)});
      });
  if (claim == InstanceClaim::handed_over) {
    // The running copy has it all. Ending at once leaves the toolkit and the engine, which
    // may have started threads of their own, without a clean-up that could still fail.
    std::fflush(nullptr);
    std::_Exit(0);
  }
  return {};
}

}  // namespace webshell
