// The 3-D surface commands of the plotting-command table.
#ifndef VX_TCL_CMD_PLOT3D_H
#define VX_TCL_CMD_PLOT3D_H

#include <tcl.h>

// Their full forms, quoted by their "wrong # args" messages.
constexpr const char* VX_MESH_USAGE = "vxmesh x y z nx ny opt";
constexpr const char* VX_PLOT3D_USAGE = "plot3d x y z nx ny opt side";
constexpr const char* VX_SURF3D_USAGE = "vxsurf3d x y z nx ny opt clevel nlevel";

// vxmesh x y z nx ny opt, or x y z opt
int vxP_mesh_cmd(ClientData cd, Tcl_Interp* interp, int argc, const char** argv);
// plot3d x y z nx ny opt side, or x y z opt side
int vxP_plot3d_cmd(ClientData cd, Tcl_Interp* interp, int argc, const char** argv);
// vxsurf3d x y z nx ny opt clevel nlevel, or x y z nx ny opt clevel, or
//          x y z nx ny opt, or x y z opt
int vxP_surf3d_cmd(ClientData cd, Tcl_Interp* interp, int argc, const char** argv);

#endif  // VX_TCL_CMD_PLOT3D_H
