#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "conformance_data.hpp"

namespace webshell::testing {

// What a conformance test does without its data: CI (`CI` set) always lays the data beside
// the checkout, so there its absence is a failure; elsewhere the test is skipped and says
// where the data is looked for.
inline void missing_conformance_data() {
  if (std::getenv("CI") != nullptr)
    ADD_FAILURE() << "conformance data not found at " << conformance_path("") << " in CI";
  else
    GTEST_SKIP() << "conformance data not found at " << conformance_path("")
                 << " (the shared conformance data, beside the checkout)";
}

}  // namespace webshell::testing
