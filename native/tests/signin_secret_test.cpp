/*
 * Checks the values a sign-in session is built from: random strings of 64 lowercase hex digits,
 * the byte-to-hex conversion, and the challenge computed from a verifier.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>

#include "signin/challenge.hpp"
#include "signin/random_hex.hpp"
#include "signin_test_support.hpp"

namespace {

using orvantis::signin::challenge_for;
using orvantis::signin::lower_hex;
using orvantis::signin::random_hex;

TEST(SessionSecrets, RandomHexIs64LowercaseDigitsFreshEveryTime) {
  std::set<std::string> seen;
  for (int i = 0; i < 16; ++i) {
    std::string value = random_hex();
    EXPECT_TRUE(signin_test::is_lower_hex64(value)) << value;
    seen.insert(value);
  }
  // The set drops duplicates, so one repeated value would leave fewer than 16.
  EXPECT_EQ(seen.size(), 16u);
}

TEST(SessionSecrets, HexDigitsAreZeroPaddedLowercaseInByteOrder) {
  const std::array<std::uint8_t, 5> bytes{0x0a, 0x00, 0xff, 0x10, 0xc3};
  EXPECT_EQ(lower_hex(bytes), "0a00ff10c3");
}

TEST(SessionSecrets, ChallengeIsTheHexSha256OfTheVerifiersText) {
  // FIPS 180-4 examples, and a verifier of the session's own form.
  EXPECT_EQ(challenge_for("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(challenge_for(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // The verifier is hashed as its 64 characters of text, not as the 32 bytes those digits spell.
  EXPECT_EQ(challenge_for("0a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8f9"),
            "879515ad9e735e371e46407e1517fa99dad756d34fe854fd535f7372eef671e4");
}

}  // namespace
