// The 3-D surface commands of the plotting-command table.
#ifndef VX_TCL_CMD_PLOT3D_H
#define VX_TCL_CMD_PLOT3D_H

#include "tcl/tcl_compat.h"

// Their full forms, quoted by their "wrong # args" messages.
constexpr const char* VX_MESH_USAGE = "vxmesh x y z nx ny opt";
constexpr const char* VX_PLOT3D_USAGE = "plot3d x y z nx ny opt side";
constexpr const char* VX_SURF3D_USAGE = "vxsurf3d x y z nx ny opt clevel nlevel";

// vxmesh x y z nx ny opt, or x y z opt
int vxP_mesh_cmd(Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]);
// plot3d x y z nx ny opt side, or x y z opt side
int vxP_plot3d_cmd(Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]);
// vxsurf3d x y z nx ny opt clevel nlevel, or x y z nx ny opt clevel, or
//          x y z nx ny opt, or x y z opt
int vxP_surf3d_cmd(Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]);

#endif  // VX_TCL_CMD_PLOT3D_H
