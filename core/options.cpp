// The option table, its handlers and the quiet parser behind vxSetOpt.
#include "core/options.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/colour.h"
#include "core/driver.h"
#include "core/drvopt.h"
#include "core/figure.h"
#include "core/files.h"
#include "core/messages.h"
#include "core/page.h"
#include "core/transform.h"
#include "core/vxstream.h"

// ---- Reading numbers ----

// Texts are read as atoi and atof read them (leading blanks, then as much
// of a number as there is; no number reads as 0), but a value beyond the
// int range is refused instead of wrapping.
[[nodiscard]] static bool read_int(const char* text, int* out) {
  errno = 0;
  char* end = nullptr;
  long v = strtol(text, &end, 10);
  if (errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  *out = static_cast<int>(v);
  return true;
}

static double read_real(const char* text) { return strtod(text, nullptr); }

// Copies at most size - 1 characters of text into buf.
static void bounded_copy(char* buf, size_t size, const char* text) {
  snprintf(buf, size, "%s", text);
}

// ---- Handlers shared by several rows ----

// Rows that raise a flag of the stream.
template <int VxStream::*Field>
static int set_flag(const char*, const char*, void*) {
  vxsc->*Field = 1;
  return 0;
}

// Rows of options that other programs give and no device here uses: they
// are accepted, their argument with them, and change nothing.
static int accept(const char*, const char*, void*) { return 0; }

// The same for a number, which is still checked: values outside [Min, Max]
// are refused with "?invalid <name>".
template <int Min>
static int accept_int(const char* opt, const char* optarg, void*) {
  int n = 0;
  if (!read_int(optarg, &n) || n < Min) {
    fprintf(stderr, "?invalid %s\n", opt);
    return 1;
  }
  return 0;
}

// Rows that store their argument in an int field of the stream, refusing
// values outside [Min, Max] with "?invalid <name>".
template <int VxStream::*Field, int Min = INT_MIN, int Max = INT_MAX>
static int set_int(const char* opt, const char* optarg, void*) {
  int n = 0;
  if (!read_int(optarg, &n) || n < Min || n > Max) {
    fprintf(stderr, "?invalid %s\n", opt);
    return 1;
  }
  vxsc->*Field = n;
  return 0;
}

// -mar, -a, -jx, -jy: one parameter of the device window, the others kept.
template <int Which>
static int device_window(const char*, const char* optarg, void*) {
  float p[4] = {KEEP_VALUE, KEEP_VALUE, KEEP_VALUE, KEEP_VALUE};
  p[Which] = static_cast<float>(read_real(optarg));
  vxsdidev(p[0], p[1], p[2], p[3]);
  return 0;
}

// -ncol0, -ncol1: the size a colour map is created with. A map that exists
// already is resized, so that the size never runs past the entries held.
template <int Map>
static int colour_map_size(const char* opt, const char* optarg, void*) {
  int n = 0;
  if (!read_int(optarg, &n) || n < 1 || n > VX_MAX_COLOURS) {
    fprintf(stderr, "?invalid %s\n", opt);
    return 1;
  }
  if (Map == 0) {
    if (!vxsc->cmap0) {
      vxsc->ncol0 = n;
      return 0;
    }
    vxscmap0n(n);
    if (vxsc->level > 0) vxP_driver_state(STATE_CMAP0);
  } else {
    if (!vxsc->cmap1)
      vxsc->ncol1 = n;
    else
      vxscmap1n(n);
  }
  return 0;
}

// ---- Handlers of single rows ----

static int opt_info(const char*, const char*, void*) { return 2; }

static int opt_debug(const char*, const char*, void*) {
  vxsc->debug = 1;
  vxsc->verbose = 1;
  return 0;
}

static int opt_dev(const char*, const char* optarg, void*) {
  vxsdev(optarg);
  return 0;
}

// -fontfamily: text in an outline font family; "stroke" for the stroke fonts.
static int opt_font_family(const char* opt, const char* optarg, void*) {
  if (strlen(optarg) >= sizeof vxsc->font_family) {
    fprintf(stderr, "?invalid %s\n", opt);
    return 1;
  }
  vxsfontfam(optarg);
  return 0;
}

// -o and -display: window drivers read the output name as the display.
static int opt_file_name(const char*, const char* optarg, void*) {
  vxsfnam(optarg);
  return 0;
}

// -px, -py: subpages across (Axis 0) or down (Axis 1).
template <int Axis>
static int subpages(const char* opt, const char* optarg, void*) {
  int n = 0;
  if (!read_int(optarg, &n)) {
    fprintf(stderr, "?invalid %s\n", opt);
    return 1;
  }
  vxssub(Axis == 0 ? n : -1, Axis == 1 ? n : -1);
  return 0;
}

// "WxH+X+Y", "WxH" or "+X+Y": the page size in pixels and its offsets.
static int opt_geometry(const char*, const char* optarg, void*) {
  char text[1024];
  bounded_copy(text, sizeof text, optarg);
  int width = 0, height = 0, xoff = 0, yoff = 0;
  const char* offsets = text;
  char* x = strchr(text, 'x');
  if (x) {
    *x = '\0';
    if (!read_int(text, &width) || width < 0 || width > VX_OPT_MAX_PIXELS) {
      fputs("?invalid xwid\n", stderr);
      return 1;
    }
    if (width == 0) fputs("?invalid xwid\n", stderr);
    char* h = x + 1;
    if (*h == '\0') return 1;
    char* plus = strchr(h, '+');
    if (plus) *plus = '\0';
    if (!read_int(h, &height) || height < 0 || height > VX_OPT_MAX_PIXELS) {
      fputs("?invalid ywid\n", stderr);
      return 1;
    }
    if (height == 0) fputs("?invalid ywid\n", stderr);
    offsets = plus ? plus + 1 : "";
  }
  // The offset part: "X+Y", "+X+Y" without a size.
  if (!x && *offsets == '+') offsets++;
  char part[1024];
  bounded_copy(part, sizeof part, offsets);
  char* plus = strchr(part, '+');
  if (plus) *plus = '\0';
  if (!read_int(part, &xoff) || (plus && !read_int(plus + 1, &yoff))) return 1;

  vxspage(0, 0, width, height, xoff, yoff);
  return 0;
}

// "xl,yl,xr,yr": the plot window, relative to the page.
static int opt_wplt(const char*, const char* optarg, void*) {
  float v[4];
  const char* p = optarg;
  for (int i = 0; i < 4; i++) {
    if (i > 0) {
      p = strchr(p, ',');
      if (!p) return 1;
      p++;
    }
    v[i] = static_cast<float>(read_real(p));
  }
  vxsdiplt(v[0], v[1], v[2], v[3]);
  return 0;
}

static int opt_ori(const char*, const char* optarg, void*) {
  vxsdiori(static_cast<float>(read_real(optarg)));
  return 0;
}

static int opt_width(const char*, const char* optarg, void*) {
  int n = 0;
  if (!read_int(optarg, &n) || n < 0) {
    fputs("?invalid width\n", stderr);
    return 1;
  }
  vxwid(n);
  vxsc->width_locked = 1;
  return 0;
}

static int hex_value(const char* text, size_t len) {
  int v = 0;
  for (size_t i = 0; i < len; i++) {
    int c = static_cast<unsigned char>(text[i]);
    if (!isxdigit(c)) return -1;
    v = v * 16 + (isdigit(c) ? c - '0' : tolower(c) - 'a' + 10);
  }
  return v;
}

// "#rgb" or "#rrggbb", the # optional: entry 0 of map 0.
static int opt_bg(const char*, const char* optarg, void*) {
  const char* hex = optarg[0] == '#' ? optarg + 1 : optarg;
  size_t len = strlen(hex);
  int r = -1, g = -1, b = -1;
  if (len == 3) {
    r = hex_value(hex, 1);
    g = hex_value(hex + 1, 1);
    b = hex_value(hex + 2, 1);
    if (r >= 0 && g >= 0 && b >= 0) r *= 17, g *= 17, b *= 17;
  } else if (len == 6) {
    r = hex_value(hex, 2);
    g = hex_value(hex + 2, 2);
    b = hex_value(hex + 4, 2);
  }
  if (r < 0 || g < 0 || b < 0) {
    fprintf(stderr, "Unrecognized background color value %s\n", optarg);
    return 1;
  }
  vxscolbg(r, g, b);
  return 0;
}

static int opt_fam(const char*, const char*, void*) {
  vxsfam(1, -1, -1);
  return 0;
}

// "size[kKmMgG]": bytes per family member, megabytes without a unit.
static int opt_fsiz(const char*, const char* optarg, void*) {
  char text[1024];
  bounded_copy(text, sizeof text, optarg);
  size_t len = strlen(text);
  double unit = 1e6;
  char last = len > 0 ? text[len - 1] : '\0';
  switch (last) {
    case 'G': case 'g': unit = 1e9; break;
    case 'K': case 'k': unit = 1e3; break;
    case 'M': case 'm': unit = 1e6; break;
    default: last = '\0'; break;
  }
  if (last) text[len - 1] = '\0';
  double bytes = std::trunc(read_real(text) * unit);
  if (!(bytes >= 1 && bytes <= INT_MAX)) {
    fputs("?invalid bytemax\n", stderr);
    return 1;
  }
  vxsfam(1, -1, static_cast<int>(bytes));
  return 0;
}

static int opt_np(const char*, const char*, void*) {
  vxspause(0);
  return 0;
}

// Reads one resolution; false when it is negative or beyond the limit.
[[nodiscard]] static bool read_dpi(const char* text, float* dpi) {
  double v = read_real(text);
  if (!(v >= 0 && v <= VX_OPT_MAX_DPI)) return false;
  *dpi = static_cast<float>(v);
  return true;
}

// "dpi" for both directions or "xdpixydpi".
static int opt_dpi(const char*, const char* optarg, void*) {
  char text[1024];
  bounded_copy(text, sizeof text, optarg);
  float xdpi = 0, ydpi = 0;
  char* x = strchr(text, 'x');
  if (x) {
    *x = '\0';
    if (!read_dpi(text, &xdpi)) {
      fputs("?invalid xdpi\n", stderr);
      return 1;
    }
    if (xdpi == 0) fputs("?invalid xdpi\n", stderr);
    if (x[1] == '\0') return 1;
    if (!read_dpi(x + 1, &ydpi)) {
      fputs("?invalid ydpi\n", stderr);
      return 1;
    }
    if (ydpi == 0) fputs("?invalid ydpi\n", stderr);
  } else {
    if (!read_dpi(text, &xdpi)) {
      fputs("?invalid dpi\n", stderr);
      return 1;
    }
    if (xdpi == 0) return 1;
    ydpi = xdpi;
  }
  vxspage(xdpi, ydpi, 0, 0, 0, 0);
  return 0;
}

// "WxH" or "W" and a unit (mm, cm, in, pt): the figure the file devices
// draw.
static int opt_size(const char* opt, const char* optarg, void*) {
  if (!vxP_set_figure_size(vxsc, optarg)) {
    fprintf(stderr, "?invalid %s\n", opt);
    return 1;
  }
  return 0;
}

static int opt_tight(const char* opt, const char* optarg, void*) {
  int n = 0;
  if (!read_int(optarg, &n)) {
    fprintf(stderr, "?invalid %s\n", opt);
    return 1;
  }
  vxsc->fig_tight = n != 0;
  return 0;
}

static int opt_compression(const char*, const char* optarg, void*) {
  int n = 0;
  if (!read_int(optarg, &n) || n == 0) {
    fputs("?invalid compression\n", stderr);
    return 1;
  }
  vxP_set_compression(n);
  return 0;
}

static int opt_drvopt(const char*, const char* optarg, void*) {
  vxP_set_driver_options(optarg);
  return 0;
}

// ---- The table ----

constexpr int ARG_CALL = OPT_CALL | OPT_TAKES_ARG;

constexpr VxOption vxP_option_table[] = {
    // name, handler, client data, variable, mode, syntax, description
    {"showall", accept, nullptr, nullptr, OPT_CALL | OPT_HIDDEN, "-showall",
     "Turns on invisible options"},
    {"h", opt_info, nullptr, nullptr, OPT_CALL, "-h", "Print out this message"},
    {"v", opt_info, nullptr, nullptr, OPT_CALL, "-v",
     "Print out the Vurdex library version number"},
    {"verbose", set_flag<&VxStream::verbose>, nullptr, nullptr, OPT_CALL, "-verbose",
     "Be more verbose than usual"},
    {"debug", opt_debug, nullptr, nullptr, OPT_CALL, "-debug",
     "Print debugging info (implies -verbose)"},
    {"hack", accept, nullptr, nullptr, OPT_CALL | OPT_HIDDEN, "-hack",
     "Enable driver-specific hack(s)"},
    {"dev", opt_dev, nullptr, nullptr, ARG_CALL, "-dev name", "Output device name"},
    {"o", opt_file_name, nullptr, nullptr, ARG_CALL, "-o name", "Output filename"},
    {"display", opt_file_name, nullptr, nullptr, ARG_CALL, "-display name",
     "X server to contact"},
    {"px", subpages<0>, nullptr, nullptr, ARG_CALL, "-px number", "Plots per page in x"},
    {"py", subpages<1>, nullptr, nullptr, ARG_CALL, "-py number", "Plots per page in y"},
    {"geometry", opt_geometry, nullptr, nullptr, ARG_CALL, "-geometry geom",
     "Window size, in pixels (e.g. -geometry 400x300)"},
    {"geo", opt_geometry, nullptr, nullptr, ARG_CALL | OPT_HIDDEN, "-geo geom",
     "Window size, in pixels (e.g. -geo 400x300)"},
    {"wplt", opt_wplt, nullptr, nullptr, ARG_CALL, "-wplt xl,yl,xr,yr",
     "Relative coordinates [0-1] of window into plot"},
    {"mar", device_window<0>, nullptr, nullptr, ARG_CALL, "-mar margin",
     "Margin space in relative coordinates (0 to 0.5, def 0)"},
    {"a", device_window<1>, nullptr, nullptr, ARG_CALL, "-a aspect",
     "Page aspect ratio (def: same as output device)"},
    {"jx", device_window<2>, nullptr, nullptr, ARG_CALL, "-jx justx",
     "Page justification in x (-0.5 to 0.5, def 0)"},
    {"jy", device_window<3>, nullptr, nullptr, ARG_CALL, "-jy justy",
     "Page justification in y (-0.5 to 0.5, def 0)"},
    {"ori", opt_ori, nullptr, nullptr, ARG_CALL, "-ori orient",
     "Plot orientation (0,1,2,3=landscape,portrait,seascape,upside-down)"},
    {"freeaspect", set_flag<&VxStream::free_aspect>, nullptr, nullptr, OPT_CALL,
     "-freeaspect", "Allow aspect ratio to adjust to orientation swaps"},
    {"portrait", set_flag<&VxStream::portrait>, nullptr, nullptr, OPT_CALL, "-portrait",
     "Sets portrait mode (both orientation and aspect ratio)"},
    {"width", opt_width, nullptr, nullptr, ARG_CALL, "-width width",
     "Sets pen width (0 <= width)"},
    {"fontfamily", opt_font_family, nullptr, nullptr, ARG_CALL, "-fontfamily name",
     "Outline font family of text (sans, serif, a fontconfig name)"},
    {"bg", opt_bg, nullptr, nullptr, ARG_CALL, "-bg color",
     "Background color (0=black, FFFFFF=white)"},
    {"ncol0", colour_map_size<0>, nullptr, nullptr, ARG_CALL, "-ncol0 n",
     "Number of colors to allocate in cmap 0 (upper bound)"},
    {"ncol1", colour_map_size<1>, nullptr, nullptr, ARG_CALL, "-ncol1 n",
     "Number of colors to allocate in cmap 1 (upper bound)"},
    {"fam", opt_fam, nullptr, nullptr, OPT_CALL, "-fam", "Create a family of output files"},
    {"fsiz", opt_fsiz, nullptr, nullptr, ARG_CALL, "-fsiz size[kKmMgG]",
     "Output family file size (e.g. -fsiz 0.5G, def MB)"},
    {"fbeg", set_int<&VxStream::family_member>, nullptr, nullptr, ARG_CALL, "-fbeg number",
     "First family member number on output"},
    {"finc", set_int<&VxStream::family_step>, nullptr, nullptr, ARG_CALL, "-finc number",
     "Increment between family members"},
    {"fflen", set_int<&VxStream::family_digits, 0, VX_OPT_MAX_FAMILY_DIGITS>, nullptr,
     nullptr, ARG_CALL, "-fflen length", "Family member number minimum field width"},
    {"nopixmap", set_flag<&VxStream::no_pixmap>, nullptr, nullptr, OPT_CALL, "-nopixmap",
     "Don't use pixmaps in X-based drivers"},
    {"db", set_flag<&VxStream::double_buffer>, nullptr, nullptr, OPT_CALL, "-db",
     "Double buffer X window output"},
    {"np", opt_np, nullptr, nullptr, OPT_CALL, "-np", "No pause between pages"},
    {"bufmax", accept_int<0>, nullptr, nullptr, ARG_CALL | OPT_HIDDEN,
     "-bufmax", "bytes sent before flushing output"},
    {"server_name", accept, nullptr, nullptr, ARG_CALL,
     "-server_name name", "Main window name of Vurdex server (tk driver)"},
    {"server_host", accept, nullptr, nullptr, ARG_CALL,
     "-server_host name", "Host to run Vurdex server on (dp driver)"},
    {"server_port", accept, nullptr, nullptr, ARG_CALL,
     "-server_port name", "Port to talk to Vurdex server on (dp driver)"},
    {"user", accept, nullptr, nullptr, ARG_CALL, "-user name",
     "User name on remote node (dp driver)"},
    {"vxserver", accept, nullptr, nullptr,
     ARG_CALL | OPT_HIDDEN, "-vxserver name", "Invoked name of Vurdex server (tk or dp driver)"},
    {"vxwindow", accept, nullptr, nullptr, ARG_CALL | OPT_HIDDEN,
     "-vxwindow name", "Name of Vurdex container window (tk or dp driver)"},
    {"tcl_cmd", accept, nullptr, nullptr, ARG_CALL | OPT_HIDDEN,
     "-tcl_cmd command", "TCL command string run at startup (note: disabled)"},
    {"auto_path", accept, nullptr, nullptr, ARG_CALL | OPT_HIDDEN,
     "-auto_path dir", "Additional directory(s) to autoload (tk or dp driver)"},
    {"tk_file", accept, nullptr, nullptr, ARG_CALL | OPT_HIDDEN,
     "-tk_file file", "file for vxserver (tk or dp driver)"},
    {"dpi", opt_dpi, nullptr, nullptr, ARG_CALL, "-dpi dpi",
     "Resolution, in dots per inch (e.g. -dpi 360x360)"},
    {"size", opt_size, nullptr, nullptr, ARG_CALL, "-size size",
     "Figure size of file devices (e.g. -size 89x60mm, 3.5x2.4in, 252x170pt)"},
    {"tight", opt_tight, nullptr, nullptr, ARG_CALL, "-tight 0|1",
     "Crop file pages to the ink and a small margin"},
    {"compression", opt_compression, nullptr, nullptr, ARG_CALL, "-compression num",
     "Sets compression level in supporting devices"},
    {"drvopt", opt_drvopt, nullptr, nullptr, ARG_CALL,
     "-drvopt option[=value][,option[=value]]*", "Driver specific options"},
    {nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr},
};

// Rows before the terminating one.
constexpr int vxP_option_count = sizeof vxP_option_table / sizeof vxP_option_table[0] - 1;

// ---- Checks of the table ----

namespace {

constexpr bool same_text(const char* a, const char* b) {
  while (*a && *a == *b) a++, b++;
  return *a == *b;
}

constexpr int processing_mode(int mode) { return mode & 0xff00; }

constexpr bool takes_arg(int mode) {
  return (mode & (OPT_TAKES_ARG | OPT_SET_INT | OPT_SET_FLOAT | OPT_SET_TEXT)) != 0;
}

constexpr bool row_ok(const VxOption& row) {
  // The syntax names the option with its dash; an argument word after it
  // means the row must take an argument.
  const char* s = row.syntax;
  if (*s++ != '-') return false;
  const char* n = row.name;
  while (*n)
    if (*s++ != *n++) return false;
  if (*s != '\0' && *s != ' ') return false;
  if (*s == ' ' && !takes_arg(row.mode)) return false;
  if (row.desc[0] == '\0') return false;
  int m = processing_mode(row.mode);
  return m == OPT_CALL || m == OPT_SET_FLAG || m == OPT_SET_INT || m == OPT_SET_FLOAT ||
         m == OPT_SET_TEXT;
}

constexpr int first_bad_row() {
  for (int i = 0; i < vxP_option_count; i++) {
    if (!row_ok(vxP_option_table[i])) return i;
    for (int j = 0; j < i; j++)
      if (same_text(vxP_option_table[i].name, vxP_option_table[j].name)) return i;
  }
  return -1;
}

// A failing row shows its position in the compiler's message.
template <int BadRow> struct OptionRowCheck {
  static_assert(BadRow == -1, "an option row disagrees with its syntax or mode");
};
template struct OptionRowCheck<first_bad_row()>;

}  // namespace

// ---- The parser ----

static const VxOption* find_option(const VxOption* table, const char* name) {
  for (const VxOption* row = table; row->name; row++)
    if (!(row->mode & OPT_DISABLED) && strcmp(row->name, name) == 0) return row;
  return nullptr;
}

// A word that begins with a dash and a letter is an option, not an
// argument; "-3" and "-.5" are arguments.
static bool is_argument(const char* word) {
  return word && !(word[0] == '-' && isalpha(static_cast<unsigned char>(word[1])));
}

static int no_variable(const VxOption* row) {
  fprintf(stderr, "ProcessOpt: no variable specified for option %s\n", row->name);
  return 1;
}

// Applies one row with its argument (null when it takes none).
static int process(const VxOption* row, const char* optarg) {
  switch (processing_mode(row->mode)) {
    case OPT_CALL: {
      if (!row->handler) {
        fprintf(stderr, "ProcessOpt: no handler specified for option %s\n", row->name);
        return 1;
      }
      // The handler gets a copy of its own, released after the call; what
      // it keeps, it copies again.
      char* copy = nullptr;
      if (optarg) {
        copy = strdup(optarg);
        if (!copy) {
          vxabort("ProcessOpt: out of memory");
          return 1;
        }
      }
      int status = row->handler(row->name, copy, row->client_data);
      free(copy);
      return status;
    }
    case OPT_SET_FLAG:
      if (!row->var) return no_variable(row);
      *static_cast<int*>(row->var) = 1;
      return 0;
    case OPT_SET_INT: {
      if (!row->var) return no_variable(row);
      int n = 0;
      if (!read_int(optarg, &n)) {
        fprintf(stderr, "?invalid %s\n", row->name);
        return 1;
      }
      *static_cast<int*>(row->var) = n;
      return 0;
    }
    case OPT_SET_FLOAT:
      if (!row->var) return no_variable(row);
      *static_cast<float*>(row->var) = static_cast<float>(read_real(optarg));
      return 0;
    case OPT_SET_TEXT:
      if (!row->var) return no_variable(row);
      *static_cast<const char**>(row->var) = optarg;
      return 0;
    default:
      fprintf(stderr, "ProcessOpt: invalid processing mode for option %s\n", row->name);
      return 1;
  }
}

int vxP_process_options(const VxOption* table, const char* opt, const char* optarg) {
  const char* words[2] = {opt, optarg};
  int status = 0;
  for (int i = 0; i < 2; i++) {
    const char* word = words[i];
    if (!word || !*word) continue;
    if (*word == '-') word++;
    const VxOption* row = find_option(table, word);
    if (!row) return 0;
    const char* arg = nullptr;
    if (takes_arg(row->mode)) {
      if (i + 1 >= 2 || !is_argument(words[i + 1])) return 1;
      arg = words[++i];
    }
    status = process(row, arg);
    if (status != 0) return status;
  }
  return status;
}

int vxSetOpt(const char* opt, const char* optarg) {
  vxP_build_device_table();
  vxP_clear_driver_options();
  int status = vxP_process_options(vxP_option_table, opt, optarg);
  // -h and -v are informational: they print what they print (nothing) and
  // return 2; ending there is the business of a program reading its own
  // command line, never of a library inside someone else's program.
  if (status != 0 && status != 2)
    fprintf(stderr, "vxSetOpt: Unrecognized option %s\n", opt ? opt : "");
  return status;
}
