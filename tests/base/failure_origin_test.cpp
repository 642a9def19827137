#include "base/failure_origin.h"

#include <cwchar>

#include "base/native/windows.h"
#include "base/outcomes.h"
#include "tests/support/results.h"

namespace {

// Each function has a frame of its own, as a failure's depth is told by frames.
[[gnu::noinline]] KivBasResult Refuse() { return BAS_E_ACCESS_DENIED; }

// clang-format off
[[gnu::noinline]] KivBasResult Open() { KIV_TRY(Refuse()); return BAS_OK; }
constexpr uint32_t kOpenLine = __LINE__ - 1;
[[gnu::noinline]] KivBasResult OpenElsewhere() { KIV_TRY(Refuse()); return BAS_OK; }
constexpr uint32_t kOpenElsewhereLine = __LINE__ - 1;
// clang-format on

[[gnu::noinline]] KivBasResult Install() {
  KIV_TRY(Open());
  return BAS_OK;
}

[[gnu::noinline]] KivBasResult InstallElsewhere() {
  KIV_TRY(OpenElsewhere());
  return BAS_OK;
}

uint32_t TakenLine(KivBasResult result) {
  const std::optional<KivBasFailureOrigin> origin = BasTakeFailureOrigin(result);
  return origin && std::wcscmp(origin->file_id, KIV_SOURCE_ID) == 0 ? origin->line : 0;
}

}  // namespace

TEST(FailureOrigin, IsTheFirstCallThatFailedAndIsTakenOnce) {
  SetLastError(ERROR_SHARING_VIOLATION);
  ASSERT_EQ(Install(), BAS_E_ACCESS_DENIED);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_SHARING_VIOLATION});
  EXPECT_EQ(TakenLine(BAS_E_ACCESS_DENIED), kOpenLine);
  EXPECT_EQ(TakenLine(BAS_E_ACCESS_DENIED), 0u);
}

TEST(FailureOrigin, AFailureThatNoTraceTookIsNotTakenForTheNext) {
  (void)Install();
  EXPECT_EQ(TakenLine(BAS_E_FILE_NOT_FOUND), 0u) << "another code";

  // The same code, first seen deeper than the last place that the earlier failure was passed up from.
  (void)Open();
  ASSERT_EQ(InstallElsewhere(), BAS_E_ACCESS_DENIED);
  EXPECT_EQ(TakenLine(BAS_E_ACCESS_DENIED), kOpenElsewhereLine);
}

namespace {

// clang-format off
[[gnu::noinline]] KivBasResult Absent() { return BAS_E_FILE_NOT_FOUND; }
[[gnu::noinline]] KivBasResult Find() { KIV_TRY(Absent()); return BAS_OK; }
// clang-format on

}  // namespace

// A caller that judges what is not there has answered it: a later failure of that code, made where it is reported,
// began there.
TEST(FailureOrigin, WhatIsNotThereOnceJudgedIsNotTakenForALaterFailureOfItsCode) {
  ASSERT_OK(KivBasForgiveNotThere(Find()));
  EXPECT_EQ(TakenLine(BAS_E_FILE_NOT_FOUND), 0u);

  ASSERT_TRUE(KivBasIsNotThere(Find()));
  EXPECT_EQ(TakenLine(BAS_E_FILE_NOT_FOUND), 0u);

  EXPECT_FALSE(KivBasIsNotThere(Install()));
  EXPECT_EQ(TakenLine(BAS_E_ACCESS_DENIED), kOpenLine) << "another failure is passed on";
}
