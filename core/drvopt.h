// Driver options: settings given as one text "option[=value][,option[=value]]*"
// (the -drvopt option) wait in a process-wide list until a driver's init
// applies them to the driver's own table of options.
#ifndef VX_CORE_DRVOPT_H
#define VX_CORE_DRVOPT_H

enum { DRVOPT_INT = 0, DRVOPT_FLOAT = 1, DRVOPT_STRING = 2 };

// One option a driver understands; a table ends with a row whose name is
// null. var points at an int, a float or a char* as type says.
struct VxDriverOption {
  const char* name;
  int type;
  void* var;
  const char* help;
};

// One collected setting; the list owns both texts.
struct VxDriverOptionSetting {
  char* option;
  char* value;
  VxDriverOptionSetting* next;
};

// Applies the collected settings to a driver's table: 1 when there are none,
// else 0. A value that does not convert or a setting the table does not name
// ends the process. A DRVOPT_STRING variable receives its own malloc-ed copy
// of the value, which the driver owns.
int vxP_parse_driver_options(const VxDriverOption* table);
// The same for a file device: its own rows, and the rows every file device
// shares, size=WxH<unit> and tight=0|1, which set the current stream's
// figure as the options -size and -tight do (core/figure.h). A size that
// does not read as one ends the process as a value that does not convert.
int vxP_parse_file_driver_options(const VxDriverOption* table);
// Splits a -drvopt text into the list, after what it already holds.
void vxP_set_driver_options(const char* text);
// Empties the list.
void vxP_clear_driver_options();
// The first collected setting, or null when the list is empty.
const VxDriverOptionSetting* vxP_driver_options();

#endif  // VX_CORE_DRVOPT_H
