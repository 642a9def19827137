/*
 * Feeds texts, a file and a failing source to the reader and checks the sections, comments and
 * rejected lines it then holds. Parsing goes on past a bad line: the line is listed with its
 * number and reason, and the call itself still succeeds. Describe gives the sections in sorted
 * order, not in that of the text.
 */
#include "log/config/reader.h"

#include <vector>

#include "tests/log/fixture.h"

namespace {

using Rejections = std::vector<std::pair<uint64_t, KivBasResult>>;

TEST(LogConfigReader, FollowsTheGrammarAndSkipsBadLines) {
  const struct {
    const wchar_t* text;
    const wchar_t* sections;
    Rejections rejections;
  } cases[] = {
      {L"; only\n\n  ; comments\n", L""},
      {L"[b]\r\n k = v \r\n\t[ a ] rest\nk=v=w\n[]\n=x\nempty=", L"[] =<x> empty=<>[ a ] k=<v=w>[b] k=<v>"},
      {L"[s]\na = \"x y\"\nb = C:\\My Logs\\a.log", L"[s] a=<x y> b=<C:\\My Logs\\a.log>{C:\\My|Logs\\a.log}"},
      {L"[s]\na = x; y\nb = \"x;y\" ; z\nc = \"x\";z\nd = ; z", L"[s] a=<x> b=<x;y> c=<x> d=<>"},
      {L"[s]\na = \"x\\\"y\"\nb = x\"y z\"\nc = \"\"\nd = x, \"\"", L"[s] a=<x\"y> b=<xy z> c=<> d=<x, \"\">{x,|}"},
      {L"k = v\n[s]\nk = v", L"[s] k=<v>", {{1, LOG_E_KEY_OUTSIDE_SECTION}}},
      {L"[s]\na = 1\n[s]\nb = 2\n[t]\nc = 3", L"[s] a=<1>[t] c=<3>", {{3, LOG_E_DUPLICATE_SECTION}}},
      {L"[s]\n[t\na = 1", L"[s]", {{2, LOG_E_NO_CLOSING_BRACKET}}},
      {L"[s]\na = 1\na = 2\nA = 3", L"[s] A=<3> a=<1>", {{3, LOG_E_DUPLICATE_KEY}}},
      {L"[s]\n  \nword\na = 1", L"[s] a=<1>", {{2, LOG_E_BAD_KEY_LINE}, {3, LOG_E_BAD_KEY_LINE}}},
      {L"[s]\na = \"x\"y\nb = \"x\"\"y\"", L"[s]", {{2, LOG_E_BAD_KEY_LINE}, {3, LOG_E_BAD_KEY_LINE}}},
      {L"[s]\na = \"x\\\"\nb = x\\\"y", L"[s]", {{2, LOG_E_BAD_KEY_LINE}, {3, LOG_E_BAD_KEY_LINE}}},
  };
  // One reader takes all the cases, so a parse must leave nothing behind from the one before.
  KivLogConfigReader reader;
  for (const auto& [text, sections, rejections] : cases) {
    SCOPED_TRACE(testing::PrintToString(text));
    ASSERT_OK(reader.ParseText(text));
    EXPECT_EQ(Describe(reader), sections);
    Rejections found;
    for (const auto& line : reader.rejected_lines()) found.emplace_back(line.number, line.reason);
    EXPECT_EQ(found, rejections);
  }
}

TEST(LogConfigReader, KeepsCommentsWithWhatFollowsThem) {
  KivLogConfigReader reader;
  ASSERT_OK(reader.ParseText(L";one\n\n;two\n[s] ;three\n;before\nk = v ;after"));
  // The comment on the header's own line joins those above it, and the blank line between them is
  // kept.
  EXPECT_EQ(reader.Find(L"s")->comment(), L"one\r\n\r\ntwo\r\nthree");
  const KivLogConfigKey* key = nullptr;
  ASSERT_OK(reader.Find(L"s")->Get(L"k", key));
  EXPECT_EQ(key->leading_comment, L"before");
  EXPECT_EQ(key->trailing_comment, L"after");
}

TEST(LogConfigReader, ReadsBackWhatAListSpells) {
  KivBasStringVector tokens;
  for (const wchar_t* token : {L"plain", L"a b;c", L"say \"hi\""}) ASSERT_OK(tokens.PushBack(token));
  KivLogConfigKey written;
  // The list has to quote its tokens: in the second, the blank would split it and the semicolon
  // would start a comment.
  ASSERT_OK(written.SetList(tokens));
  KivLogConfigReader reader;
  ASSERT_OK(reader.ParseText(L"[s]\n=" + ToStd(written.value)));
  const KivLogConfigKey* read = nullptr;
  ASSERT_OK(reader.Find(L"s")->Get(L"", read));
  EXPECT_TRUE(read->Equals(written));
}

TEST(LogConfigReader, ReadsFilesAndReportsTheirErrors) {
  const ScratchFolder folder;
  KivLogConfigReader reader;
  // A lone carriage return ends a line here, and the mark is not taken for text.
  ASSERT_OK(reader.LoadFromFile(folder.Write(L"a.cfg", kBom + "[s]\rk = \xE2\x82\xAC\r\n")));
  EXPECT_EQ(Describe(reader), L"[s] k=<\u20ac>");
  EXPECT_EQ(reader.LoadFromFile(folder / L"missing.cfg"), BAS_E_FILE_NOT_FOUND);

  struct : KivLogConfigLineSource {
    KivBasResult ReadLine(KivBasString&) override { return BAS_E_READ_FAULT; }
  } broken;
  // An error of the source comes back unchanged and is not taken for the end of the text.
  EXPECT_EQ(reader.Parse(broken), BAS_E_READ_FAULT);
}

}  // namespace
