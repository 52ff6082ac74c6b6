// Entry of the Orvantis desktop shell: everything happens in run, which never returns, on the
// platform's own backend.
#include "core/run.hpp"
#include "webshell/backend/platform_backend.hpp"

int main() {
  orvantis::StartupSteps steps;
  steps.backend = webshell::platform_backend;
  orvantis::run(steps);
}
