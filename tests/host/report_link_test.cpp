/*
 * Clicks the report link on a headless form and reads, from a fake guide shelf and a scripted
 * prompt, whether the guide was shown or a box appeared. A second test searches the release script
 * and the guide's source for the file name and section the link uses, so the constants cannot
 * drift from them. The last two tests feed tables to the pure string functions that turn a path
 * into a file URL and fit it into a viewer's command line.
 */
#include "app/report_link.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/fake_guide_shelf.h"
#include "tests/support/scripted_prompt.h"
#include "tests/support/utf8.h"
#include "ui/headless_form.h"

namespace ravelin {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, so a search in it fails the test instead of
// passing. Binary mode keeps line endings as they are on disk.
std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(ReportLinkTest, AClickShowsTheGuidesSectionOrSaysWhereTheGuideIs) {
  const struct {
    const char* what;
    // Null leaves the shelf empty. The constant's data() is read as a plain C string here, so it
    // must end in a NUL.
    const wchar_t* file;  // beside the program
    bool showWorks;
    bool asked;  // Show was called
    bool box;
  } cases[] = {
      {"the guide beside the program", kPlayersGuideFile.data(), true, true, false},
      {"no guide", nullptr, true, false, true},
      {"another file only", L"players-guide.zh-CN.md", true, false, true},
      {"a guide nothing could show", kPlayersGuideFile.data(), false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessForm form;
    testing::FakeGuideShelf guides;
    testing::ScriptedPrompt prompt;
    if (c.file) guides.Put(c.file);
    if (!c.showWorks) guides.FailToShow();
    BindReportLink(form, guides, prompt);
    form.Click(kReportLink);
    // The last case sets both flags: the guide is found and Show is called, but it fails, so the
    // box must still appear.
    if (c.asked) {
      ASSERT_EQ(guides.Shown().size(), 1u);
      EXPECT_EQ(guides.Shown()[0].first, kPlayersGuideFile);
      EXPECT_EQ(guides.Shown()[0].second, kReportSection);
    } else {
      EXPECT_TRUE(guides.Shown().empty());
    }
    // Asserted, not expected, so that a wrong count ends the test before Boxes()[0] is read.
    ASSERT_EQ(prompt.Boxes().size(), c.box ? 1u : 0u);
    if (c.box) {
      EXPECT_EQ(prompt.Boxes()[0].caption, kInfoCaption);
      EXPECT_EQ(prompt.Boxes()[0].text, kGuideNotFoundText);
      EXPECT_EQ(prompt.Boxes()[0].buttons, PromptButtons::kOk);
    }
  }
}

// The link and its box name what the release zip and the guide really have.
TEST(ReportLinkTest, TheGuideAndItsSectionAreThoseTheReleaseShips) {
  const fs::path source = RAVELIN_SOURCE_DIR;
  EXPECT_NE(ReadFile(source / "scripts" / "release-lib.sh").find(Utf8(kPlayersGuideFile)),
            std::string::npos);
  EXPECT_NE(kGuideNotFoundText.find(kPlayersGuideFile), std::wstring_view::npos);
  // pandoc's id of a heading of Chinese words is the heading itself.
  EXPECT_NE(ReadFile(source / "docs" / "players-guide.zh-CN.md")
                .find("\n## " + Utf8(kReportSection) + "\n"),
            std::string::npos);
}

TEST(ReportLinkTest, FileUrlsEncodeEverythingButThePathsOwnCharacters) {
  const struct {
    // An empty fragment adds no '#'. Characters outside ASCII are escaped byte by byte from UTF-8:
    // U+6211 becomes %E6%88%91, and U+1F600 one four-byte sequence.
    std::wstring_view path, fragment, url;
  } cases[] = {
      {L"C:\\Games\\Ravelin\\players-guide.zh-CN.html", L"",
       L"file:///C:/Games/Ravelin/players-guide.zh-CN.html"},
      {L"C:\\我的 游戏\\a#b%c\"d.html", L"报告问题",
       L"file:///C:/%E6%88%91%E7%9A%84%20%E6%B8%B8%E6%88%8F/a%23b%25c%22d.html"
       L"#%E6%8A%A5%E5%91%8A%E9%97%AE%E9%A2%98"},
      {L"\\\\server\\share\\guide.html", L"x y", L"file://server/share/guide.html#x%20y"},
      {L"C:\\\U0001F600.html", L"", L"file:///C:/%F0%9F%98%80.html"},
      // Started through a \\?\ path: the prefix is no part of the URL.
      {L"\\\\?\\C:\\Games\\g.html", L"", L"file:///C:/Games/g.html"},
      {L"\\\\?\\UNC\\server\\share\\g.html", L"", L"file://server/share/g.html"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileUrl(c.path, c.fragment), c.url) << Utf8(c.path);
}

TEST(ReportLinkTest, TheViewersCommandGetsTheUrlForItsFile) {
  constexpr std::wstring_view kPath = L"C:\\我的 游戏\\g.html";
  constexpr std::wstring_view kUrl =
      L"file:///C:/%E6%88%91%E7%9A%84%20%E6%B8%B8%E6%88%8F/g.html#%E6%8A%A5";
  // %1 and %L take the URL, %2 and %* vanish but leave the spaces around them, and the lone
  // percent sign of "100%" stays. Wine's viewer is known by its file name in either case and gets
  // the bare path without the section. An empty line means there is nothing to run.
  const struct {
    std::wstring_view command;
    std::wstring line;
  } cases[] = {
      {L"\"C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe\" --single-argument %1",
       L"\"C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe\" --single-argument " +
           std::wstring(kUrl)},
      {L"\"C:\\Program Files\\Mozilla Firefox\\firefox.exe\" -osint -url \"%1\"",
       L"\"C:\\Program Files\\Mozilla Firefox\\firefox.exe\" -osint -url \"" + std::wstring(kUrl) +
           L"\""},
      {L"C:\\ie\\iexplore.exe %L %*", L"C:\\ie\\iexplore.exe " + std::wstring(kUrl) + L" "},
      {L"\\\\srv\\v\\viewer.exe \"%1\" %2 100%",
       L"\\\\srv\\v\\viewer.exe \"" + std::wstring(kUrl) + L"\"  100%"},
      // Wine's viewer gets the path, quoted once.
      {L"\"C:\\windows\\system32\\winebrowser.exe\" \"%1\"",
       L"\"C:\\windows\\system32\\winebrowser.exe\" \"C:\\我的 游戏\\g.html\""},
      {L"C:\\windows\\system32\\WineBrowser.exe %1",
       L"C:\\windows\\system32\\WineBrowser.exe \"C:\\我的 游戏\\g.html\""},
      // No place for the file: the viewer cannot be given it.
      {L"\"C:\\Program Files\\Viewer\\viewer.exe\"", L""},
      {L"C:\\v\\viewer.exe %2", L""},
      // A program without its folder is never run: it would be looked for
      // beside Ravelin first.
      {L"iexplore.exe %1", L""},
      {L"\"viewer.exe\" \"%1\"", L""},
      {L"v\\viewer.exe %1", L""},
      {L"", L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ViewerCommandLine(c.command, kPath, L"报"), c.line) << Utf8(c.command);
  }
}

}  // namespace
}  // namespace ravelin
