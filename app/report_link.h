// The contact line: a click opens the players' guide at its section on
// reporting a problem when the guide lies beside the program, as the release
// zip has it; otherwise a box tells the player where to find the guide.
#pragma once

#include <string>
#include <string_view>

#include "ui/form.h"
#include "ui/prompt.h"

namespace ravelin {

inline constexpr std::wstring_view kReportLink = L"超级链接框1";
// The guide's name in the release zip (scripts/release-lib.sh).
inline constexpr std::wstring_view kPlayersGuideFile = L"players-guide.zh-CN.html";
// The id pandoc gives the guide's heading "报告问题"; GitHub's anchor is the same.
inline constexpr std::wstring_view kReportSection = L"报告问题";

inline constexpr std::wstring_view kGuideNotFoundText =
    L"没有找到玩家指南：ravelin.exe 旁边没有 players-guide.zh-CN.html，或者打不开它。\r\n\r\n"
    L"玩家指南在 Ravelin 的发布压缩包里，解压后和 ravelin.exe 放在一起，就能从这里打开；"
    L"在下载压缩包的那个网页上也能看到它：docs/players-guide.zh-CN.md。\r\n\r\n"
    L"遇到问题时怎样报告，写在指南的“报告问题”一节。";

// The files beside the program, as far as the contact line needs them.
class GuideShelf {
 public:
  virtual ~GuideShelf() = default;
  // Whether a regular file (not a folder) of this name lies beside the program.
  virtual bool HasFile(std::wstring_view name) const = 0;
  // Shows that file at the section with the system's viewer for its type,
  // without waiting for it; false when nothing could be started.
  virtual bool Show(std::wstring_view name, std::wstring_view section) = 0;
};

void BindReportLink(Form& form, GuideShelf& guides, Prompt& prompt);

// The file: URL of a Windows path (C:\dir\file or \\server\share\file, also
// as \\?\C:\dir\file or \\?\UNC\server\share\file, which are taken off) with a
// fragment: every character but the unreserved ones and "/" and ":"
// percent-encoded as UTF-8, so the URL holds no space, quote or "#" of its own.
std::wstring FileUrl(std::wstring_view path, std::wstring_view fragment);

// The command line that shows the file at path, at the section, with a
// viewer registered as command: its %1 or %L (the file to open) replaced by
// the file's URL, and the arguments it is not given (%2 to %9, %*) left out.
// Wine's winebrowser gets the path instead: it hands a file: URL with a
// fragment on unconverted (file://C:\...), which no browser opens, and
// garbles escaped non-ASCII names, so there the guide opens at its top. Empty
// when the command has no place for the file, or names its program without
// a full path (which would be searched for beside Ravelin first).
// Whether a registered command names its program by a full path (C:\... or
// \\server\...). One that does not is run by no route: the system would look
// for it beside Ravelin first.
bool NamesItsProgramInFull(std::wstring_view command);

std::wstring ViewerCommandLine(std::wstring_view command, std::wstring_view path,
                               std::wstring_view section);

}  // namespace ravelin
