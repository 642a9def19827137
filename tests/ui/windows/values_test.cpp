#include "ui/cef/values.h"

#include <gtest/gtest.h>

#include "tests/support/results.h"
#include "ui/cef/app.h"

namespace {

TEST(PageValues, KeepTheirTypesThereAndBack) {
  const auto inner = CefV8Value::CreateArray(0);
  inner->SetValue(0, CefV8Value::CreateInt(3));
  const auto array = CefV8Value::CreateArray(0);
  for (const auto& value : {CefV8Value::CreateInt(-1), CefV8Value::CreateDouble(2.5), CefV8Value::CreateString(L"text"),
                            CefV8Value::CreateBool(true), inner, CefV8Value::CreateUndefined()})
    array->SetValue(array->GetArrayLength(), value);

  const auto list = CefListValue::Create();
  KivUiCallBudget budget = KivUiPageCallBudget();
  ASSERT_OK(KivUiV8ArrayToList(*array, *list, budget));
  size_t index = 0;
  for (auto type : {VTYPE_INT, VTYPE_DOUBLE, VTYPE_STRING, VTYPE_BOOL, VTYPE_LIST, VTYPE_NULL, VTYPE_INVALID})
    EXPECT_EQ(list->GetType(index++), type);

  const auto back = KivUiListToV8Array(*list);
  ASSERT_EQ(back->GetArrayLength(), 6);
  EXPECT_EQ(back->GetValue(0)->GetIntValue(), -1);
  EXPECT_EQ(back->GetValue(1)->GetDoubleValue(), 2.5);
  EXPECT_STREQ(back->GetValue(2)->GetStringValue().c_str(), L"text");
  EXPECT_TRUE(back->GetValue(3)->GetBoolValue());
  EXPECT_EQ(back->GetValue(4)->GetValue(0)->GetIntValue(), 3);
  EXPECT_TRUE(back->GetValue(5)->IsNull());
}

TEST(PageValues, AnArrayThatHoldsItselfEnds) {
  const auto array = CefV8Value::CreateArray(1);
  array->SetValue(0, array);
  auto list = CefListValue::Create();
  KivUiCallBudget budget = KivUiPageCallBudget();
  ASSERT_OK(KivUiV8ArrayToList(*array, *list, budget));
  array->SetValue(0, CefV8Value::CreateNull());
  int depth = 0;
  for (; list; list = list->GetList(0)) ++depth;
  EXPECT_EQ(depth, kUiMaxArrayDepth);
}

// The values of inner arrays count, and so do the characters of every text.
TEST(PageValues, AreCopiedOnlyWithinTheirBudget) {
  const auto inner = CefV8Value::CreateArray(0);
  inner->SetValue(0, CefV8Value::CreateString(L"cde"));
  const auto array = CefV8Value::CreateArray(0);
  array->SetValue(0, CefV8Value::CreateString(L"ab"));
  array->SetValue(1, inner);
  for (const auto& [values, characters, result] :
       {std::tuple{3u, 5u, BAS_OK}, {2u, 5u, BAS_E_STREAM_TOO_LARGE}, {3u, 4u, BAS_E_STREAM_TOO_LARGE}}) {
    const auto list = CefListValue::Create();
    KivUiCallBudget budget{values, characters};
    EXPECT_EQ(KivUiV8ArrayToList(*array, *list, budget), result) << values << ' ' << characters;
    EXPECT_EQ(KivUiRefusalOf(*list), BAS_OK);
  }

  const auto refused = CefListValue::Create();
  ASSERT_OK(KivUiMarkRefused(*refused, BAS_E_STREAM_TOO_LARGE));
  EXPECT_EQ(KivUiRefusalOf(*refused), BAS_E_STREAM_TOO_LARGE);
}

TEST(BrowserSwitches, OpenTheDebuggingPortOnlyWhenAsked) {
  const auto switches_for = [](const wchar_t* command_line) {
    const CefRefPtr<KivUiCefApp> app = new KivUiCefApp;
    app->SetCommandLine(command_line);
    const auto switches = CefCommandLine::CreateCommandLine();
    app->OnBeforeCommandLineProcessing(L"", switches);
    return std::wstring(switches->GetCommandLineString().c_str());
  };
  EXPECT_EQ(switches_for(L"setup.exe /remotedebug /accessibility"),
            L"--force-renderer-accessibility --remote-debugging-port=8089 " + switches_for(L"setup.exe /mode=offline"));
}

}  // namespace
