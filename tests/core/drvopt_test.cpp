// Driver options: splitting the -drvopt text and applying it to a driver's
// table.
#include "core/drvopt.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/vxstream.h"

namespace {

using Settings = std::vector<std::pair<std::string, std::string>>;

// Flattens the current stream's linked list into copied pairs, so one comparison checks names,
// values and order, and the result stays usable after the list is cleared.
Settings collected() {
  Settings out;
  for (const VxDriverOptionSetting* n = vxP_driver_options(); n; n = n->next)
    out.emplace_back(n->option, n->value);
  return out;
}

// A driver's record of option values and its table.
struct Values {
  // The defaults differ from zero where they can, so a field the parser should have left alone is
  // told apart from one it cleared.
  int text = 7;
  float gamma = 1.5f;
  char* label = nullptr;
};

// Each row gives the offset of its field within Values, and the row with a null name ends the
// table. The base pointer handed to the parser must therefore point at a Values.
const VxDriverOption table[] = {
    {"text", DRVOPT_INT, offsetof(Values, text), "Use Postscript text (text=0|1|2)"},
    {"gamma", DRVOPT_FLOAT, offsetof(Values, gamma), "Gamma"},
    {"label", DRVOPT_STRING, offsetof(Values, label), "A label"},
    {nullptr, 0, 0, nullptr},
};

struct Options : Values {
  // The parser stores an allocated copy in label, which the record owns. Without such a setting
  // label is still null, which free accepts.
  ~Options() { free(label); }
  // The cast passes the address of the Values part, which the offsets in the table are counted
  // from.
  int parse() { return vxP_parse_driver_options(vxsc, table, static_cast<Values*>(this)); }
};

class DriverOptions : public ::testing::Test {
 protected:
  // The list belongs to the stream and not to the fixture, so settings left here would reach the
  // next test.
  void TearDown() override { vxP_clear_driver_options(); }
};

}  // namespace

TEST_F(DriverOptions, TextIsSplitIntoSettingsInOrder) {
  // A name without '=' gets the value "1", only the first '=' splits ("a=b=c" gives "a" and
  // "b=c"), and empty pieces between commas are dropped.
  struct Case {
    const char* text;
    Settings want;
  } cases[] = {
      {"text,color=0", {{"text", "1"}, {"color", "0"}}},
      {"a=b=c", {{"a", "b=c"}}},
      {"x=", {{"x", ""}}},
      {"one,,two,", {{"one", "1"}, {"two", "1"}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    vxP_clear_driver_options();
    vxP_set_driver_options(c.text);
    EXPECT_EQ(collected(), c.want);
  }
  vxP_clear_driver_options();
  EXPECT_EQ(vxP_driver_options(), nullptr);
}

TEST_F(DriverOptions, EmptyListKeepsEveryDefault) {
  Options o;
  // An empty list returns 1, which callers can tell from the 0 returned once settings have been
  // applied.
  EXPECT_EQ(o.parse(), 1);
  EXPECT_EQ(o.text, 7);
  EXPECT_EQ(o.gamma, 1.5f);
  EXPECT_EQ(o.label, nullptr);
}

TEST_F(DriverOptions, ValuesAreConvertedByType) {
  // text comes twice: first as 2, then bare, which stands for 1.
  vxP_set_driver_options("text=2,gamma=0.25,label=hello,text");
  Options o;
  EXPECT_EQ(o.parse(), 0);
  EXPECT_EQ(o.text, 1);  // the last setting wins
  EXPECT_EQ(o.gamma, 0.25f);
  ASSERT_NE(o.label, nullptr);
  EXPECT_STREQ(o.label, "hello");
}

TEST_F(DriverOptions, StringValueOutlivesTheList) {
  vxP_set_driver_options("label=kept");
  Options o;
  ASSERT_EQ(o.parse(), 0);
  // Clearing the list and filling it again shows that label does not point into the list's own
  // storage.
  vxP_clear_driver_options();
  vxP_set_driver_options("label=other,text=3");
  EXPECT_STREQ(o.label, "kept");
}

TEST_F(DriverOptions, ListSurvivesParsingForTheNextDriver) {
  vxP_set_driver_options("text=2");
  Options a, b;
  ASSERT_EQ(a.parse(), 0);
  ASSERT_EQ(b.parse(), 0);
  EXPECT_EQ(b.text, 2);
}

// Each stream collects its own settings: one stream's -drvopt and option
// calls leave another's list alone, and a copy of a plot takes its
// source's settings.
TEST_F(DriverOptions, SettingsBelongToTheirStream) {
  vxP_set_driver_options("text=2");
  int other = -1;
  // The new stream also becomes the current one, so the calls below act on it until vxsstrm
  // switches back.
  vxmkstrm(&other);
  ASSERT_GT(other, 0);
  EXPECT_EQ(collected(), Settings{});
  vxP_set_driver_options("gamma=3");
  vxsstrm(0);
  EXPECT_EQ(collected(), (Settings{{"text", "2"}}));
  vxP_clear_driver_options();
  vxsstrm(other);
  EXPECT_EQ(collected(), (Settings{{"gamma", "3"}}));

  vxsstrm(0);
  vxP_set_driver_options("text=1,label=x");
  vxsstrm(other);
  // The copy replaces what the stream had collected: gamma=3 is gone afterwards.
  vxP_copy_driver_options(vxP_stream(0));
  EXPECT_EQ(collected(), (Settings{{"text", "1"}, {"label", "x"}}));
  Options o;
  ASSERT_EQ(o.parse(), 0);
  EXPECT_EQ(o.text, 1);
  EXPECT_STREQ(o.label, "x");
  // Ends the copy's stream, after which stream 0 is current again and must still hold the settings
  // that were copied from it.
  vxend1();
  EXPECT_EQ(collected(), (Settings{{"text", "1"}, {"label", "x"}})) << "stream 0 keeps its own";
}

// A later setting of a text option replaces the copy an earlier one made
// (the sanitizer's leak check sees one that is lost).
TEST_F(DriverOptions, RepeatedTextSettingKeepsTheLast) {
  vxP_set_driver_options("label=first,label=second");
  Options o;
  ASSERT_EQ(o.parse(), 0);
  EXPECT_STREQ(o.label, "second");
}

TEST_F(DriverOptions, UnknownOptionListsTheTableAndEndsTheProcess) {
  vxP_set_driver_options("text=1,bogus=3");
  Options o;
  // The parse runs in a child process, so its exit does not end the test program. The expected
  // text is a regular expression, hence the escaped parentheses, bars and stars.
  EXPECT_EXIT(o.parse(), ::testing::ExitedWithCode(1),
              "Option 'bogus' not recognized.\n\nRecognized options for this driver are:\n\n"
              "text:\tUse Postscript text \\(text=0\\|1\\|2\\)\n"
              "gamma:\tGamma\nlabel:\tA label\n\n\\*\\*\\* VURDEX ERROR \\*\\*\\*\n"
              "Option 'bogus' not recognized\nProgram aborted\n");
}

TEST_F(DriverOptions, ValueThatDoesNotConvertEndsTheProcess) {
  for (const char* text : {"text=abc", "gamma=x1", "text="}) {
    SCOPED_TRACE(text);
    vxP_clear_driver_options();
    vxP_set_driver_options(text);
    Options o;
    // Takes the option's name from the text before '=', so "gamma=x1" expects a message about
    // 'gamma'.
    std::string opt(text, std::string(text).find('='));
    EXPECT_EXIT(o.parse(), ::testing::ExitedWithCode(1),
                "Incorrect argument to '" + opt + "' option\nProgram aborted");
  }
}
