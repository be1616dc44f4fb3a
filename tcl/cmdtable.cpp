// The plotting-command table: one row per command. Adding a command is
// adding its row; the checks at the end hold every row against the
// prototype of its operation.
#include "tcl/cmdtable.h"

#include "core/colour.h"
#include "core/coords.h"
#include "core/driver.h"
#include "core/files.h"
#include "core/page.h"
#include "core/transform.h"
#include "core/vxstream.h"
#include "draw/annotate.h"
#include "draw/axes.h"
#include "draw/box3.h"
#include "draw/contour.h"
#include "draw/fill.h"
#include "draw/hershey.h"
#include "draw/hist.h"
#include "draw/line.h"
#include "draw/plot3d.h"
#include "draw/surf3d.h"
#include "tcl/cmd_contour.h"
#include "tcl/cmd_map.h"
#include "tcl/cmd_plot3d.h"
#include "tcl/cmd_text.h"
#include "tcl/cmdtable_p.h"

// Argument codes: see VxCode. Counts ("i#") are held against the matrices of
// their row before the library is called.
constexpr VxCmdRow vxP_cmd_table[] = {
    // name        usage                                     words  codes  operation
    {"loopback", "loopback cmd ?options?", VX_ARGS_OWN, "", {}, nullptr, vxP_loopback_cmd},
    {"plot3d", VX_PLOT3D_USAGE, VX_ARGS_OWN, "", {}, nullptr, vxP_plot3d_cmd},
    {"vx_setcontlabelformat", "vx_setcontlabelformat lexp sigprec", VX_ARGS_FIXED, "i i",
     vx_op<vx_setcontlabelformat>},
    {"vx_setcontlabelparam", "vx_setcontlabelparam offset size spacing active", VX_ARGS_FIXED,
     "r r r i", vx_op<vx_setcontlabelparam>},
    {"vxadv", "vxadv page", VX_ARGS_ANY, "i", vx_op<vxadv>},
    {"vxaxes", "vxaxes x0 y0 xopt xtick nxsub yopt ytick nysub", VX_ARGS_FIXED,
     "r r s r i s r i", vx_op<vxaxes>},
    {"vxbin", "vxbin nbin x y center", VX_ARGS_FIXED, "i# F F i", vx_op<vxbin>},
    {"vxbop", "vxbop ", VX_ARGS_FIXED, "", vx_op<vxbop>},
    {"vxbox", "vxbox xopt xtick nxsub yopt ytick nysub", VX_ARGS_FIXED, "s r i s r i",
     vx_op<vxbox>},
    {"vxbox3",
     "vxbox3 xopt xlabel xtick nsubx yopt ylabel ytick nsuby zopt zlabel ztick nsubz",
     VX_ARGS_FIXED, "s s r i s s r i s s r i", vx_op<vxbox3>},
    {"vxcol0", "vxcol0 icol0", VX_ARGS_FIXED, "i", vx_op<vxcol0>},
    {"vxcol", "vxcol0 icol0", VX_ARGS_FIXED, "i", vx_op<vxcol0>},
    {"vxcol1", "vxcol1 col1", VX_ARGS_FIXED, "r", vx_op<vxcol1>},
    {"vxcont", "vxcont f ?kx lx ky ly? clev ?transform xg yg? ?wrap?", VX_ARGS_OWN, "", {},
     nullptr, vxP_cont_cmd},
    {"vxdid2pc", "vxdid2pc ?xmin ymin xmax ymax?", VX_ARGS_OR_NONE, "io%f io%f io%f io%f",
     vx_op<vxdid2pc>, "0 0 1 1"},
    {"vxdip2dc", "vxdip2dc ?xmin ymin xmax ymax?", VX_ARGS_OR_NONE, "io%f io%f io%f io%f",
     vx_op<vxdip2dc>, "0 0 1 1"},
    {"vxend", "vxend ", VX_ARGS_FIXED, "", vx_op<vxend>},
    {"vxend1", "vxend1 ", VX_ARGS_FIXED, "", vx_op<vxend1>},
    {"vxenv", "vxenv xmin xmax ymin ymax just axis", VX_ARGS_FIXED, "r r r r i i",
     vx_op<vxenv>},
    {"vxeop", "vxeop ", VX_ARGS_FIXED, "", vx_op<vxeop>},
    {"vxerrx", "vxerrx n xmin xmax y", VX_ARGS_FIXED, "i# F F F", vx_op<vxerrx>},
    {"vxerry", "vxerry n x ymin ymax", VX_ARGS_FIXED, "i# F F F", vx_op<vxerry>},
    {"vxfamadv", "vxfamadv ", VX_ARGS_FIXED, "", vx_op<vxfamadv>},
    {"vxfill", "vxfill n x y", VX_ARGS_FIXED, "i# F F", vx_op<vxfill>},
    {"vxflush", "vxflush ", VX_ARGS_FIXED, "", vx_op<vxflush>},
    {"vxfont", "vxfont ifont", VX_ARGS_FIXED, "i", vx_op<vxfont>},
    {"vxfontld", "vxfontld fnt", VX_ARGS_FIXED, "i", vx_op<vxfontld>},
    {"vxgchr", "vxgchr ?def ht?", VX_ARGS_OR_NONE, "o%f o%f", vx_op<vxgchr>},
    {"vxgcol0", "vxgcol0 ?icol0 r g b?", VX_ARGS_OR_NONE, "i o%d o%d o%d", vx_op<vxgcol0>},
    {"vxgcolbg", "vxgcolbg ?r g b?", VX_ARGS_OR_NONE, "o%d o%d o%d", vx_op<vxgcolbg>},
    {"vxgdev", "vxgdev ?devnam?", VX_ARGS_OR_NONE, "ot", vx_op<vxgdev>},
    {"vxgdidev", "vxgdidev ?mar aspect jx jy?", VX_ARGS_OR_NONE, "o%f o%f o%f o%f",
     vx_op<vxgdidev>},
    {"vxgdiori", "vxgdiori ?rot?", VX_ARGS_OR_NONE, "o%f", vx_op<vxgdiori>},
    {"vxgdiplt", "vxgdiplt ?xmin ymin xmax ymax?", VX_ARGS_OR_NONE, "o%f o%f o%f o%f",
     vx_op<vxgdiplt>},
    {"vxgesc", "vxgesc ?esc?", VX_ARGS_OR_NONE, "o%c", vx_op<vxgesc>},
    {"vxgfam", "vxgfam ?fam num bmax?", VX_ARGS_OR_NONE, "o%d o%d o%d", vx_op<vxgfam>},
    {"vxgfnam", "vxgfnam ?fnam?", VX_ARGS_OR_NONE, "ot", vx_op<vxgfnam>},
    {"vxgfontfam", "vxgfontfam ?family?", VX_ARGS_OR_NONE, "ot", vx_op<vxgfontfam>},
    {"vxglevel", "vxglevel ?level?", VX_ARGS_OR_NONE, "o%d", vx_op<vxglevel>},
    {"vxgpage", "vxgpage ?xp yp xleng yleng xoff yoff?", VX_ARGS_OR_NONE,
     "o%f o%f o%d o%d o%d o%d", vx_op<vxgpage>},
    {"vxgra", "vxgra ", VX_ARGS_FIXED, "", vx_op<vxgra>},
    {"vxgspa", "vxgspa ?xmin xmax ymin ymax?", VX_ARGS_OR_NONE, "o%f o%f o%f o%f",
     vx_op<vxgspa>},
    {"vxgstrm", "vxgstrm ?strm?", VX_ARGS_OR_NONE, "o%d", vx_op<vxgstrm>},
    {"vxgtext", "vxgtext text", VX_ARGS_OWN, "", {}, nullptr, vxP_gtext_cmd},
    {"vxgver", "vxgver ?ver?", VX_ARGS_OR_NONE, "ot", vx_op<vxgver>},
    {"vxgxax", "vxgxax ?digmax digits?", VX_ARGS_OR_NONE, "o%d o%d", vx_op<vxgxax>},
    {"vxgyax", "vxgyax ?digmax digits?", VX_ARGS_OR_NONE, "o%d o%d", vx_op<vxgyax>},
    {"vxgzax", "vxgzax ?digmax digits?", VX_ARGS_OR_NONE, "o%d o%d", vx_op<vxgzax>},
    {"vxhist", "vxhist n data datmin datmax nbin oldwin", VX_ARGS_FIXED, "i# F r r i i",
     vx_op<vxhist>},
    {"vxhls", "vxhls h l s", VX_ARGS_FIXED, "r r r", vx_op<vxhls>},
    {"vxinit", "vxinit ", VX_ARGS_FIXED, "", vx_op<vxinit>},
    {"vxjoin", "vxjoin x1 y1 x2 y2", VX_ARGS_FIXED, "r r r r", vx_op<vxjoin>},
    {"vxlab", "vxlab xlabel ylabel tlabel", VX_ARGS_FIXED, "s s s", vx_op<vxlab>},
    {"vxlightsource", "vxlightsource x y z", VX_ARGS_FIXED, "r r r", vx_op<vxlightsource>},
    {"vxline", "vxline n x y", VX_ARGS_FIXED, "i# F F", vx_op<vxline>},
    {"vxline3", "vxline3 n x y z", VX_ARGS_FIXED, "i# F F F", vx_op<vxline3>},
    {"vxlsty", "vxlsty lin", VX_ARGS_FIXED, "i", vx_op<vxlsty>},
    {"vxmap", "vxmap type projection minlong maxlong minlat maxlat", VX_ARGS_OWN, "", {},
     nullptr, vxP_map_cmd},
    {"vxmeridians", "vxmeridians projection dlong dlat minlong maxlong minlat maxlat",
     VX_ARGS_OWN, "", {}, nullptr, vxP_meridians_cmd},
    {"vxmesh", VX_MESH_USAGE, VX_ARGS_OWN, "", {}, nullptr, vxP_mesh_cmd},
    {"vxmkstrm", "vxmkstrm ?strm?", VX_ARGS_OR_NONE, "o%d", vx_op<vxmkstrm>},
    {"vxmtex", "vxmtex side disp pos just text", VX_ARGS_FIXED, "s r r r s", vx_op<vxmtex>},
    {"vxpat", "vxpat nlin inc del", VX_ARGS_FIXED, "i# I I", vx_op<vxpat>},
    {"vxpoin", "vxpoin n x y code", VX_ARGS_FIXED, "i# F F i", vx_op<vxpoin>},
    {"vxpoin3", "vxpoin3 n x y z code", VX_ARGS_FIXED, "i# F F F i", vx_op<vxpoin3>},
    {"vxpoly3", "vxpoly3 n x y z draw ifcc", VX_ARGS_FIXED, "i# F F F I-1 i", vx_op<vxpoly3>},
    {"vxprec", "vxprec setp prec", VX_ARGS_FIXED, "i i", vx_op<vxprec>},
    {"vxpsty", "vxpsty patt", VX_ARGS_FIXED, "i", vx_op<vxpsty>},
    {"vxptex", "vxptex x y dx dy just text", VX_ARGS_FIXED, "r r r r r s", vx_op<vxptex>},
    {"vxreplot", "vxreplot ", VX_ARGS_FIXED, "", vx_op<vxreplot>},
    {"vxrgb", "vxrgb r g b", VX_ARGS_FIXED, "r r r", vx_op<vxrgb>},
    {"vxrgb1", "vxrgb1 r g b", VX_ARGS_FIXED, "i i i", vx_op<vxrgb1>},
    {"vxschr", "vxschr def scale", VX_ARGS_FIXED, "r r", vx_op<vxschr>},
    {"vxscmap0", "vxscmap0 r g b ncol0", VX_ARGS_FIXED, "I I I i#", vx_op<vxscmap0>},
    {"vxscmap0n", "vxscmap0n ncol0", VX_ARGS_FIXED, "i", vx_op<vxscmap0n>},
    {"vxscmap1", "vxscmap1 r g b ncol1", VX_ARGS_FIXED, "I I I i#", vx_op<vxscmap1>},
    {"vxscmap1l", "vxscmap1l itype npts intensity coord1 coord2 coord3 rev", VX_ARGS_FIXED,
     "i i# F F F F I?", vx_op<vxscmap1l>},
    {"vxscmap1n", "vxscmap1n ncol1", VX_ARGS_FIXED, "i", vx_op<vxscmap1n>},
    {"vxscmap1name", "vxscmap1name name rev", VX_ARGS_FIXED, "s i", vx_op<vxscmap1name>},
    {"vxscol0", "vxscol0 icol0 r g b", VX_ARGS_FIXED, "i i i i", vx_op<vxscol0>},
    {"vxscolbg", "vxscolbg r g b", VX_ARGS_FIXED, "i i i", vx_op<vxscolbg>},
    {"vxscolor", "vxscolor color", VX_ARGS_FIXED, "i", vx_op<vxscolor>},
    {"vxsdev", "vxsdev devnam", VX_ARGS_FIXED, "s", vx_op<vxsdev>},
    {"vxsdidev", "vxsdidev mar aspect jx jy", VX_ARGS_FIXED, "r r r r", vx_op<vxsdidev>},
    {"vxsdimap", "vxsdimap dimxmin dimxmax dimymin dimymax dimxpmm dimypmm", VX_ARGS_FIXED,
     "i i i i r r", vx_op<vxsdimap>},
    {"vxsdiori", "vxsdiori rot", VX_ARGS_FIXED, "r", vx_op<vxsdiori>},
    {"vxsdiplt", "vxsdiplt xmin ymin xmax ymax", VX_ARGS_FIXED, "r r r r", vx_op<vxsdiplt>},
    {"vxsdiplz", "vxsdiplz xmin ymin xmax ymax", VX_ARGS_FIXED, "r r r r", vx_op<vxsdiplz>},
    {"vxsesc", "vxsesc esc", VX_ARGS_FIXED, "c", vx_op<vxsesc>},
    {"vxsetopt", "vxsetopt option ?argument?", VX_ARGS_OWN, "", {}, nullptr, vxP_setopt_cmd},
    {"vxsfam", "vxsfam fam num bmax", VX_ARGS_FIXED, "i i i", vx_op<vxsfam>},
    {"vxsfnam", "vxsfnam fnam", VX_ARGS_FIXED, "s", vx_op<vxsfnam>},
    {"vxsfontfam", "vxsfontfam family", VX_ARGS_FIXED, "s", vx_op<vxsfontfam>},
    {"vxshade",
     "vxshade z xmin xmax ymin ymax sh_min sh_max sh_cmap sh_color sh_width min_color "
     "min_width max_color max_width rect ?transform xg yg? ?wrap?",
     VX_ARGS_OWN, "", {}, nullptr, vxP_shade_cmd},
    {"vxshades",
     "vxshades z xmin xmax ymin ymax clevel fill_width cont_color cont_width rect "
     "?transform xg yg? ?wrap?",
     VX_ARGS_OWN, "", {}, nullptr, vxP_shades_cmd},
    {"vxsmaj", "vxsmaj def scale", VX_ARGS_FIXED, "r r", vx_op<vxsmaj>},
    {"vxsmin", "vxsmin def scale", VX_ARGS_FIXED, "r r", vx_op<vxsmin>},
    {"vxsori", "vxsori ori", VX_ARGS_FIXED, "i", vx_op<vxsori>},
    {"vxspage", "vxspage xp yp xleng yleng xoff yoff", VX_ARGS_FIXED, "r r i i i i",
     vx_op<vxspage>},
    {"vxspause", "vxspause paus", VX_ARGS_FIXED, "i", vx_op<vxspause>},
    {"vxsstrm", "vxsstrm strm", VX_ARGS_FIXED, "i", vx_op<vxsstrm>},
    {"vxssub", "vxssub nx ny", VX_ARGS_FIXED, "i i", vx_op<vxssub>},
    {"vxssym", "vxssym def scale", VX_ARGS_FIXED, "r r", vx_op<vxssym>},
    {"vxstyl", "vxstyl nms mark space", VX_ARGS_FIXED, "i# I I", vx_op<vxstyl>},
    {"vxsurf3d", VX_SURF3D_USAGE, VX_ARGS_OWN, "", {}, nullptr, vxP_surf3d_cmd},
    {"vxsvpa", "vxsvpa xmin xmax ymin ymax", VX_ARGS_FIXED, "r r r r", vx_op<vxsvpa>},
    {"vxsxax", "vxsxax digmax digits", VX_ARGS_FIXED, "i i", vx_op<vxsxax>},
    {"vxsyax", "vxsyax digmax digits", VX_ARGS_ANY, "i i", vx_op<vxsyax>},
    {"vxsym", "vxsym n x y code", VX_ARGS_FIXED, "i# F F i", vx_op<vxsym>},
    {"vxszax", "vxszax digmax digits", VX_ARGS_FIXED, "i i", vx_op<vxszax>},
    {"vxtext", "vxtext ", VX_ARGS_FIXED, "", vx_op<vxtext>},
    {"vxvasp", "vxvasp aspect", VX_ARGS_FIXED, "r", vx_op<vxvasp>},
    {"vxvpas", "vxvpas xmin xmax ymin ymax aspect", VX_ARGS_FIXED, "r r r r r", vx_op<vxvpas>},
    {"vxvpor", "vxvpor xmin xmax ymin ymax", VX_ARGS_FIXED, "r r r r", vx_op<vxvpor>},
    {"vxvsta", "vxvsta ", VX_ARGS_FIXED, "", vx_op<vxvsta>},
    {"vxw3d", "vxw3d basex basey height xmin0 xmax0 ymin0 ymax0 zmin0 zmax0 alt az",
     VX_ARGS_FIXED, "r r r r r r r r r r r", vx_op<vxw3d>},
    {"vxwid", "vxwid width", VX_ARGS_FIXED, "i", vx_op<vxwid>},
    {"vxwind", "vxwind xmin xmax ymin ymax", VX_ARGS_FIXED, "r r r r", vx_op<vxwind>},
    {"vxxormod", "vxxormod ?mod st?", VX_ARGS_OR_NONE, "i o%d", vx_op<vxxormod>},
};

// Taken from the initialiser, so a new row is counted, and checked below, without a number to keep
// in step.
constexpr int vxP_cmd_count = sizeof vxP_cmd_table / sizeof vxP_cmd_table[0];

// ---- Checks of the table ----

namespace {

// Written out by hand because the checks run while compiling, where the C string functions cannot
// be relied on as constant expressions. The loop stops at the first difference or at the end of a,
// so neither text is read past its terminator.
constexpr bool same_text(const char* a, const char* b) {
  while (*a && *a == *b) a++, b++;
  // Equal only if both texts ended together. For "vxcol" and "vxcol0" the loop stops at the end of
  // the first, and its terminator differs from '0', so a name that merely begins another is not
  // taken for a duplicate.
  return *a == *b;
}

// Words of the usage string after the command name ("vxbop " has none).
constexpr int usage_words(const char* usage) {
  // Counts blank-separated words and ignores the question marks that show optional ones. In
  // "vxgchr ?def ht?" the name is passed over, then "def" and "ht?" are counted, which gives 2, as
  // many as the codes "o%f o%f" of that row.
  int n = 0;
  // Passes over whatever the usage has as its first word, not the row's name, since the two can
  // differ: the row vxcol quotes the usage of vxcol0.
  const char* p = usage;
  while (*p && *p != ' ') p++;
  // Each round skips blanks and opening question marks, then takes one word up to the next blank.
  // A closing question mark is swallowed as part of the word before it, so it adds nothing to the
  // count.
  while (*p) {
    while (*p == ' ' || *p == '?') p++;
    // The end has to be tested again after the skipping: "vxbop " still has its trailing blank
    // when the round begins, and without this test it would count as one word instead of none.
    if (!*p) break;
    n++;
    while (*p && *p != ' ') p++;
  }
  return n;
}

// True when the text begins with all of the prefix; what follows the prefix is not looked at. A
// text shorter than the prefix fails at its own terminator, which differs from the prefix
// character there, so nothing beyond it is read.
constexpr bool starts_with(const char* text, const char* prefix) {
  while (*prefix)
    if (*text++ != *prefix++) return false;
  return true;
}

// Tests one row from the cheapest rule to the most detailed and gives a plain yes or no, so the
// compiler's message tells which row failed but not which rule. When a new row is refused, go
// through the returns in order: usage against name, codes against operation, number of words, then
// the rules on counts, matrices and outputs.
constexpr bool row_ok(const VxCmdRow& row) {
  // A prefix is enough here, not a whole word. The row vxcol depends on this: its usage is "vxcol0
  // icol0", which begins with "vxcol" though its first word is longer. Rows of the VX_ARGS_OWN
  // kind are held to this rule too, and it is the only one in this function that applies to them,
  // because their codes are empty and their own function reads the words.
  if (!starts_with(row.usage, row.name)) return false;
  // (Pointers are not compared with null here: with the sanitizers on that
  // is not a constant expression.)
  if (row.words == VX_ARGS_OWN) return true;
  // Splits the code string into one entry per argument: "i# F F i" of vxpoin gives four, to match
  // "n x y code". A negative n marks a string that could not be parsed, so it is tested before
  // anything else in the result is used.
  VxCodeList codes = vx_parse_codes(row.codes);
  // The kinds spelled by the codes must be the same text as the kinds of the operation. Changing a
  // library prototype therefore stops the build here until the codes of its row follow.
  if (codes.n < 0 || !same_text(codes.kind, row.op.kinds)) return false;
  // Keeps the usage text and the codes at the same number of arguments: "vxline n x y" has 3 words
  // and "i# F F" has 3 codes. Only the number is compared, so two names swapped in a usage string
  // go unnoticed.
  if (usage_words(row.usage) != codes.n) return false;
  // Tallies for the two rules that concern the row as a whole. For vxline they end as 1 count, 2
  // matrices and 0 outputs, which passes. Codes such as "i# i" would give 1 count and 0 matrices
  // and be refused, as would "F F" with no count to size them.
  int counts = 0, matrices = 0, outputs = 0;
  for (int k = 0; k < codes.n; k++) {
    VxCode c = codes.code[k];
    // The tests yield true or false, which add 1 or 0. A count is tallied apart from a plain
    // integer because it is the one argument the matrices of the row are measured against.
    counts += c == VX_CODE_COUNT;
    matrices += vx_is_matrix(c);
    // The last return reads this tally in both directions: a row with outputs must be
    // VX_ARGS_OR_NONE, and a row of that kind must have at least one. So vxgcol0, with "i o%d o%d
    // o%d", qualifies through its 3 outputs although its first argument is only an input.
    outputs += vx_is_output(c);
    // Words that may be missing must have a harmless stand-in.
    bool scalar = c == VX_CODE_INT || c == VX_CODE_REAL || c == VX_CODE_CHAR || vx_is_output(c);
    // Applies to VX_ARGS_ANY and VX_ARGS_OR_NONE alike. Text, matrices and counts are refused in
    // such rows, so vxadv may leave out its "i", while a command taking an "s" has to be
    // VX_ARGS_FIXED or read its own words.
    if (row.words != VX_ARGS_FIXED && !scalar) return false;
  }
  // Every matrix is sized by exactly one count, and a count sizes something.
  if ((matrices > 0) != (counts == 1) || counts > 1) return false;
  // Only commands that return values accept the empty form.
  return (row.words == VX_ARGS_OR_NONE) == (outputs > 0);
}

// The position of the first row that fails its checks, or -1.
constexpr int first_bad_row() {
  // Goes through the table in order and stops at the first failure, so with several bad rows the
  // build reports them one at a time, each after the one before it is mended.
  for (int i = 0; i < vxP_cmd_count; i++) {
    if (!row_ok(vxP_cmd_table[i])) return i;
    // Compares the name with the rows above only, which meets each pair once and blames the later
    // of two equal names. VX_ARGS_OWN rows are included, since a name has to be unique however its
    // words are read.
    for (int j = 0; j < i; j++)
      if (same_text(vxP_cmd_table[i].name, vxP_cmd_table[j].name)) return i;
  }
  // Minus one because 0 is a real position, that of loopback.
  return -1;
}

// A failing row shows its position in the compiler's message, as the
// argument of RowCheck.
template <int BadRow> struct RowCheck {
  // The condition depends on the template argument, so it is judged only when the template is
  // instantiated with a number. Positions start at 0: a fault in the row of vxadv would appear as
  // RowCheck<4>.
  static_assert(BadRow == -1, "a command row disagrees with its operation or usage");
};
// This explicit instantiation is what makes the compiler run the checks. Nothing else uses
// RowCheck, so without this line a wrong row would compile unnoticed. It costs nothing when the
// program runs.
template struct RowCheck<first_bad_row()>;

}  // namespace
