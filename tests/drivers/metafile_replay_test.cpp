// A page drawn into a metafile and replayed into PostScript, by the library
// and by the vxmread program, against the same page drawn into PostScript
// directly; the PostScript is checked with Ghostscript.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "core/colour.h"
#include "core/files.h"
#include "core/page.h"
#include "core/vxstream.h"
#include "data/metafile.h"
#include "drivers/metafile_replay.h"
#include "draw/annotate.h"
#include "draw/axes.h"
#include "draw/fill.h"
#include "draw/line.h"
#include "support/recorder.h"
#include "support/scratch.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Two pages: axes and labels in stroked text, a frame, solid fills in three colours, hatched fills, sine
// curves in colours set directly and in several widths, a fan of segments.
void draw_pages() {
  for (int page = 0; page < 2; page++) {
    vxadv(0);
    vxvpor(0.1f, 0.9f, 0.1f, 0.9f);
    vxwind(0.0f, 10.0f, -1.5f, 1.5f);
    vxcol0(1);
    vxbox("bcnst", 0, 0, "bcnstv", 0, 0);
    vxlab("time", "amplitude", page == 0 ? "Solid #gp" : "Hatched #ga#u2");
    const float bx[] = {0, 10, 10, 0, 0}, by[] = {-1.5f, -1.5f, 1.5f, 1.5f, -1.5f};
    vxline(5, bx, by);
    for (int i = 0; i < 3; i++) {
      vxcol0(3 + 3 * i);
      vxpsty(page == 0 ? 0 : 1 + 2 * i);
      float x0 = 0.5f + 3.2f * i;
      const float fx[] = {x0, x0 + 2.5f, x0 + 2.5f, x0}, fy[] = {-1.3f, -1.3f, -0.6f, -0.6f};
      vxfill(4, fx, fy);
    }
    float x[300], y[300];
    for (int k = 0; k < 3; k++) {
      vxrgb(k == 0 ? 1.0f : 0.0f, k == 1 ? 0.6f : 0.0f, k == 2 ? 1.0f : 0.0f);
      vxwid(1 + 4 * k);
      for (int i = 0; i < 300; i++) {
        x[i] = 10.0f * i / 299;
        y[i] = (0.3f + 0.3f * k) * std::sin(x[i] * (1 + k + page) * 0.7f);
      }
      vxline(300, x, y);
    }
    vxwid(0);
    vxcol0(8);
    for (int i = 0; i <= 12; i++) {
      float a = static_cast<float>(M_PI) * i / 12;
      vxjoin(5.0f, 0.2f, 5.0f + 1.2f * std::cos(a), 0.2f + 1.2f * std::sin(a));
    }
  }
}

void plot(const char* device, const std::string& name) {
  reset_streams();
  vxsdev(device);
  vxsfnam(name.c_str());
  vxscolbg(255, 255, 255);
  CaptureStderr();
  vxinit();
  draw_pages();
  vxend();
  GetCapturedStderr();
}

// What a PostScript file draws, page by page: every stroked path and every
// fill with the colour and width it is drawn in. Paths that draw nothing and
// repeated settings drop out, so that output which sets the same colour
// twice compares equal to output that sets it once.
struct Drawn {
  std::string kind;  // "stroke", "fill", "page"
  std::string colour;
  int width = 0;
  std::vector<std::vector<int>> paths;  // x, y, x, y, ... per subpath
};

std::vector<Drawn> what_is_drawn(const std::string& ps) {
  std::vector<Drawn> out;
  size_t start = ps.find("%%Page:");
  size_t end = ps.find("%%Trailer");
  if (start == std::string::npos || end == std::string::npos) return out;
  std::istringstream in(ps.substr(start, end - start));
  std::vector<double> nums;
  std::string colour = "none";
  int width = 0;
  std::vector<std::vector<int>> path;
  auto flush = [&](const char* kind) {
    std::vector<std::vector<int>> drawn;
    for (auto& p : path)
      if (p.size() >= 4 || (p.size() == 3 && p[2] == -1)) drawn.push_back(p);
    if (!drawn.empty()) out.push_back({kind, colour, width, drawn});
    path.clear();
  };
  std::string word;
  while (in >> word) {
    char* endp = nullptr;
    double v = strtod(word.c_str(), &endp);
    if (endp && *endp == '\0' && endp != word.c_str()) {
      nums.push_back(v);
      continue;
    }
    size_t n = nums.size();
    if (word == "C" && n >= 3) {
      char text[64];
      snprintf(text, sizeof text, "%.4f %.4f %.4f", nums[n - 3], nums[n - 2], nums[n - 1]);
      colour = text;
    } else if (word == "G" && n >= 1) {
      colour = "grey " + std::to_string(nums[n - 1]);
    } else if (word == "W" && n >= 1) {
      width = static_cast<int>(nums[n - 1]);
    } else if (word == "M" && n >= 2) {
      path.push_back({static_cast<int>(nums[n - 2]), static_cast<int>(nums[n - 1])});
    } else if (word == "D" && n >= 2 && !path.empty()) {
      path.back().push_back(static_cast<int>(nums[n - 2]));
      path.back().push_back(static_cast<int>(nums[n - 1]));
    } else if (word == "A" && n >= 2) {
      path.push_back({static_cast<int>(nums[n - 2]), static_cast<int>(nums[n - 1]), -1});
    } else if (word == "S" || word == "Z") {
      flush("stroke");
    } else if (word == "B") {
      flush("stroke");
      path.push_back({-1, -1, -2, -2});  // the page-sized background box
    } else if (word == "F") {
      flush("fill");
    } else if (word == "eop") {
      flush("stroke");
      out.push_back({"page", "", 0, {}});
    }
    nums.clear();
  }
  return out;
}

// The same drawing, with coordinates allowed to differ by a few units (0.2
// mm): the metafile's finer device is mapped onto the PostScript device by
// truncation where a direct plot rounds, so corners move by one unit, and
// the ends of hatch lines, found where the lines cross the slightly moved
// edges, by up to three.
void expect_same_drawing(const std::vector<Drawn>& a, const std::vector<Drawn>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); i++) {
    SCOPED_TRACE("item " + std::to_string(i) + " (" + a[i].kind + ")");
    EXPECT_EQ(a[i].kind, b[i].kind);
    EXPECT_EQ(a[i].colour, b[i].colour);
    EXPECT_EQ(a[i].width, b[i].width);
    ASSERT_EQ(a[i].paths.size(), b[i].paths.size());
    for (size_t p = 0; p < a[i].paths.size(); p++) {
      ASSERT_EQ(a[i].paths[p].size(), b[i].paths[p].size()) << "path " << p;
      for (size_t k = 0; k < a[i].paths[p].size(); k++)
        EXPECT_LE(std::abs(a[i].paths[p][k] - b[i].paths[p][k]), 3) << "path " << p << " value " << k;
    }
  }
}

// Ghostscript reads the whole file without a complaint.
void expect_ghostscript_accepts(const std::string& file) {
  std::string log = file + ".gs";
  std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage '" + file + "' > '" +
                        log + "' 2>&1";
  EXPECT_EQ(system(command.c_str()), 0) << read_text(log);
  EXPECT_EQ(read_text(log), "");
}

int run(const std::string& command) {
  int status = system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class MetafileReplay : public testing::Test {
 protected:
  ScratchDir dir;
  std::string meta = dir.file("page.vxm");
  std::string direct = dir.file("direct.ps");
  std::string replayed = dir.file("replayed.ps");
  std::string tool = std::string(VX_TEST_BINARY_DIR) + "/tools/vxmread";
  void SetUp() override {
    setenv("VURDEX_LIB", VX_SOURCE_LIBRARY_DIR, 1);  // the fonts
    plot("vxmeta", meta);
    plot("psc", direct);
  }
  void TearDown() override { reset_streams(); }
};

TEST_F(MetafileReplay, ReplayedPageDrawsWhatTheDirectPageDraws) {
  std::vector<unsigned char> file = read_bytes(meta);
  reset_streams();
  vxsdev("psc");
  vxsfnam(replayed.c_str());
  std::string error;
  CaptureStderr();
  bool ok = vxmeta_replay(file.data(), file.size(), &error);
  vxend();
  GetCapturedStderr();
  ASSERT_TRUE(ok) << error;

  std::string a = read_text(direct), b = read_text(replayed);
  std::vector<Drawn> da = what_is_drawn(a), db = what_is_drawn(b);
  EXPECT_GT(da.size(), 40u);
  expect_same_drawing(da, db);
  // The prologs are the same (the comments above them hold the date and the
  // bounding box, which the hatch ends move by a point).
  auto prolog = [](const std::string& ps) {
    size_t from = ps.find("%%EndComments");
    return ps.substr(from, ps.find("%%Page:") - from);
  };
  EXPECT_EQ(prolog(a), prolog(b));
  expect_ghostscript_accepts(direct);
  expect_ghostscript_accepts(replayed);
}

TEST_F(MetafileReplay, ProgramChecksListsAndReplays) {
  std::string out = dir.file("out"), err = dir.file("err");
  auto redirect = [&] { return " > '" + out + "' 2> '" + err + "'"; };

  size_t size = read_bytes(meta).size();
  EXPECT_EQ(run("'" + tool + "' check '" + meta + "'" + redirect()), 0) << read_text(err);
  EXPECT_EQ(read_text(out).find(meta + ": ok, 2 pages, "), 0u);
  EXPECT_NE(read_text(out).find(", " + std::to_string(size) + " bytes\n"), std::string::npos);

  EXPECT_EQ(run("'" + tool + "' print - < '" + meta + "'" + redirect()), 0) << read_text(err);
  EXPECT_EQ(read_text(out).find("VURDEX 1993c: pages 2,"), 0u);

  EXPECT_EQ(run("'" + tool + "' replay '" + meta + "' psc '" + replayed + "'" + redirect()), 0)
      << read_text(err);
  expect_same_drawing(what_is_drawn(read_text(direct)), what_is_drawn(read_text(replayed)));
  expect_ghostscript_accepts(replayed);
}

TEST_F(MetafileReplay, ProgramRefusesBadFilesAndBadWords) {
  std::string out = dir.file("out"), err = dir.file("err"), cut = dir.file("cut.vxm");
  auto redirect = [&] { return " > '" + out + "' 2> '" + err + "'"; };
  std::vector<unsigned char> file = read_bytes(meta);
  FILE* f = fopen(cut.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fwrite(file.data(), 1, 700, f);
  fclose(f);

  // A sound file and a cut one: both are checked, the status tells.
  EXPECT_EQ(run("'" + tool + "' check '" + meta + "' '" + cut + "'" + redirect()), 1);
  EXPECT_EQ(read_text(out).find(meta + ": ok"), 0u);
  EXPECT_EQ(read_text(err).find("vxmread: " + cut + ": truncated "), 0u) << read_text(err);

  // A bad file is not replayed at all: no output file appears.
  std::string ps = dir.file("never.ps");
  EXPECT_EQ(run("'" + tool + "' replay '" + cut + "' ps '" + ps + "'" + redirect()), 1);
  EXPECT_TRUE(read_bytes(ps).empty());

  EXPECT_EQ(run("'" + tool + "' replay '" + meta + "' tkwin '" + ps + "'" + redirect()), 2);
  EXPECT_EQ(read_text(err).find("vxmread: no device \"tkwin\"\n"), 0u) << read_text(err);
  EXPECT_EQ(run("'" + tool + "' print '" + dir.file("missing") + "'" + redirect()), 1);
  EXPECT_EQ(read_text(err), "vxmread: " + dir.file("missing") +
                                ": cannot open " + dir.file("missing") +
                                ": No such file or directory\n");
  EXPECT_EQ(run("'" + tool + "' frobnicate x" + redirect()), 2);
  EXPECT_EQ(read_text(err).find("usage: vxmread check FILE..."), 0u);
}

}  // namespace
