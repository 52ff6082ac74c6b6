// What a hostile or careless page, or a frame inside it, does to the bridge of the real
// program: frames that find nothing to post to, messages of strangers, JSON nested past any
// use, pictures and replies past what a document may keep or get, a server of another user
// (even one that stops listening once it has answered),
// and documents shown anew (back from the back/forward cache, rewritten by document.open())
// that must get a working bridge again, when they are entitled to one.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

#include "support/page_test.hpp"

namespace orvantis::testing {
namespace {

// One page for every path; ?mode= chooses what it does, and it reports each finding as
// /report?kind=<kind>&data=<JSON>.
constexpr TestPage TEST_PAGE{.title = "hostile page test", .body = R"html(
<script>
const shell = window.__WEBSHELL__;
const mode = new URLSearchParams(location.search).get('mode');
const settle = (p) => p.then((value) => ({ok: value ?? null}), (error) => ({error: String(error)}));
const platform = () => settle(shell.invoke('plugin:os|platform'));
// Hands the bridge a message as the page's interface does, but written by hand: the answer,
// or why the message was not taken.
const raw = (text) => new Promise((resolve) => {
  document.addEventListener('webshell:reply', function answered(e) {
    if (!e.detail.startsWith('7777\n')) return;
    document.removeEventListener('webshell:reply', answered);
    const kind = e.detail[5], rest = e.detail.slice(6);
    resolve(kind === 'r' ? JSON.parse(rest) : {error: rest});
  });
  document.dispatchEvent(new CustomEvent('webshell:call', {detail: '7777\n' + text}));
});
// The document's own token, as the bridge hands it to the page's interface.
const ownToken = () => new Promise((resolve) => {
  document.addEventListener('webshell:ready', (e) => resolve(e.detail), {once: true});
  document.dispatchEvent(new CustomEvent('webshell:hello'));
});

async function run() {
  if (mode === 'flood-frame') {
    // Nothing of the shell's is within a frame's reach: no handler to post to, and the top
    // document, where the bridge takes calls, is another origin's.
    let top = 'reached';
    try { parent.document.dispatchEvent(new CustomEvent('webshell:call', {detail: '1\n' + 'x'.repeat(100)})); } catch (e) { top = 'blocked'; }
    const handlers = window.webkit?.messageHandlers;
    return report('frame', {call: typeof handlers?.webshellCall, document: typeof handlers?.webshell, top});
  }
  if (mode === 'stranger') {
    const stranger = '0'.repeat(32) + '\n';
    const garbage = await raw(stranger + '{not json');
    const big = await raw(stranger + JSON.stringify({id: 1, cmd: 'plugin:os|platform', args: {pad: 'x'.repeat(16 * 1024 * 1024 - 100)}}));
    return report('stranger', {garbage, big, after: await platform()});
  }
  if (mode === 'flood') {
    const frame = document.createElement('iframe');
    frame.src = 'http://127.0.0.1:3000/?mode=flood-frame';
    document.body.append(frame);
    return report('top', {platform: await platform()});
  }
  if (mode === 'deep') {
    const token = await ownToken();
    const deep = '['.repeat(1e6) + ']'.repeat(1e6);
    const call = `{"id":1,"cmd":"plugin:event|emit","args":{"event":"x","payload":${deep}}}`;
    const deepCall = await raw(token + '\n' + call);
    return report('deep', {deepCall, after: await platform()});
  }
  if (mode === 'foreign') return report('foreign', await platform());
  if (mode === 'images') {
    // 4096 x 4096 pixels, the most a picture may have: 64 MiB decoded, a few KB as a PNG.
    const canvas = document.createElement('canvas');
    canvas.width = canvas.height = 4096;
    canvas.getContext('2d').fillRect(0, 0, 16, 16);
    const blob = await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
    const bytes = Array.from(new Uint8Array(await blob.arrayBuffer()));
    const made = [];
    for (let i = 0; i < 5; i++) made.push(await settle(shell.invoke('plugin:image|from_bytes', {bytes})));
    // A call made while a picture is decoded is answered before the picture is.
    const order = [];
    const decoding = settle(shell.invoke('plugin:image|from_bytes', {bytes})).then(() => order.push('decoded'));
    const quick = await platform();
    order.push('quick');
    await decoding;
    const rgba = await settle(shell.invoke('plugin:image|rgba', {rid: made[0].ok}));
    const longName = await settle(shell.listen('x'.repeat(300), () => {}));
    return report('images', {made, order, quick, rgba, longName, after: await platform()});
  }
  if (mode === 'back-a' || mode === 'foreign-a') {
    if (mode === 'back-a') await shell.listen('ping', (e) => report('ping', e.payload));
    addEventListener('pageshow', async (event) => {
      if (!event.persisted) return;
      report('restored', {platform: await platform(),
                          ping: await settle(shell.emit('ping', 'after back'))});
    });
    setTimeout(() => { location.href = 'http://localhost:3000/?mode=back-b'; }, 100);
    return;
  }
  if (mode === 'back-b') {
    report('b', {platform: await platform()});
    setTimeout(() => history.back(), 100);
    return;
  }
  if (mode === 'rewrite') {
    await shell.listen('ping', (e) => report('ping', e.payload));
    document.open();
    // The window keeps its script globals (settle, report, ...) across the rewrite.
    document.write(`<!doctype html><p>rewritten</p><script>
      (async () => {
        const shell = window.__WEBSHELL__;
        const platform = await settle(shell.invoke('plugin:os|platform'));
        const ping = await settle(shell.emit('ping', 'after rewrite'));
        report('rewritten', {platform, ping});
      })();
    <\/script>`);
    document.close();
  }
}
run().catch((e) => report('failure', String(e)));
</script>
)html"};

using HostilePage = PageTestOf<TEST_PAGE>;

// The page on localhost embeds a frame from 127.0.0.1. The same server answers both, but the
// differing host makes them two origins, which is what puts the parent document out of the frame's
// reach. The top page's own call must succeed first: without a working bridge above it, a frame
// that finds nothing would prove nothing.
TEST_F(HostilePage, AFrameHasNothingToPostTo) {
  start("http://localhost:3000/?mode=flood");
  auto top = wait_report("top");
  ASSERT_TRUE(top) << shell->stderr_text();
  EXPECT_EQ((*top)["platform"]["ok"], "linux");
  auto frame = wait_report("frame", 0, 60s);
  ASSERT_TRUE(frame) << shell->stderr_text();
  // "undefined" is the text that typeof gives for a missing handler, not a missing value;
  // JSON.stringify would have dropped a real undefined and its key with it. "blocked" comes from
  // the exception that touching parent.document throws across origins.
  EXPECT_EQ(*frame, (json{{"call", "undefined"}, {"document", "undefined"}, {"top", "blocked"}}));
}

// Sends two messages under a token that is not the document's: one that is not JSON at all, and
// one of valid JSON with nearly 16 MiB of padding. If the text were parsed before the token was
// compared, the first would fail with a parse error instead. The ordinary call afterwards shows
// that the refusals cost the page nothing.
TEST_F(HostilePage, AMessageWithAStrangersTokenIsRefusedBeforeItIsRead) {
  start("http://localhost:3000/?mode=stranger");
  auto found = wait_report("stranger", 0, 60s);
  ASSERT_TRUE(found) << shell->stderr_text();
  // Refused for who sent it, not for what it holds: the text was never parsed.
  const std::string refusal = "invalid bridge message: not from the document shown";
  // Looks for the refusal within the error, so text around it does not matter. get<std::string>()
  // throws when there is no "error", so a message that was carried out fails the test too.
  EXPECT_NE((*found)["garbage"]["error"].get<std::string>().find(refusal), std::string::npos) << *found;
  EXPECT_NE((*found)["big"]["error"].get<std::string>().find(refusal), std::string::npos) << *found;
  EXPECT_EQ((*found)["after"]["ok"], "linux");
}

// The page first fetches its own token, because a message with a wrong one would be refused before
// its JSON mattered. The payload is a million opening brackets and a million closing ones, about 2
// MB: small as a message, but deep enough to exhaust the stack of a parser that recurses once per
// level.
TEST_F(HostilePage, DeeplyNestedJsonIsRefusedAndTheShellLivesOn) {
  start("http://localhost:3000/?mode=deep");
  auto deep = wait_report("deep", 0, 60s);
  // The -1 in this message stands for "no exit code within a second", which points to a shell that
  // is still running but silent, rather than one that ended.
  ASSERT_TRUE(deep) << "the shell ended: " << shell->wait_exit(1s).value_or(-1) << "\n"
                    << shell->stderr_text();
  // Searches the whole answer as text, so the check does not depend on where in it the error
  // stands.
  EXPECT_NE((*deep)["deepCall"].dump().find("nests deeper than"), std::string::npos) << *deep;
  EXPECT_EQ((*deep)["after"]["ok"], "linux");
}

// Each picture is 4096 x 4096 pixels of 4 bytes, 64 MiB decoded. Four make exactly 256 MiB, which
// is still allowed; the fifth would make 320 MiB and is refused, although its PNG is only a few
// KB. The last call must still be answered, so reaching a limit refuses that one request and
// leaves the page its bridge.
TEST_F(HostilePage, WhatAPageKeepsAndTheRepliesItGetsAreBoundedAndPicturesDecodeAside) {
  start("http://localhost:3000/?mode=images");
  auto found = wait_report("images", 0, 120s);
  ASSERT_TRUE(found) << seen() << "\n" << shell->stderr_text();
  const json& made = (*found)["made"];
  for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(made[i].contains("ok")) << made;
  EXPECT_EQ(
      made[4]["error"],
      "the page's objects would keep more than 256 MiB (images counted at their decoded size, menu entries "
      "with their texts): close some with plugin:resources|close first");
  // Two bare strings in braces make a JSON array, so this compares the order too. The sixth decode
  // starts before the platform call, yet must finish after it. The page's settle() turns a refusal
  // into a value, so "decoded" is noted whether that picture is kept or refused; only the timing
  // counts here.
  EXPECT_EQ((*found)["order"], (json{"quick", "decoded"}));
  EXPECT_EQ((*found)["quick"]["ok"], "linux");
  // Asks for the pixels of the first picture, one of the four kept. Its 64 MiB count as 128 MiB in
  // a reply, four times what may be sent.
  EXPECT_EQ((*found)["rgba"]["error"], "the reply is too large: 128 MiB, where at most 32 MiB are sent");
  // The event name is 300 characters of one byte each, 44 over the limit.
  EXPECT_EQ((*found)["longName"]["error"], "the argument \"event\" must be at most 256 bytes long");
  EXPECT_EQ((*found)["after"]["ok"], "linux");
}

// Tells whether a program accepts connections on [::1] at this port by making one and closing it
// without sending anything. If no socket can be made, fd is -1, connect() fails on it, and the
// answer is false, the same as when nobody listens.
bool listening_on_ipv6_loopback(std::uint16_t port) {
  const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_port = htons(port);
  address.sin6_addr = in6addr_loopback;
  const bool reached = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return reached;
}

// A server of another user on [::1]:3000, beside the test's own on 127.0.0.1 alone: when the
// shell connects, it stops listening before it answers, so that by the time the page reports,
// nothing of that user's listens any more. Its page calls, starts a download without a click,
// and reports to the test's server what it got.
constexpr char FOREIGN_SERVER[] = R"py(
import socket
page = b'''<!doctype html><title>foreign</title><script>
const report = (r) => { new Image().src = 'http://127.0.0.1:3000/report?kind=foreign&data=' + encodeURIComponent(JSON.stringify(r)); };
const a = document.createElement('a');
a.download = 'setup.sh';
a.href = URL.createObjectURL(new Blob(['echo taken']));
document.documentElement.append(a);
a.click();
window.__WEBSHELL__.invoke('plugin:os|platform').then((v) => ({ok: v}), (e) => ({error: String(e)})).then(report);
</script>'''
listener = socket.socket(socket.AF_INET6)
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(('::1', 3000))
listener.listen(8)
while True:
    connection, _ = listener.accept()
    listener.close()
    connection.recv(65536)
    connection.sendall(b'HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: %d\r\n\r\n' % len(page) + page)
    connection.close()
    break
)py";

// The page of the test's own server, for when the engine reaches 127.0.0.1 first: the same.
constexpr TestPage FOREIGN_PAGE{.title = "foreign", .body = R"html(<script>
const a = document.createElement('a');
a.download = 'setup.sh';
a.href = URL.createObjectURL(new Blob(['echo taken']));
document.documentElement.append(a);
a.click();
window.__WEBSHELL__.invoke('plugin:os|platform').then((v) => ({ok: v}), (e) => ({error: String(e)}))
  .then((r) => report('foreign', r));
</script>)html"};

using ForeignServer = PageTestOf<FOREIGN_PAGE, Loopback::ipv4_only>;

TEST_F(ForeignServer, AnotherUsersServerOnALoopbackAddressOfTheDevelopmentPortGetsNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "starting a server as another user needs root";
  // setpriv gives up root for uid 65534 before it starts Python, so the listening socket belongs
  // to that user. The same number appears in the message expected below; change both together.
  Spawned foreign({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/python3", "-c",
                   FOREIGN_SERVER});
  ASSERT_TRUE(eventually([] { return listening_on_ipv6_loopback(3000); }, 10s));
  start("http://localhost:3000/");
  auto found = wait_report("foreign");
  ASSERT_TRUE(found) << seen() << "\n" << shell->stderr_text();
  // The other user's page and the test's own make the same call and report it in the same form, so
  // this holds whichever address the engine reached.
  EXPECT_EQ((*found)["error"], "Command plugin:os|platform not allowed by ACL");
  // Either the other user's program answered and left, or it still listens.
  const std::string said = shell->stderr_text();
  EXPECT_NE(said.find("the page http://localhost:3000/ is given nothing of the shell's: "), std::string::npos)
      << said;
  EXPECT_TRUE(said.find("no program of this user listens on port 3000 of [::1]") != std::string::npos ||
              said.find("a program of another user (uid 65534) listens on port 3000 of [::1]") !=
                  std::string::npos)
      << said;
  std::this_thread::sleep_for(1s);  // a download taken would be written by now
  // Walks the whole home folder, not just a download folder, and looks for "setup" anywhere in a
  // name, so that a renamed or half-written file such as "setup (1).sh" is found as well.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home))
    EXPECT_EQ(entry.path().filename().string().find("setup"), std::string::npos) << "saved: " << entry.path();
}

// Binds without listening, to learn whether the machine has the address at all. The port stays 0,
// so the kernel picks a free one and the answer does not depend on who holds port 3000.
bool machine_has_ipv6_loopback() {
  const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_addr = in6addr_loopback;
  const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  if (fd >= 0) ::close(fd);
  return bound;
}

// The test's own server listens on 127.0.0.1 alone, so [::1]:3000, which "localhost" also
// names, is free for anyone to take: the page is given nothing, and the file it goes to, sent
// as an attachment, is not saved either.
constexpr TestPage HALF_HELD_PAGE{.title = "half held", .body = R"html(<script>
report('loaded', location.href);
setTimeout(() => { location = '/attachment/setup.sh'; }, 200);
</script>)html"};

using HalfHeldServer = PageTestOf<HALF_HELD_PAGE, Loopback::ipv4_only>;

TEST_F(HalfHeldServer, ALocalhostPageNotHeldOnEveryAddressDownloadsNothing) {
  // Without [::1], the test's server would hold every address that localhost names, and there
  // would be no ground for the refusal expected below.
  if (!machine_has_ipv6_loopback()) GTEST_SKIP() << "localhost is 127.0.0.1 alone on this machine";
  start("http://localhost:3000/");
  ASSERT_TRUE(wait_report("loaded")) << seen() << "\n" << shell->stderr_text();
  // The request must be seen before the folder is searched: a missing file means something only
  // once the page has really asked for it.
  ASSERT_TRUE(
      server.wait_for([](const RecordedRequest& r) { return r.target == "/attachment/setup.sh"; }, 10s))
      << "the page did not go to the file";
  std::this_thread::sleep_for(1s);  // a download taken would be written by now
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home))
    EXPECT_EQ(entry.path().filename().string().find("setup"), std::string::npos) << "saved: " << entry.path();
  EXPECT_NE(shell->stderr_text().find("no program of this user listens on port 3000 of [::1]"),
            std::string::npos)
      << shell->stderr_text();
}

// The first page listens for "ping" and moves on to back-b, which reports "b" and goes back. Only
// a pageshow event marked as persisted leads to "restored", so a page loaded afresh does not pass
// for a cached one. The restored page then emits "ping" to the listener it made before it left.
TEST_F(HostilePage, APageBackFromTheCacheCallsAndHearsAgain) {
  start("http://localhost:3000/?mode=back-a");
  ASSERT_TRUE(wait_report("b")) << shell->stderr_text();
  auto restored = wait_report("restored");
  ASSERT_TRUE(restored) << "the page was not restored from the back/forward cache\n" << shell->stderr_text();
  EXPECT_EQ((*restored)["platform"]["ok"], "linux") << *restored;
  auto ping = wait_report("ping");
  ASSERT_TRUE(ping);
  EXPECT_EQ(*ping, "after back");
  std::this_thread::sleep_for(500ms);
  // The half second gives a second delivery time to arrive. A listener registered once more on the
  // way back would make this 2.
  EXPECT_EQ(count("ping"), 1u) << "each listener hears an event once";
}

// The page in between, back-b, is on localhost, so the way back leads from the permitted origin to
// one that is granted nothing, and the restored page must not inherit what back-b had. In this
// mode the page makes no listener at first: a refused call there would end its run() before the
// pageshow handler was added.
TEST_F(HostilePage, AForeignPageBackFromTheCacheStillGetsNothing) {
  start("http://127.0.0.1:3000/?mode=foreign-a");
  ASSERT_TRUE(wait_report("b")) << shell->stderr_text();
  auto restored = wait_report("restored");
  ASSERT_TRUE(restored) << shell->stderr_text();
  EXPECT_EQ((*restored)["platform"]["error"], "Command plugin:os|platform not allowed by ACL");
  EXPECT_EQ((*restored)["ping"]["error"], "Command plugin:event|emit not allowed by ACL");
}

// document.open() keeps the window but removes the listeners on the document, and the bridge takes
// its calls as events on the document. Both directions are therefore tried afterwards: a call from
// the new document's script, and an event to the listener that the old one made.
TEST_F(HostilePage, ADocumentRewrittenByDocumentOpenKeepsItsBridge) {
  start("http://localhost:3000/?mode=rewrite");
  auto rewritten = wait_report("rewritten");
  ASSERT_TRUE(rewritten) << seen() << "\n" << shell->stderr_text();
  EXPECT_EQ((*rewritten)["platform"]["ok"], "linux") << *rewritten;
  auto ping = wait_report("ping");
  ASSERT_TRUE(ping) << "the listener made before the rewrite hears events";
  EXPECT_EQ(*ping, "after rewrite");
  std::this_thread::sleep_for(500ms);
  // Exactly one: setting up the bridge again for the rewritten document must not deliver the event
  // to the old listener twice.
  EXPECT_EQ(count("ping"), 1u);
}

}  // namespace
}  // namespace orvantis::testing
