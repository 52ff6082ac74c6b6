// libFuzzer target: the "desktop-auth-start" payload is whatever the page sends. Reading its
// request id must take any bytes without a fault, and what it returns goes back to the page
// in JSON, so it must be text that serialises strictly.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "signin/start_payload.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view payload(reinterpret_cast<const char*>(data), size);
  const std::string id = orvantis::signin::request_id_of(payload);
  (void)nlohmann::json(id).dump();  // throws, and so aborts the run, on invalid UTF-8
  if (!id.empty() && payload.find("requestId") == std::string_view::npos &&
      payload.find('\\') == std::string_view::npos)
    __builtin_trap();  // an id from nowhere
  return 0;
}
