// Driver options: splitting the -drvopt text and applying it to a driver's
// table.
#include "core/drvopt.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using Settings = std::vector<std::pair<std::string, std::string>>;

// Copies the linked list into a vector of pairs so that one comparison checks names, values and
// order; a null head gives an empty vector.
Settings collected() {
  Settings out;
  for (const VxDriverOptionSetting* n = vxP_driver_options(); n; n = n->next)
    out.emplace_back(n->option, n->value);
  return out;
}

// The table holds the addresses of this object's own members, so a copy would still write into the
// original. The nonzero defaults tell a variable left alone from one set to zero.
struct Options {
  int text = 7;
  float gamma = 1.5f;
  char* label = nullptr;
  VxDriverOption table[4] = {
      {"text", DRVOPT_INT, &text, "Use Postscript text (text=0|1|2)"},
      {"gamma", DRVOPT_FLOAT, &gamma, "Gamma"},
      {"label", DRVOPT_STRING, &label, "A label"},
      {nullptr, 0, nullptr, nullptr},
  };
  // A DRVOPT_STRING value arrives as heap memory that the receiver frees; freeing the initial null
  // does nothing.
  ~Options() { free(label); }
};

class DriverOptions : public ::testing::Test {
 protected:
  // The settings list outlives a test, so what one test leaves behind would be applied to the next
  // one's table.
  void TearDown() override { vxP_clear_driver_options(); }
};

}  // namespace

TEST_F(DriverOptions, TextIsSplitIntoSettingsInOrder) {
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
  // A return of 1 says that there were no settings to apply; a parse that applied some returns 0.
  EXPECT_EQ(vxP_parse_driver_options(o.table), 1);
  EXPECT_EQ(o.text, 7);
  EXPECT_EQ(o.gamma, 1.5f);
  EXPECT_EQ(o.label, nullptr);
}

TEST_F(DriverOptions, ValuesAreConvertedByType) {
  // The closing bare text counts as text=1, so the variable goes from 7 to 2 and then to 1.
  vxP_set_driver_options("text=2,gamma=0.25,label=hello,text");
  Options o;
  EXPECT_EQ(vxP_parse_driver_options(o.table), 0);
  EXPECT_EQ(o.text, 1);  // the last setting wins
  EXPECT_EQ(o.gamma, 0.25f);
  ASSERT_NE(o.label, nullptr);
  EXPECT_STREQ(o.label, "hello");
}

TEST_F(DriverOptions, StringValueOutlivesTheList) {
  vxP_set_driver_options("label=kept");
  Options o;
  ASSERT_EQ(vxP_parse_driver_options(o.table), 0);
  vxP_clear_driver_options();
  vxP_set_driver_options("label=other,text=3");
  EXPECT_STREQ(o.label, "kept");
}

TEST_F(DriverOptions, ListSurvivesParsingForTheNextDriver) {
  vxP_set_driver_options("text=2");
  Options a, b;
  ASSERT_EQ(vxP_parse_driver_options(a.table), 0);
  ASSERT_EQ(vxP_parse_driver_options(b.table), 0);
  EXPECT_EQ(b.text, 2);
}

TEST_F(DriverOptions, UnknownOptionListsTheTableAndEndsTheProcess) {
  vxP_set_driver_options("text=1,bogus=3");
  Options o;
  // The call runs in a child process whose exit status and standard error are checked. The pattern
  // is a regular expression, hence the escaped brackets, bars and stars.
  EXPECT_EXIT(vxP_parse_driver_options(o.table), ::testing::ExitedWithCode(1),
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
    // The second argument is a length: in text=abc the equals sign is at 4, so the first four
    // characters, text, remain.
    std::string opt(text, std::string(text).find('='));
    EXPECT_EXIT(vxP_parse_driver_options(o.table), ::testing::ExitedWithCode(1),
                "Incorrect argument to '" + opt + "' option\nProgram aborted");
  }
}
