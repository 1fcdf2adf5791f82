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

}  // namespace bbcolour::desktop::win32
