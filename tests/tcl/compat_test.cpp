// The Tcl compatibility header against the Tcl it is built with (8.6 or
// 9.0): sizes as wide as the version's, counts read and made at that width,
// the string-rep query, and the stub version range.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tcl/tcl_compat.h"

int vxtest_init_stubs(Tcl_Interp* interp);

namespace {

class TclCompat : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Tcl_FindExecutable(nullptr); }
  void SetUp() override { interp_ = Tcl_CreateInterp(); }
  void TearDown() override { Tcl_DeleteInterp(interp_); }

  // The value of a Tcl expression, as an object the test owns.
  Tcl_Obj* eval(const char* script) {
    EXPECT_EQ(Tcl_Eval(interp_, script), TCL_OK) << Tcl_GetStringResult(interp_);
    Tcl_Obj* result = Tcl_GetObjResult(interp_);
    Tcl_IncrRefCount(result);
    return result;
  }

  Tcl_Interp* interp_ = nullptr;
};

TEST_F(TclCompat, SizeIsTheWidthOfTheVersion) {
  EXPECT_EQ(sizeof(Tcl_Size), TCL_MAJOR_VERSION < 9 ? sizeof(int) : sizeof(ptrdiff_t));
  EXPECT_GT(TCL_SIZE_MAX, 0);
  EXPECT_EQ(static_cast<unsigned long long>(TCL_SIZE_MAX),
            (1ULL << (8 * sizeof(Tcl_Size) - 1)) - 1);
}

// A count above an int's range reads on 9.0 and is refused on 8.6 (whose
// int reading would wrap it to a negative count); counts within it read on
// both, and words that are no integer are refused on both.
TEST_F(TclCompat, SizeIntFromObjReadsCountsOfTheVersionsWidth) {
  const struct {
    const char* text;
    bool fits;
    long long value;
  } cases[] = {
      {"0", true, 0},
      {"2147483647", true, 2147483647LL},
      {"2147483648", sizeof(Tcl_Size) > sizeof(int), 2147483648LL},
      {"4294967295", sizeof(Tcl_Size) > sizeof(int), 4294967295LL},
      {"-2147483649", sizeof(Tcl_Size) > sizeof(int), -2147483649LL},
      {"9007199254740993", sizeof(Tcl_Size) > sizeof(int), 9007199254740993LL},
      {"99999999999999999999", false, 0},
      {"12abc", false, 0},
      {"1.5", false, 0},
  };
  for (const auto& c : cases) {
    Tcl_Obj* word = Tcl_NewStringObj(c.text, -1);
    Tcl_IncrRefCount(word);
    Tcl_Size n = -1;
    int status = Tcl_GetSizeIntFromObj(interp_, word, &n);
    EXPECT_EQ(status == TCL_OK, c.fits) << c.text;
    if (c.fits) {
      EXPECT_EQ(static_cast<long long>(n), c.value) << c.text;
    } else {
      EXPECT_NE(std::string(Tcl_GetStringResult(interp_)), "") << c.text;
    }
    Tcl_ResetResult(interp_);
    Tcl_DecrRefCount(word);
  }
}

// The largest size made into a value reads back the same, and its text is
// what the size's printf modifier writes.
TEST_F(TclCompat, NewSizeIntObjAndModifierAgree) {
  for (Tcl_Size v : {Tcl_Size{0}, Tcl_Size{-1}, Tcl_Size{123456}, TCL_SIZE_MAX}) {
    Tcl_Obj* obj = Tcl_NewSizeIntObj(v);
    Tcl_IncrRefCount(obj);
    char text[32];
    snprintf(text, sizeof text, "%" TCL_SIZE_MODIFIER "d", v);
    EXPECT_STREQ(Tcl_GetString(obj), text);
    Tcl_Size back = 0;
    EXPECT_EQ(Tcl_GetSizeIntFromObj(nullptr, obj, &back), TCL_OK);
    EXPECT_EQ(back, v);
    Tcl_DecrRefCount(obj);
  }
}

// A number made in C or computed by expr has no text until it is asked
// for; a word read from a script has one.
TEST_F(TclCompat, HasStringRepTellsWhetherTheTextIsMade) {
  Tcl_Obj* number = Tcl_NewWideIntObj(42);
  Tcl_IncrRefCount(number);
  EXPECT_FALSE(Tcl_HasStringRep(number));
  EXPECT_STREQ(Tcl_GetString(number), "42");
  EXPECT_TRUE(Tcl_HasStringRep(number));
  Tcl_DecrRefCount(number);

  Tcl_Obj* expression = Tcl_NewStringObj("6 * 7.5", -1);
  Tcl_IncrRefCount(expression);
  Tcl_Obj* value = nullptr;
  ASSERT_EQ(Tcl_ExprObj(interp_, expression, &value), TCL_OK);
  EXPECT_FALSE(Tcl_HasStringRep(value));
  double d = 0;
  EXPECT_EQ(Tcl_GetDoubleFromObj(nullptr, value, &d), TCL_OK);
  EXPECT_EQ(d, 45.0);
  EXPECT_FALSE(Tcl_HasStringRep(value));
  Tcl_DecrRefCount(value);
  Tcl_DecrRefCount(expression);

  Tcl_Obj* word = eval("set w {6 * 7}");
  EXPECT_TRUE(Tcl_HasStringRep(word));
  Tcl_DecrRefCount(word);
}

// List counts come back as Tcl_Size through the list and split calls.
TEST_F(TclCompat, ListCountsAreSizes) {
  Tcl_Obj* list = eval("lrepeat 1000 a b c");
  Tcl_Size n = 0;
  Tcl_Obj** items = nullptr;
  ASSERT_EQ(Tcl_ListObjGetElements(interp_, list, &n, &items), TCL_OK);
  EXPECT_EQ(n, 3000);
  EXPECT_STREQ(Tcl_GetString(items[2999]), "c");
  Tcl_Size length = 0;
  ASSERT_EQ(Tcl_ListObjLength(interp_, list, &length), TCL_OK);
  EXPECT_EQ(length, n);
  const char** words = nullptr;
  Tcl_Size split = 0;
  ASSERT_EQ(Tcl_SplitList(interp_, "x {y z} w", &split, &words), TCL_OK);
  EXPECT_EQ(split, 3);
  EXPECT_STREQ(words[1], "y z");
  Tcl_Free(reinterpret_cast<char*>(words));
  Tcl_DecrRefCount(list);
}

// The stub tables bind for the running version through the package's
// version range, and a range that excludes it is refused.
TEST_F(TclCompat, StubRangeAcceptsTheRunningVersion) {
  EXPECT_EQ(vxtest_init_stubs(interp_), TCL_OK) << Tcl_GetStringResult(interp_);
  Tcl_Obj* patchlevel = eval("info patchlevel");
  std::string running = Tcl_GetString(patchlevel);
  Tcl_DecrRefCount(patchlevel);
  EXPECT_EQ(running.substr(0, 2), TCL_MAJOR_VERSION < 9 ? "8." : "9.");
  Tcl_Obj* satisfied = eval("package vsatisfies [info patchlevel] " VX_TCL_VERSIONS);
  EXPECT_STREQ(Tcl_GetString(satisfied), "1");
  Tcl_DecrRefCount(satisfied);
  Tcl_Obj* old = eval("package vsatisfies [info patchlevel] 8.1-8.5");
  EXPECT_STREQ(Tcl_GetString(old), "0");
  Tcl_DecrRefCount(old);
}

}  // namespace
