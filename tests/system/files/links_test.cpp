#include <string>
#include <vector>

#include "system/files/links.h"
#include "tests/support/results.h"

namespace {

TEST(LinkTags, OnlyATagThatStandsForAnotherNameIsALink) {
  struct Case {
    ULONG tag;
    bool link;
  };
  constexpr Case kCases[] = {
      {IO_REPARSE_TAG_MOUNT_POINT, true},  // a junction or a mounted volume
      {IO_REPARSE_TAG_SYMLINK, true},
      {0xA0000019, true},  // a global reparse point
      {0xA000001D, true},  // a link of the Linux subsystem
      {0xA0000027, true},  // a link of a container's file system
      {IO_REPARSE_TAG_DEDUP, false},
      {0x80000017, false},  // a file that WOF keeps compressed
      {0x9000001A, false},  // a cloud placeholder
      {0x9000601A, false},  // the same, for a folder
      {0x8000001B, false},  // an app execution alias
      {IO_REPARSE_TAG_HSM, false},
      {0x80000007, false},  // single-instance storage
      {0, false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(KivBasIsLinkTag(FILE_ATTRIBUTE_REPARSE_POINT, c.tag), c.link) << std::hex << c.tag;
    EXPECT_FALSE(KivBasIsLinkTag(FILE_ATTRIBUTE_NORMAL, c.tag)) << std::hex << c.tag;
  }
}

std::vector<KivBasOpenRequest> tried;

// A system that takes no FILE_OPEN_REPARSE_POINT, as some file systems answer.
NTSTATUS RefuseTheOption(HANDLE /*parent*/, const UNICODE_STRING& /*name*/, const KivBasOpenRequest& request,
                         KivBasHandle& file) {
  tried.push_back(request);
  if ((request.options & FILE_OPEN_REPARSE_POINT) != 0) return STATUS_INVALID_PARAMETER;
  file.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  return STATUS_SUCCESS;
}

TEST(OpenWithoutFollowing, NeverTriesAnOpenThatFollowsALink) {
  UNICODE_STRING name;
  RtlInitUnicodeString(&name, L"entry");
  for (const ULONG disposition : {FILE_OPEN, FILE_OPEN_IF, FILE_CREATE}) {
    tried.clear();
    KivBasHandle file;
    EXPECT_EQ(KivBasOpenWithoutFollowing({.parent = GetCurrentProcess(), .name = name},
                                         {.access = GENERIC_WRITE, .disposition = disposition}, file, RefuseTheOption),
              STATUS_INVALID_PARAMETER);
    EXPECT_FALSE(file);
    ASSERT_FALSE(tried.empty());
    for (const KivBasOpenRequest& request : tried) EXPECT_TRUE(request.options & FILE_OPEN_REPARSE_POINT);
  }
}

// What a path's components are, as the system would answer for each.
struct Component {
  const wchar_t* path;
  NTSTATUS status;
  ULONG tag;
};
std::vector<Component> components;
std::vector<std::wstring> asked;

NTSTATUS AnswerFromTable(KivBasStringView path, FILE_ATTRIBUTE_TAG_INFORMATION& tag) {
  asked.emplace_back(path.Data(), path.Length());
  tag = {};
  for (const Component& component : components) {
    if (path != component.path) continue;
    if (component.tag != 0) tag = {.FileAttributes = FILE_ATTRIBUTE_REPARSE_POINT, .ReparseTag = component.tag};
    return component.status;
  }
  return STATUS_SUCCESS;
}

TEST(LinkOnTheWay, CountsOnlyTagsThatStandForAnotherNameAndWhatCannotBeAskedAbout) {
  struct Case {
    Component middle;
    bool link;
  };
  const Case kCases[] = {
      {{L"C:\\a\\b", STATUS_SUCCESS, 0}, false},
      {{L"C:\\a\\b", STATUS_SUCCESS, IO_REPARSE_TAG_MOUNT_POINT}, true},
      {{L"C:\\a\\b", STATUS_SUCCESS, IO_REPARSE_TAG_SYMLINK}, true},
      {{L"C:\\a\\b", STATUS_SUCCESS, IO_REPARSE_TAG_DEDUP}, false},
      {{L"C:\\a\\b", STATUS_SUCCESS, 0x80000017}, false},  // kept compressed by WOF
      {{L"C:\\a\\b", STATUS_SUCCESS, 0x9000601A}, false},  // a cloud placeholder of a folder
      {{L"C:\\a\\b", STATUS_NOT_SUPPORTED, 0}, true},      // the system followed it all the same
      {{L"C:\\a\\b", STATUS_ACCESS_DENIED, 0}, true},
  };
  for (const Case& c : kCases) {
    components = {c.middle};
    asked.clear();
    EXPECT_EQ(KivBasHasLinkOnTheWay(L"C:\\a\\b\\c", 5, AnswerFromTable), c.link) << std::hex << c.middle.tag;
  }
  // What lies above the first component that is looked at is not asked about.
  components = {{L"C:\\a", STATUS_SUCCESS, IO_REPARSE_TAG_SYMLINK}};
  asked.clear();
  EXPECT_FALSE(KivBasHasLinkOnTheWay(L"C:\\a\\b\\c", 5, AnswerFromTable));
  EXPECT_EQ(asked, (std::vector<std::wstring>{L"C:\\a\\b", L"C:\\a\\b\\c"}));
}

}  // namespace
