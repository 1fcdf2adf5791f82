// What a screen reader reads of the preview: an MSAA object named "预览区",
// a read-only document whose value is the text the view shows.
#pragma once

#include <windows.h>

namespace bbcolour::desktop::win32 {

// The answer to WM_GETOBJECT for the preview view `view`: the accessible
// object for OBJID_CLIENT, or 0 (the system's default) for any other object.
LRESULT AnswerPreviewGetObject(HWND view, WPARAM wParam, LPARAM lParam);

}  // namespace bbcolour::desktop::win32
