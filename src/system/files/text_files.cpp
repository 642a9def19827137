#include "system/files/text_files.h"

#include "base/streams/text_file.h"
#include "system/files/file_stream.h"
#include "system/files/write_without_links.h"

KivBasResult KivBasReadTextFile(KivBasStringView path, KivBasString& text) {
  KivBasFileStream file;
  KIV_TRY(file.OpenForReading(path));
  return KivSetupTextFile(file).ReadAll(text);
}

KivBasResult KivBasWriteTextFile(KivBasStringView path, KivBasStringView text) {
  KivBasFileStream file;
  KIV_TRY(KivBasCreateForWritingWithoutLinks(path, KivBasFileShare::kRead, file));
  KIV_TRY(KivSetupTextFile(file, KivSetupTextEncoding::kUtf8, KivSetupLineBreak::kCrLf).Write(text));
  return file.Close();
}
