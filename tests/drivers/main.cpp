// The driver tests run on the whole library, started as a program does.
#include <gtest/gtest.h>

#include "drivers/library.h"

int main(int argc, char** argv) {
  vxLibraryInit();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
