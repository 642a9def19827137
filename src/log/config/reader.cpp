#include "log/config/reader.h"

#include "base/streams/text_file.h"
#include "log/config/value_syntax.h"
#include "system/files/file_stream.h"

namespace {

class TextLines final : public KivLogConfigLineSource {
 public:
  explicit TextLines(KivBasStringView text) : rest_(text) {}

  KivBasResult ReadLine(KivBasString& line) override {
    if (rest_.IsEmpty()) return BAS_E_END_OF_DATA;
    const size_t end = rest_.FindChar(L'\n');
    if (end == kKivBasNotFound) {
      KIV_TRY(line.Assign(std::exchange(rest_, {})));
      return BAS_S_PARTIAL_DATA;
    }
    KIV_TRY(line.Assign(rest_.Left(rest_.Left(end).EndsWith(L"\r") ? end - 1 : end)));
    rest_ = rest_.Mid(end + 1);
    return BAS_OK;
  }

 private:
  KivBasStringView rest_;
};

class FileLines final : public KivLogConfigLineSource {
 public:
  explicit FileLines(KivBasStream& stream) : file_(stream) {}

  KivBasResult ReadLine(KivBasString& line) override { return file_.ReadLine(line); }

 private:
  KivSetupTextFile file_;
};

// What is carried from one line of a text to the next.
class LineParser {
 public:
  explicit LineParser(KivLogConfiguration& configuration) : configuration_(configuration) {}

  // Fails only when the reading cannot go on. Why the line was skipped, if it was, goes to `verdict`.
  KivBasResult Take(KivBasStringView line, KivBasResult& verdict) {
    verdict = BAS_OK;
    if (line.IsEmpty()) {
      ++empty_lines_;
      return BAS_OK;
    }
    const KivBasStringView content = line.TrimmedLeft(L" \t\v");
    if (content.StartsWith(L";")) {
      for (; empty_lines_ > 0; --empty_lines_) KIV_TRY(AddComment({}));
      return AddComment(content);
    }
    verdict = content.StartsWith(L"[") ? TakeHeader(content) : TakeKey(content);
    comment_.Clear();
    return BAS_OK;
  }

 private:
  KivBasResult AddComment(KivBasStringView text) {
    text = text.TrimmedLeft(L" \t\n\r\v");
    return comment_.Append(comment_.IsEmpty() ? L"" : L"\r\n", text.StartsWith(L";") ? text.Mid(1) : text);
  }

  KivBasResult TakeHeader(KivBasStringView header) {
    section_ = nullptr;
    has_seen_header_ = true;

    const size_t end = header.FindChar(L']');
    if (end == kKivBasNotFound) return LOG_E_NO_CLOSING_BRACKET;
    const KivBasStringView name = header.Mid(1, end - 1);
    if (configuration_.Find(name)) return LOG_E_DUPLICATE_SECTION;
    if (const size_t semicolon = header.FindChar(L';'); semicolon != kKivBasNotFound) {
      KIV_TRY(AddComment(header.Mid(semicolon + 1)));
    }
    KIV_TRY(configuration_.AddSection(name, section_));
    empty_lines_ = 0;
    return section_->SetComment(comment_);
  }

  KivBasResult TakeKey(KivBasStringView line) {
    empty_lines_ = 0;
    // The keys below a rejected header go with it, without a complaint of their own.
    if (!section_) return has_seen_header_ ? BAS_OK : LOG_E_KEY_OUTSIDE_SECTION;

    const size_t equals = line.FindChar(L'=');
    if (equals == kKivBasNotFound) return LOG_E_BAD_KEY_LINE;
    KivLogConfigKey key;
    KIV_TRY(key.name.Assign(line.Left(equals).Trimmed()));
    if (section_->Has(key.name)) return LOG_E_DUPLICATE_KEY;

    KivLogConfigValue value;
    KIV_TRY(LogConfigTokenizeValue(line.Mid(equals + 1), value));
    if (value.tokens.Size() > 1) {
      key.kind = KivLogConfigKey::Kind::kList;
      key.tokens = std::move(value.tokens);
    }
    key.value = std::move(value.text);
    key.trailing_comment = std::move(value.comment);
    key.leading_comment.Swap(comment_);
    return section_->AddKey(std::move(key));
  }

  KivLogConfiguration& configuration_;
  KivLogConfigSection* section_ = nullptr;
  bool has_seen_header_ = false;
  KivBasString comment_;
  uint32_t empty_lines_ = 0;
};

}  // namespace

KivBasResult KivLogConfigReader::Parse(KivLogConfigLineSource& source) {
  Clear();
  rejected_lines_.Clear();
  LineParser parser(*this);
  KivBasString line;
  for (uint64_t number = 1;; ++number) {
    const KivBasResult read = source.ReadLine(line);
    if (Failed(read)) return read == BAS_E_END_OF_DATA ? BAS_OK : read;
    KivBasResult verdict = BAS_OK;
    KIV_TRY(parser.Take(line, verdict));
    if (Failed(verdict)) (void)rejected_lines_.PushBack({number, verdict});
  }
}

KivBasResult KivLogConfigReader::ParseText(KivBasStringView text) {
  TextLines lines(text);
  return Parse(lines);
}

KivBasResult KivLogConfigReader::LoadFromFile(KivBasStringView path) {
  KivBasFileStream file;
  KIV_TRY(file.OpenForReading(path));
  return LoadFromStream(file);
}

KivBasResult KivLogConfigReader::LoadFromStream(KivBasStream& stream) {
  FileLines lines(stream);
  return Parse(lines);
}
