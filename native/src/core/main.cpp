// Entry of the Orvantis desktop shell: everything happens in run, which never returns.
#include "core/run.hpp"

int main() {
  orvantis::run();
}
