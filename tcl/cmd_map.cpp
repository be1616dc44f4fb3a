// vxmap and vxmeridians: a map type or grid spacing, a projection word (0
// for longitude and latitude, anything else for the polar projection) and
// the ranges.
#include "tcl/cmd_map.h"

#include <cstdlib>

#include "draw/map.h"
#include "tcl/cmdtable_p.h"

// Both commands share this message.
static const char* const bogus_syntax = "bogus syntax for vxmap, see doc.";

static VxMapForm projection(const char* word) { return atoi(word) != 0 ? vxP_map_polar : nullptr; }

static float real(const char* word) { return static_cast<float>(atof(word)); }

int vxP_map_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv) {
  if (argc - 1 < 6) {
    Tcl_AppendResult(interp, bogus_syntax, nullptr);
    return TCL_ERROR;
  }
  vxmap(projection(argv[2]), argv[1], real(argv[3]), real(argv[4]), real(argv[5]),
        real(argv[6]));
  return vxP_finish_command(interp);
}

int vxP_meridians_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv) {
  if (argc - 1 < 7) {
    Tcl_AppendResult(interp, bogus_syntax, nullptr);
    return TCL_ERROR;
  }
  vxmeridians(projection(argv[1]), real(argv[2]), real(argv[3]), real(argv[4]), real(argv[5]),
              real(argv[6]), real(argv[7]));
  return vxP_finish_command(interp);
}
