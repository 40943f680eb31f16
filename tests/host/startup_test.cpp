#include "app/startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/headless_form.h"

namespace ravelin {
namespace {

struct RecordingSkin : SkinLibrary {
  RecordingSkin(bool found, std::vector<std::string>& log, SkinFile file = SkinFile::kReady)
      : found(found), file(file), log(log) {}
  SkinFile EnsureFile() override {
    log.push_back("ensure");
    return file;
  }
  bool Attach(int skinNumber) override {
    log.push_back("attach " + std::to_string(skinNumber));
    return found;
  }
  bool found;
  SkinFile file;
  // Held by reference so the test's own callback can write to the same list; the vector must
  // outlive this object.
  std::vector<std::string>& log;
};

TEST(StartupTest, CreatedHandlerRunsInOrderAndStartsTheGameLinkLast) {
  HeadlessForm form;
  std::vector<std::string> log;
  RecordingSkin skin(true, log);
  const auto result = RunCreatedHandler(form, skin, [&] {
    log.push_back("game link");
    // Checked inside the callback because the title and the disabled box must already be in place
    // when the game link starts, not merely by the end.
    EXPECT_EQ(form.Title(), kWindowTitle);
    EXPECT_FALSE(form.Enabled(L"编辑框_关于本修改器"));
  });
  EXPECT_EQ(result, StartupResult::kRunning);
  EXPECT_EQ(log, (std::vector<std::string>{"ensure", "attach 24", "game link"}));
}

// The title names the first two parts of the version CMake gives, and keeps
// the text players know ("Ravelin v1.2（支持多版本）" for 1.2.x.x).
TEST(StartupTest, TitleCarriesMajorAndMinorVersion) {
  const std::string version = RAVELIN_VERSION;
  const size_t minorEnd = version.find('.', version.find('.') + 1);
  ASSERT_NE(minorEnd, std::string::npos) << version;
  const std::string shortVersion = version.substr(0, minorEnd);
  EXPECT_EQ(kWindowTitle, L"Ravelin v" + std::wstring(shortVersion.begin(), shortVersion.end()) +
                              L"（支持多版本）");
}

// Which box start-up asks for: another program's file ends it before
// anything of the name is loaded; a library that could not be written, or
// one without the entry, ends it with the missing-entry box.
TEST(StartupTest, ALibraryNotFoundOrNotOursStopsBeforeTitleAndGameLink) {
  // The kNotOurs row sets found to true, so a handler that went on to attach would succeed and be
  // noticed.
  const struct {
    SkinFile file;
    bool found;
    StartupResult result;
    std::vector<std::string> log;
  } cases[] = {
      {SkinFile::kNotOurs, true, StartupResult::kSkinLibraryNotOurs, {"ensure"}},
      {SkinFile::kNotWritten, false, StartupResult::kSkinLibraryMissing, {"ensure", "attach 24"}},
      {SkinFile::kReady, false, StartupResult::kSkinLibraryMissing, {"ensure", "attach 24"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.file));
    HeadlessForm form;
    std::vector<std::string> log;
    RecordingSkin skin(c.found, log, c.file);
    bool started = false;
    EXPECT_EQ(RunCreatedHandler(form, skin, [&] { started = true; }), c.result);
    EXPECT_EQ(log, c.log);
    EXPECT_FALSE(started);
    // An empty title and a still enabled box show that the form was left untouched.
    EXPECT_EQ(form.Title(), L"");
    EXPECT_TRUE(form.Enabled(L"编辑框_关于本修改器"));
  }
}

TEST(StartupTest, MissingLibraryTextIsExact) {
  EXPECT_EQ(SkinLibraryMissingText(),
            L"运行时出错!\r\n\r\n错误信息：无法找到指定DLL库文件“SkinH_EL.dll”中的输出命令"
            L"“SkinH_AttachRes”\r\n");
}

// At a root the backslash stays: "D:" alone is the current folder on D:.
TEST(StartupTest, TheProgramsFolderKeepsItsBackslashOnlyAtARoot) {
  const struct {
    std::wstring_view exe, folder;
  } cases[] = {
      {L"C:\\Games\\Ravelin\\ravelin.exe", L"C:\\Games\\Ravelin"},
      {L"D:\\ravelin.exe", L"D:\\"},
      {L"\\\\server\\share\\ravelin.exe", L"\\\\server\\share\\"},
      {L"\\\\server\\share\\games\\ravelin.exe", L"\\\\server\\share\\games"},
      {L"\\\\?\\D:\\ravelin.exe", L"\\\\?\\D:\\"},
      {L"\\\\?\\D:\\games\\ravelin.exe", L"\\\\?\\D:\\games"},
      {L"\\\\?\\UNC\\server\\share\\ravelin.exe", L"\\\\?\\UNC\\server\\share\\"},
      {L"\\\\?\\UNC\\server\\share\\games\\ravelin.exe", L"\\\\?\\UNC\\server\\share\\games"},
      {L"\\\\?\\Volume{0b1c2d3e-0000-0000-0000-100000000000}\\ravelin.exe",
       L"\\\\?\\Volume{0b1c2d3e-0000-0000-0000-100000000000}\\"},
      {L"\\\\.\\D:\\ravelin.exe", L"\\\\.\\D:\\"},
      {L"ravelin.exe", L"."},
  };
  for (const auto& c : cases) {
    const std::wstring folder = ProgramDirectoryOf(c.exe);
    EXPECT_EQ(folder, c.folder) << std::string(c.exe.begin(), c.exe.end());
    // A separator is expected only where the folder lacks one: "D:\" gives "D:\SkinH_EL.dll"
    // without a doubled backslash, and "." gives ".\SkinH_EL.dll".
    EXPECT_EQ(PathIn(folder, L"SkinH_EL.dll"),
              std::wstring(c.folder) + (c.folder.ends_with(L'\\') ? L"" : L"\\") + L"SkinH_EL.dll");
  }
}

}  // namespace
}  // namespace ravelin
