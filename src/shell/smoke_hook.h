#pragma once
// The test hook of the desktop smoke test. It is inert unless the environment variable
// TOLVIK_SMOKE_TEST names a script file; then
// - the page runs that script once its own scripts have run;
// - the page's console lines go to standard output, each prefixed "console: ", and the menu bar
//   as shown goes there as one line "smoke-hook: menu bar <JSON>";
// - a console line "tolvik-smoke: menu <label>" chooses that item of the menu bar, and
//   "tolvik-smoke: screenshot" saves a picture of the window to the file named by
//   TOLVIK_SMOKE_SHOT (when set), "tolvik-smoke: click <x> <y>" clicks the page there as the user
//   would, "tolvik-smoke: memory <label>" prints the page process's memory and "tolvik-smoke: say
//   <text>" prints the text; these run in order, a moment apart, so the window can paint;
// - links the user follows are printed ("smoke-hook: hand over <url>") rather than opened, and
//   closing the window, when it asks the page, says so;
// - every file or print dialog is cancelled once it has been shown (its picture goes beside the
//   window's, with "-dialog" before the extension).
#include <QString>
#include <optional>

namespace tolvik::shell {

struct SmokeHook {
    QString script;  // the script's text
    QString shot;    // where the window's picture goes; empty for none

    // The hook when TOLVIK_SMOKE_TEST is set; nothing otherwise. Fails (core::Error) when the
    // named script cannot be read.
    static std::optional<SmokeHook> from_environment();
    // The file name for a dialog's picture.
    QString dialog_shot() const;
};

}  // namespace tolvik::shell
