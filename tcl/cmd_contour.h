// The contour and shade commands of the plotting-command table.
#ifndef VX_TCL_CMD_CONTOUR_H
#define VX_TCL_CMD_CONTOUR_H

#include "tcl/tcl_compat.h"

// vxcont f ?kx lx ky ly? clev ?transform xg yg? ?wrap?
int vxP_cont_cmd(Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]);
// vxshade z xmin xmax ymin ymax sh_min sh_max sh_cmap sh_color sh_width
//         min_color min_width max_color max_width rect ?transform xg yg? ?wrap?
int vxP_shade_cmd(Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]);
// vxshades z xmin xmax ymin ymax clevel fill_width cont_color cont_width rect
//          ?transform xg yg? ?wrap?
int vxP_shades_cmd(Tcl_Interp* interp, Tcl_Size objc, Tcl_Obj* const objv[]);

#endif  // VX_TCL_CMD_CONTOUR_H
