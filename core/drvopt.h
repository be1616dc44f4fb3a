// Driver options: settings given as one text "option[=value][,option[=value]]*"
// (the -drvopt option) wait in the stream's list until its next driver's
// init applies them to the driver's own table of options.
#ifndef VX_CORE_DRVOPT_H
#define VX_CORE_DRVOPT_H

#include <cstddef>

struct VxStream;

enum { DRVOPT_INT = 0, DRVOPT_FLOAT = 1, DRVOPT_STRING = 2 };

// One option a driver understands; a table ends with a row whose name is
// null. The value goes offset bytes into the record of values the driver
// hands to vxP_parse_driver_options: an int, a float or a char* as type
// says.
struct VxDriverOption {
  const char* name;
  int type;
  size_t offset;
  const char* help;
};

// One collected setting; the list owns both texts.
struct VxDriverOptionSetting {
  char* option;
  char* value;
  VxDriverOptionSetting* next;
};

// The settings a stream collected, in order; the stream owns them. Running
// out of memory while adding ends the operation as a fatal error.
class VxDriverOptionList {
 public:
  VxDriverOptionList() = default;
  ~VxDriverOptionList() { clear(); }
  VxDriverOptionList(const VxDriverOptionList&) = delete;
  VxDriverOptionList& operator=(const VxDriverOptionList&) = delete;
  VxDriverOptionList(VxDriverOptionList&& other) noexcept : head_(other.head_) {
    other.head_ = nullptr;
  }
  VxDriverOptionList& operator=(VxDriverOptionList&& other) noexcept {
    if (this != &other) {
      clear();
      head_ = other.head_;
      other.head_ = nullptr;
    }
    return *this;
  }
  // The first setting, or null when there is none.
  const VxDriverOptionSetting* first() const { return head_; }
  void clear();
  // Appends a setting of the given option and value (lengths in bytes).
  void add(const char* option, size_t option_len, const char* value, size_t value_len);
  // Replaces the settings by copies of other's.
  void copy_from(const VxDriverOptionList& other);

 private:
  VxDriverOptionSetting* head_ = nullptr;
};

// Applies the settings of pls's list to a driver's table, storing into the
// record values: 1 when there are none, else 0. A value that does not
// convert or a setting the table does not name is a fatal error. A
// DRVOPT_STRING place holds null or a malloc-ed text, which a setting
// replaces by a copy of its own; the driver owns it.
int vxP_parse_driver_options(const VxStream* pls, const VxDriverOption* table, void* values);
// Splits a -drvopt text into the current stream's list, after what it holds.
void vxP_set_driver_options(const char* text);
// Empties the current stream's list.
void vxP_clear_driver_options();
// The first setting of the current stream's list, or null when it is empty.
const VxDriverOptionSetting* vxP_driver_options();
// The current stream takes copies of the settings from's list holds (a copy
// of a plot, such as a widget's save, starts its driver with them).
void vxP_copy_driver_options(const VxStream* from);

#endif  // VX_CORE_DRVOPT_H
