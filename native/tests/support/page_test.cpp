/*
 * Serves one test page, runs the program on it and lets a test wait for what the page reports. The
 * constructor makes the home and the server, start() launches the program in that home, and the
 * page answers through requests the server records. The waiting and reading methods all draw on
 * that record, filtering it by report kind or by target.
 */
#include "support/page_test.hpp"

#include <filesystem>
#include <fstream>

#include "webshell/testing/temp_folder.hpp"

namespace orvantis::testing {
namespace {

std::string new_home() {
  return webshell::testing::make_temp_folder("velq-page").string();
}

}  // namespace

std::string document_of(const TestPage& page) {
  return std::string("<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>") + page.title +
         "</title>" + page.head + "<script src=\"/report.js\"></script></head><body>" + page.body +
         "</body></html>\n";
}

PageTest::PageTest(std::string page, Loopback where)
    : home(new_home()), server(3000, std::move(page), where) {}

PageTest::~PageTest() {
  // The program has to end before its home goes: its destructor still reads stderr.txt there, and
  // it leaves a folder it was handed for the fixture to remove.
  shell.reset();
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
}

void PageTest::start(const std::string& url, std::map<std::string, std::string> env,
                     const std::vector<std::string>& args) {
  // Set last, so `url` wins over an entry of the same name in `env`; an empty `url` leaves the
  // variable unset, as ShellProcess erases empty values.
  env["VELQ_DESKTOP_URL"] = url;
  // A second start() ends the earlier program first, because emplace destroys the old value before
  // building the new one.
  shell.emplace(env, home, args);
}

void PageTest::start_shown(const std::string& url, const std::string& kind,
                           std::map<std::string, std::string> env, const std::vector<std::string>& args) {
  // Counted before the launch, so reports of an earlier run are passed over: with 7 requests
  // recorded, the search begins at index 7.
  const std::size_t from = server.requests().size();
  start(url, std::move(env), args);
  loaded = wait_report(kind, from);
  ASSERT_TRUE(loaded) << "the page never reported \"" << kind << "\"; the program said:\n"
                      << shell->stderr_text();
  window = wait_for_visible_window(std::chrono::seconds(10));
  ASSERT_TRUE(window) << "no visible window titled Orvantis";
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

bool PageTest::requested(const std::string& target) const {
  for (const auto& r : server.requests())
    if (r.target == target) return true;
  return false;
}

std::string PageTest::seen() const {
  std::string out = "requests:";
  for (const auto& r : server.requests()) out += " " + r.target.substr(0, 120);
  return out;
}

std::string PageTest::record_opening(const std::vector<std::string>& types,
                                     const std::vector<std::string>& variables) {
  const std::string opened = home + "/opened.txt";
  // These folders match the XDG_DATA_HOME and XDG_CONFIG_HOME that ShellProcess derives from the
  // same home.
  std::filesystem::create_directories(home + "/data/applications");
  std::filesystem::create_directories(home + "/config");
  std::string line = "$1";
  // The `-` makes an unset variable expand to nothing, so LANG unset is written as ` LANG=`.
  for (const std::string& name : variables) line += " " + name + "=${" + name + "-}";
  std::ofstream entry(home + "/data/applications/recorder.desktop");
  // The word after the script becomes $0, so the extra `sh` is what puts the address from %u into
  // $1.
  entry << "[Desktop Entry]\nType=Application\nName=Recorder\nExec=sh -c 'echo \"" << line << "\" >> "
        << opened << "' sh %u\nMimeType=";
  std::ofstream defaults(home + "/config/mimeapps.list");
  defaults << "[Default Applications]\n";
  for (const std::string& type : types) {
    entry << type << ";";
    defaults << type << "=recorder.desktop\n";
  }
  entry << "\n";
  return opened;
}

}  // namespace orvantis::testing
