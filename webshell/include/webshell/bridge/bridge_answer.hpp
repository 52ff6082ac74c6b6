#pragma once

#include <functional>
#include <string>

namespace webshell {

// How the shell answered one bridge message.
enum class Answered {
  // With a reply the page's interface reads: the call's value, or why it failed or was refused.
  with_reply,
  // Unread: the message could not be read, or did not come from the document shown. The text
  // says why; the page's interface sees it as a failed post.
  unread,
};

using BridgeAnswer = std::function<void(Answered how, std::string text)>;

}  // namespace webshell
