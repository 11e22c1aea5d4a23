// Win32 error codes as the errno values of the same failures, so that a failure on Windows
// carries the error number it carries on Linux (error_number_for_errno in platform/files.h).
#pragma once

#include <windows.h>

namespace korvane {

// The errno value of a Win32 error code (GetLastError); a code not in the table is taken
// as EBUSY, whose error number (75, path/file access error) is what Linux gives for an
// errno it does not know.
int errno_for_windows_error(DWORD code);

}  // namespace korvane
