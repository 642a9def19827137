#include "base/text/text_compare.h"
#include "system/devices/device_path_map.h"
#include "system/devices/dos_path_mapper.h"
#include "system/devices/mount_points.h"
#include "system/devices/path_forms.h"
#include "system/devices/symbolic_link.h"
#include "system/devices/unc_path.h"
#include "system/devices/volume.h"
#include "system/folders/known_folders.h"
#include "tests/support/printers.h"
#include "tests/support/results.h"

namespace {

// A drive letter that links to an object path while the object lives.
class DefinedDrive {
 public:
  DefinedDrive(const wchar_t* drive, const std::wstring& target) : drive_(drive) {
    EXPECT_TRUE(DefineDosDeviceW(DDD_RAW_TARGET_PATH, drive, target.c_str()));
  }
  ~DefinedDrive() { DefineDosDeviceW(DDD_REMOVE_DEFINITION, drive_, nullptr); }

 private:
  const wchar_t* drive_;
};

std::wstring DeviceOf(const wchar_t* drive) {
  wchar_t target[MAX_PATH] = {};
  EXPECT_NE(QueryDosDeviceW(drive, target, MAX_PATH), 0u);
  return target;
}

TEST(Drives, AreThoseOfKernel32WithCFirst) {
  const KivBasDriveLetters sample = KivBasDriveLetters::FromMask(0b1101);
  EXPECT_EQ(std::wstring(sample.begin(), sample.end()), L"cad");

  KivBasDriveLetters letters;
  ASSERT_OK(KivBasGetProcessDeviceMap(letters));
  DWORD mask = 0;
  for (const wchar_t letter : letters) mask |= 1 << (letter - L'a');
  EXPECT_EQ(mask, GetLogicalDrives());
}

TEST(DosPathMapper, MapsEveryForm) {
  ASSERT_OK(KivBasKnownFolders::InitOnce());
  const std::wstring long_device = L"\\Device\\" + std::wstring(400, L'x');
  const DefinedDrive long_drive(L"P:", long_device);
  const DefinedDrive similar_drive(L"Q:", DeviceOf(L"C:") + L"000");
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"D:\\a", L"D:\\a"},
      {L"\\??\\D:\\a", L"D:\\a"},
      {L"\\\\?\\D:\\a", L"D:\\a"},
      {L"\\\\srv\\share\\f", L"\\\\srv\\share\\f"},
      {L"\\??\\UNC\\srv\\share\\f", L"\\\\srv\\share\\f"},
      {L"\\\\?\\unc\\srv\\share\\f", L"\\\\srv\\share\\f"},
      {L"\\SystemRoot\\System32\\ntdll.dll", L"C:\\windows\\System32\\ntdll.dll"},
      {L"\\Device\\Mup\\srv\\share\\f", L"\\\\srv\\share\\f"},
      {L"\\Device\\Mup\\DfsClient\\;Z:01\\srv\\share", L"\\\\srv\\share"},
      {L"\\Device\\Mup\\;LanmanRedirector\\;Z:01\\srv\\share", L"\\\\srv\\share"},
      {L"\\Device\\WinDfs\\Root\\Z:\\srv\\share", L"\\\\srv\\share"},
      {L"\\Device\\LanmanRedirector\\;Z:0000000000012345\\srv\\share\\f", L"\\\\srv\\share\\f"},
      {DeviceOf(L"C:") + L"\\Windows\\x.dll", L"C:\\Windows\\x.dll"},
      {DeviceOf(L"C:"), L"C:"},
      {DeviceOf(L"C:") + L"000\\f", L"Q:\\f"},
      {long_device + L"\\f", L"P:\\f"},
  };
  KivBasString mapped;
  for (const auto& [path, expected] : cases) {
    EXPECT_OK(KivBasDosPathMapper::Map(path, mapped)) << path;
    EXPECT_TRUE(KivBasEqualsNoCase(mapped, expected)) << path << " gave " << mapped.CStr();
  }

  for (const auto* path : {L"", L"a\\b", L"C:a", L"\\\\?\\Volume{0}\\a", L"\\Other\\thing", L"\\Device\\a"})
    EXPECT_EQ(KivBasDosPathMapper::Map(path, mapped), BAS_E_INVALIDARG) << path;
  EXPECT_EQ(KivBasDosPathMapper::Map(L"\\\\.\\C:\\a", mapped), BAS_E_UNSUPPORTED_TYPE);
  EXPECT_EQ(KivBasDosPathMapper::Map(long_device.substr(0, 399) + L"y\\f", mapped), BAS_E_PATH_NOT_FOUND);
}

TEST(DosPathMapper, NamesAVolumeWithoutALetterByItsGuid) {
  wchar_t volume[MAX_PATH] = {};
  ASSERT_TRUE(GetVolumeNameForVolumeMountPointW(L"C:\\", volume, MAX_PATH));
  const std::wstring guid_name = std::wstring(volume).substr(4, 44);
  KivBasMountPointList mount_points;
  ASSERT_OK(mount_points.Load());
  EXPECT_TRUE(mount_points.volume_names().Contains(KivBasStringView(L"\\??\\" + guid_name)));

  const std::wstring device = DeviceOf(L"Z:");
  ASSERT_TRUE(GetVolumeNameForVolumeMountPointW(L"Z:\\", volume, MAX_PATH));
  ASSERT_TRUE(DefineDosDeviceW(DDD_REMOVE_DEFINITION, L"Z:", nullptr));
  KivBasString mapped;
  EXPECT_OK(KivBasDevicePathToDosPath(device + L"\\f", mapped));
  ASSERT_TRUE(DefineDosDeviceW(DDD_RAW_TARGET_PATH, L"Z:", device.c_str()));
  EXPECT_EQ(ToStd(mapped), L"\\\\.\\" + std::wstring(volume + 4) + L"f");
}

TEST(DevicePathMap, ConvertsWithItsSnapshot) {
  KivBasDevicePathMap map;
  KivBasString path;
  EXPECT_EQ(map.NtToDosPath(L"\\Device\\x", path), BAS_E_NOT_INITIALIZED);
  {
    const DefinedDrive network(L"N:", L"\\Device\\LanmanRedirector\\;N:0123\\srv\\share");
    ASSERT_OK(map.Build());
  }
  const std::pair<std::wstring, const wchar_t*> cases[] = {
      {DeviceOf(L"C:") + L"\\a", L"C:\\a"},
      {L"\\Device\\LanmanRedirector\\srv\\share\\f", L"N:\\f"},
      {L"\\Device\\LanmanRedirector\\;X:0\\srv\\other\\f", L"\\\\srv\\other\\f"},
  };
  for (const auto& [nt_path, expected] : cases) {
    EXPECT_OK(map.NtToDosPath(nt_path, path));
    EXPECT_EQ(path, expected);
  }
  EXPECT_EQ(map.NtToDosPath(DeviceOf(L"C:") + L"000\\a", path), BAS_E_PATH_NOT_FOUND);
  EXPECT_OK(map.DeviceToDosPath(DeviceOf(L"C:"), path));
  EXPECT_EQ(path, L"C:");
}

TEST(PathForms, FindsTheDosTail) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"C:\\a", L"C:\\a"},
      {L"\\??\\C:\\a", L"C:\\a"},
      {L"\\dosdevices\\C:\\a", L"C:\\a"},
      {L"\\\\srv\\sh", L"\\srv\\sh"},
      {L"\\\\?\\UNC\\srv\\sh", L"\\srv\\sh"},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(KivBasFindFileNamePart(path).value_or(L"none"), expected);
  for (const auto* path : {L"a\\b", L"C:a", L"\\Device\\x", L"\\??\\pipe\\x"})
    EXPECT_FALSE(KivBasFindFileNamePart(path)) << path;
}

TEST(UncPath, ResolvesNetworkDrivesAndLeavesLocalOnes) {
  const DefinedDrive network(L"N:", L"\\Device\\LanmanRedirector\\;N:0123\\srv\\share");
  const DefinedDrive distributed(L"O:", L"\\Device\\Mup\\DfsClient\\;O:0123\\domain\\root");
  const DefinedDrive substitute(L"S:", L"\\??\\N:\\sub");
  const DefinedDrive cycle(L"T:", L"\\??\\T:");
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"N:\\dir\\f", L"\\\\srv\\share\\dir\\f"},
      {L"O:\\f", L"\\\\domain\\root\\f"},
      {L"S:\\f", L"\\\\srv\\share\\sub\\f"},
      {L"C:\\dir\\f", L"C:\\dir\\f"},
  };
  KivBasString resolved;
  for (const auto& [path, expected] : cases) {
    EXPECT_OK(KivBasResolveUncPath(path, resolved)) << path;
    EXPECT_EQ(resolved, expected);
  }
  EXPECT_TRUE(Failed(KivBasResolveUncPath(L"T:\\f", resolved)));
  EXPECT_TRUE(Failed(KivBasResolveUncPath(L"U:\\f", resolved)));
}

TEST(Volume, AgreesWithKernel32) {
  KivBasVolumeInfo volume;
  for (const auto* path : {L"c:\\Program Files\\x", L"Z:\\", L"\\\\.\\C:"}) {
    ASSERT_OK(volume.Open(path)) << path;
    EXPECT_EQ(volume.drive_type(), KivBasDriveType::kFixed);
    EXPECT_FALSE(volume.substituted() || volume.on_usb());
  }

  ULARGE_INTEGER expected_free{};
  ULARGE_INTEGER expected_total{};
  ASSERT_TRUE(GetDiskFreeSpaceExW(L"C:\\", &expected_free, &expected_total, nullptr));
  uint64_t total = 0;
  uint64_t free = 0;
  ASSERT_OK(volume.GetFreeSpace(&total, &free));
  EXPECT_EQ(total, expected_total.QuadPart);
  // Others write to the disk between the two questions.
  EXPECT_NEAR(free, expected_free.QuadPart, 1e9);
}

TEST(Volume, KnowsSubstitutesAndRefusesPathsWithoutADrive) {
  const DefinedDrive substitute(L"S:", L"\\??\\C:\\windows");
  KivBasVolumeInfo volume;
  ASSERT_OK(volume.Open(L"S:\\"));
  EXPECT_TRUE(volume.substituted());

  for (const auto* path : {L"", L"C:", L"x\\y", L"\\\\srv\\share", L"\\\\.\\"})
    EXPECT_EQ(volume.Open(path), BAS_E_INVALIDARG) << path;
  EXPECT_EQ(volume.Open(L"U:\\"), BAS_E_FILE_NOT_FOUND);
}

}  // namespace
