#include "base/paths/volume_root.h"

#include "base/text/text_compare.h"

namespace {

// Where a component of an object path stands. Each directory of the namespace that holds devices, and each link in
// it that leads to another such directory, is a row below; any other name there is a device.
enum class Place {
  kTop,
  kDeviceLinks,
  kDevices,
  kDisk,
  kNetwork,
  kServer,
  kVolume,
  kSessions,
  kSession,
  kLogonDeviceLinks,
  kOutside
};

struct Step {
  Place from;
  KivBasStringView name;
  Place to;
};

constexpr Step kSteps[] = {
    {Place::kTop, L"??", Place::kDeviceLinks},
    {Place::kTop, L"GLOBAL??", Place::kDeviceLinks},
    {Place::kTop, L"DosDevices", Place::kDeviceLinks},
    {Place::kTop, L"Device", Place::kDevices},
    {Place::kTop, L"ArcName", Place::kDeviceLinks},
    {Place::kTop, L"Sessions", Place::kSessions},
    {Place::kSession, L"DosDevices", Place::kLogonDeviceLinks},
    {Place::kDeviceLinks, L"GLOBALROOT", Place::kTop},
    {Place::kDeviceLinks, L"Global", Place::kDeviceLinks},
    {Place::kDeviceLinks, L"UNC", Place::kNetwork},
    {Place::kDevices, L"Mup", Place::kNetwork},
    {Place::kDevices, L"LanmanRedirector", Place::kNetwork},
    {Place::kDevices, L"WebDavRedirector", Place::kNetwork},
};

// \Device\Harddisk0 is a directory of the disk's partitions.
bool IsDiskDirectory(KivBasStringView name) {
  constexpr KivBasStringView kDisk = L"Harddisk";
  if (name.Length() == kDisk.Length() || !KivBasStartsWithNoCase(name, kDisk)) return false;
  for (const wchar_t ch : name.Mid(kDisk.Length())) {
    if (ch < L'0' || ch > L'9') return false;
  }
  return true;
}

Place Next(Place place, KivBasStringView name) {
  for (const Step& step : kSteps) {
    if (step.from == place && KivBasEqualsNoCase(step.name, name)) return step.to;
  }
  switch (place) {
    case Place::kTop:
    case Place::kSession:
      return Place::kOutside;
    case Place::kSessions:
      return Place::kSession;
    case Place::kLogonDeviceLinks:
      // Each logon session's own drive letters, named by its LUID.
      return Place::kDeviceLinks;
    case Place::kDevices:
      return IsDiskDirectory(name) ? Place::kDisk : Place::kVolume;
    case Place::kNetwork:
      // ;LanmanRedirector below Mup, or the ;Z:0000000000001234 of a mapped drive, still comes before the server.
      return name.StartsWith(L";") ? Place::kNetwork : Place::kServer;
    default:
      return Place::kVolume;
  }
}

}  // namespace

bool KivBasIsVolumeRootObjectPath(KivBasStringView path) {
  Place place = Place::kTop;
  size_t depth = 0;
  while (!path.IsEmpty()) {
    const size_t end = path.FindChar(L'\\');
    const KivBasStringView name = path.Left(end);
    path = end == kKivBasNotFound ? KivBasStringView() : path.Mid(end + 1);
    if (name.IsEmpty()) continue;

    if (place != Place::kVolume) {
      place = Next(place, name);
      if (place == Place::kOutside) return false;
    } else if (name == L"..") {
      // The system does not climb out of a volume, so neither does the count.
      if (depth > 0) --depth;
    } else if (name != L"." && !name.StartsWith(L":")) {
      // A stream of the empty name, such as ":$I30:$INDEX_ALLOCATION", is the folder that it stands in.
      ++depth;
    }
  }
  return depth == 0;
}
