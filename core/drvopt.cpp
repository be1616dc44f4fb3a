/*
 * Keeps a stream's driver options as a linked list of name and value texts, and turns them into
 * typed values for a driver. Option text is split at commas and appended to the current stream's
 * list, which can also be copied from another stream or emptied. Parsing later matches the list
 * against a driver's table and writes each value into the driver's own storage. An unknown name or
 * a value that does not convert ends in vxexit.
 */
#include "core/drvopt.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/messages.h"
#include "core/vxstream.h"

void VxDriverOptionList::clear() {
  VxDriverOptionSetting* node = head_;
  while (node) {
    VxDriverOptionSetting* next = node->next;
    free(node->option);
    free(node->value);
    free(node);
    node = next;
  }
  head_ = nullptr;
}

// The source need not end at len, so the terminator is added here. The copy comes from malloc and
// its owner releases it with free.
static char* copy_text(const char* text, size_t len) {
  char* copy = static_cast<char*>(malloc(len + 1));
  if (!copy) vxexit("opt_drvopt: Out of memory!?");
  memcpy(copy, text, len);
  copy[len] = '\0';
  return copy;
}

void VxDriverOptionList::add(const char* option, size_t option_len, const char* value,
                             size_t value_len) {
  char* option_copy = copy_text(option, option_len);
  char* value_copy = copy_text(value, value_len);
  auto* node = static_cast<VxDriverOptionSetting*>(malloc(sizeof(VxDriverOptionSetting)));
  if (!node) {
    free(option_copy);
    free(value_copy);
    vxexit("opt_drvopt: Out of memory!?\n");
  }
  *node = VxDriverOptionSetting{option_copy, value_copy, nullptr};
  // Starting from the address of head_ lets an empty list take the same path as a filled one.
  // Appending keeps the order given, duplicates included.
  VxDriverOptionSetting** tail = &head_;
  while (*tail) tail = &(*tail)->next;
  *tail = node;
}

void VxDriverOptionList::copy_from(const VxDriverOptionList& other) {
  // Without this check, copying a list onto itself would empty it before it is read.
  if (&other == this) return;
  clear();
  for (const VxDriverOptionSetting* n = other.first(); n; n = n->next)
    add(n->option, strlen(n->option), n->value, strlen(n->value));
}

const VxDriverOptionSetting* vxP_driver_options() { return vxsc->driver_options.first(); }

void vxP_clear_driver_options() { vxsc->driver_options.clear(); }

void vxP_copy_driver_options(const VxStream* from) {
  if (from) vxsc->driver_options.copy_from(from->driver_options);
}

void vxP_set_driver_options(const char* text) {
  if (!text) return;
  // Empty settings (",," or a trailing comma) are skipped; a setting
  // without "=" has the value "1".
  while (*text) {
    size_t len = strcspn(text, ",");
    if (len > 0) {
      // The search stops at len so that "b,c=2" does not lend the "=" of c to b. The first "="
      // splits, so "k=a=b" gives k the value "a=b".
      const char* eq = static_cast<const char*>(memchr(text, '=', len));
      if (eq)
        vxsc->driver_options.add(text, static_cast<size_t>(eq - text), eq + 1,
                                 len - static_cast<size_t>(eq - text) - 1);
      else
        vxsc->driver_options.add(text, len, "1", 1);
    }
    text += len;
    if (*text == ',') text++;
  }
}

// Stores one value into a row's place in values; false when it does not
// convert.
[[nodiscard]] static bool store_value(const VxDriverOption* row, const char* value,
                                      void* values) {
  void* var = static_cast<char*>(values) + row->offset;
  char* end = nullptr;
  switch (row->type) {
    case DRVOPT_INT: {
      long v = strtol(value, &end, 10);
      if (end == value) return false;
      *static_cast<int*>(var) = static_cast<int>(v);
      return true;
    }
    case DRVOPT_FLOAT: {
      float v = strtof(value, &end);
      if (end == value) return false;
      *static_cast<float*>(var) = v;
      return true;
    }
    case DRVOPT_STRING: {
      // The list is emptied by the next option call, so the driver gets a
      // copy of its own rather than a pointer into the list.
      char*& slot = *static_cast<char**>(var);
      // The slot must hold null or a malloc pointer beforehand; a repeated option releases its
      // earlier value here.
      free(slot);
      slot = copy_text(value, strlen(value));
      return true;
    }
    default:
      return true;
  }
}

// Returns 1 with values untouched when the stream has no options, else 0. Settings apply in list
// order, so the last of a repeated name wins. The table must end with a row whose name is null.
int vxP_parse_driver_options(const VxStream* pls, const VxDriverOption* table, void* values) {
  const VxDriverOptionSetting* first = pls->driver_options.first();
  if (!first) return 1;
  for (const VxDriverOptionSetting* node = first; node; node = node->next) {
    bool matched = false;
    for (const VxDriverOption* row = table; row->name; row++) {
      if (strcmp(node->option, row->name) != 0) continue;
      matched = true;
      if (!store_value(row, node->value, values)) {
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
