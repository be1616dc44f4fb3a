// vxsetopt option ?argument?: one stream option through the command table.
#include <tcl.h>

#include "core/driver.h"
#include "core/options.h"
#include "tcl/cmdtable_p.h"

int vxP_setopt_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv) {
  if (argc < 2 || argc > 3) {
    Tcl_AppendResult(interp, "wrong # args: should be \"", argv[0], " option ?argument?\"",
                     nullptr);
    return TCL_ERROR;
  }
  // The parser's status is not the command's: a refused option has said
  // why on standard error, and the command goes on.
  (void)vxSetOpt(argv[1], argc == 3 ? argv[2] : nullptr);
  vxflush();
  return TCL_OK;
}
