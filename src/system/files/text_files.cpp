#include "system/files/text_files.h"

#include "base/streams/text_file.h"
#include "system/files/file_stream.h"
#include "system/files/whole_file.h"

KivBasResult KivBasReadTextFile(KivBasStringView path, KivBasString& text) {
  KivBasFileStream file;
  KIV_TRY(file.OpenForReading(path));
  return KivSetupTextFile(file).ReadAll(text);
}

KivBasResult KivBasWriteTextFile(KivBasStringView path, KivBasStringView text, KivBasStringView base,
                                 KivBasStandsIn stands_in) {
  KivBasWholeFile file;
  KIV_TRY(file.Begin(path, KivBasIfExists::kReplace, base, 0, stands_in));
  KIV_TRY(KivSetupTextFile(file.stream(), KivSetupTextEncoding::kUtf8, KivSetupLineBreak::kCrLf).Write(text));
  return file.Commit();
}
