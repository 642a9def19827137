#include "system/files/text_files.h"

#include "base/streams/text_file.h"
#include "system/files/file_stream.h"

KivBasResult KivBasReadTextFile(KivBasStringView path, KivBasString& text) {
  KivBasFileStream file;
  KIV_TRY(file.OpenForReading(path));
  return KivSetupTextFile(file).ReadAll(text);
}

KivBasResult KivBasWriteTextFile(KivBasStringView path, KivBasStringView text) {
  KivBasFileStream file;
  KIV_TRY(file.CreateForWriting(path));
  KIV_TRY(KivSetupTextFile(file, KivSetupTextEncoding::kUtf8, KivSetupLineBreak::kCrLf).Write(text));
  return file.Close();
}
