// The players' guide quotes the window word for word: every text it puts in
// 「」 must be one the program shows, every text of the program's table of
// player texts must be quoted there, and every key it names must be one the
// program registers, for the box it names.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/player_texts.h"
#include "app/startup.h"
#include "app/switch_keys.h"
#include "tests/support/utf8.h"
#include "ui/control_table.h"

namespace ravelin {
namespace {

namespace fs = std::filesystem;

const fs::path kSourceDir = RAVELIN_SOURCE_DIR;
const fs::path kGuide = kSourceDir / "docs" / "players-guide.zh-CN.md";
// The folders whose texts reach the window.
constexpr const char* kProgramFolders[] = {"app", "ui", "gamelink", "editor", "cheats", "teleport"};
constexpr std::string_view kOpenQuote = "「";
constexpr std::string_view kCloseQuote = "」";
// Inside a quote, stands for a part the program fills in (a name, a place).
constexpr std::string_view kEllipsis = "…";

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

bool IsIdentifierChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The string literals of one C++ source as the compiler sees them: adjacent
// literals joined, simple escapes decoded, comments and character literals
// skipped.
std::vector<std::string> StringLiterals(const std::string& src) {
  std::vector<std::string> literals;
  std::string run;
  bool inRun = false;
  auto endRun = [&] {
    if (inRun) literals.push_back(run);
    run.clear();
    inRun = false;
  };
  size_t i = 0;
  while (i < src.size()) {
    const char c = src[i];
    if (src.compare(i, 2, "//") == 0) {
      i = src.find('\n', i);
      if (i == std::string::npos) break;
    } else if (src.compare(i, 2, "/*") == 0) {
      i = src.find("*/", i + 2);
      if (i == std::string::npos) break;
      i += 2;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '\'') {
      endRun();
      for (++i; i < src.size() && src[i] != '\''; ++i) {
        if (src[i] == '\\') ++i;
      }
      ++i;
    } else if (IsIdentifierChar(c) || c == '"') {
      size_t end = i;
      while (end < src.size() && IsIdentifierChar(src[end])) ++end;
      const std::string word = src.substr(i, end - i);
      static const std::set<std::string> kPrefixes = {"",  "L",  "u8",  "u",  "U",
                                                      "R", "LR", "u8R", "uR", "UR"};
      if (end >= src.size() || src[end] != '"' || !kPrefixes.contains(word)) {
        endRun();
        i = end;
        continue;
      }
      inRun = true;
      i = end + 1;
      if (!word.empty() && word.back() == 'R') {
        const size_t paren = src.find('(', i);
        const std::string close = ")" + src.substr(i, paren - i) + "\"";
        const size_t stop = src.find(close, paren);
        run += src.substr(paren + 1, stop - paren - 1);
        i = stop + close.size();
        continue;
      }
      for (; i < src.size() && src[i] != '"'; ++i) {
        if (src[i] != '\\') {
          run += src[i];
          continue;
        }
        const char e = src[++i];
        run += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
      }
      ++i;
    } else {
      endRun();
      ++i;
    }
  }
  endRun();
  return literals;
}

// Every text the program can show: its literals, and the few texts it
// builds from parts.
std::vector<std::string> ProgramTexts() {
  std::vector<std::string> texts;
  for (const char* folder : kProgramFolders) {
    for (const auto& entry : fs::recursive_directory_iterator(kSourceDir / folder)) {
      const fs::path& path = entry.path();
      if (path.extension() != ".cpp" && path.extension() != ".h") continue;
      for (std::string& literal : StringLiterals(ReadFile(path))) {
        texts.push_back(std::move(literal));
      }
    }
  }
  texts.push_back(Utf8(SkinLibraryMissingText()));
  texts.push_back(Utf8(SkinLibraryNotOursText()));
  texts.push_back(Utf8(kWindowTitle));
  for (const SwitchKey& key : SwitchKeys()) {
    texts.push_back(Utf8(KeyTooltip(key, true)));
    texts.push_back(Utf8(KeyTooltip(key, false)));
  }
  return texts;
}

// The texts in 「」 of one piece of the guide, in order.
std::vector<std::string> Quotes(std::string_view text) {
  std::vector<std::string> quotes;
  for (size_t open = text.find(kOpenQuote); open != std::string_view::npos;
       open = text.find(kOpenQuote, open + 1)) {
    const size_t begin = open + kOpenQuote.size();
    const size_t close = text.find(kCloseQuote, begin);
    if (close == std::string_view::npos) break;
    quotes.emplace_back(text.substr(begin, close - begin));
  }
  return quotes;
}

// Which of the guide's quotes the program does not show; empty when all are
// there. A quote's parts around "…" are looked for one by one.
std::vector<std::string> QuotesNotInProgram(std::string_view guide,
                                            const std::vector<std::string>& texts) {
  auto shown = [&](std::string_view part) {
    for (const std::string& text : texts) {
      if (text.find(part) != std::string::npos) return true;
    }
    return false;
  };
  std::vector<std::string> missing;
  for (const std::string& quote : Quotes(guide)) {
    bool found = !quote.empty();
    for (size_t from = 0; found && from <= quote.size();) {
      size_t to = quote.find(kEllipsis, from);
      if (to == std::string::npos) to = quote.size();
      const std::string_view part = std::string_view(quote).substr(from, to - from);
      found = part.empty() || shown(part);
      from = to + kEllipsis.size();
    }
    if (!found) missing.push_back(quote);
  }
  return missing;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines of the table's texts, each of which the guide must quote whole.
std::vector<std::string> PlayerTextLines() {
  std::vector<std::string> lines;
  for (const PlayerText& text : PlayerTexts()) {
    const std::string utf8 = Utf8(text.text);
    for (size_t from = 0; from < utf8.size();) {
      size_t to = utf8.find("\r\n", from);
      if (to == std::string::npos) to = utf8.size();
      if (to > from) lines.push_back(utf8.substr(from, to - from));
      from = to + 2;
    }
  }
  return lines;
}

// Which of the lines the guide does not quote exactly, in 「」.
std::vector<std::string> LinesNotQuoted(std::string_view guide,
                                        const std::vector<std::string>& lines) {
  std::vector<std::string> missing;
  for (const std::string& line : lines) {
    const std::string quoted = std::string(kOpenQuote) + line + std::string(kCloseQuote);
    if (guide.find(quoted) == std::string_view::npos) missing.push_back(line);
  }
  return missing;
}

// The player-visible literals of one source (those with a character beyond
// ASCII: every text of this program is Chinese) that no table holds: not a
// control's name, nor a piece of a text in the table of player texts.
std::vector<std::string> LiteralsInNoTable(const std::string& source,
                                           const std::vector<std::string>& lines,
                                           const std::set<std::string>& controlNames) {
  // Font names, not texts.
  static const std::set<std::string> kFontFaces = {"楷体", "宋体"};
  std::vector<std::string> stray;
  for (const std::string& literal : StringLiterals(source)) {
    const bool ascii = std::all_of(literal.begin(), literal.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii || controlNames.contains(literal) || kFontFaces.contains(literal)) continue;
    // A literal may span lines ("...\r\n\r\n..."): each of its lines is a piece.
    bool inTable = true;
    for (size_t from = 0; inTable && from < literal.size();) {
      size_t to = literal.find("\r\n", from);
      if (to == std::string::npos) to = literal.size();
      const std::string piece = literal.substr(from, to - from);
      inTable = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(piece) != std::string::npos;
      });
      from = to + 2;
    }
    if (!inTable) stray.push_back(literal);
  }
  return stray;
}

std::set<std::string> ControlNames() {
  std::set<std::string> names;
  for (const ControlRow& row : MainWindowControls()) names.insert(Utf8(row.name));
  return names;
}

// A text the program shows must reach the guide: through the table (here),
// which the sources may not get around (the next test).
TEST(PlayersGuideTest, GuideQuotesEveryTextOfTheTable) {
  const std::string guide = ReadFile(kGuide);
  ASSERT_FALSE(guide.empty()) << kGuide;
  for (const std::string& line : LinesNotQuoted(guide, PlayerTextLines())) {
    ADD_FAILURE() << "the guide does not quote 「" << line
                  << "」 (app/player_texts.cpp): say where the player meets it and what to do";
  }
}

TEST(PlayersGuideTest, EveryTextOfTheSourcesIsInATable) {
  // The tables of captions and of map names hold texts of their own; the
  // painted character sheet is decoration.
  static const std::set<fs::path> kTables = {"ui/control_table.cpp", "gamelink/map_names.cpp",
                                             "ui/win32_artwork.cpp"};
  const std::vector<std::string> lines = PlayerTextLines();
  const std::set<std::string> controls = ControlNames();
  for (const char* folder : kProgramFolders) {
    for (const auto& entry : fs::recursive_directory_iterator(kSourceDir / folder)) {
      const fs::path relative = entry.path().lexically_relative(kSourceDir);
      if (relative.extension() != ".cpp" && relative.extension() != ".h") continue;
      if (kTables.contains(relative)) continue;
      for (const std::string& literal :
           LiteralsInNoTable(ReadFile(entry.path()), lines, controls)) {
        ADD_FAILURE() << relative.string() << " shows \"" << literal
                      << "\", which is in no table: add it to app/player_texts.cpp";
      }
    }
  }
}

TEST(PlayersGuideTest, TextChecksSeeAPlantedText) {
  const std::vector<std::string> lines = {"游戏已载入，可以使用修改器", "运行时出错!",
                                          "此功能与已开启的“…”共用同一段代码"};
  const std::set<std::string> controls = {"选择框_HP保护"};
  // A new box text in a source, not in the table.
  EXPECT_EQ(LiteralsInNoTable(R"(prompt.Show(kInfoCaption, L"新的提示！", PromptButtons::kOk);)",
                              lines, controls),
            std::vector<std::string>{"新的提示！"});
  // Control names, pieces of a table text, texts of two lines, and ASCII pass.
  EXPECT_TRUE(LiteralsInNoTable(R"(F(L"选择框_HP保护"); G(L"此功能与已开启的“");
                                   H(L"运行时出错!\r\n\r\n游戏已载入"); I(L"Ctrl+Alt+");)",
                                lines, controls)
                  .empty());
  // The guide must quote each line whole, in 「」, with "…" as in the table.
  const std::string guide =
      "「游戏已载入，可以使用修改器」 运行时出错! 「此功能与已开启的“…”共用同一段代码」";
  EXPECT_EQ(LinesNotQuoted(guide, lines), std::vector<std::string>{"运行时出错!"});
}

TEST(PlayersGuideTest, EveryQuotedTextIsShownByTheProgram) {
  const std::string guide = ReadFile(kGuide);
  ASSERT_FALSE(guide.empty()) << kGuide;
  ASSERT_FALSE(Quotes(guide).empty());
  for (const std::string& quote : QuotesNotInProgram(guide, ProgramTexts())) {
    ADD_FAILURE() << "the guide quotes 「" << quote << "」, which the program never shows";
  }
}

TEST(PlayersGuideTest, QuoteCheckSeesChangedAndBuiltTexts) {
  const std::vector<std::string> texts = ProgramTexts();
  struct Case {
    const char* guide;
    bool shown;
  };
  const Case cases[] = {
      {"「游戏未载入，请检查游戏进程」", true},
      {"「游戏未载入，请检查游戏进程！」", false},
      // Joined from two literals in the source.
      {"「不支持部分LP修改版，地图名显示异常」", true},
      // Built from parts at run time.
      {"「快捷键：Ctrl+Alt+3」", true},
      {"「Ravelin v…（支持多版本）」", true},
      {"「快捷键 Ctrl+Alt+9 已被其他程序占用」", true},
      {"「无法找到指定DLL库文件“SkinH_EL.dll”中的输出命令“SkinH_AttachRes”」", true},
      {"「各位旅客请注意，本次航班即将到达目的地：…您确定要传送吗？」", true},
      {"「各位旅客请注意，本次航班即将到达目的地：…您确定要起飞吗？」", false},
      {"「」", false},
      // Only what the program shows counts, not what a comment says.
      {"「the game's long-standing one; keep it」", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QuotesNotInProgram(c.guide, texts).empty(), c.shown) << c.guide;
  }
}

TEST(PlayersGuideTest, KeysAreTheProgramsForTheBoxesNamed) {
  const std::string guide = ReadFile(kGuide);
  std::set<std::string> keyNames;
  for (const SwitchKey& key : SwitchKeys()) keyNames.insert(Utf8(KeyName(key)));

  const std::regex keyPattern(R"(Ctrl\+Alt\+[0-9A-Za-z]+)");
  for (auto it = std::sregex_iterator(guide.begin(), guide.end(), keyPattern);
       it != std::sregex_iterator(); ++it) {
    EXPECT_TRUE(keyNames.contains(it->str())) << "the guide names " << it->str();
  }

  // The key table: one row per key, naming the captions of exactly its boxes.
  std::set<std::string> rows;
  for (const std::string& line : Lines(guide)) {
    if (!line.starts_with("| Ctrl+Alt+")) continue;
    for (const SwitchKey& key : SwitchKeys()) {
      const std::string name = Utf8(KeyName(key));
      if (!line.starts_with("| " + name + " ")) continue;
      rows.insert(name);
      std::vector<std::string> captions;
      for (std::wstring_view box : {key.box, key.otherSetBox}) {
        if (box.empty()) continue;
        const ControlRow* row = FindControl(box);
        ASSERT_NE(row, nullptr);
        captions.push_back(Utf8(row->text));
      }
      EXPECT_EQ(Quotes(line), captions) << line;
    }
  }
  EXPECT_EQ(rows, keyNames) << "every key has one row in the guide's key table";
}

// The guide carries the hidden library's SHA-256 (the zip's SHA256SUMS cannot:
// the library is not in the zip), in one row; the i686 build's test changelog
// checks its value against that build's library.
TEST(PlayersGuideTest, OneLibraryChecksumAndPicturesExist) {
  const std::string guide = ReadFile(kGuide);
  static const std::regex hashRow(R"(\| `[^`]+` \| `[0-9a-f]{64}` \|)");
  std::vector<std::string> guideRows;
  for (const std::string& line : Lines(guide)) {
    if (std::regex_match(line, hashRow)) guideRows.push_back(line);
  }
  ASSERT_EQ(guideRows.size(), 1u);
  EXPECT_TRUE(guideRows[0].starts_with("| `SkinH_EL.dll` |")) << guideRows[0];

  const std::regex picture(R"(!\[[^\]]*\]\(([^)]+)\))");
  int pictures = 0;
  for (auto it = std::sregex_iterator(guide.begin(), guide.end(), picture);
       it != std::sregex_iterator(); ++it, ++pictures) {
    EXPECT_TRUE(fs::exists(kGuide.parent_path() / (*it)[1].str())) << (*it)[1].str();
  }
  EXPECT_EQ(pictures, static_cast<int>(TabCaptions().size())) << "one picture per page";
}

}  // namespace
}  // namespace ravelin
