/*
 * Serves test pages over loopback from one background thread and keeps a list of the requests it
 * read, so that a test can check what a client asked for. The constructor binds the sockets and
 * starts serve(), which accepts one connection at a time and hands it to answer(), where the
 * target's prefix picks the reply. The serving thread writes the request list and the /endless
 * count under mutex_ and the test's thread reads them under it, with arrived_ waking wait_for()
 * after each recorded request. The free functions at the end map npm paths to files and take apart
 * the targets with which pages report their findings.
 */
#include "http_recorder.hpp"

#include "signin/callback_request.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <strings.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace orvantis::testing {
namespace {

// The size is checked before each read, so a head can pass this limit by just under one 4096-byte
// buffer. A head that reaches it without a blank line is parsed as far as it came.
constexpr std::size_t MAX_HEAD = 64 * 1024;

// send() may take only part of the data, so the loop goes on from the first unsent byte.
// MSG_NOSIGNAL turns a write to a closed connection into an error; without it SIGPIPE would end
// the whole test process.
bool send_all(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// /pictures/<anything>: a 2x1 PNG, opaque red and then blue at half alpha.
const unsigned char PICTURE[] = {137, 80,  78,  71, 13, 10, 26, 10,  0,  0,   0,   13,  73,  72,  68,
                                 82,  0,   0,   0,  2,  0,  0,  0,   1,  8,   6,   0,   0,   0,   244,
                                 34,  127, 138, 0,  0,  0,  14, 73,  68, 65,  84,  120, 156, 99,  248,
                                 207, 192, 0,   66, 13, 0,  15, 122, 3,  126, 119, 233, 127, 151, 0,
                                 0,   0,   0,   73, 69, 78, 68, 174, 66, 96,  130};

// /endless: a body without a length that goes on (up to ENDLESS_BYTES) for as long as it is
// read. Gives how much of it went out.
std::size_t send_endless(int connection) {
  // With no Content-Length, the client learns where the body ends only from the connection
  // closing.
  if (!send_all(connection, "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n"))
    return 0;
  const std::string chunk(64 * 1024, 'x');
  // Counts whole chunks: 64 MiB in chunks of 64 KiB is at most 1024 rounds, and a chunk that
  // failed partway is left out of the total.
  std::size_t sent = 0;
  while (sent < ENDLESS_BYTES && send_all(connection, chunk)) sent += chunk.size();
  return sent;
}

// /stalled/<name>: the first STALLED_BYTES of an attachment twice as long, and then nothing,
// until the client goes or the server stops (`stop` becomes readable).
void send_stalled(int connection, const std::string& name, int stop) {
  // Promises 2 * 512 KiB = 1048576 bytes, of which 524288 are sent, so the client still sees an
  // unfinished download.
  const std::string head =
      "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n"
      "Content-Disposition: attachment; filename=\"" +
      name + "\"\r\nContent-Length: " + std::to_string(2 * STALLED_BYTES) + "\r\n\r\n";
  if (!send_all(connection, head + std::string(STALLED_BYTES, 's'))) return;
  pollfd fds[2] = {{connection, POLLIN, 0}, {stop, POLLIN, 0}};
  char buffer[4096];
  while (::poll(fds, 2, -1) > 0 || errno == EINTR) {
    // The byte in the stop pipe is left unread, so serve() finds the pipe readable as well and
    // ends in its turn.
    if (fds[1].revents != 0) return;                                                       // the server stops
    // Whatever the client still sends is read and dropped; 0 means it closed the connection, a
    // negative result that the connection failed.
    if (fds[0].revents != 0 && ::recv(connection, buffer, sizeof buffer, 0) <= 0) return;  // the client went
  }
}

// What every test page loads as /report.js: the one way it tells the test what it found.
constexpr const char* REPORT_SCRIPT = R"js(function report(kind, data) {
  return fetch('/report?kind=' + kind + '&data=' + encodeURIComponent(JSON.stringify(data ?? null)),
               {cache: 'no-store'});
}
)js";

// Starts at the first line break, which skips the request line, and gives the first field of that
// name, whatever its case. A missing header and an empty one both give "".
std::string header_value(const std::string& head, const char* name) {
  std::size_t line = head.find("\r\n");
  while (line != std::string::npos && line + 2 < head.size()) {
    std::size_t start = line + 2;
    std::size_t end = head.find("\r\n", start);
    std::string field = head.substr(start, end - start);
    std::size_t colon = field.find(':');
    // The comparison covers only the characters before the colon, so the length must match too: a
    // field "Cook" agrees with "Cookie" over 4 characters, but 6 is not 4.
    if (colon != std::string::npos && strncasecmp(field.c_str(), name, colon) == 0 &&
        std::strlen(name) == colon) {
      std::size_t v = field.find_first_not_of(' ', colon + 1);
      return v == std::string::npos ? "" : field.substr(v);
    }
    line = end;
  }
  return "";
}

}  // namespace

HttpRecorder::HttpRecorder(std::uint16_t port, std::string page, Loopback where) : page_(std::move(page)) {
  listener_.reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  int on = 1;
  ::setsockopt(listener_.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  // Bound to loopback, so other machines cannot reach the server.
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener_.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listener_.get(), 16) != 0)
    throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " +
                             std::strerror(errno));
  // With port 0 the system picks the number at bind time, so it is read back here, before the IPv6
  // listener needs the same one.
  socklen_t len = sizeof addr;
  ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  if (where == Loopback::both) {
    listener6_.reset(::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ::setsockopt(listener6_.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in6 addr6{};
    addr6.sin6_family = AF_INET6;
    addr6.sin6_port = htons(port_);
    addr6.sin6_addr = in6addr_loopback;
    if (::bind(listener6_.get(), reinterpret_cast<sockaddr*>(&addr6), sizeof addr6) != 0 ||
        ::listen(listener6_.get(), 16) != 0) {
      // These two errors are taken to mean that the machine has no IPv6 loopback, and the recorder
      // goes on with IPv4 alone. Another error, such as the port being taken on the IPv6 side,
      // ends the construction.
      if (errno != EADDRNOTAVAIL && errno != EAFNOSUPPORT)
        throw std::runtime_error("cannot listen on [::1]:" + std::to_string(port_) + ": " +
                                 std::strerror(errno));
      listener6_.reset();
    }
  }
  // The pipe lets the destructor wake a thread that is blocked in poll() without a timeout.
  int stop_pipe[2];
  if (::pipe2(stop_pipe, O_CLOEXEC) != 0) throw std::runtime_error("cannot create a pipe");
  stop_reader_.reset(stop_pipe[0]);
  stop_writer_.reset(stop_pipe[1]);
  // Started last, because serve() uses the listeners and the pipe at once and without a lock.
  thread_ = std::thread([this] { serve(); });
}

HttpRecorder::~HttpRecorder() {
  (void)!::write(stop_writer_.get(), "x", 1);
  // The join comes before the members are destroyed, so the thread never works on a descriptor or
  // a list that is gone. A request already being answered is finished first.
  thread_.join();
}

// One thread does everything, so a connection that arrives during an answer waits in the listen
// queue until that answer is done.
void HttpRecorder::serve() {
  while (true) {
    pollfd fds[3] = {
        {stop_reader_.get(), POLLIN, 0}, {listener_.get(), POLLIN, 0}, {listener6_.get(), POLLIN, 0}};
    // Leaves the third entry out of the poll when there is no IPv6 listener.
    const nfds_t count = listener6_ ? 3 : 2;
    if (::poll(fds, count, -1) < 0 && errno != EINTR) return;
    // Looked at before the listeners, so connections still waiting do not delay the stop.
    if (fds[0].revents != 0) return;
    for (nfds_t i = 1; i < count; ++i) {
      if ((fds[i].revents & POLLIN) == 0) continue;
      webshell::UniqueFd connection(::accept4(fds[i].fd, nullptr, nullptr, SOCK_CLOEXEC));
      if (connection) answer(connection.get());
    }
  }
}

void HttpRecorder::answer(int connection) {
  // Each read waits at most 2 seconds; a client that connects and stays silent would otherwise
  // hold up the one serving thread. Such a connection is dropped without being recorded.
  timeval timeout{2, 0};
  ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  std::string head;
  char buffer[4096];
  // The head may arrive in several pieces, so reading goes on until the blank line that ends it.
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < MAX_HEAD) {
    ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    head.append(buffer, static_cast<std::size_t>(n));
  }
  RecordedRequest request;
  // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, which makes the target the 6 characters
  // from index 4, "/a?b=1". Without a first space, sp1 + 1 wraps round to 0, which does no harm
  // because the check below refuses the request.
  std::size_t sp1 = head.find(' ');
  std::size_t sp2 = head.find(' ', sp1 + 1);
  if (sp1 == std::string::npos || sp2 == std::string::npos) return;
  request.method = head.substr(0, sp1);
  request.target = head.substr(sp1 + 1, sp2 - sp1 - 1);
  request.user_agent = header_value(head, "User-Agent");
  request.cookie = header_value(head, "Cookie");

  // Must come before the "/report" prefix test further down, which this target would also match
  // and which would answer it with an empty 204.
  if (request.target == "/report.js") {
    const std::string script = REPORT_SCRIPT;
    send_all(connection,
             "HTTP/1.1 200 OK\r\nContent-Type: text/javascript\r\nCache-Control: no-store\r\n"
             "Connection: close\r\nContent-Length: " +
                 std::to_string(script.size()) + "\r\n\r\n" + script);
    return;
  }

  const std::string stalled_prefix = "/stalled/";
  if (request.target.starts_with(stalled_prefix)) {
    {
      // Recorded before the answer, since send_stalled() returns only when the client goes or the
      // server stops, and a test waits for this request in the meantime. It is copied because the
      // target is still needed below.
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    arrived_.notify_all();
    send_stalled(connection, request.target.substr(stalled_prefix.size()), stop_reader_.get());
    return;
  }
  if (request.target == "/endless" || request.target.starts_with("/pictures/")) {
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    arrived_.notify_all();
    if (request.target == "/endless") {
      // Sent without holding the lock, so that requests() and wait_for() keep working during the
      // long transfer.
      const std::size_t sent = send_endless(connection);
      std::lock_guard lock(mutex_);
      endless_sent_ = sent;
      return;
    }
    const std::string picture(std::begin(PICTURE), std::end(PICTURE));
    send_all(connection,
             "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: " +
                 std::to_string(picture.size()) + "\r\n\r\n" + picture);
    return;
  }
  // /redirect/<address>: a redirect to the address (as written, not encoded).
  const std::string redirect_prefix = "/redirect/";
  if (request.target.starts_with(redirect_prefix)) {
    // The answer goes out before the request is recorded, here and in the branches below. A client
    // may thus have its reply a moment before requests() shows the request, which is why a test
    // should use wait_for().
    send_all(connection, "HTTP/1.1 302 Found\r\nLocation: " + request.target.substr(redirect_prefix.size()) +
                             "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(std::move(request));
    }
    arrived_.notify_all();
    return;
  }
  // /npm/<path>: a file of the installed web apps, as a static server sends it.
  const std::string npm_prefix = "/npm/";
  if (request.target.starts_with(npm_prefix)) {
    // Cuts the query off first, then the prefix: "/npm/a/b.js?v=2" becomes "a/b.js". The prefix
    // holds neither "?" nor "#", so the cut cannot fall inside it.
    const std::string path =
        request.target.substr(0, request.target.find_first_of("?#")).substr(npm_prefix.size());
    const std::optional<std::string> file = web_app_file(path);
    std::string body;
    if (file) {
      std::ifstream in(*file, std::ios::binary);
      body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    send_all(connection, (file ? "HTTP/1.1 200 OK\r\nContent-Type: " + content_type_of(*file) + "\r\n"
                               : std::string("HTTP/1.1 404 Not Found\r\n")) +
                             "Connection: close\r\nContent-Length: " + std::to_string(body.size()) +
                             "\r\n\r\n" + body);
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(std::move(request));
    }
    arrived_.notify_all();
    return;
  }
  // A target that matches none of these prefixes still gets the test page with a 200, not a 404.
  bool report = request.target.starts_with("/report");
  bool sign_in = request.target.starts_with("/sign-in");
  const std::string attachment_prefix = "/attachment/";
  bool attachment = request.target.starts_with(attachment_prefix);
  std::string name = attachment ? request.target.substr(attachment_prefix.size()) : "";
  std::string body = report ? "" : attachment ? attachment_body(name) : page_;
  // Max-Age makes the cookie a persistent one, which a client may keep after its session ends.
  send_all(connection, std::string(report ? "HTTP/1.1 204 No Content\r\n" : "HTTP/1.1 200 OK\r\n") +
                           (attachment ? "Content-Type: application/octet-stream\r\nContent-Disposition: "
                                         "attachment; filename=\"" +
                                             name + "\"\r\n"
                                       : "Content-Type: text/html; charset=utf-8\r\n") +
                           "Cache-Control: no-store\r\n" +
                           (sign_in ? "Set-Cookie: session=kept; Max-Age=3600; Path=/\r\n" : "") +
                           "Connection: close\r\nContent-Length: " + std::to_string(body.size()) +
                           "\r\n\r\n" + body);
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
  }
  arrived_.notify_all();
}

std::optional<std::size_t> HttpRecorder::endless_sent() const {
  std::lock_guard lock(mutex_);
  return endless_sent_;
}

// Returns a copy, as the serving thread may add to the list at any moment. Its size, taken before
// an action, can serve as `from` in wait_for() to pass over earlier requests.
std::vector<RecordedRequest> HttpRecorder::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::optional<RecordedRequest> HttpRecorder::wait_for(
    const std::function<bool(const RecordedRequest&)>& match, std::chrono::milliseconds timeout,
    std::size_t from) const {
  std::unique_lock lock(mutex_);
  std::optional<RecordedRequest> found;
  // The list is searched once before any waiting, so a request that came earlier is found at once,
  // and again at each wake-up. `match` runs with mutex_ held and must not call back into this
  // recorder, which would lock the same mutex twice.
  arrived_.wait_for(lock, timeout, [&] {
    for (std::size_t i = from; i < requests_.size(); ++i)
      if (match(requests_[i])) {
        found = requests_[i];
        return true;
      }
    return false;
  });
  return found;
}

std::string attachment_body(const std::string& name) {
  return "the bytes of " + name + "\n";
}

std::optional<std::string> web_app_file(const std::string& path) {
  namespace fs = std::filesystem;
  // The path is checked as sent: no file the apps load has a percent sign in its name, and
  // refusing them keeps an encoded ".." from slipping past (a NUL would cut the name short).
  if (path.empty() || path.front() == '/' || path.find('%') != std::string::npos ||
      path.find('\0') != std::string::npos)
    return std::nullopt;
  // The bound includes path.size() so that a trailing slash is seen as an empty segment: "a/"
  // gives "a", then "" at index 2, and is refused. Without a further slash, min() turns npos into
  // the path's size and the loop ends.
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string segment = path.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return std::nullopt;
    start = end + 1;
  }
  // And the file it names, with every link followed, is still inside the folder.
  std::error_code error;
  // The root is resolved as well, so that both paths are compared with their links followed. The
  // error_code forms report a missing file as an error instead of throwing.
  const fs::path root = fs::canonical(VELQ_WEB_APPS_DIR, error);
  if (error) return std::nullopt;
  const fs::path file = fs::canonical(root / path, error);
  if (error || !fs::is_regular_file(file, error)) return std::nullopt;
  // Compares whole path components, not characters, so a neighbouring folder whose name merely
  // begins with the root's does not pass.
  if (std::mismatch(root.begin(), root.end(), file.begin(), file.end()).first != root.end())
    return std::nullopt;
  return file.string();
}

std::string content_type_of(const std::string& file) {
  static const std::pair<const char*, const char*> TYPES[] = {
      {".js", "text/javascript"},    {".css", "text/css"},     {".html", "text/html; charset=utf-8"},
      {".json", "application/json"}, {".woff2", "font/woff2"}, {".ttf", "font/ttf"},
      {".svg", "image/svg+xml"},     {".png", "image/png"},
  };
  // Only the last extension counts, so "app.min.js" is served as ".js"; a name without one falls
  // through to the general binary type.
  const std::string extension = std::filesystem::path(file).extension().string();
  for (const auto& [ending, type] : TYPES)
    if (strcasecmp(extension.c_str(), ending) == 0) return type;
  return "application/octet-stream";
}

// Gives the value still percent-encoded. For "/report?kind=done&data=%5B1%5D" and "data", the
// first pair ends at the "&" at index 9 of the query, and the second gives "%5B1%5D". The first of
// several equal names wins, and a missing name looks the same as an empty value.
std::string query_value(const std::string& target, const std::string& name) {
  std::size_t q = target.find('?');
  if (q == std::string::npos) return "";
  std::string query = target.substr(q + 1);
  std::size_t pos = 0;
  while (pos <= query.size()) {
    std::size_t amp = query.find('&', pos);
    std::string pair = query.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
    if (pair.starts_with(name + "=")) return pair.substr(name.size() + 1);
    if (amp == std::string::npos) break;
    pos = amp + 1;
  }
  return "";
}

std::string report_kind(const RecordedRequest& r) {
  return r.target.starts_with("/report") ? query_value(r.target, "kind") : "";
}

nlohmann::json report_data(const RecordedRequest& r) {
  // Decoded only after the query was split, so an encoded "&" inside the JSON does not cut it
  // short. json::parse throws on text that is not valid JSON, so check report_kind() first.
  return nlohmann::json::parse(orvantis::signin::decode_query_value(query_value(r.target, "data")));
}

}  // namespace orvantis::testing
