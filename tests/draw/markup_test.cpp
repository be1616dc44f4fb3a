// The markup scanner: how a string splits into plain runs, characters
// beyond ASCII and escapes, and what the take operations read after an
// escape.
#include "draw/markup.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The tokens of a string as "kind:bytes" words, the take operations left out.
std::string tokens(const char* text, char esc = '#') {
  VxMarkupScanner scan(text, esc);
  std::string out;
  for (VxMarkupToken t = scan.next(); t.kind != VxMarkupToken::END; t = scan.next()) {
    static const char* const names[] = {"end", "text", "char", "esc"};
    if (!out.empty()) out += ' ';
    out += std::string(names[t.kind]) + ":" + std::string(t.text, static_cast<size_t>(t.length));
  }
  return out;
}

TEST(MarkupScanner, SplitsPlainRunsCharactersAndEscapes) {
  EXPECT_EQ(tokens(""), "");
  EXPECT_EQ(tokens(nullptr), "");
  EXPECT_EQ(tokens("abc"), "text:abc");
  EXPECT_EQ(tokens("a#ub"), "text:a esc:# text:ub");
  EXPECT_EQ(tokens("x\xce\xb1y"), "text:x char:\xce\xb1 text:y");
  EXPECT_EQ(tokens("##"), "esc:# esc:#");
  EXPECT_EQ(tokens("a$b", '$'), "text:a esc:$ text:b");
  EXPECT_EQ(tokens("a#b", '$'), "text:a#b");
}

TEST(MarkupScanner, CharactersAreDecoded) {
  VxMarkupScanner scan("\xce\xb1\xc3\x97", '#');
  VxMarkupToken t = scan.next();
  ASSERT_EQ(t.kind, VxMarkupToken::CHAR);
  EXPECT_EQ(t.length, 2);
  EXPECT_EQ(scan.character().code, 0x3b1);
  EXPECT_EQ(scan.character().greek, 24);
  t = scan.next();
  ASSERT_EQ(t.kind, VxMarkupToken::CHAR);
  EXPECT_EQ(scan.character().code, 0xd7);
  EXPECT_EQ(scan.next().kind, VxMarkupToken::END);
}

TEST(MarkupScanner, TakeOperationsReadWhatFollowsAnEscape) {
  VxMarkupScanner scan("#fr#g\xce\xb1#(2017)x#(12#(99999999)#", '#');
  ASSERT_EQ(scan.next().kind, VxMarkupToken::ESCAPE);
  EXPECT_EQ(scan.peek_byte(), 'f');
  EXPECT_EQ(scan.take_byte(), 'f');
  EXPECT_EQ(scan.take_char(), 'r');
  ASSERT_EQ(scan.next().kind, VxMarkupToken::ESCAPE);
  EXPECT_EQ(scan.take_char(), 'g');
  EXPECT_EQ(scan.take_char(), 0);  // a letter beyond ASCII, taken whole
  ASSERT_EQ(scan.next().kind, VxMarkupToken::ESCAPE);
  EXPECT_EQ(scan.take_byte(), '(');
  EXPECT_EQ(scan.take_number(), 2017);  // and its ")"
  VxMarkupToken t = scan.next();
  EXPECT_EQ(std::string(t.text, static_cast<size_t>(t.length)), "x");
  ASSERT_EQ(scan.next().kind, VxMarkupToken::ESCAPE);
  EXPECT_EQ(scan.take_byte(), '(');
  EXPECT_EQ(scan.take_number(), 12);  // no ")": the next escape follows
  ASSERT_EQ(scan.next().kind, VxMarkupToken::ESCAPE);
  EXPECT_EQ(scan.take_byte(), '(');
  EXPECT_GT(scan.take_number(), 32767);  // stops growing past the 16-bit range
  ASSERT_EQ(scan.next().kind, VxMarkupToken::ESCAPE);
  EXPECT_TRUE(scan.at_end());
  EXPECT_EQ(scan.take_byte(), 0);
  EXPECT_EQ(scan.take_char(), 0);
  EXPECT_EQ(scan.next().kind, VxMarkupToken::END);
}

TEST(MarkupScanner, SkipPastAndTheRunThatFollows) {
  VxMarkupScanner scan("#(12x)ab#u", '#');
  ASSERT_EQ(scan.next().kind, VxMarkupToken::ESCAPE);
  scan.skip_past(')');
  VxMarkupToken run = scan.next_text();
  EXPECT_EQ(std::string(run.text, static_cast<size_t>(run.length)), "ab");
  EXPECT_EQ(scan.next_text().length, 0);  // an escape is next
  ASSERT_EQ(scan.next().kind, VxMarkupToken::ESCAPE);
  VxMarkupScanner open("#(12", '#');
  ASSERT_EQ(open.next().kind, VxMarkupToken::ESCAPE);
  open.skip_past(')');
  EXPECT_TRUE(open.at_end());
}

}  // namespace
