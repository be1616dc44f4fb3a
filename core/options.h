// Stream options given as command-line style words ("-dev ps", "-fam"):
// one static table maps each name to a handler or a variable, and one
// quiet parser applies an option and its argument to the current stream.
#ifndef VX_CORE_OPTIONS_H
#define VX_CORE_OPTIONS_H

// Mode bits of an option row: one processing mode in the high byte, flags
// in the low byte.
enum {
  OPT_TAKES_ARG = 0x0002,  // the option consumes the following word
  OPT_HIDDEN = 0x0008,     // left out of option listings
  OPT_DISABLED = 0x0010,   // never matches
  OPT_CALL = 0x0100,       // call the handler
  OPT_SET_FLAG = 0x0200,   // store 1 in the int variable
  OPT_SET_INT = 0x0400,    // store the argument as an int; takes an argument
  OPT_SET_FLOAT = 0x0800,  // store the argument as a float; takes an argument
  OPT_SET_TEXT = 0x1000,   // store the argument pointer; takes an argument
};

// A handler returns 0 (done), 1 (error) or 2 (informational: the walk stops
// and the caller is told; a program reading its own command line may end).
using VxOptionHandler = int (*)(const char* opt, const char* optarg, void* client_data);

// One row of an option table; a table ends with a row whose name is null.
struct VxOption {
  const char* name;         // without the leading dash
  VxOptionHandler handler;  // OPT_CALL rows
  void* client_data;        // handed to the handler
  void* var;                // OPT_SET_* rows: where the value goes
  int mode;
  const char* syntax;       // e.g. "-dev name"
  const char* desc;         // one line
};

// Largest sizes the options accept besides the colour-map sizes
// (VX_MAX_COLOURS): page resolution in dots per inch, page width and height
// in pixels, digits of a family member number (a longer name cannot be a
// file name).
constexpr float VX_OPT_MAX_DPI = 10000.0f;
constexpr int VX_OPT_MAX_PIXELS = 32767;
constexpr int VX_OPT_MAX_FAMILY_DIGITS = 200;

// The built-in table, in its fixed order, ending with a null row.
extern const VxOption vxP_option_table[];

// Applies one option (with or without its dash) and its argument (may be
// null) to the current stream; 0 when accepted, 1 when refused, 2 for an
// informational option, which changes nothing. Messages go to standard
// error. It never ends the process.
int vxSetOpt(const char* opt, const char* optarg);

// The parser behind vxSetOpt, over any table: walks the two words and
// returns the status of the last option processed (2 is returned, not
// acted on).
int vxP_process_options(const VxOption* table, const char* opt, const char* optarg);

#endif  // VX_CORE_OPTIONS_H
