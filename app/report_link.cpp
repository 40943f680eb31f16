#include "app/report_link.h"

#include <cwctype>

namespace ravelin {
namespace {

bool IsUnreserved(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// Appends text percent-encoded as UTF-8, keeping the unreserved characters
// and those of keep.
void AppendEncoded(std::wstring& url, std::wstring_view text, std::wstring_view keep) {
  constexpr wchar_t kHex[] = L"0123456789ABCDEF";
  const auto byte = [&](unsigned value) {
    url += L'%';
    url += kHex[(value >> 4) & 0xF];
    url += kHex[value & 0xF];
  };
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;  // a lone surrogate names no character
    }
    if (IsUnreserved(c) || (c < 0x80 && keep.find(static_cast<wchar_t>(c)) != keep.npos)) {
      url += static_cast<wchar_t>(c);
    } else if (c < 0x80) {
      byte(c);
    } else if (c < 0x800) {
      byte(0xC0 | (c >> 6));
      byte(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      byte(0xE0 | (c >> 12));
      byte(0x80 | ((c >> 6) & 0x3F));
      byte(0x80 | (c & 0x3F));
    } else {
      byte(0xF0 | (c >> 18));
      byte(0x80 | ((c >> 12) & 0x3F));
      byte(0x80 | ((c >> 6) & 0x3F));
      byte(0x80 | (c & 0x3F));
    }
  }
}

}  // namespace

void BindReportLink(Form& form, GuideShelf& guides, Prompt& prompt) {
  form.On(kReportLink, FormEvent::kClicked, [&guides, &prompt] {
    if (guides.HasFile(kPlayersGuideFile) && guides.Show(kPlayersGuideFile, kReportSection)) return;
    prompt.Show(kInfoCaption, kGuideNotFoundText, PromptButtons::kOk);
  });
}

std::wstring FileUrl(std::wstring_view path, std::wstring_view fragment) {
  // A path the program was started by as \\?\... is an ordinary one
  // underneath; left on, the URL would name a host "?".
  std::wstring slashed;
  if (path.starts_with(L"\\\\?\\UNC\\")) {
    slashed = L"\\\\" + std::wstring(path.substr(8));
  } else if (path.starts_with(L"\\\\?\\")) {
    slashed = path.substr(4);
  } else {
    slashed = path;
  }
  for (wchar_t& c : slashed) {
    if (c == L'\\') c = L'/';
  }
  // A share (//server/share/...) keeps its server as the URL's host.
  std::wstring url = slashed.starts_with(L"//") ? L"file:" : L"file:///";
  AppendEncoded(url, slashed, L"/:");
  if (!fragment.empty()) {
    url += L'#';
    AppendEncoded(url, fragment, L"");
  }
  return url;
}

namespace {

// The program of a command: the first word, or what the opening quotes hold.
std::wstring ProgramOf(std::wstring_view command) {
  const bool quoted = command.starts_with(L'"');
  const size_t end = command.find(quoted ? L'"' : L' ', quoted ? 1 : 0);
  return std::wstring(
      command.substr(quoted ? 1 : 0, end == command.npos ? command.npos : end - quoted));
}

}  // namespace

bool NamesItsProgramInFull(std::wstring_view command) {
  const std::wstring program = ProgramOf(command);
  return (program.size() > 2 && iswalpha(program[0]) && program[1] == L':' &&
          (program[2] == L'\\' || program[2] == L'/')) ||
         program.starts_with(L"\\\\");
}

std::wstring ViewerCommandLine(std::wstring_view command, std::wstring_view path,
                               std::wstring_view section) {
  // A viewer named without its folder would be looked for beside Ravelin
  // first, where a file that is not ours may lie: only a full path is run.
  if (!NamesItsProgramInFull(command)) return {};
  std::wstring program = ProgramOf(command);
  for (wchar_t& c : program) c = static_cast<wchar_t>(towlower(c));
  const bool winebrowser =
      program.ends_with(L"winebrowser.exe") || program.ends_with(L"winebrowser");
  const std::wstring target = winebrowser ? std::wstring(path) : FileUrl(path, section);

  std::wstring line;
  bool placed = false;
  for (size_t i = 0; i < command.size(); ++i) {
    const wchar_t next = i + 1 < command.size() ? command[i + 1] : L'\0';
    if (command[i] != L'%' || !next) {
      line += command[i];
    } else if (next == L'1' || next == L'L' || next == L'l') {
      // A path with spaces stays one argument.
      const bool wrap = target.find(L' ') != target.npos && (i == 0 || command[i - 1] != L'"');
      line += wrap ? L'"' + target + L'"' : target;
      placed = true;
      ++i;
    } else if ((next >= L'2' && next <= L'9') || next == L'*') {
      ++i;
    } else {
      line += command[i];
    }
  }
  return placed ? line : std::wstring();
}

}  // namespace ravelin
