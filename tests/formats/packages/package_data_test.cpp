#include "formats/packages/package_data.h"

#include "base/encoding/base64.h"
#include "settings.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"
#include "tests/support/trace_recorder.h"

namespace {

KivBasResult Parse(KivBasStringViewA fields, KivSetupPackageData& package) {
  KivBasString text;
  KIV_TRY(BasBase64Encode(KivBasBytesOf(fields), text));
  return KivSetupParsePackageData(text, {}, package);
}

TEST(PackageData, HandsOutItsFieldsAndFillsInTheServer) {
  KivSetupPackageData package;
  ASSERT_OK(Parse("tool.exe|/quiet||t\xC3\xB6\xC3\xB6l|report", package));
  EXPECT_EQ(package.file_name, L"tool.exe");
  EXPECT_EQ(package.parameters, L" /quiet");
  EXPECT_EQ(package.base_url, L"http://" + std::wstring(kSettingPackageHost) + L"/download/");
  EXPECT_EQ(package.progress_name, L"t\u00F6\u00F6l");
  EXPECT_EQ(package.report_name, L"report");
}

TEST(PackageData, RefusesOtherShapesAndNamesThatLeaveTheFolder) {
  KivSetupPackageData package;
  for (auto fields : {"a|b|c|d", "a|b|c|d|e|f", "..\\a.exe||||", "C:\\a.exe||||", "||||"})
    EXPECT_EQ(Parse(fields, package), BAS_E_INVALID_DATA) << fields;
  EXPECT_EQ(KivSetupParsePackageData(L"YQ==YQ==", {}, package), BAS_E_INVALID_DATA);
}

TEST(PackageData, TracesARefusedOneWithoutTheSecretsOfItsUrl) {
  KivBasString text;
  ASSERT_OK(BasBase64Encode(KivBasBytesOf("a.exe||http://user:secret@host/d/?token=x|p"), text));
  TraceRecorder recorder;
  KivSetupPackageData package;
  EXPECT_EQ(KivSetupParsePackageData(text, recorder.logger(), package), BAS_E_INVALID_DATA);
  EXPECT_TRUE(recorder.Has(KivLogLevel::kError, L"a.exe||http://***@host/d/?***"));
  EXPECT_FALSE(recorder.Has(KivLogLevel::kError, L"secret"));
}

}  // namespace
