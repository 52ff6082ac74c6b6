#pragma once

#include <string>
#include <string_view>

namespace webshell::detail {

// The URL Standard's percent-encode sets, each a superset of the one before it except
// that `special_query` adds only "'" to `query`. Bytes of non-ASCII text (0x80 and up)
// are in every set, so encoding UTF-8 byte by byte is the Standard's UTF-8
// percent-encoding.
enum class EncodeSet : unsigned char {
  c0_control,     // C0 controls and everything above "~"
  fragment,       // + space " < > `
  query,          // C0 + space " # < >
  special_query,  // query + '
  path,           // query + ? ^ ` { }
  userinfo,       // path + / : ; = @ [ \ ] |
  component,      // userinfo + $ % & + ,
};

bool in_encode_set(unsigned char byte, EncodeSet set);

// Appends `byte` to `out`, as "%XX" (upper-case hex) when it is in `set`.
void percent_encode_append(std::string& out, unsigned char byte, EncodeSet set);
void percent_encode_append(std::string& out, std::string_view text, EncodeSet set);

}  // namespace webshell::detail
