#include "system/files/delete.h"
#include "tests/support/results.h"

namespace {

// The drive does not exist, so that a broken guard deletes nothing.
TEST(DeleteTree, RefusesADrivesRootInAnySpelling) {
  for (const auto* root : {LR"(Q:\)", LR"(Q:\.)", LR"(Q:\dir\..)", LR"(\\?\Q:\)"})
    EXPECT_EQ(KivBasDeleteDirectoryTree(root, KivBasRecursive::kYes), BAS_E_INVALIDARG) << root;
  EXPECT_FALSE(KivBasIsDriveRoot(LR"(Q:\dir\)"));
}

}  // namespace
