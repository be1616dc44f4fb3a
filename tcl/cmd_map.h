// The map commands of the plotting-command table: vxmap and vxmeridians.
#ifndef VX_TCL_CMD_MAP_H
#define VX_TCL_CMD_MAP_H

#include <tcl.h>

// vxmap type projection minlong maxlong minlat maxlat
int vxP_map_cmd(ClientData cd, Tcl_Interp* interp, int argc, const char** argv);
// vxmeridians projection dlong dlat minlong maxlong minlat maxlat
int vxP_meridians_cmd(ClientData cd, Tcl_Interp* interp, int argc, const char** argv);

#endif  // VX_TCL_CMD_MAP_H
