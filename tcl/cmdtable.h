// The plotting commands reached through a widget's `cmd` sub-command: one
// static table of commands and the dispatcher that runs them on the current
// stream.
#ifndef VX_TCL_CMDTABLE_H
#define VX_TCL_CMDTABLE_H

#include "tcl/tcl_compat.h"

#include <string>
#include <vector>

// Runs the plotting command objv[0] with its words on the current stream.
// cmdlist names the caller's own commands; they are listed before the
// table's names when objc is 0 and in the message for an unknown name.
// A library abort during the command makes it fail with the abort text.
int VxCmdDispatch(const char* cmdlist, Tcl_Interp* interp, Tcl_Size objc,
                  Tcl_Obj* const objv[]);

// Appends every command name of the table to the result, sorted by byte
// value, each after one space.
void VxListCommands(Tcl_Interp* interp);

// One usage line of a command, sub-command or option, as the manual shows
// it. A name may have several lines, one per form.
struct VxUsage {
  std::string name;
  std::string usage;
};

// The usage string of every row of the command table, in table order,
// without the blank that ends the strings of commands without words.
std::vector<VxUsage> VxCommandUsages();

// The argument codes of the words of the table's command name ("i# F F"
// for vxline, see VxCode), "own" for a command that reads its words itself,
// null for a name the table does not hold.
const char* VxCommandCodes(const char* name);

#endif  // VX_TCL_CMDTABLE_H
