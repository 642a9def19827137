// package_probe cabinet | control [REQUIREMENT] | package [ALLOWANCE]
//                                                           reports on each file of the standard input, and a package's
//                                                           files are decoded against the allowance in bytes, or the
//                                                           one for a package
// package_probe extract PACKAGE FOLDER                      ends with the result of unpacking, and prints by how many
//                                                           bytes its peak memory rose above what it held before
// package_probe directory PACKAGE                           the same for reading the package's directory
// package_probe unpack BASE FOLDER [NAME]...                ends with the result of unpacking those in BASE
// package_probe pack CABINET [SOURCE NAME]...               ends with the result of packing
// package_probe controls [PATH]...                          reports which files verify, and the result of loading all
// package_probe choosing SMALLER LARGER                     reports the seconds that choosing an entry for each
//                                                           component of each control file takes, and whether that
//                                                           is linear for four times as many

#include <span>
#include <string>
#include <string_view>

#include "base/hash/crc32.h"
#include "base/native/windows.h"
#include "formats/packages/cabinet_writer.h"
#include "formats/packages/ctf_entry_selector.h"
#include "formats/packages/ctf_reader.h"
#include "formats/packages/update_package.h"
#include "tests/support/cases.h"
#include "tests/support/streams.h"
#include "tests/support/timing.h"

#include <psapi.h>

namespace {

const KivNamedLogger kNoLogger;

std::string Narrow(KivBasStringView text) { return {text.begin(), text.end()}; }

KivBasSharedPtr<KivBasSeekableStream> Share(KivBasSeekableStream& file) {
  KivBasSharedPtr<KivBasSeekableStream> shared;
  (void)shared.MakeShared<KivBasSeekableStreamRef>(file);
  return shared;
}

// The CRC of each member, and of its middle third.
KivBasResult ReportCabinet(KivBasSeekableStream& file) {
  KivCabinetReader reader(kNoLogger);
  KIV_TRY(reader.OpenStream(Share(file), KivCheckSetId::kNo));
  KivBasStringVector names;
  KIV_TRY(reader.GetFileNames(names));
  std::string members;
  for (KivBasString& name : names) {
    KIV_TRY(name.ToUpperInPlace());
    KivBasByteVector whole;
    KIV_TRY(reader.ExtractToVector(name, whole));
    KivBasMemoryStream third;
    KIV_TRY(reader.ExtractRangeToStream(name, third, whole.Size() / 3, whole.Size() / 3));
    if (reader.ExtractRangeToStream(name, third, UINT32_MAX, 2) != BAS_E_END_OF_DATA) return BAS_E_FAIL;
    members += std::to_string(BasCrc32Of(whole)) + "/" + std::to_string(BasCrc32Of(third.Bytes())) + " ";
  }
  Report("members", members);
  return BAS_OK;
}

KivBasResult ReportControlFile(KivBasSeekableStream& file, std::span<wchar_t*> requirements) {
  KivBasMemoryStream bytes;
  KIV_TRY(BasStreamCopy(bytes, file, kToEnd));
  KivCtfReader reader(kNoLogger);
  Report("verified", reader.VerifyData(bytes.Bytes()));
  KIV_TRY(reader.LoadData(bytes.Bytes()));
  KivUpdateInfoRecords entries;
  KIV_TRY(reader.GetEntries(entries));
  Report("count", entries.Size());

  KivBasStringVector texts;
  for (const wchar_t* text : requirements) KIV_TRY(texts.PushBack(text));
  KivCtfEntrySelector selector(kNoLogger);
  KIV_TRY(selector.ParseRequirements(texts));
  KivUpdateInfoRecords chosen;
  KIV_TRY(selector.SelectEntries(reader, chosen));
  for (const auto& entry : chosen) {
    Report("selected", Narrow(entry->GetName()));
    Report("value", entry->GetValue());
    Report("number", entry->GetNumber());
    if (KivBasString time; Succeeded(entry->GetTimestampText(time))) Report("time", Narrow(time));
  }
  return BAS_OK;
}

KivBasResult ReportPackage(KivBasSeekableStream& file, std::span<wchar_t*> allowance) {
  KivUpdatePackageEntries entries;
  KIV_TRY(KivUpdatePackage(kNoLogger).Open(Share(file), L"package", entries));
  KivUpdatePackageAllowance left = allowance.empty()
                                       ? KivUpdatePackageAllowance::ForOnePackage()
                                       : KivUpdatePackageAllowance(std::stoull(allowance[0]), BAS_E_STREAM_TOO_LARGE);
  KivBasByteVector piece;
  for (const auto& entry : entries) {
    Report("kind", entry->GetKind());
    Report("word_e", entry->GetWordE());
    Report("dword_j", entry->GetDwordJ());
    Report("text_p", entry->GetTextP().Length());
    ChecksumSink content;
    const KivBasResult decoded = entry->CopyData(content, left, piece);
    Report("decoded", content.count());
    KIV_TRY(decoded);
    Report("crc", content.Checksum());
  }
  return BAS_OK;
}

PROCESS_MEMORY_COUNTERS MemoryCounters() {
  PROCESS_MEMORY_COUNTERS counters{.cb = sizeof(counters)};
  (void)GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters;
}

// Prints by how much the process's peak rose above what it held just before the work.
KivBasResult PrintPeakGrowth(auto work) {
  const size_t before = MemoryCounters().WorkingSetSize;
  const KivBasResult result = work();
  std::printf("%lu\n", static_cast<unsigned long>(MemoryCounters().PeakWorkingSetSize - before));
  return result;
}

KivBasResult Extract(std::span<wchar_t*> arguments) {
  KivBasStringVector paths;
  return PrintPeakGrowth([&] { return KivUpdatePackage(kNoLogger).ExtractFile(arguments[0], arguments[1], paths); });
}

KivBasResult ReadDirectory(std::span<wchar_t*> arguments) {
  KivUpdatePackageEntries entries;
  return PrintPeakGrowth([&] { return KivUpdatePackage(kNoLogger).OpenFile(arguments[0], entries); });
}

KivBasResult Unpack(std::span<wchar_t*> arguments) {
  KivBasStringVector names;
  for (const wchar_t* name : arguments.subspan(2)) KIV_TRY(names.PushBack(name));
  return KivUpdatePackage(kNoLogger).ExtractFiles(arguments[0], names, arguments[1]);
}

void LoadControlFiles(std::span<wchar_t*> paths) {
  KivCtfReader reader(kNoLogger);
  KivBasStringVector list;
  std::string verified;
  for (const wchar_t* path : paths) {
    verified += reader.VerifyFile(path) ? "1" : "0";
    if (Failed(list.PushBack(path))) return;
  }
  Report("verified", verified);
  Report("result", reader.LoadFiles(list));
  KivUpdateInfoRecords entries;
  if (Succeeded(reader.GetEntries(entries))) Report("count", entries.Size());
}

// As the setup chooses for each component of a product, given them not installed.
KivBasResult ChooseForEachComponent(const KivCtfReader& reader) {
  KivUpdateInfoRecords entries;
  KIV_TRY(reader.GetEntries(entries));
  for (const auto& entry : entries) {
    KivBasRefPtr<KivUpdateInfoRecord> chosen;
    bool named = false;
    KIV_TRY(KivCtfChooseEntry(kNoLogger, reader, entry->GetLabel(), 0, chosen, named));
    if (!chosen) return BAS_E_FAIL;
  }
  return BAS_OK;
}

// How long choosing for each component takes from each control file, and whether the second one's time is linear.
KivBasResult TimeChoosing(std::span<wchar_t*> paths) {
  KivCtfReader smaller(kNoLogger), larger(kNoLogger);
  KIV_TRY(smaller.LoadFile(paths[0]));
  KIV_TRY(larger.LoadFile(paths[1]));
  KivBasResult result = BAS_OK;
  const auto choose = [&result](const KivCtfReader& reader) {
    return
        [&result, control_file = &reader] { result = Failed(result) ? result : ChooseForEachComponent(*control_file); };
  };
  const MedianTimes times = TimesAtTwoSizes(choose(smaller), choose(larger));
  Report("smaller", std::to_string(times.first));
  Report("larger", std::to_string(times.second));
  Report("linear", times.second / times.first < kLinearGrowthBound);
  return result;
}

KivBasResult Pack(std::span<wchar_t*> arguments) {
  KivCabinetWriter writer(kNoLogger);
  for (size_t i = 1; i < arguments.size(); i += 2) KIV_TRY(writer.AddFile(arguments[i], arguments[i + 1]));
  return writer.Build(arguments[0]);
}

}  // namespace

int wmain(int count, wchar_t** words) {
  const std::wstring_view command = words[1];
  const std::span arguments(words + 2, count - 2);
  if (command == L"controls") {
    if (Failed(BasFrameworkInit())) return 1;
    LoadControlFiles(arguments);
    return 0;
  }
  if (command == L"choosing") {
    if (Failed(BasFrameworkInit())) return 1;
    Report("result", TimeChoosing(arguments));
    return 0;
  }
  if (command == L"extract" || command == L"unpack" || command == L"pack" || command == L"directory") {
    if (Failed(BasFrameworkInit())) return 1;
    if (command == L"unpack") return ToSigned(Unpack(arguments));
    if (command == L"directory") return ToSigned(ReadDirectory(arguments));
    return ToSigned(command == L"pack" ? Pack(arguments) : Extract(arguments));
  }
  return JudgeCases([&](KivBasSeekableStream& file) {
    Report("result", command == L"cabinet"   ? ReportCabinet(file)
                     : command == L"control" ? ReportControlFile(file, arguments)
                                             : ReportPackage(file, arguments));
  });
}
