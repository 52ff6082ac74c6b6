// Deciding the one running copy over a Unix socket, with real sockets in a private folder:
// hand-over, stale sockets, copies started together, and peers that misbehave.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <fcntl.h>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "instance/instance_claim.hpp"
#include "webshell/base/socket_io.hpp"
#include "webshell/testing/temp_folder.hpp"

namespace {

using namespace std::chrono_literals;
using webshell::InstanceClaim;
using webshell::UniqueFd;
using webshell::detail::ClaimOutcome;
using webshell::detail::HandOver;
using webshell::detail::InstanceListener;

// The path and its terminating NUL must fit in sun_path, 108 bytes on Linux, so the test folders
// need short names.
sockaddr_un address_of(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

// Collects what a listener delivers.
struct Inbox {
  // Takes the lock because a listener may deliver from another thread while the test waits or
  // reads.
  void put(HandOver m) {
    std::lock_guard lock(mutex);
    messages.push_back(std::move(m));
    arrived.notify_all();
  }
  // Returns false if fewer than n messages are there when the timeout ends. Messages that arrived
  // before the call count too, and more than n also satisfies it.
  bool wait_for_count(std::size_t n, std::chrono::milliseconds timeout = 5s) {
    std::unique_lock lock(mutex);
    return arrived.wait_for(lock, timeout, [&] { return messages.size() >= n; });
  }
  // Hands back a copy, so the test can compare it without holding the lock.
  std::vector<HandOver> all() {
    std::lock_guard lock(mutex);
    return messages;
  }
  // The sink keeps a pointer to this inbox, so the inbox must outlive the listener. The tests
  // declare inboxes before outcomes, which destroys them in the right order.
  InstanceListener::Sink sink() {
    return [this](HandOver m) { put(std::move(m)); };
  }

  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<HandOver> messages;
};

class InstanceClaimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = webshell::testing::make_temp_folder("velq-instance").string();
    // Only named here, not created: the first claim makes the folder, and tests that need
    // something in it beforehand make it themselves.
    folder = root + "/com.example.app";
  }
  void TearDown() override {
    // The overload taking an error code keeps a failed clean-up from throwing out of TearDown.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

  ClaimOutcome claim(const HandOver& own, Inbox& inbox) {
    return webshell::detail::claim_running_copy(folder, own, inbox.sink(), timeouts);
  }

  // A client that connects to the running copy's socket and sends `bytes` as they are.
  std::string send_raw(const std::string& bytes, bool finish = true) {
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address = address_of(folder + "/instance.sock");
    if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
      return "no connection";
    ::fcntl(fd.get(), F_SETFL, O_NONBLOCK);
    // One deadline covers both sending and reading. The result of the send is ignored, since a
    // listener may stop reading an oversized message and what the test judges is the answer.
    auto deadline = std::chrono::steady_clock::now() + 5s;
    (void)webshell::write_all(fd.get(), bytes, deadline);
    // Closing only the sending side marks the end of the message while the answer can still come
    // back. Without it the listener has to wait for its own time limit.
    if (finish) ::shutdown(fd.get(), SHUT_WR);
    return webshell::read_to_end(fd.get(), 64, deadline).value_or("no answer");
  }

  // A socket bound where the running copy's goes (its folder made here) by something that is
  // no running copy; nothing listens on it unless the test has it listen.
  UniqueFd socket_in_the_way() {
    // Fails if the folder already exists, so call this before any claim and once per test.
    EXPECT_EQ(::mkdir(folder.c_str(), 0700), 0);
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address = address_of(folder + "/instance.sock");
    EXPECT_EQ(::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return fd;
  }

  // Kept short so that tests which wait for a limit to expire finish within the 3 s they allow.
  webshell::detail::InstanceTimeouts timeouts{1s, 1s, 300ms};
  std::string root;
  std::string folder;
};

const HandOver FIRST{{"app"}, "/", ""};

TEST_F(InstanceClaimTest, TheFirstCopyListensAndALaterOneHandsOverItsLaunch) {
  Inbox running;
  ClaimOutcome first = claim(FIRST, running);
  ASSERT_EQ(first.claim, InstanceClaim::primary);
  ASSERT_TRUE(first.listener);
  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  HandOver later{{"app", "vedurudovor://x", "--flag"}, "/home/ana", "token-1"};
  Inbox unused;
  ClaimOutcome second = claim(later, unused);
  EXPECT_EQ(second.claim, InstanceClaim::handed_over);
  EXPECT_FALSE(second.listener);
  ASSERT_TRUE(running.wait_for_count(1));
  // Comparing the whole list also shows that the first copy's own launch is not delivered to
  // itself.
  EXPECT_EQ(running.all(), std::vector<HandOver>{later});
}

TEST_F(InstanceClaimTest, ASocketLeftByACopyThatEndedIsReplaced) {
  // A killed copy leaves its socket behind, with nobody listening on it.
  socket_in_the_way();
  // The returned descriptor was dropped at once, but closing a bound Unix socket does not remove
  // its path.
  ASSERT_TRUE(std::filesystem::exists(folder + "/instance.sock"));
  Inbox running;
  ClaimOutcome next = claim(FIRST, running);
  ASSERT_EQ(next.claim, InstanceClaim::primary);
  Inbox unused;
  // A later claim that hands over proves the replacement socket is really being listened on.
  EXPECT_EQ(claim({{"app", "later"}, "/", ""}, unused).claim, InstanceClaim::handed_over);
  EXPECT_TRUE(running.wait_for_count(1));
}

TEST_F(InstanceClaimTest, CopiesStartedTogetherLeaveExactlyOneRunning) {
  constexpr int COPIES = 8;
  // Sized once and never grown: an Inbox holds a mutex and cannot be moved, and the sinks point
  // into this vector.
  std::vector<Inbox> inboxes(COPIES);
  std::vector<ClaimOutcome> outcomes(COPIES);
  {
    std::vector<std::thread> copies;
    for (int i = 0; i < COPIES; ++i)
      copies.emplace_back([&, i] {
        // Each thread writes only its own slot, so no lock is needed. The slots outlive the
        // threads, which keeps the winner's listener running while the others hand over.
        outcomes[static_cast<std::size_t>(i)] =
            claim({{"app", std::to_string(i)}, "/", ""}, inboxes[static_cast<std::size_t>(i)]);
      });
    for (auto& copy : copies) copy.join();
  }
  int primaries = 0;
  std::size_t primary = 0;
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    if (outcomes[i].claim == InstanceClaim::primary) {
      ++primaries;
      primary = i;
    } else {
      EXPECT_EQ(outcomes[i].claim, InstanceClaim::handed_over) << i;
    }
  }
  ASSERT_EQ(primaries, 1);
  // With 8 copies, the one that won must receive the other 7 launches.
  EXPECT_TRUE(inboxes[primary].wait_for_count(COPIES - 1));
}

TEST_F(InstanceClaimTest, MalformedSlowAndOversizedPeersAreRefusedAndTheListenerGoesOn) {
  Inbox running;
  ClaimOutcome first = claim(FIRST, running);
  ASSERT_EQ(first.claim, InstanceClaim::primary);

  EXPECT_EQ(send_raw("not a hand-over"), InstanceListener::REFUSED);
  EXPECT_EQ(send_raw(""), InstanceListener::REFUSED);
  EXPECT_EQ(send_raw(R"({"version":1,"args":[],"cwd":"/","activationToken":""})"), InstanceListener::REFUSED);
  // More than the running copy reads: refused once the bound is passed, without reading on.
  std::string oversized = R"({"version":1,"args":[")" +
                          std::string(webshell::detail::MAX_HAND_OVER_BYTES, 'a') +
                          R"("],"cwd":"/","activationToken":""})";
  std::string answer = send_raw(oversized);
  // Both answers are accepted because a listener that closes with bytes still unread can make the
  // client's read fail before the refusal arrives.
  EXPECT_TRUE(answer == InstanceListener::REFUSED || answer == "no answer") << answer;
  // A peer that connects and never finishes holds the listener for the read bound only.
  auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(send_raw("{", /*finish=*/false), InstanceListener::REFUSED);
  // The client itself would wait 5 s, so ending within 3 s shows that the listener gave up first.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 3s);

  Inbox unused;
  HandOver later{{"app", "after"}, "/", ""};
  EXPECT_EQ(claim(later, unused).claim, InstanceClaim::handed_over);
  ASSERT_TRUE(running.wait_for_count(1));
  // Nothing from the refused peers reached the sink, only the launch sent after them.
  EXPECT_EQ(running.all(), std::vector<HandOver>{later});
}

TEST_F(InstanceClaimTest, ARunningCopyThatNeverAnswersLeavesTheNewOneAloneInTime) {
  // Something listens on the socket and never reads.
  UniqueFd mute = socket_in_the_way();
  // The kernel completes connections into the backlog without an accept, so the claim connects and
  // then waits for an answer that never comes.
  ASSERT_EQ(::listen(mute.get(), 1), 0);

  Inbox unused;
  auto before = std::chrono::steady_clock::now();
  ClaimOutcome outcome = claim(FIRST, unused);
  EXPECT_EQ(outcome.claim, InstanceClaim::alone);
  EXPECT_FALSE(outcome.listener);
  EXPECT_LT(std::chrono::steady_clock::now() - before, 3s);
}

TEST_F(InstanceClaimTest, ALockHeldTooLongLeavesTheNewCopyAlone) {
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  UniqueFd held(::open((folder + "/instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  // A flock belongs to the open file rather than the process, so this one blocks a claim made from
  // the same process too.
  ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);
  Inbox unused;
  EXPECT_EQ(claim(FIRST, unused).claim, InstanceClaim::alone);
}

TEST_F(InstanceClaimTest, AFolderOthersMayEnterIsNotUsed) {
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  // Set with chmod because the mode given to mkdir is cut down by the umask.
  ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
  Inbox unused;
  EXPECT_EQ(claim(FIRST, unused).claim, InstanceClaim::alone);
  EXPECT_FALSE(std::filesystem::exists(folder + "/instance.sock"));
}

TEST_F(InstanceClaimTest, AStoppedListenerLeavesNothingToFind) {
  Inbox running;
  {
    ClaimOutcome first = claim(FIRST, running);
    ASSERT_EQ(first.claim, InstanceClaim::primary);
  }
  // Leaving the block destroyed the outcome and with it the listener, which takes its socket away.
  EXPECT_FALSE(std::filesystem::exists(folder + "/instance.sock"));
  EXPECT_EQ(claim(FIRST, running).claim, InstanceClaim::primary);
}

TEST(InstanceFolder, TheUsersRuntimeFolderAndAPlainIdentifierAreNeeded) {
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  // Copied because setenv may invalidate the pointer from getenv; afterwards saved is only tested
  // for null.
  std::string kept = saved ? saved : "";
  ::setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
  EXPECT_EQ(webshell::detail::instance_folder("com.velq.desktop"), "/run/user/1000/com.velq.desktop");
  // Joined to the runtime folder, these would name that folder itself, its parent or something
  // deeper, not one folder directly inside it.
  for (const char* identifier : {"", ".", "..", "a/b", "../x"})
    EXPECT_FALSE(webshell::detail::instance_folder(identifier)) << identifier;
  ::setenv("XDG_RUNTIME_DIR", "relative/dir", 1);
  // A relative path would mean a different folder for each working directory, so copies could miss
  // one another.
  EXPECT_FALSE(webshell::detail::instance_folder("com.velq.desktop"));
  ::unsetenv("XDG_RUNTIME_DIR");
  EXPECT_FALSE(webshell::detail::instance_folder("com.velq.desktop"));
  if (saved) ::setenv("XDG_RUNTIME_DIR", kept.c_str(), 1);
}

}  // namespace
