// The map commands of the plotting-command table: vxmap and vxmeridians.
#ifndef VX_TCL_CMD_MAP_H
#define VX_TCL_CMD_MAP_H

#include "tcl/tcl_compat.h"

// vxmap type projection minlong maxlong minlat maxlat
int vxP_map_cmd(Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]);
// vxmeridians projection dlong dlat minlong maxlong minlat maxlat
int vxP_meridians_cmd(Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]);

#endif  // VX_TCL_CMD_MAP_H
