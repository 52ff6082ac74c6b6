// The page API as a real page finds it in the real engine, held to its reference: every
// member of window.webshell is declared in docs/page-api.d.ts and nothing more is declared,
// and every command the members call is one the reference names (and one the shell
// registers, unless the reference names it as refused), with arguments the reference shows
// for it (and so the command declares, see page_commands_test.cpp, which checks the same of
// the scripts run without an engine). The page answers the calls itself, so that none reaches
// the shell and each function runs to its end.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "support/page_api_reference.hpp"
#include "support/page_test.hpp"

namespace orvantis::testing {
namespace {

constexpr TestPage TEST_PAGE{.title = "page api", .body = R"html(
<script>
const called = {};  // command -> the members of its arguments, as sent
// Taken before the shell's side sees it, and answered with null.
window.addEventListener('webshell:call', (event) => {
  event.stopImmediatePropagation();
  const text = String(event.detail);
  const id = text.slice(0, text.indexOf('\n'));
  const call = JSON.parse(text.slice(text.indexOf('\n', id.length + 1) + 1));
  // A function given a string where it takes options spreads it into members "0", "1", ….
  const members = Object.keys(call.args || {}).filter((name) => !/^\d+$/.test(name));
  called[call.cmd] = [...new Set([...(called[call.cmd] || []), ...members])];
  document.dispatchEvent(new CustomEvent('webshell:reply',
      {detail: `${id}\nr` + JSON.stringify({id: call.id, ok: true, value: null})}));
}, true);

const settle = (value) => Promise.race([Promise.resolve(value).catch(() => {}),
                                        new Promise((done) => setTimeout(done, 200))]);
addEventListener('load', async () => {
  const api = window.webshell;
  const members = {'': Object.getOwnPropertyNames(api)};
  // The members of each service's object; `invoke` calls whatever it is given.
  const functions = [];
  for (const name of members['']) {
    const value = api[name];
    if (value && typeof value === 'object') {
      members[name] = Object.getOwnPropertyNames(value);
      for (const inner of members[name]) if (typeof value[inner] === 'function') functions.push(value[inner]);
    }
  }
  // Each function with arguments of the usual shapes, then with none.
  for (const f of functions)
    for (const args of [['main', () => {}, 1], []]) {
      try { await settle(f(...args)); } catch (e) {}
    }
  report('api', {members, called});
});
</script>
)html"};

using PageApiE2E = PageTestOf<TEST_PAGE>;

TEST_F(PageApiE2E, TheGlobalObjectsAreTheDeclaredOnesAndCallOnlyDocumentedCommandsAndArguments) {
  start("http://localhost:3000/api");
  auto found = wait_report("api");
  ASSERT_TRUE(found) << shell->stderr_text();

  expect_page_scripts_agree_with_the_docs(*found, "the page scripts in the engine");
}

}  // namespace
}  // namespace orvantis::testing
