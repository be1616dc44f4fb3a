// The option parser over its own tables, and the built-in options' effect
// on stream fields that no getter shows.
#include "core/options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/drvopt.h"
#include "core/vxstream.h"
#include "support/child.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// ---- The parser over a table of its own ----

struct Seen {
  // The text is copied because the handler's argument may not last beyond the call. The pointer is
  // kept only to compare addresses and must not be read through later.
  std::string opt;
  std::string arg;
  const void* arg_pointer;
  void* client_data;
};
// The handler is a plain function pointer without access to the fixture, so its calls are
// collected in a global.
std::vector<Seen> seen;
// What the handler returns next, which lets a test make it fail.
int handler_status = 0;

int record(const char* opt, const char* optarg, void* cd) {
  // A null argument is recorded as "(null)", so it can be told from an empty one.
  seen.push_back({opt, optarg ? optarg : "(null)", optarg, cd});
  return handler_status;
}

int flag = 0, number = 0;
float real = 0;
const char* text = nullptr;
int client = 0;

// Besides a sound row for each mode, the table has rows that cannot work: no handler, no variable,
// an unknown mode. Of the two rows named "off" the first is disabled, so a match has to come from
// the second. The null name ends the table.
const VxOption test_table[] = {
    {"call", record, &client, nullptr, OPT_CALL, "-call", "d"},
    {"callarg", record, nullptr, nullptr, OPT_CALL | OPT_TAKES_ARG, "-callarg x", "d"},
    {"flag", nullptr, nullptr, &flag, OPT_SET_FLAG, "-flag", "d"},
    {"int", nullptr, nullptr, &number, OPT_SET_INT, "-int n", "d"},
    {"real", nullptr, nullptr, &real, OPT_SET_FLOAT, "-real x", "d"},
    {"text", nullptr, nullptr, &text, OPT_SET_TEXT, "-text t", "d"},
    {"nohandler", nullptr, nullptr, nullptr, OPT_CALL, "-nohandler", "d"},
    {"novar", nullptr, nullptr, nullptr, OPT_SET_INT, "-novar n", "d"},
    {"badmode", record, nullptr, nullptr, 0x4000, "-badmode", "d"},
    {"off", record, nullptr, nullptr, OPT_CALL | OPT_DISABLED, "-off", "d"},
    {"off", nullptr, nullptr, &flag, OPT_SET_FLAG, "-off", "d"},
    {nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr},
};

class Parser : public ::testing::Test {
 protected:
  // The variables are globals that the table points to, so they must be reset before each test.
  // The loops below also call this between cases.
  void SetUp() override {
    seen.clear();
    handler_status = 0;
    flag = number = 0;
    real = 0;
    text = nullptr;
  }
};

}  // namespace

TEST_F(Parser, ModesStoreTheirValues) {
  EXPECT_EQ(vxP_process_options(test_table, "flag", nullptr), 0);
  EXPECT_EQ(flag, 1);
  // The leading dash is optional, a negative number is accepted as an argument, and what follows
  // the digits is ignored: "-42xyz" gives -42.
  EXPECT_EQ(vxP_process_options(test_table, "-int", "-42xyz"), 0);
  EXPECT_EQ(number, -42);
  EXPECT_EQ(vxP_process_options(test_table, "real", "-.5"), 0);
  EXPECT_FLOAT_EQ(real, -0.5f);
  const char* word = "kept";
  EXPECT_EQ(vxP_process_options(test_table, "text", word), 0);
  // This compares pointers: the option stores the caller's pointer and makes no copy, so the text
  // must live as long as the variable is used.
  EXPECT_EQ(text, word);
}

TEST_F(Parser, HandlerGetsNameCopyAndClientData) {
  char arg[] = "value";
  EXPECT_EQ(vxP_process_options(test_table, "-callarg", arg), 0);
  EXPECT_EQ(vxP_process_options(test_table, "call", nullptr), 0);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].opt, "callarg");
  EXPECT_EQ(seen[0].arg, "value");
  // The handler works on a copy, so it can change its argument without touching the caller's
  // string.
  EXPECT_NE(seen[0].arg_pointer, static_cast<const void*>(arg));
  EXPECT_EQ(seen[1].arg, "(null)");
  EXPECT_EQ(seen[1].client_data, &client);
}

// What follows an option that takes no argument is a further option.
TEST_F(Parser, ArgumentRules) {
  // A dash before a number is an argument ("-3" is passed on), while "-x" counts as an option and
  // leaves callarg without its argument, status 1. An empty or null first word is skipped and the
  // next one handled, but an unknown one ends the walk with status 0: after "nosuch", "call" is
  // not run. Case matters, and only one dash is taken off.
  struct Case {
    const char* opt;
    const char* arg;
    int status;
    int flag;
    std::vector<std::string> seen;
  } cases[] = {
      {"call", "flag", 0, 1, {"call"}},
      {"call", "-flag", 0, 1, {"call"}},
      {"callarg", "-3", 0, 0, {"callarg -3"}},
      {"callarg", "-x", 1, 0, {}},
      {"callarg", nullptr, 1, 0, {}},
      {"callarg", "", 0, 0, {"callarg "}},
      {"", "flag", 0, 1, {}},
      {nullptr, "call", 0, 0, {"call"}},
      {"nosuch", "call", 0, 0, {}},
      {"call", "nosuch", 0, 0, {"call"}},
      {"Call", nullptr, 0, 0, {}},
      {"--call", nullptr, 0, 0, {}},
      {"off", nullptr, 0, 1, {}},  // the disabled row never matches
  };
  for (const Case& c : cases) {
    // The framework runs SetUp once per test, so each case has to reset the globals itself.
    SetUp();
    SCOPED_TRACE(std::string(c.opt ? c.opt : "(null)") + " " + (c.arg ? c.arg : "(null)"));
    EXPECT_EQ(vxP_process_options(test_table, c.opt, c.arg), c.status);
    EXPECT_EQ(flag, c.flag);
    std::vector<std::string> got;
    for (const Seen& s : seen) got.push_back(s.opt + (s.arg == "(null)" ? "" : " " + s.arg));
    EXPECT_EQ(got, c.seen);
  }
}

TEST_F(Parser, FailuresAndTheirMessages) {
  // The number 99999999999 does not fit a 32-bit int and is refused. A handler's own status is
  // passed back unchanged, as the last row shows with 2.
  struct Case {
    const char* opt;
    const char* arg;
    int handler;
    int status;
    const char* message;
  } cases[] = {
      {"nohandler", nullptr, 0, 1, "ProcessOpt: no handler specified for option nohandler\n"},
      {"novar", "3", 0, 1, "ProcessOpt: no variable specified for option novar\n"},
      {"badmode", nullptr, 0, 1, "ProcessOpt: invalid processing mode for option badmode\n"},
      {"int", "99999999999", 0, 1, "?invalid int\n"},
      {"call", "flag", 1, 1, ""},  // a failing handler stops the walk
      {"call", nullptr, 2, 2, ""},
  };
  for (const Case& c : cases) {
    SetUp();
    // Must come after SetUp, which sets the status back to 0.
    handler_status = c.handler;
    CaptureStderr();
    EXPECT_EQ(vxP_process_options(test_table, c.opt, c.arg), c.status) << c.opt;
    EXPECT_EQ(GetCapturedStderr(), c.message) << c.opt;
    // In the case "call" followed by "flag" this shows that the walk ended at the failing handler,
    // before flag was reached.
    EXPECT_EQ(flag, 0) << c.opt;
  }
}

// ---- The built-in table on stream 0 ----

namespace {

class Options : public ::testing::Test {
 protected:
  // Options are stored in the stream's record, which outlives a test, so the library is ended
  // before and after each one.
  void SetUp() override { vxend(); }
  void TearDown() override {
    vxend();
    vxP_clear_driver_options();
  }
  static int set(const char* opt, const char* arg = nullptr) { return vxSetOpt(opt, arg); }
};

}  // namespace

TEST_F(Options, FlagsAndNumbersReachTheStream) {
  // Each row names the field to look at by a member pointer. debug and width come twice because
  // each sets two fields: debug also turns on verbose, and width also locks itself.
  struct Case {
    const char* opt;
    const char* arg;
    int VxStream::*field;
    int value;
  } cases[] = {
      {"verbose", nullptr, &VxStream::verbose, 1},
      {"debug", nullptr, &VxStream::debug, 1},
      {"debug", nullptr, &VxStream::verbose, 1},
      {"freeaspect", nullptr, &VxStream::free_aspect, 1},
      {"portrait", nullptr, &VxStream::portrait, 1},
      {"nopixmap", nullptr, &VxStream::no_pixmap, 1},
      {"db", nullptr, &VxStream::double_buffer, 1},
      {"np", nullptr, &VxStream::no_pause, 1},
      {"fam", nullptr, &VxStream::family_enabled, 1},
      {"px", "3", &VxStream::nsubx, 3},
      {"py", "4", &VxStream::nsuby, 4},
      {"fbeg", "7", &VxStream::family_member, 7},
      {"finc", "5", &VxStream::family_step, 5},
      {"fflen", "4", &VxStream::family_digits, 4},
      {"compression", "6", &VxStream::compression, 6},
      {"ncol0", "40", &VxStream::ncol0, 40},
      {"ncol1", "300", &VxStream::ncol1, 300},
      {"width", "5", &VxStream::width, 5},
      {"width", "5", &VxStream::width_locked, 1},
  };
  for (const Case& c : cases) {
    // Without this a field set by an earlier row could satisfy a later one, such as verbose in the
    // second debug row.
    vxend();
    EXPECT_EQ(set(c.opt, c.arg), 0) << c.opt;
    EXPECT_EQ(vxsc->*c.field, c.value) << c.opt;
  }
}

// Options that other programs give and no device here uses are accepted
// with their argument and leave the stream as it was; a number is still
// checked.
TEST_F(Options, OptionsForOtherProgramsAreAcceptedAndIgnored) {
  // The last row shows the check on numbers: bufmax refuses -1 with status 1, and vxSetOpt adds a
  // line of its own that names the option.
  struct Case {
    const char* opt;
    const char* arg;
    int status;
    const char* message;
  } cases[] = {
      {"showall", nullptr, 0, ""},      {"hack", nullptr, 0, ""},
      {"server_name", "srv", 0, ""},    {"server_host", "host", 0, ""},
      {"server_port", "4000", 0, ""},   {"user", "me", 0, ""},
      {"vxserver", "prog", 0, ""},      {"vxwindow", ".w", 0, ""},
      {"tcl_cmd", "exit", 0, ""},       {"auto_path", "/tmp", 0, ""},
      {"tk_file", "f.tcl", 0, ""},      {"bufmax", "8192", 0, ""},
      {"bufmax", "-1", 1, "?invalid bufmax\nvxSetOpt: Unrecognized option bufmax\n"},
  };
  for (const Case& c : cases) {
    vxend();
    CaptureStderr();
    EXPECT_EQ(set(c.opt, c.arg), c.status) << c.opt;
    EXPECT_EQ(GetCapturedStderr(), c.message) << c.opt;
    // These fields stand for the stream as a whole: it is not started, and no device or file name
    // has been taken from the arguments.
    EXPECT_EQ(vxsc->level, 0) << c.opt;
    EXPECT_EQ(vxsc->device_name[0], '\0') << c.opt;
    EXPECT_EQ(vxsc->file_name, nullptr) << c.opt;
  }
}

// A size given once a map exists resizes it: every entry up to the size is
// there to read (the sanitizers see a read past the end).
TEST_F(Options, MapSizesResizeExistingMaps) {
  int strm = -1;
  // A stream made this way has its color maps from the start, so the sizes below change existing
  // maps.
  vxmkstrm(&strm);
  ASSERT_GT(strm, 0);
  ASSERT_NE(vxsc->cmap0, nullptr);
  ASSERT_NE(vxsc->cmap1, nullptr);
  ASSERT_EQ(set("ncol1", "500"), 0);
  ASSERT_EQ(vxsc->ncol1, 500);
  // Adding up the reds reads every entry, which lets the sanitizers notice a map that did not grow
  // with its count. The sum also has to be above zero, so the map cannot be all black.
  int sum = 0;
  for (int i = 0; i < vxsc->ncol1; i++) sum += vxsc->cmap1[i].r;
  EXPECT_GT(sum, 0);
  ASSERT_EQ(set("ncol0", "20"), 0);
  ASSERT_EQ(vxsc->ncol0, 20);
  // Index 19 is the last of the 20 entries, and its full red shows that it was given a color and
  // not just allocated.
  EXPECT_EQ(vxsc->cmap0[19].r, 255);
  vxend1();
}

TEST_F(Options, DriverOptionsLastUntilTheNextOptionCall) {
  ASSERT_EQ(set("drvopt", "text,color=0"), 0);
  const VxDriverOptionSetting* s = vxP_driver_options();
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->option, "text");
  EXPECT_STREQ(s->value, "1");
  ASSERT_NE(s->next, nullptr);
  EXPECT_STREQ(s->next->option, "color");
  EXPECT_STREQ(s->next->value, "0");
  EXPECT_EQ(s->next->next, nullptr);

  // The name is unknown and the call still returns 0, yet it drops the settings collected before.
  // Driver options therefore have to be given in the last option call before they are used.
  ASSERT_EQ(set("nosuch"), 0);
  EXPECT_EQ(vxP_driver_options(), nullptr);
}

TEST_F(Options, InformationalOptionsReturnQuietly) {
  // They used to end the process: each runs in a child that goes on after it.
  for (const char* opt : {"h", "-v"}) {
    ChildResult r = run_in_child([opt] {
      // The argument "np" would be handled as a second option if the walk went on, since neither
      // option takes an argument.
      int status = vxSetOpt(opt, "np");
      fprintf(stderr, "status %d no_pause %d", status, vxsc->no_pause);
      // Status 3 shows that the child came back from vxSetOpt and reached this line, and was not
      // ended by the option itself.
      exit(3);
    });
    EXPECT_EQ(r.exit_status, 3) << opt;
    EXPECT_EQ(r.out, "") << opt;
    // The walk stops at the informational option: np is not applied.
    EXPECT_EQ(r.err, "status 2 no_pause 0") << opt;
  }
}
