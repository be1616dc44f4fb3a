// vxmanual: the usage lines of the manual, taken from the tables the
// program runs on (the plotting commands, the widget's colour-map commands,
// sub-commands and options, the stream options, the matrix command, the
// data commands).
//
//   vxmanual usage            print every usage line, grouped by table
//   vxmanual check docs       fail when the manual misses an entry or a
//                             usage line differs from the tables
//   vxmanual update docs      rewrite the usage lines of the manual
//
// In the Markdown pages an entry is a "### " heading naming one or more
// items ("### vxcol0, vxcol"); its usage lines are the lines of the fenced
// block marked "usage" under it. The manual pages (docs/man/*.n) hold their
// usage lines as tag lines of .TP paragraphs, and vurdex.n a generated list
// of every command between the comment lines ".\" usage NAME" and
// ".\" end usage".
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/options.h"
#include "tcl/cmdtable.h"
#include "tcl/colourmap_cmds.h"
#include "tcl/dataio.h"
#include "tcl/matrix.h"
#include "tk/widget.h"

namespace {

// ---- The items and their usage lines ----

// Usage lines by item name, and the names in the order the tables give.
struct Items {
  std::vector<std::string> order;
  std::map<std::string, std::vector<std::string>> lines;

  void add(const std::string& name, const std::string& line) {
    if (!lines.count(name)) order.push_back(name);
    lines[name].push_back(line);
  }
  void add(const std::vector<VxUsage>& usages) {
    for (const VxUsage& u : usages) add(u.name, u.usage);
  }
};

// The commands of a widget's `cmd`: the table's, and the colour-map
// commands the widget runs itself. A table row of the same name as one of
// those is reached only through loopback.
Items plotting_commands() {
  std::set<std::string> own;
  for (const VxUsage& u : VxColourMapUsages()) own.insert(u.name);
  Items items;
  for (const VxUsage& u : VxColourMapUsages()) items.add(u.name, u.usage);
  for (const VxUsage& u : VxCommandUsages())
    items.add(u.name, own.count(u.name) ? "loopback cmd " + u.usage : u.usage);
  // In the order `cmd` lists them.
  std::sort(items.order.begin(), items.order.end());
  return items;
}

Items widget_items() {
  Items items;
  items.add(VXFrameSubCommandUsages());
  items.add(VXFrameOptionUsages());
  return items;
}

// The options of vxsetopt that listings show.
Items stream_options() {
  Items items;
  for (const VxOption* o = vxP_option_table; o->name; o++)
    if (!(o->mode & (OPT_HIDDEN | OPT_DISABLED)))
      items.add(o->name, std::string("vxsetopt ") + o->syntax);
  return items;
}

Items matrix_items() {
  Items items;
  items.add(VxMatrixUsages());
  return items;
}

// vurdex::load, vurdex::save and vurdex::bytes with their options.
Items data_items() {
  Items items;
  items.add(VxDataUsages());
  return items;
}

// ---- Files ----

bool read_lines(const std::string& path, std::vector<std::string>* out) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) out->push_back(line);
  return true;
}

bool write_lines(const std::string& path, const std::vector<std::string>& lines) {
  std::ofstream out(path);
  for (const std::string& line : lines) out << line << '\n';
  return static_cast<bool>(out.flush());
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

bool starts_with(const std::string& s, const char* prefix) {
  return s.compare(0, strlen(prefix), prefix) == 0;
}

// ---- Markdown entries ----

struct Entry {
  int heading = 0;                 // line index of the heading
  std::vector<std::string> names;  // as the heading lists them
  int block_begin = -1;            // first line of the first usage block's text
  int block_end = -1;              // its closing fence
  std::vector<std::string> usage;  // the lines of every usage block
};

// The entries of a page; false (with a message) when a usage block stands
// outside an entry or is not closed.
bool parse_entries(const std::string& path, const std::vector<std::string>& lines,
                   std::vector<Entry>* out) {
  Entry* current = nullptr;
  bool in_fence = false, in_usage = false;
  for (int i = 0; i < static_cast<int>(lines.size()); i++) {
    const std::string& line = lines[i];
    if (starts_with(line, "```")) {
      if (in_fence) {
        if (in_usage && current && current->block_end < 0) current->block_end = i;
        in_fence = in_usage = false;
        continue;
      }
      in_fence = true;
      in_usage = trim(line.substr(3)) == "usage";
      if (in_usage) {
        if (!current) {
          fprintf(stderr, "%s:%d: a usage block outside an entry\n", path.c_str(), i + 1);
          return false;
        }
        if (current->block_begin < 0) current->block_begin = i + 1;
      }
      continue;
    }
    if (in_fence) {
      if (in_usage && !trim(line).empty()) current->usage.push_back(trim(line));
      continue;
    }
    if (starts_with(line, "### ")) {
      out->push_back(Entry());
      current = &out->back();
      current->heading = i;
      std::stringstream names(line.substr(4));
      std::string name;
      while (std::getline(names, name, ',')) {
        std::string clean;
        for (char c : trim(name))
          if (c != '`') clean += c;
        if (!clean.empty()) current->names.push_back(clean);
      }
    } else if (starts_with(line, "# ") || starts_with(line, "## ")) {
      current = nullptr;
    }
  }
  if (in_fence) {
    fprintf(stderr, "%s: a code block is not closed\n", path.c_str());
    return false;
  }
  // Headings without a usage block are ordinary headings.
  std::vector<Entry> entries;
  for (Entry& e : *out)
    if (e.block_begin >= 0) entries.push_back(e);
  out->swap(entries);
  return true;
}

// The usage lines an entry must hold: those of its names, in their order.
std::vector<std::string> wanted_lines(const Entry& e, const Items& items) {
  std::vector<std::string> want;
  for (const std::string& name : e.names) {
    auto it = items.lines.find(name);
    if (it != items.lines.end()) want.insert(want.end(), it->second.begin(), it->second.end());
  }
  return want;
}

// Every item has one entry, every entry names items, and the usage lines
// are the tables'. Returns the number of faults.
int check_page(const std::string& path, const Items& items, const char* what) {
  std::vector<std::string> lines;
  if (!read_lines(path, &lines)) {
    fprintf(stderr, "%s: cannot read the file\n", path.c_str());
    return 1;
  }
  std::vector<Entry> entries;
  if (!parse_entries(path, lines, &entries)) return 1;
  int faults = 0;
  std::map<std::string, int> seen;
  for (const Entry& e : entries) {
    for (const std::string& name : e.names) {
      if (!items.lines.count(name)) {
        fprintf(stderr, "%s:%d: \"%s\" is not %s\n", path.c_str(), e.heading + 1, name.c_str(),
                what);
        faults++;
      }
      if (seen.count(name)) {
        fprintf(stderr, "%s:%d: \"%s\" has a second entry (the first at line %d)\n",
                path.c_str(), e.heading + 1, name.c_str(), seen[name] + 1);
        faults++;
      }
      seen[name] = e.heading;
    }
    std::vector<std::string> want = wanted_lines(e, items);
    if (e.usage != want) {
      fprintf(stderr, "%s:%d: the usage lines of %s differ from the tables; they are\n",
              path.c_str(), e.heading + 1, trim(lines[e.heading].substr(4)).c_str());
      for (const std::string& w : want) fprintf(stderr, "    %s\n", w.c_str());
      faults++;
    }
  }
  for (const std::string& name : items.order)
    if (!seen.count(name)) {
      fprintf(stderr, "%s: %s has no entry\n", path.c_str(), name.c_str());
      faults++;
    }
  return faults;
}

// Rewrites the first usage block of every entry from the tables and drops
// its further usage blocks.
bool update_page(const std::string& path, const Items& items) {
  std::vector<std::string> lines;
  if (!read_lines(path, &lines)) {
    fprintf(stderr, "%s: cannot read the file\n", path.c_str());
    return false;
  }
  std::vector<Entry> entries;
  if (!parse_entries(path, lines, &entries)) return false;
  std::vector<std::string> out;
  size_t next = 0;
  for (int i = 0; i < static_cast<int>(lines.size()); i++) {
    while (next < entries.size() && entries[next].block_end < i) next++;
    if (next < entries.size() && i == entries[next].block_begin) {
      // The old lines give way to the tables'; the closing fence stays.
      std::vector<std::string> want = wanted_lines(entries[next], items);
      out.insert(out.end(), want.begin(), want.end());
      i = entries[next].block_end;
      out.push_back(lines[i]);
      next++;
      continue;
    }
    out.push_back(lines[i]);
  }
  // Further usage blocks of an entry are dropped in a second pass, so that
  // the line numbers above stay valid.
  std::vector<std::string> result;
  bool dropping = false, in_fence = false, entry_has_block = false;
  for (const std::string& line : out) {
    if (!in_fence && starts_with(line, "### ")) entry_has_block = false;
    if (starts_with(line, "```")) {
      if (!in_fence && trim(line.substr(3)) == "usage") {
        in_fence = true;
        dropping = entry_has_block;
        entry_has_block = true;
        if (dropping) continue;
      } else if (in_fence) {
        in_fence = false;
        if (dropping) {
          dropping = false;
          continue;
        }
      } else {
        in_fence = true;
      }
    }
    if (!dropping) result.push_back(line);
  }
  if (result != lines && !write_lines(path, result)) {
    fprintf(stderr, "%s: cannot write the file\n", path.c_str());
    return false;
  }
  return true;
}

// ---- Manual pages ----

// A line of troff as it reads: font changes and the escapes the pages use
// are removed.
std::string troff_text(const std::string& line) {
  std::string out;
  for (size_t i = 0; i < line.size(); i++) {
    if (line[i] != '\\' || i + 1 == line.size()) {
      out += line[i];
      continue;
    }
    char c = line[++i];
    if (c == 'f') {
      i++;  // the font letter
    } else if (c == '-') {
      out += '-';
    } else if (c == 'e') {
      out += '\\';
    } else if (c == ' ') {
      out += ' ';
    } else if (c != '&') {
      out += '\\';
      out += c;
    }
  }
  return trim(out);
}

std::string troff_escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  return out;
}

// Every usage line of the items is the tag line of a .TP paragraph (or of
// a further tag, .TQ, of one).
int check_man_page(const std::string& path, const Items& items) {
  std::vector<std::string> lines;
  if (!read_lines(path, &lines)) {
    fprintf(stderr, "%s: cannot read the file\n", path.c_str());
    return 1;
  }
  std::set<std::string> tags;
  for (size_t i = 0; i + 1 < lines.size(); i++)
    if (trim(lines[i]) == ".TP" || trim(lines[i]) == ".TQ") tags.insert(troff_text(lines[i + 1]));
  int faults = 0;
  for (const std::string& name : items.order)
    for (const std::string& line : items.lines.at(name))
      if (!tags.count(line)) {
        fprintf(stderr, "%s: no paragraph for \"%s\"\n", path.c_str(), line.c_str());
        faults++;
      }
  return faults;
}

// The generated list of a region: the name in bold, the words after it.
// A line that a second name shares (vxcol's is vxcol0's) is listed once.
std::vector<std::string> region_lines(const Items& items) {
  std::vector<std::string> out = {".nf"};
  std::set<std::string> listed;
  for (const std::string& name : items.order)
    for (const std::string& line : items.lines.at(name)) {
      if (!listed.insert(line).second) continue;
      size_t space = line.find(' ');
      std::string head = line.substr(0, space);
      std::string rest = space == std::string::npos ? "" : line.substr(space);
      out.push_back("\\fB" + troff_escape(head) + "\\fR" + troff_escape(rest));
    }
  out.push_back(".fi");
  return out;
}

// Checks (or, with update, rewrites) the regions ".\" usage NAME" ...
// ".\" end usage" of a manual page.
int man_regions(const std::string& path, const std::map<std::string, Items>& regions,
                bool update) {
  std::vector<std::string> lines;
  if (!read_lines(path, &lines)) {
    fprintf(stderr, "%s: cannot read the file\n", path.c_str());
    return 1;
  }
  std::vector<std::string> out;
  std::set<std::string> found;
  int faults = 0;
  for (size_t i = 0; i < lines.size(); i++) {
    out.push_back(lines[i]);
    if (!starts_with(lines[i], ".\\\" usage ")) continue;
    std::string name = trim(lines[i].substr(10));
    auto it = regions.find(name);
    size_t end = i + 1;
    while (end < lines.size() && trim(lines[end]) != ".\\\" end usage") end++;
    if (it == regions.end() || end == lines.size()) {
      fprintf(stderr, "%s:%zu: no usage region \"%s\", or it has no end\n", path.c_str(), i + 1,
              name.c_str());
      return faults + 1;
    }
    found.insert(name);
    std::vector<std::string> want = region_lines(it->second);
    std::vector<std::string> have(lines.begin() + i + 1, lines.begin() + end);
    if (have != want && !update) {
      fprintf(stderr, "%s:%zu: the usage region \"%s\" differs from the tables\n", path.c_str(),
              i + 1, name.c_str());
      faults++;
    }
    out.insert(out.end(), want.begin(), want.end());
    out.push_back(lines[end]);
    i = end;
  }
  for (const auto& region : regions)
    if (!found.count(region.first)) {
      fprintf(stderr, "%s: the usage region \"%s\" is missing\n", path.c_str(),
              region.first.c_str());
      faults++;
    }
  if (update && faults == 0 && out != lines && !write_lines(path, out)) {
    fprintf(stderr, "%s: cannot write the file\n", path.c_str());
    return 1;
  }
  return faults;
}

// ---- The manual ----

struct Page {
  const char* file;   // under the docs directory
  Items (*items)();
  const char* what;   // what an unknown entry name is not
};

const Page pages[] = {
    {"commands.md", plotting_commands, "a plotting command"},
    {"widget.md", widget_items, "a sub-command or option of the widget"},
    {"options.md", stream_options, "a stream option"},
    {"data.md", data_items, "a data command"},
};

std::map<std::string, Items> vurdex_regions() {
  return {{"commands", plotting_commands()}, {"options", stream_options()}};
}

void print_items(const char* title, const Items& items) {
  printf("# %s\n", title);
  for (const std::string& name : items.order)
    for (const std::string& line : items.lines.at(name)) printf("%s\n", line.c_str());
}

int run(const std::string& mode, const std::string& docs) {
  bool update = mode == "update";
  int faults = 0;
  for (const Page& page : pages) {
    std::string path = docs + "/" + page.file;
    if (update)
      faults += update_page(path, page.items()) ? 0 : 1;
    else
      faults += check_page(path, page.items(), page.what);
  }
  faults += man_regions(docs + "/man/vurdex.n", vurdex_regions(), update);
  if (!update) {
    faults += check_man_page(docs + "/man/vxframe.n", widget_items());
    faults += check_man_page(docs + "/man/matrix.n", matrix_items());
  }
  if (faults) fprintf(stderr, "vxmanual: %d fault%s in the manual\n", faults, faults == 1 ? "" : "s");
  return faults ? 1 : 0;
}

const char* const usage_text =
    "usage: vxmanual usage\n"
    "       vxmanual check docs-directory\n"
    "       vxmanual update docs-directory\n";

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "usage" && argc == 2) {
    print_items("plotting commands (pathName cmd ...)", plotting_commands());
    print_items("widget sub-commands and options", widget_items());
    print_items("stream options", stream_options());
    print_items("matrix", matrix_items());
    print_items("data", data_items());
    return 0;
  }
  if ((mode == "check" || mode == "update") && argc == 3) return run(mode, argv[2]);
  fputs(usage_text, stderr);
  return 2;
}
