#include "core/drvopt.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/figure.h"
#include "core/messages.h"
#include "core/vxstream.h"

// The list starts in a static head record; it is empty while the head holds
// no option text. Later nodes are allocated.
static VxDriverOptionSetting g_head;

const VxDriverOptionSetting* vxP_driver_options() {
  return g_head.option ? &g_head : nullptr;
}

void vxP_clear_driver_options() {
  VxDriverOptionSetting* node = g_head.next;
  while (node) {
    VxDriverOptionSetting* next = node->next;
    free(node->option);
    free(node->value);
    free(node);
    node = next;
  }
  free(g_head.option);
  free(g_head.value);
  g_head = VxDriverOptionSetting{};
}

static char* copy_text(const char* text, size_t len) {
  char* copy = static_cast<char*>(malloc(len + 1));
  if (!copy) vxexit("opt_drvopt: Out of memory!?");
  memcpy(copy, text, len);
  copy[len] = '\0';
  return copy;
}

// Appends one setting "option" or "option=value" of the given length.
static void add_setting(const char* text, size_t len) {
  const char* eq = static_cast<const char*>(memchr(text, '=', len));
  char* option = copy_text(text, eq ? static_cast<size_t>(eq - text) : len);
  char* value = eq ? copy_text(eq + 1, len - (eq - text) - 1) : copy_text("1", 1);

  VxDriverOptionSetting* node;
  if (!g_head.option) {
    node = &g_head;
  } else {
    node = static_cast<VxDriverOptionSetting*>(malloc(sizeof *node));
    if (!node) vxexit("opt_drvopt: Out of memory!?\n");
    VxDriverOptionSetting* tail = &g_head;
    while (tail->next) tail = tail->next;
    tail->next = node;
  }
  node->option = option;
  node->value = value;
  node->next = nullptr;
}

void vxP_set_driver_options(const char* text) {
  if (!text) return;
  // Empty settings (",," or a trailing comma) are skipped.
  while (*text) {
    size_t len = strcspn(text, ",");
    if (len > 0) add_setting(text, len);
    text += len;
    if (*text == ',') text++;
  }
}

// Stores one value into a row's variable; false when it does not convert.
[[nodiscard]] static bool store_value(const VxDriverOption* row, const char* value) {
  char* end = nullptr;
  switch (row->type) {
    case DRVOPT_INT: {
      long v = strtol(value, &end, 10);
      if (end == value) return false;
      *static_cast<int*>(row->var) = static_cast<int>(v);
      return true;
    }
    case DRVOPT_FLOAT: {
      float v = strtof(value, &end);
      if (end == value) return false;
      *static_cast<float*>(row->var) = v;
      return true;
    }
    case DRVOPT_STRING: {
      // The list is emptied by the next option call, so the driver gets a
      // copy of its own rather than a pointer into the list.
      char* copy = copy_text(value, strlen(value));
      *static_cast<char**>(row->var) = copy;
      return true;
    }
    default:
      return true;
  }
}

int vxP_parse_driver_options(const VxDriverOption* table) {
  if (!g_head.option) return 1;
  for (const VxDriverOptionSetting* node = &g_head; node; node = node->next) {
    bool matched = false;
    for (const VxDriverOption* row = table; row->name; row++) {
      if (strcmp(node->option, row->name) != 0) continue;
      matched = true;
      if (!store_value(row, node->value)) {
        char msg[256];
        snprintf(msg, sizeof msg, "Incorrect argument to '%s' option", node->option);
        vxexit(msg);
      }
    }
    if (!matched) {
      vxwarnf("Option '%s' not recognized.\n\nRecognized options for this driver are:\n",
              node->option);
      for (const VxDriverOption* row = table; row->name; row++)
        fprintf(stderr, "%s:\t%s\n", row->name, row->help);
      // The message names the option, for a host that reports the fatal
      // error rather than ending.
      char msg[256];
      snprintf(msg, sizeof msg, "Option '%s' not recognized", node->option);
      vxexit(msg);
    }
  }
  return 0;
}

int vxP_parse_file_driver_options(const VxDriverOption* table) {
  if (!g_head.option) return 1;
  char* size = nullptr;
  int tight = -1;
  std::vector<VxDriverOption> rows;
  for (const VxDriverOption* row = table; row->name; row++) rows.push_back(*row);
  rows.push_back({"size", DRVOPT_STRING, &size, "Figure size (size=89x60mm, 3.5x2.4in, 252x170pt)"});
  rows.push_back({"tight", DRVOPT_INT, &tight, "Crop the page to the ink (tight=0|1)"});
  rows.push_back({nullptr, 0, nullptr, nullptr});
  int status = vxP_parse_driver_options(rows.data());
  bool size_read = !size || vxP_set_figure_size(vxsc, size);
  free(size);
  if (!size_read) vxexit("Incorrect argument to 'size' option");
  if (tight >= 0) vxsc->fig_tight = tight != 0;
  return status;
}
