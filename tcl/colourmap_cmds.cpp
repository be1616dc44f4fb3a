/*
 * Runs a plotting command for a widget: names in a small colour-map table are handled here, and
 * the rest go on to VxCmdDispatch. The colour-map procedures read or change the current stream's
 * cmap0 and cmap1 records directly. Colour words pass through the caller's VxColourReader as
 * 16-bit components, then are stored as bytes in cmap0 or as hue, lightness and saturation in
 * cmap1. A procedure that changes cmap0 then signals the driver, one that changes cmap1
 * recalculates the map, and VxStreamCmd flushes last. The named and hex colour parser behind
 * VxNamedColours also serves the Tcl command ReadColour.
 */
#include "tcl/colourmap_cmds.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/colour.h"
#include "core/driver.h"
#include "core/vxstream.h"
#include "tcl/fatal.h"
#include "tcl/words.h"

namespace {

// Returns TCL_ERROR so that a check can report and leave in one statement.
int error(Tcl_Interp* interp, const char* message) {
  Tcl_AppendResult(interp, message, nullptr);
  return TCL_ERROR;
}

// The text of word i, or null (empty) when there are fewer words.
const char* word_or_null(Tcl_Size objc, Tcl_Obj* const objv[], Tcl_Size i) {
  return i < objc ? Tcl_GetString(objv[i]) : nullptr;
}

// Used for messages: Tcl_AppendResult stops at the first null argument, so a missing word must be
// an empty string there.
const char* word_or_empty(Tcl_Size objc, Tcl_Obj* const objv[], Tcl_Size i) {
  return i < objc ? Tcl_GetString(objv[i]) : "";
}

// ---- Colour texts ----

// The first space-separated token of a word, or of the rest of a list.
struct Tokens {
  // Keeps a pointer into the text, not a copy, so the text must outlive the Tokens. Null reads as
  // an empty list.
  explicit Tokens(const char* text) : p(text ? text : "") {}
  // The next token into out; false when none is left.
  bool next(std::string* out) {
    while (*p == ' ') p++;
    // Blanks at the end give no empty token: "red  " yields "red" and then false.
    if (!*p) return false;
    size_t len = strcspn(p, " ");
    out->assign(p, len);
    p += len;
    return true;
  }
  const char* p;
};

// Leaves the reason in the interpreter's result on failure; rgb may be used only after TCL_OK.
[[nodiscard]] int parse_colour(const VxColourReader& colours, Tcl_Interp* interp,
                               const char* text, unsigned short rgb[3]) {
  if (!text) return error(interp, "color value not specified");
  if (!colours.read(colours.data, text, rgb)) {
    Tcl_AppendResult(interp, "Couldn't parse color ", text, nullptr);
    return TCL_ERROR;
  }
  return TCL_OK;
}

// The index is not checked here: callers must keep i within the stream's ncol0 entries. The colour
// is parsed before anything is stored, so a bad one leaves the entry as it was.
[[nodiscard]] int set_cmap0_entry(const VxColourReader& colours, Tcl_Interp* interp, int i,
                                  const char* text) {
  unsigned short rgb[3];
  if (parse_colour(colours, interp, text, rgb) != TCL_OK) return TCL_ERROR;
  VxStream* s = vxP_current_stream();
  // The high byte of the 16-bit component is kept: 0x8888 is stored as 0x88.
  s->cmap0[i].r = static_cast<unsigned char>(rgb[0] >> 8);
  s->cmap0[i].g = static_cast<unsigned char>(rgb[1] >> 8);
  s->cmap0[i].b = static_cast<unsigned char>(rgb[2] >> 8);
  return TCL_OK;
}

// Sets point i from its three words, any of which may be null when missing. Nothing is written to
// the point until all checks have passed, so a failure leaves it whole. Callers check i, and
// cmap1_npts is not touched.
[[nodiscard]] int set_control_point(const VxColourReader& colours, Tcl_Interp* interp, int i,
                                    const char* colour, const char* position,
                                    const char* reverse) {
  if (!colour) return error(interp, "color value not specified");
  if (!position) return error(interp, "control point position not specified");
  if (!reverse) return error(interp, "interpolation sense not specified");
  // Positions are given in percent and stored as a fraction: "25" becomes 0.25.
  float at = VxWordReal(position) / 100;
  if (!std::isfinite(at)) {
    Tcl_AppendResult(interp, "illegal control point position in cmap1: ", position, nullptr);
    return TCL_ERROR;
  }
  unsigned short rgb[3];
  if (parse_colour(colours, interp, colour, rgb) != TCL_OK) return TCL_ERROR;
  VxControlPoint& p = vxP_current_stream()->cmap1_points[i];
  // Components are cut to a byte before scaling to 0..1, so 0x80ff counts as 128 / 255, about
  // 0.502.
  vxP_rgb_to_hls((rgb[0] >> 8) / 255.0f, (rgb[1] >> 8) / 255.0f, (rgb[2] >> 8) / 255.0f, &p.h,
                 &p.l, &p.s);
  p.position = at;
  p.reverse = VxWordInt(reverse);
  return TCL_OK;
}

// Components must lie in 0..255, since a larger one would carry into its neighbour. 255, 128, 0
// gives "#ff8000".
void append_hex_colour(Tcl_Interp* interp, int r, int g, int b) {
  char text[16];
  snprintf(text, sizeof text, "#%06lx", (static_cast<unsigned long>(r) << 16) +
                                            (static_cast<unsigned long>(g) << 8) +
                                            static_cast<unsigned long>(b));
  VxAppendElement(interp, text);
}

// The format must take exactly one int and fit 31 characters once expanded.
void append_int(Tcl_Interp* interp, const char* format, int v) {
  char text[32];
  snprintf(text, sizeof text, format, v);
  VxAppendElement(interp, text);
}

// ---- The colour-map commands ----
// In these procedures objv[0] is the command's name.

using ColourProc = int (*)(const VxColourReader& colours, Tcl_Interp* interp, Tcl_Size objc,
                           Tcl_Obj* const objv[]);

// vxgcmap0
int vxgcmap0_cmd(const VxColourReader&, Tcl_Interp* interp, Tcl_Size, Tcl_Obj* const*) {
  VxStream* s = vxP_current_stream();
  append_int(interp, "%d", s->ncol0);
  // Without an allocated cmap0 the result is the count alone.
  for (int i = 0; i < s->ncol0 && s->cmap0; i++)
    append_hex_colour(interp, s->cmap0[i].r, s->cmap0[i].g, s->cmap0[i].b);
  return TCL_OK;
}

// vxgcmap1
int vxgcmap1_cmd(const VxColourReader&, Tcl_Interp* interp, Tcl_Size, Tcl_Obj* const*) {
  VxStream* s = vxP_current_stream();
  append_int(interp, "%d", s->cmap1_npts);
  // Three elements follow for each point, in the order vxscmap1 reads them: colour, position in
  // percent, reverse.
  for (int i = 0; i < s->cmap1_npts; i++) {
    const VxControlPoint& p = s->cmap1_points[i];
    float r, g, b;
    vxP_hls_to_rgb(p.h, p.l, p.s, &r, &g, &b);
    append_hex_colour(interp, vxP_component_byte(r), vxP_component_byte(g), vxP_component_byte(b));
    // Positions are finite but may lie far outside 0..1.
    double percent = std::trunc(100.0 * p.position);
    // The clamp comes before the cast because converting a double outside int's range is
    // undefined. A stored 0.255 reads back as 25.
    append_int(interp, "%02d", static_cast<int>(std::max(-1e9, std::min(1e9, percent))));
    append_int(interp, "%01d", p.reverse);
  }
  return TCL_OK;
}

// vxscmap0 n col ...
int vxscmap0_cmd(const VxColourReader& colours, Tcl_Interp* interp, Tcl_Size objc,
                 Tcl_Obj* const objv[]) {
  // A missing count reads as 0, which the range check below refuses.
  int n = objc > 1 ? VxWordInt(objv[1]) : 0;
  if (n > 16 || n < 1) {
    Tcl_AppendResult(interp, "illegal number of colors in cmap0: ", word_or_empty(objc, objv, 1),
                     nullptr);
    return TCL_ERROR;
  }
  // Resizing keeps the entries there are and gives new ones their defaults.
  vxscmap0n(n);
  int status = TCL_OK;
  // Entries without a colour word keep what the resize left: "vxscmap0 4 red blue" sets entries 0
  // and 1. Words beyond n are ignored, and a blank word ends the loop without an error.
  for (int i = 0; i < n && 2 + i < objc && status == TCL_OK; i++) {
    std::string token;
    if (!Tokens(Tcl_GetString(objv[2 + i])).next(&token)) break;
    status = set_cmap0_entry(colours, interp, i, token.c_str());
  }
  // Signalled even when a colour failed, because the resize and any earlier entries have already
  // taken effect.
  vxP_driver_state(STATE_CMAP0);
  return status;
}

// vxscmap1 n list
int vxscmap1_cmd(const VxColourReader& colours, Tcl_Interp* interp, Tcl_Size objc,
                 Tcl_Obj* const objv[]) {
  int n = objc > 1 ? VxWordInt(objv[1]) : 0;
  if (n > 32 || n < 1) {
    Tcl_AppendResult(interp, "illegal number of control points in cmap1: ",
                     word_or_empty(objc, objv, 1), nullptr);
    return TCL_ERROR;
  }
  // All the points come in one word, as a flat run of triples.
  Tokens tokens(word_or_empty(objc, objv, 2));
  int status = TCL_OK;
  std::string colour, position, reverse;
  for (int i = 0; i < n && status == TCL_OK && tokens.next(&colour); i++) {
    // Reverse is looked for only after a position was found. Missing parts go on as null, so "red
    // 0 0 blue" sets point 0 and then fails on point 1 with the missing-position message.
    bool has_position = tokens.next(&position);
    bool has_reverse = has_position && tokens.next(&reverse);
    status = set_control_point(colours, interp, i, colour.c_str(),
                               has_position ? position.c_str() : nullptr,
                               has_reverse ? reverse.c_str() : nullptr);
  }
  VxStream* s = vxP_current_stream();
  // A failure keeps the old count, though points set before it stay changed; the recalculation
  // therefore runs in both cases.
  if (status == TCL_OK) s->cmap1_npts = n;
  vxP_cmap1_calc();
  return status;
}

// vxscol0 i colour
int vxscol0_cmd(const VxColourReader& colours, Tcl_Interp* interp, Tcl_Size objc,
                Tcl_Obj* const objv[]) {
  VxStream* s = vxP_current_stream();
  // A missing word also reads as 0, a valid index, so objc is tested separately below.
  int i = objc > 1 ? VxWordInt(objv[1]) : 0;
  if (objc < 2 || i < 0 || i >= s->ncol0) {
    Tcl_AppendResult(interp, "illegal color number in cmap0: ", word_or_empty(objc, objv, 1),
                     nullptr);
    return TCL_ERROR;
  }
  int status = set_cmap0_entry(colours, interp, i, word_or_null(objc, objv, 2));
  vxP_driver_state(STATE_CMAP0);
  return status;
}

// vxscol1 i colour position reverse
int vxscol1_cmd(const VxColourReader& colours, Tcl_Interp* interp, Tcl_Size objc,
                Tcl_Obj* const objv[]) {
  VxStream* s = vxP_current_stream();
  // Index cmap1_npts itself is accepted, but setting that point does not raise the count here;
  // vxscmap1 is what sets it.
  int i = objc > 1 ? VxWordInt(objv[1]) : 0;
  // One past the points in use may be set; never past the record's room.
  if (objc < 2 || i < 0 || i > s->cmap1_npts || i >= VX_MAX_CMAP1_POINTS) {
    Tcl_AppendResult(interp, "illegal control point number in cmap1: ",
                     word_or_empty(objc, objv, 1), nullptr);
    return TCL_ERROR;
  }
  int status = set_control_point(colours, interp, i, word_or_null(objc, objv, 2),
                                 word_or_null(objc, objv, 3), word_or_null(objc, objv, 4));
  vxP_cmap1_calc();
  return status;
}

// Row order matters: it is the order of the listing and decides which command an ambiguous
// abbreviation selects.
struct ColourMapCommand {
  const char* name;
  const char* usage;  // for the manual
  ColourProc proc;
};

// Matched by the third character and then as a prefix of the name.
const ColourMapCommand colour_map_commands[] = {
    {"vxgcmap0", "vxgcmap0", vxgcmap0_cmd},
    {"vxgcmap1", "vxgcmap1", vxgcmap1_cmd},
    {"vxscmap0", "vxscmap0 ncol0 colour ?colour ...?", vxscmap0_cmd},
    {"vxscmap1", "vxscmap1 npts {colour position reverse ?colour position reverse ...?}",
     vxscmap1_cmd},
    {"vxscol0", "vxscol0 icol0 colour", vxscol0_cmd},
    {"vxscol1", "vxscol1 i colour position reverse", vxscol1_cmd},
};

// "vxgcmap0 vxgcmap1 ...": the colour-map names in the listing of `cmd`.
const char* colour_map_list() {
  // Made once, by whichever thread lists first.
  static const std::string list = [] {
    std::string names;
    for (const ColourMapCommand& c : colour_map_commands) {
      if (!names.empty()) names += ' ';
      names += c.name;
    }
    return names;
  }();
  // The pointer stays valid because the string is static and is not changed after it is built.
  return list.c_str();
}

// Accepts abbreviations of three characters or more, and the first matching row wins: "vxs"
// selects vxscmap0, "vxscol" selects vxscol0. A name longer than the row's does not match. Such
// abbreviations are taken here before the dispatcher sees them.
const ColourMapCommand* find_colour_map_command(const char* name) {
  if (strlen(name) < 3) return nullptr;
  for (const ColourMapCommand& c : colour_map_commands)
    if (name[2] == c.name[2] && strncmp(name, c.name, strlen(name)) == 0) return &c;
  return nullptr;
}

// ---- Colour names ----

struct ColourName {
  const char* name;
  unsigned char r, g, b;
};

// Must be sorted by strcmp with names in lower case, since VxReadColour does a binary search with
// a lowered key.
const ColourName colour_names[] = {
#include "tcl/colournames.inc"
};

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// #rgb .. #rrrrggggbbbb.
bool read_hex(const char* text, VxHexDigits scale, unsigned short rgb[3]) {
  size_t n = strlen(text);
  // Leaves 3, 6, 9 or 12 digits, which is one to four for each component.
  if (n == 0 || n % 3 != 0 || n > 12) return false;
  size_t digits = n / 3;
  for (int k = 0; k < 3; k++) {
    unsigned v = 0;
    for (size_t i = 0; i < digits; i++) {
      int d = hex_digit(text[k * digits + i]);
      // Earlier components may already be written at this point, so rgb counts only when true is
      // returned.
      if (d < 0) return false;
      v = (v << 4) | static_cast<unsigned>(d);
    }
    unsigned full = (1u << (4 * digits)) - 1;
    // SCALED maps the largest value to 65535, the other mode puts the digits in the top bits: "8"
    // gives 0x8888 or 0x8000. With four digits the product is at most 65535 * 65535, which still
    // fits 32 unsigned bits.
    rgb[k] = static_cast<unsigned short>(scale == VxHexDigits::SCALED ? v * 65535u / full
                                                                     : v << (4 * (4 - digits)));
  }
  return true;
}

// Adapts VxReadColour to the reader's signature; the data pointer is not needed. Short hex colours
// are not stretched here, so "#f00" has red 0xf000 and is stored in cmap0 as 240.
bool read_named(void*, const char* text, unsigned short rgb[3]) {
  return VxReadColour(text, VxHexDigits::HIGH_BITS, rgb);
}

// vurdex::ReadColour colour
int read_colour_cmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc != 2) {
    Tcl_WrongNumArgs(interp, 1, objv, "colour");
    return TCL_ERROR;
  }
  unsigned short rgb[3];
  const char* text = Tcl_GetString(objv[1]);
  if (!VxReadColour(text, VxHexDigits::SCALED, rgb)) {
    Tcl_AppendResult(interp, "unknown color name \"", text, "\"", nullptr);
    return TCL_ERROR;
  }
  // The low byte is replaced by a copy of the high one: 0x1234 comes out as 0x1212.
  Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
  // As a true-colour display holds it: one byte a component, repeated.
  for (unsigned short c : {rgb[0], rgb[1], rgb[2]})
    Tcl_ListObjAppendElement(nullptr, list, Tcl_NewIntObj((c >> 8) * 257));
  Tcl_SetObjResult(interp, list);
  return TCL_OK;
}

}  // namespace

// A leading '#' selects hex digits; other text is looked up as a name, ignoring case but not
// blanks. Null, an unknown name or malformed hex gives false.
bool VxReadColour(const char* text, VxHexDigits digits, unsigned short rgb[3]) {
  if (!text) return false;
  if (text[0] == '#') return read_hex(text + 1, digits, rgb);
  std::string key(text);
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const ColourName* end = colour_names + sizeof colour_names / sizeof colour_names[0];
  const ColourName* at = std::lower_bound(
      colour_names, end, key,
      [](const ColourName& a, const std::string& k) { return strcmp(a.name, k.c_str()) < 0; });
  // lower_bound finds the first name not less than the key, which may be a different name, so
  // equality is still checked.
  if (at == end || key != at->name) return false;
  // X gives a database colour's bytes as full 16-bit values.
  rgb[0] = static_cast<unsigned short>(at->r * 257);
  rgb[1] = static_cast<unsigned short>(at->g * 257);
  rgb[2] = static_cast<unsigned short>(at->b * 257);
  return true;
}

VxColourReader VxNamedColours() { return {read_named, nullptr}; }

// With no words it lists the command names and returns without a flush. Otherwise the flush
// follows whether the command succeeded or not, and the command's own status is returned.
int VxStreamCmd(const VxColourReader& colours, Tcl_Interp* interp, Tcl_Size objc,
                Tcl_Obj* const objv[]) {
  if (objc == 0) return VxCmdDispatch(colour_map_list(), interp, 0, objv);
  int status;
  if (const ColourMapCommand* c = find_colour_map_command(Tcl_GetString(objv[0])))
    status = c->proc(colours, interp, objc, objv);
  else
    status = VxCmdDispatch(colour_map_list(), interp, objc, objv);
  vxflush();
  return status;
}

// vurdex::CommandWords name: the argument codes of the words of the command
// `cmd` runs for name, as VxCommandCodes gives them; "own" for the
// colour-map commands, which read their words themselves. Lets another
// language's binding tell, from the tables, which words are matrices of
// which type and which are returned values.
static int command_words_cmd(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const* objv) {
  if (objc != 2) {
    Tcl_WrongNumArgs(interp, 1, objv, "name");
    return TCL_ERROR;
  }
  const char* name = Tcl_GetString(objv[1]);
  // The lookup is the one VxStreamCmd uses, so an abbreviation such as "vxsc" also answers "own".
  const char* codes = find_colour_map_command(name) ? "own" : VxCommandCodes(name);
  if (!codes) {
    Tcl_AppendResult(interp, "no plotting command \"", name, "\"", nullptr);
    return TCL_ERROR;
  }
  Tcl_SetObjResult(interp, Tcl_NewStringObj(codes, -1));
  return TCL_OK;
}

// Copies the rows in table order, so the caller owns the strings.
std::vector<VxUsage> VxColourMapUsages() {
  std::vector<VxUsage> out;
  for (const ColourMapCommand& c : colour_map_commands) out.push_back({c.name, c.usage});
  return out;
}

// Neither command uses client data, hence the null pointers. Calling this again on the same
// interpreter replaces both commands.
int VxColourSetup(Tcl_Interp* interp) {
  Tcl_CreateObjCommand(interp, "::vurdex::ReadColour", VxGuardedObjCmd<read_colour_cmd>, nullptr,
                       nullptr);
  Tcl_CreateObjCommand(interp, "::vurdex::CommandWords", VxGuardedObjCmd<command_words_cmd>,
                       nullptr, nullptr);
  return TCL_OK;
}
