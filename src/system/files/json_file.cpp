#include "system/files/json_file.h"

#include "base/json/json_reader.h"
#include "system/files/file_stream.h"

KivBasResult KivBasJsonParseFile(KivBasStringView path, KivBasVariant& value) {
  KivBasFileStream file;
  KIV_TRY(file.OpenForReading(path));
  return KivBasJsonParseStream(file, value);
}

KivBasResult KivBasJsonParser::Create(KivBasRefPtr<KivBasJsonParser>& parser) { return parser.Create(); }

KivBasResult KivBasJsonParser::ParseFile(KivBasStringView path, KivBasVariant& value) {
  return KivBasJsonParseFile(path, value);
}
