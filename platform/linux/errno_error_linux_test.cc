/*
 * Checks the errno-to-error-number table case by case, and that errno_error carries that number
 * along with the caller's text followed by the system's message.
 */
#include "platform/linux/errno_error_linux.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace korvane {
namespace {

// Several errno values share one number: the permission failures give 70, the out-of-space ones
// 61, and EISDIR, EBUSY, ELOOP, EAGAIN and even 0 give 75.
TEST(ErrorNumberForErrno, MapsEachFailureToItsErrorNumber) {
  struct Case {
    int errno_value;
    int expected;
  } cases[] = {
      {ENOENT, 53},       {ENOTDIR, 76},  {EACCES, 70},  {EPERM, 70},  {EROFS, 70},
      {ETXTBSY, 70},      {ENOSPC, 61},   {EDQUOT, 61},  {EFBIG, 61},  {EMFILE, 67},
      {ENFILE, 67},       {ENAMETOOLONG, 64}, {EINVAL, 64}, {EILSEQ, 64}, {EIO, 57},
      {EISDIR, 75},       {EBUSY, 75},    {ENXIO, 68},   {ENODEV, 68}, {ETIMEDOUT, 24},
      {ENOMEM, 7},        {EBADF, 52},    {EEXIST, 58},  {EXDEV, 74},  {ENOTTY, 57},
      {ELOOP, 75},        {EAGAIN, 75},   {0, 75},
  };
  for (const Case& c : cases)
    EXPECT_EQ(error_number_for_errno(c.errno_value), c.expected) << "errno " << c.errno_value;
}

// ENOSPC gives 61 in the table above, so error_number::disk_full checked here is that same number.
TEST(ErrnoError, CarriesTheNumberAndTheSystemsWords) {
  const DoorError failure = errno_error(ENOSPC, "cannot write KORVANE.PLR");
  EXPECT_EQ(failure.number, error_number::disk_full);
  EXPECT_EQ(std::string(failure.what()),
            std::string("cannot write KORVANE.PLR: ") + std::strerror(ENOSPC));
}

}  // namespace
}  // namespace korvane
