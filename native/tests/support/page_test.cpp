#include "support/page_test.hpp"

#include <filesystem>

namespace orvantis::testing {
namespace {

std::string new_home() {
  char dir[] = "/tmp/velq-page-XXXXXX";
  return std::string(::mkdtemp(dir));
}

}  // namespace

PageTest::PageTest(std::string page) : home(new_home()), server(3000, std::move(page)) {}

PageTest::~PageTest() {
  shell.reset();
  std::filesystem::remove_all(home);
}

void PageTest::start(const std::string& url, std::map<std::string, std::string> env) {
  env["VELQ_DESKTOP_URL"] = url;
  shell.emplace(env, home);
}

std::optional<nlohmann::json> PageTest::wait_report(const std::string& kind, std::size_t from,
                                                    std::chrono::milliseconds timeout) {
  auto r =
      server.wait_for([&](const RecordedRequest& req) { return report_kind(req) == kind; }, timeout, from);
  if (!r) return std::nullopt;
  return report_data(*r);
}

std::vector<nlohmann::json> PageTest::reports(const std::string& kind) const {
  std::vector<nlohmann::json> out;
  for (const auto& r : server.requests())
    if (report_kind(r) == kind) out.push_back(report_data(r));
  return out;
}

std::string PageTest::seen() const {
  std::string out = "requests:";
  for (const auto& r : server.requests()) out += " " + r.target.substr(0, 120);
  return out;
}

}  // namespace orvantis::testing
