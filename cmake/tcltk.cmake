# Finds the Tcl and Tk to build against, through their tclConfig.sh and
# tkConfig.sh: those under VX_TCL_PREFIX when it is given, else the system's
# (8.6 before 9.0). Without a tclConfig.sh pkg-config's tcl and tk are asked.
# Sets, when found:
#   VX_TCL_VERSION              "8.6", "9.0", ...
#   VX_TCL_INCLUDE VX_TK_INCLUDE  header directories
#   VX_TCLSTUB VX_TKSTUB        stub libraries (the package links these)
#   VX_TCLLIB VX_TKLIB          shared libraries (test programs link these)
#   VX_TCLSH VX_WISH            the shells of that installation
set(VX_TCL_PREFIX "" CACHE PATH
  "Installation of Tcl and Tk to build against (holding lib/tclConfig.sh); empty: the system's")

# A new prefix looks everything up again.
if(NOT "${VX_TCL_PREFIX}" STREQUAL "${VX_TCL_PREFIX_USED}")
  foreach(var VX_TCL_CONFIG VX_TK_CONFIG VX_TCL_INCLUDE VX_TK_INCLUDE VX_TCLSTUB VX_TKSTUB
              VX_TCLLIB VX_TKLIB VX_TCLSH VX_WISH)
    unset(${var} CACHE)
  endforeach()
  set(VX_TCL_PREFIX_USED "${VX_TCL_PREFIX}" CACHE INTERNAL "")
endif()

# Reads the variables of a tclConfig.sh-style file into VX_CFG_<name>.
function(vx_read_tcl_config file)
  file(STRINGS ${file} lines REGEX "^[A-Z_0-9]+='.*'$")
  foreach(line ${lines})
    string(REGEX REPLACE "^([A-Z_0-9]+)='(.*)'$" "\\1" name "${line}")
    string(REGEX REPLACE "^([A-Z_0-9]+)='(.*)'$" "\\2" value "${line}")
    set(VX_CFG_${name} "${value}" PARENT_SCOPE)
  endforeach()
endfunction()

# The directory of the first -I (or -L) word of a compiler flag list.
function(vx_flag_dir flags flag out)
  string(REGEX MATCH "${flag}([^ ]+)" match "${flags}")
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

if(VX_TCL_PREFIX)
  set(vx_tcl_search PATHS ${VX_TCL_PREFIX}/lib NO_DEFAULT_PATH)
else()
  set(vx_tcl_search PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE} /usr/lib /usr/local/lib
                          /usr/lib64)
endif()
find_file(VX_TCL_CONFIG tclConfig.sh ${vx_tcl_search} PATH_SUFFIXES . tcl8.6 tcl9.0)
find_file(VX_TK_CONFIG tkConfig.sh ${vx_tcl_search} PATH_SUFFIXES . tk8.6 tk9.0)

if(VX_TCL_CONFIG AND VX_TK_CONFIG)
  vx_read_tcl_config(${VX_TCL_CONFIG})
  vx_read_tcl_config(${VX_TK_CONFIG})
  set(VX_TCL_VERSION ${VX_CFG_TCL_VERSION})
  if(NOT VX_CFG_TK_VERSION STREQUAL VX_TCL_VERSION)
    message(FATAL_ERROR "Tcl ${VX_TCL_VERSION} (${VX_TCL_CONFIG}) and Tk ${VX_CFG_TK_VERSION} "
      "(${VX_TK_CONFIG}) differ in version")
  endif()
  vx_flag_dir("${VX_CFG_TCL_INCLUDE_SPEC}" "-I" VX_TCL_INCLUDE)
  vx_flag_dir("${VX_CFG_TK_INCLUDE_SPEC}" "-I" VX_TK_INCLUDE)
  set(VX_TCLSTUB ${VX_CFG_TCL_STUB_LIB_PATH})
  set(VX_TKSTUB ${VX_CFG_TK_STUB_LIB_PATH})
  vx_flag_dir("${VX_CFG_TCL_LIB_SPEC}" "-L" vx_tcl_libdir)
  vx_flag_dir("${VX_CFG_TK_LIB_SPEC}" "-L" vx_tk_libdir)
  set(VX_TCLLIB ${vx_tcl_libdir}/${VX_CFG_TCL_LIB_FILE})
  set(VX_TKLIB ${vx_tk_libdir}/${VX_CFG_TK_LIB_FILE})
  set(vx_tcl_bindir ${VX_CFG_TCL_EXEC_PREFIX}/bin)
  set(vx_tk_bindir ${VX_CFG_TK_EXEC_PREFIX}/bin)
else()
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    if(VX_TCL_PREFIX)
      set(ENV{PKG_CONFIG_PATH} "${VX_TCL_PREFIX}/lib/pkgconfig")
    endif()
    pkg_check_modules(VX_PC_TCL QUIET tcl)
    pkg_check_modules(VX_PC_TK QUIET tk)
  endif()
  if(VX_PC_TCL_FOUND AND VX_PC_TK_FOUND)
    string(REGEX MATCH "^[0-9]+\\.[0-9]+" VX_TCL_VERSION ${VX_PC_TCL_VERSION})
    find_path(VX_TCL_INCLUDE tcl.h PATHS ${VX_PC_TCL_INCLUDE_DIRS} NO_DEFAULT_PATH)
    find_path(VX_TK_INCLUDE tk.h PATHS ${VX_PC_TK_INCLUDE_DIRS} ${VX_PC_TCL_INCLUDE_DIRS}
              NO_DEFAULT_PATH)
    find_library(VX_TCLSTUB NAMES tclstub${VX_TCL_VERSION} HINTS ${VX_PC_TCL_LIBRARY_DIRS})
    find_library(VX_TKSTUB NAMES tkstub${VX_TCL_VERSION} HINTS ${VX_PC_TK_LIBRARY_DIRS})
    find_library(VX_TCLLIB NAMES tcl${VX_TCL_VERSION} HINTS ${VX_PC_TCL_LIBRARY_DIRS})
    find_library(VX_TKLIB NAMES tk${VX_TCL_VERSION} tcl9tk${VX_TCL_VERSION}
                 HINTS ${VX_PC_TK_LIBRARY_DIRS})
    get_filename_component(vx_tcl_bindir ${VX_PC_TCL_PREFIX}/bin ABSOLUTE)
    get_filename_component(vx_tk_bindir ${VX_PC_TK_PREFIX}/bin ABSOLUTE)
  endif()
endif()

if(VX_TCL_VERSION)
  find_program(VX_TCLSH NAMES tclsh${VX_TCL_VERSION} PATHS ${vx_tcl_bindir} NO_DEFAULT_PATH)
  find_program(VX_WISH NAMES wish${VX_TCL_VERSION} PATHS ${vx_tk_bindir} NO_DEFAULT_PATH)
  message(STATUS "Tcl/Tk ${VX_TCL_VERSION}: ${VX_TCL_INCLUDE}, ${VX_TCLSTUB}, ${VX_TKSTUB}")
else()
  message(STATUS "Tcl/Tk: no tclConfig.sh and tkConfig.sh, nor pkg-config's tcl and tk")
endif()
