// What a page stored (a cookie, local storage, an IndexedDB record) is there for the next run
// on the same home, however the run before ended: Quit, the signals a desktop session or a
// terminal sends, or a kill.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <thread>

#include "support/page_test.hpp"

namespace orvantis::testing {
namespace {

// On /store?<value>: stores the value as a cookie, in IndexedDB and (once the IndexedDB
// transaction has completed) in local storage, then reports "stored". Anywhere else: reports
// what it finds as "found".
constexpr TestPage STORAGE_PAGE{.title = "storage", .body = R"html(
<script>
function failed(what) { return e => report('failed', {what, error: String(e && e.target && e.target.error)}); }
const open = indexedDB.open('kept', 1);
open.onupgradeneeded = () => open.result.createObjectStore('items');
open.onerror = failed('open');
if (location.pathname === '/store') {
  const value = location.search.slice(1);
  document.cookie = 'kept=' + value + '; Max-Age=3600; Path=/';
  open.onsuccess = () => {
    const tx = open.result.transaction('items', 'readwrite');
    tx.objectStore('items').put(value, 'value');
    tx.onerror = failed('write');
    tx.oncomplete = () => {
      localStorage.setItem('kept', value);
      report('stored', {});
    };
  };
} else {
  open.onsuccess = () => {
    const get = open.result.transaction('items').objectStore('items').get('value');
    get.onerror = failed('read');
    get.onsuccess = () => report('found', {
      cookie: (document.cookie.match(/(?:^|; )kept=([^;]*)/) || [null, null])[1],
      local: localStorage.getItem('kept'),
      indexed: get.result === undefined ? null : get.result,
    });
  };
}
</script>
)html"};

enum class Ending { quit_key, sigterm, sigint, sighup, sigkill };

struct EndingCase {
  const char* name;
  Ending ending;
  int status;  // the exit status the run ends with
};

class StoredDataE2E : public PageTestOf<STORAGE_PAGE>, public ::testing::WithParamInterface<EndingCase> {
 protected:
  // The report of `kind`, or of the page's failure to get there.
  std::optional<RecordedRequest> wait_outcome(const std::string& kind, std::size_t from) {
    return server.wait_for(
        [&](const RecordedRequest& r) { return report_kind(r) == kind || report_kind(r) == "failed"; }, 30s,
        from);
  }
};

TEST_P(StoredDataE2E, WhatThePageStoredIsReadBackByTheNextRun) {
  const EndingCase& c = GetParam();
  const std::string value = std::string(c.name) + std::to_string(::getpid());
  {
    ShellProcess first({{"VELQ_DESKTOP_URL", "http://localhost:3000/store?" + value}}, home);
    auto stored = wait_outcome("stored", 0);
    ASSERT_TRUE(stored) << "the page never stored its data; the program said:\n" << first.stderr_text();
    ASSERT_EQ(report_kind(*stored), "stored") << report_data(*stored);
    // The program is ended a second after the page stored its data, as a user would.
    std::this_thread::sleep_for(1s);
    switch (c.ending) {
      case Ending::quit_key: {
        window = wait_for_visible_window(10s);
        ASSERT_TRUE(window);
        ASSERT_TRUE(send_keys(*window, "ctrl+q"));
        break;
      }
      case Ending::sigterm: ASSERT_TRUE(first.send_signal(SIGTERM)); break;
      case Ending::sigint: ASSERT_TRUE(first.send_signal(SIGINT)); break;
      case Ending::sighup: ASSERT_TRUE(first.send_signal(SIGHUP)); break;
      case Ending::sigkill: ASSERT_TRUE(first.send_signal(SIGKILL)); break;
    }
    EXPECT_EQ(first.wait_exit(15s), c.status) << first.stderr_text();
  }

  std::size_t before = server.requests().size();
  ShellProcess second({{"VELQ_DESKTOP_URL", "http://localhost:3000/read"}}, home);
  auto found = wait_outcome("found", before);
  ASSERT_TRUE(found) << "the page never read its data back; the program said:\n" << second.stderr_text();
  nlohmann::json data = report_data(*found);
  EXPECT_EQ(report_kind(*found), "found") << data;
  EXPECT_EQ(data.value("cookie", nlohmann::json()), value) << data;
  EXPECT_EQ(data.value("local", nlohmann::json()), value) << data;
  EXPECT_EQ(data.value("indexed", nlohmann::json()), value) << data;
}

INSTANTIATE_TEST_SUITE_P(Endings, StoredDataE2E,
                         ::testing::Values(EndingCase{"CtrlQ", Ending::quit_key, 0},
                                           EndingCase{"Sigterm", Ending::sigterm, 0},
                                           EndingCase{"Sigint", Ending::sigint, 0},
                                           EndingCase{"Sighup", Ending::sighup, 0},
                                           EndingCase{"Sigkill", Ending::sigkill, 128 + SIGKILL}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace orvantis::testing
