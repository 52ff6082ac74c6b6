#pragma once

#include <cstddef>

namespace bench {

// Heap allocations made by this thread so far (counted by the benchmark binary's own
// operator new), to show how much a parse or a decision allocates.
std::size_t allocations();

}  // namespace bench
