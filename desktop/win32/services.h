// Clipboard and message boxes of the Win32 window layer.
#pragma once

#include <windows.h>

#include "bbcolour/text.h"

namespace bbcolour::desktop::win32 {

// Puts `text` on the clipboard as CF_UNICODETEXT, owned by `owner`. False
// when the clipboard stays taken by another program or memory runs out.
bool CopyTextToClipboard(HWND owner, const Text& text);

// MessageBoxW without an owner, task-modal (every window of the program is
// disabled while it is open, yet a hotkey still arrives and may stack a
// second box), one OK button and the icon of `flags` (MB_ICONQUESTION,
// MB_ICONSTOP). The caption is "信息：" when `caption` is empty.
int ShowMessageBox(const Text& text, int flags, const Text& caption);

// Delivers the keys that have reached the program but wait in its queue.
// GetMessage hands out a posted WM_HOTKEY before input queued earlier, so
// without this an F2 pressed right after typing could copy the code of a
// text without its last keys.
void DeliverPendingInput();

}  // namespace bbcolour::desktop::win32
