// The drawing tests run on the core and the drawing layer alone: the
// drawing layer's hooks are installed, and no driver is linked (the tests
// draw on the recording driver).
#include <gtest/gtest.h>

#include "core/hooks.h"
#include "draw/fallbacks.h"

int main(int argc, char** argv) {
  VxHooks hooks = {};
  vxP_draw_hooks(&hooks);
  vxP_install_hooks(hooks);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
