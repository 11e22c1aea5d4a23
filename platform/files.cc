// What every system's files share: the door's error numbers for the errno values of failed
// file and device operations (Windows takes its own error codes to these errno values).
#include <cerrno>

#include "platform/door_error.h"
#include "platform/files.h"

namespace korvane {

namespace {

struct ErrnoMapping {
  int errno_value;
  int error_number;
};

// ENOENT is "file not found" here; callers that find the directory missing say 76.
constexpr ErrnoMapping errno_table[] = {
    {ENOENT, error_number::file_not_found},
    {ENOTDIR, error_number::path_not_found},
    {EACCES, error_number::permission_denied},
    {EPERM, error_number::permission_denied},
    {EROFS, error_number::permission_denied},
    {ETXTBSY, error_number::permission_denied},
    {ENOSPC, error_number::disk_full},
#ifdef EDQUOT  // disk quotas: not on Windows
    {EDQUOT, error_number::disk_full},
#endif
    {EFBIG, error_number::disk_full},
    {EMFILE, error_number::too_many_files},
    {ENFILE, error_number::too_many_files},
    {ENAMETOOLONG, error_number::bad_file_name},
    {EINVAL, error_number::bad_file_name},
    {EILSEQ, error_number::bad_file_name},
    {EIO, error_number::device_io_error},
    {EISDIR, error_number::path_file_access_error},
    {EBUSY, error_number::path_file_access_error},
    {ENXIO, error_number::device_unavailable},
    {ENODEV, error_number::device_unavailable},
    {ETIMEDOUT, error_number::device_timeout},
    {ENOMEM, error_number::out_of_memory},
    {EBADF, error_number::bad_file_number},
    {EEXIST, error_number::file_already_exists},
    {EXDEV, error_number::rename_across_disks},
    {ENOTTY, error_number::device_io_error},
};

}  // namespace

int error_number_for_errno(int errno_value) {
  for (const ErrnoMapping& mapping : errno_table)
    if (mapping.errno_value == errno_value) return mapping.error_number;
  return error_number::path_file_access_error;
}

}  // namespace korvane
