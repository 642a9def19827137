#include "ui/cef/values.h"

#include <gtest/gtest.h>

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
  KivUiV8ArrayToList(*array, *list);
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
  KivUiV8ArrayToList(*array, *list);
  array->SetValue(0, CefV8Value::CreateNull());
  int depth = 0;
  for (; list; list = list->GetList(0)) ++depth;
  EXPECT_EQ(depth, kUiMaxArrayDepth);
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
