#include "system/registry/key_paths.h"

#include "tests/support/printers.h"
#include "tests/support/results.h"

namespace {

struct Rewrite {
  const wchar_t* from;
  const wchar_t* to;
};

template <typename Operation>
void ExpectRewrites(Operation rewrite, std::initializer_list<Rewrite> cases) {
  for (const auto& [from, to] : cases) {
    KivBasString path;
    ASSERT_OK(path.Assign(from));
    (void)rewrite(path);
    EXPECT_EQ(path, to);
  }
}

TEST(RegKeyPaths, RelativePathsNameTheClassesHiveLikeTheMachines) {
  ExpectRewrites([](KivBasString& path) { return KivBasRegRelativePath(path, path); },
                 {{LR"(\REGISTRY\Machine\Software\A)", LR"(Software\A)"},
                  {LR"(\REGISTRY\USER\S-1-5-18\Software\A)", LR"(Software\A)"},
                  {LR"(\REGISTRY\USER\S-1-5-18_Classes\.txt)", LR"(SOFTWARE\CLASSES\.txt)"},
                  {LR"(\REGISTRY\USER\S-1-5-18_Classes)", LR"(SOFTWARE\CLASSES)"},
                  {LR"(\REGISTRY\USER\S-1-5-18)", L""}});
  KivBasString path;
  EXPECT_EQ(KivBasRegRelativePath(LR"(\REGISTRY\MACHINE)", path), BAS_E_INVALIDARG);
}

TEST(RegKeyPaths, Wow6432NodeCountsOnlyAsAWholeComponent) {
  ExpectRewrites(KivBasRegRemoveWow6432Node, {{LR"(S\wow6432node\X)", LR"(S\X)"},
                                              {LR"(S\Wow6432Node)", L"S"},
                                              {LR"(S\Wow6432NodeX\Wow6432Node)", LR"(S\Wow6432NodeX)"}});
  ExpectRewrites(KivBasRegCollapseWow6432Node, {{LR"(S\Wow6432Node\Wow6432Node\Wow6432Node\X)", LR"(S\Wow6432Node\X)"},
                                                {LR"(S\Wow6432Node\Wow6432NodeX)", LR"(S\Wow6432Node\Wow6432NodeX)"}});
  ExpectRewrites(KivBasRegInsertWow6432Node,
                 {{LR"(\REGISTRY\MACHINE\SOFTWARE\X)", LR"(\REGISTRY\MACHINE\SOFTWARE\Wow6432Node\X)"},
                  {LR"(\REGISTRY\USER\S_Classes)", LR"(\REGISTRY\USER\S_Classes\Wow6432Node)"},
                  {LR"(\REGISTRY\USER\S\Software\Classes\X)", LR"(\REGISTRY\USER\S\Software\Classes\Wow6432Node\X)"},
                  {LR"(\REGISTRY\USER\S\Software\Classes)", LR"(\REGISTRY\USER\S\Software\Classes)"},
                  {LR"(\REGISTRY\MACHINE\SYSTEM\X)", LR"(\REGISTRY\MACHINE\SYSTEM\X)"}});
}

}  // namespace
