#include "base/paths/path_parts.h"

namespace {

constexpr KivBasStringView kNameBoundaries = L"\\/:";
constexpr KivBasStringView kDriveSuffix = L":\\";

// A result in up to three pieces, so that each rule is written once for both kinds of output.
struct Pieces {
  KivBasStringView first = {};
  KivBasStringView second = {};
  KivBasStringView third = {};
};

KivBasResult Write(const Pieces& text, KivBasStringBuffer out) {
  if (text.second.IsEmpty() && text.third.IsEmpty()) return out.Assign(text.first);
  return out.Concat(text.first, text.second, text.third);
}

KivBasResult WriteFixed(const Pieces& text, KivBasTextBuffer& out, size_t* needed) {
  const size_t capacity = text.first.Length() + text.second.Length() + text.third.Length() + 1;
  if (capacity <= out.Capacity()) return Write(text, out);
  if (needed) *needed = capacity;
  out.Clear();
  return BAS_E_BUFFER_TOO_SMALL;
}

KivBasStringView AfterLastOf(KivBasStringView text, KivBasStringView set) {
  const size_t index = text.FindLastOf(set);
  return index == kKivBasNotFound ? text : text.Mid(index + 1);
}

bool IsAsciiLetter(wchar_t ch) { return (ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z'); }

// What comes before the separator at `index`. A drive keeps that separator: "C:" alone is not its root.
KivBasStringView FolderBefore(KivBasStringView path, size_t index) {
  return path.Left(index > 1 && path[index - 1] == L':' ? index + 1 : index);
}

Pieces Directory(KivBasStringView path) {
  const KivBasStringView folder = KivBasPathParentViewOf(path);
  if (folder.EndsWith(L":/")) return {folder.Left(folder.Length() - 1), L"\\"};
  return {folder};
}

Pieces Drive(KivBasStringView path) { return {path.Left(path.FindChar(L':')), kDriveSuffix}; }

Pieces WithExtension(KivBasStringView path, KivBasStringView extension) {
  const KivBasStringView name = AfterLastOf(path, kNameBoundaries);
  if (name.IsEmpty()) return {path};
  const size_t old_extension_length = name.Mid(name.FindLastChar(L'.')).Length();
  return {path.Left(path.Length() - old_extension_length), extension.StartsWith(L".") ? L"" : L".", extension};
}

}  // namespace

size_t KivBasPathRootLength(KivBasStringView path) {
  const auto separator_at = [path](size_t index) {
    return index < path.Length() && KivBasIsPathSeparator(path[index]);
  };
  if (path.Mid(1, 1) == L":") return separator_at(2) ? 3 : 2;
  if (!separator_at(0)) return 0;
  if (!separator_at(1)) return 1;
  const size_t server_end = path.FindFirstOf(kKivBasPathSeparators, 2);
  if (server_end == kKivBasNotFound) return path.Length();
  return path.Left(path.FindFirstOf(kKivBasPathSeparators, server_end + 1)).Length();
}

KivBasStringView KivBasPathRootOf(KivBasStringView path) { return path.Left(KivBasPathRootLength(path)); }

KivBasStringView KivBasPathParentViewOf(KivBasStringView path) {
  const size_t separator = path.FindLastSeparator();
  if (separator == kKivBasNotFound) return {};
  const size_t length = path.Left(separator).TrimmedRight(kKivBasPathSeparators).Length();
  return length == 0 ? path.Left(1) : FolderBefore(path, length);
}

KivBasStringView KivBasPathFileNameOf(KivBasStringView path) {
  const bool is_drive = path.Mid(1) == L":" && IsAsciiLetter(path.Front());
  return is_drive ? KivBasStringView() : AfterLastOf(path, kKivBasPathSeparators);
}

KivBasStringView KivBasPathBaseNameOf(KivBasStringView path) {
  const KivBasStringView name = AfterLastOf(path, kNameBoundaries);
  return name.Left(name.FindLastChar(L'.'));
}

KivBasStringView KivBasPathExtensionOf(KivBasStringView path) {
  const KivBasStringView name = AfterLastOf(path, kNameBoundaries);
  return name.EndsWith(L".") ? KivBasStringView() : name.Mid(name.FindLastChar(L'.'));
}

KivBasResult KivBasPathParentView(KivBasStringView path, KivBasStringView& parent, KivBasStringView& last) {
  if (path.IsEmpty()) return BAS_OK;
  path = path.TrimmedRight(kKivBasPathSeparators);
  const size_t separator = path.FindLastSeparator();
  if (separator == kKivBasNotFound || separator == 0) return BAS_E_INVALID_DATA;
  parent = FolderBefore(path, separator);
  last = path.Mid(separator + 1);
  return BAS_OK;
}

bool KivBasPathNextComponent(KivBasStringView& rest, KivBasStringView& component) {
  rest = rest.TrimmedLeft(L"\\");
  if (rest.IsEmpty()) return false;
  component = rest.Left(rest.FindChar(L'\\'));
  rest = {component.end(), rest.Length() - component.Length()};
  return true;
}

KivBasResult KivBasPathGetRootToBuffer(KivBasStringView path, KivBasStringBuffer out) {
  return out.Assign(KivBasPathRootOf(path));
}

KivBasResult KivBasPathGetDriveToBuffer(KivBasStringView path, KivBasStringBuffer out) {
  if (path.Contains(L':')) return Write(Drive(path), out);
  KIV_TRY(out.Resize(0));
  return BAS_E_INVALID_DATA;
}

KivBasResult KivBasPathGetDirectoryToBuffer(KivBasStringView path, KivBasStringBuffer out) {
  return Write(Directory(path), out);
}

KivBasResult KivBasPathGetFileNameToBuffer(KivBasStringView path, KivBasStringBuffer out) {
  return out.Assign(KivBasPathFileNameOf(path));
}

KivBasResult KivBasPathGetBaseNameToBuffer(KivBasStringView path, KivBasStringBuffer out) {
  return out.Assign(KivBasPathBaseNameOf(path));
}

KivBasResult KivBasPathGetExtensionToBuffer(KivBasStringView path, KivBasStringBuffer out) {
  return out.Assign(KivBasPathExtensionOf(path));
}

KivBasResult KivBasPathChangeExtensionToString(KivBasStringView extension, KivBasStringBuffer path) {
  return Write(WithExtension(path.View(), extension), path);
}

KivBasResult KivBasPathGetRoot(KivBasStringView path, KivBasTextBuffer& out, size_t* needed) {
  return WriteFixed({KivBasPathRootOf(path)}, out, needed);
}

KivBasResult KivBasPathGetDrive(KivBasStringView path, KivBasTextBuffer& out, size_t* needed) {
  if (path.Contains(L':')) return WriteFixed(Drive(path), out, needed);
  out.Clear();
  return BAS_E_INVALID_DATA;
}

KivBasResult KivBasPathGetDirectory(KivBasStringView path, KivBasTextBuffer& out, size_t* needed) {
  const Pieces directory = Directory(path);
  if (!directory.first.IsEmpty()) return WriteFixed(directory, out, needed);
  out.Clear();
  return BAS_OK;
}

KivBasResult KivBasPathGetFileName(KivBasStringView path, KivBasTextBuffer& out, size_t* needed) {
  return WriteFixed({KivBasPathFileNameOf(path)}, out, needed);
}

KivBasResult KivBasPathGetBaseName(KivBasStringView path, KivBasTextBuffer& out, size_t* needed) {
  return WriteFixed({KivBasPathBaseNameOf(path)}, out, needed);
}

KivBasResult KivBasPathGetExtension(KivBasStringView path, KivBasTextBuffer& out, size_t* needed) {
  return WriteFixed({KivBasPathExtensionOf(path)}, out, needed);
}

KivBasResult KivBasPathChangeExtension(KivBasStringView path, KivBasStringView extension, KivBasTextBuffer& out,
                                       size_t* needed) {
  if (!path.IsEmpty()) return WriteFixed(WithExtension(path, extension), out, needed);
  out.Clear();
  return BAS_OK;
}
