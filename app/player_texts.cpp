/*
 * Gathers the wording shown to players into one list, each entry paired with where it appears.
 * Fixed texts come first, then the edition questions taken from the patch switches, then the
 * tooltips and the title. They are read from the constants and builders of the features
 * themselves, so a changed wording shows up here without a second edit.
 */
#include "app/player_texts.h"

#include "app/report_link.h"
#include "app/startup.h"
#include "app/switch_keys.h"
#include "app/version.h"
#include "cheats/code_patches.h"
#include "gamelink/denied_write_notice.h"
#include "gamelink/monitor.h"
#include "teleport/teleport.h"
#include "ui/prompt.h"

namespace ravelin {

namespace {

// For texts whose middle is known only at run time; kFilledIn takes its place.
std::wstring Joined(std::wstring_view head, std::wstring_view tail) {
  return std::wstring(head).append(kFilledIn).append(tail);
}

}  // namespace

std::vector<PlayerText> PlayerTexts() {
  std::vector<PlayerText> texts = {
      // Start-up.
      {"box", SkinLibraryMissingText()},
      {"box", SkinLibraryNotOursText()},
      // The status line.
      {"status", std::wstring(kLoadedText)},
      {"status", std::wstring(kNotLoadedText)},
      {"status", std::wstring(kCreditText)},
      // Every box.
      {"box caption", std::wstring(kInfoCaption)},
      {"box", std::wstring(kDeniedWriteText)},
      {"box", std::wstring(kGuideNotFoundText)},
      // The code patches.
      {"box", std::wstring(kPatchNotFitText)},
      {"box", std::wstring(kPatchBusyText)},
      {"box", std::wstring(kPatchNoAccessText)},
      {"box", std::wstring(kPatchWriteFailedText)},
      {"box", std::wstring(kCodeTornText)},
      {"box", std::wstring(kGameChangedText)},
      {"box", std::wstring(kUnpatchBusyText)},
      {"box", std::wstring(kUnpatchNoAccessText)},
      {"box", std::wstring(kUnpatchWriteFailedText)},
      {"box", Joined(kPatchConflictHead, kPatchConflictTail)},
      // The teleport.
      {"box", std::wstring(kNotMovedSinceRecordText)},
      {"box", std::wstring(kOtherMapText)},
      {"box", std::wstring(kAlreadyThereText)},
      {"box", std::wstring(kNoMapNameText)},
      {"box", std::wstring(kNotAPlaceText)},
      {"box", std::wstring(kGameChangedSinceAskedText)},
      {"box", std::wstring(kMapChangedSinceAskedText)},
      {"box caption", std::wstring(kTeleportCaption)},
      {"box", Joined(kTeleportQuestionHead, kTeleportQuestionTail)},
  };
  // The edition questions, one per distinct text.
  for (const PatchSwitch& patch : PatchSwitches()) {
    const std::wstring prompt(patch.prompt);
    // The scan covers the whole table, fixed texts included, so switches that share a prompt give
    // one entry. The push waits until the scan has ended, because growing the vector would
    // invalidate its iterators.
    bool seen = false;
    for (const PlayerText& text : texts) seen = seen || text.text == prompt;
    if (!seen) texts.push_back({"box", prompt});
  }
  // The keys' tooltips, for any key.
  const SwitchKey anyKey{kFilledIn.front(), {}, {}};
  // KeyTooltip reads only the digit, so a key without boxes is enough and the name comes out as
  // Ctrl+Alt+… in both wordings.
  texts.push_back({"tooltip", KeyTooltip(anyKey, true)});
  texts.push_back({"tooltip", KeyTooltip(anyKey, false)});
  // The title, for any version.
  std::wstring title(kWindowTitle);
  const std::string_view version = RAVELIN_VERSION_SHORT;
  // kWindowTitle is built from the same version macro, so the search finds it; a miss would make
  // replace throw. With version 1.2, "Ravelin v1.2" becomes "Ravelin v…".
  title.replace(title.find(std::wstring(version.begin(), version.end())), version.size(),
                kFilledIn);
  texts.push_back({"title", title});
  return texts;
}

}  // namespace ravelin
