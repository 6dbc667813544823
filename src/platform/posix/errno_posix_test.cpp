#include "platform/posix/errno_posix.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace velto {
namespace {

constexpr DeviceKind kDisk = DeviceKind::Disk;
constexpr DeviceKind kChar = DeviceKind::Character;

struct ErrnoCase {
  int error_number;
  ErrnoContext context;
  DeviceKind device;
  ErrnoAction action;
  DosError error;                                        // for Refuse
  CriticalError critical = CriticalError::OtherFailure;  // for Critical
};

constexpr ErrnoAction kRefuse = ErrnoAction::Refuse;
constexpr ErrnoAction kCritical = ErrnoAction::Critical;
constexpr DosError kNone = DosError::None;

const ErrnoCase kCases[] = {
    {EACCES, ErrnoContext::Open, kDisk, kRefuse, DosError::AccessDenied},
    {EPERM, ErrnoContext::OpenForWrite, kDisk, kRefuse, DosError::AccessDenied},
    {EISDIR, ErrnoContext::OpenForWrite, kDisk, kRefuse, DosError::AccessDenied},
    {ENOENT, ErrnoContext::Open, kDisk, kRefuse, DosError::FileNotFound},
    {ENOTDIR, ErrnoContext::Path, kDisk, kRefuse, DosError::PathNotFound},
    {ENAMETOOLONG, ErrnoContext::Open, kDisk, kRefuse, DosError::PathNotFound},
    {ELOOP, ErrnoContext::Open, kDisk, kRefuse, DosError::PathNotFound},
    {EWOULDBLOCK, ErrnoContext::Lock, kDisk, kRefuse, DosError::LockViolation},
    {EBUSY, ErrnoContext::OpenForWrite, kDisk, kRefuse, DosError::SharingViolation},
    {ETXTBSY, ErrnoContext::OpenForWrite, kDisk, kRefuse, DosError::SharingViolation},
    {EMFILE, ErrnoContext::Open, kDisk, kRefuse, DosError::TooManyOpenFiles},
    {ENFILE, ErrnoContext::Create, kDisk, kRefuse, DosError::TooManyOpenFiles},
    {EBADF, ErrnoContext::Read, kDisk, kRefuse, DosError::InvalidHandle},
    {EOVERFLOW, ErrnoContext::Open, kDisk, kRefuse, DosError::InvalidFunction},
    {EINVAL, ErrnoContext::Size, kDisk, kRefuse, DosError::InvalidFunction},
    // No room: a create cannot make the entry, a write is short, a sync loses data.
    {ENOSPC, ErrnoContext::Create, kDisk, kRefuse, DosError::CannotMake},
    {EDQUOT, ErrnoContext::Create, kDisk, kRefuse, DosError::CannotMake},
    {ENOSPC, ErrnoContext::Write, kDisk, ErrnoAction::ShortWrite, kNone},
    {EDQUOT, ErrnoContext::Write, kDisk, ErrnoAction::ShortWrite, kNone},
    {EFBIG, ErrnoContext::Write, kDisk, ErrnoAction::ShortWrite, kNone},
    {ENOSPC, ErrnoContext::Sync, kDisk, kCritical, kNone, CriticalError::WriteFault},
    {EDQUOT, ErrnoContext::Close, kDisk, kCritical, kNone, CriticalError::WriteFault},
    // Devices that cannot sync.
    {EINVAL, ErrnoContext::Sync, kChar, ErrnoAction::Ignore, kNone},
    {EROFS, ErrnoContext::Sync, kDisk, ErrnoAction::Ignore, kNone},
    // A read-only file system refuses writers as a write-protected disk.
    {EROFS, ErrnoContext::Write, kDisk, kCritical, kNone, CriticalError::WriteProtect},
    {EROFS, ErrnoContext::Create, kDisk, kCritical, kNone, CriticalError::WriteProtect},
    {EROFS, ErrnoContext::OpenForWrite, kDisk, kCritical, kNone, CriticalError::WriteProtect},
    {EROFS, ErrnoContext::Path, kDisk, kRefuse, DosError::AccessDenied},
    {EIO, ErrnoContext::Read, kDisk, kCritical, kNone, CriticalError::OtherFailure},
    {EIO, ErrnoContext::Write, kChar, kCritical, kNone, CriticalError::OtherFailure},
    {EIO, ErrnoContext::Find, kDisk, kCritical, kNone, CriticalError::OtherFailure},
    {ENOMEDIUM, ErrnoContext::Open, kDisk, kCritical, kNone, CriticalError::NotReady},
    {EMEDIUMTYPE, ErrnoContext::Path, kDisk, kCritical, kNone, CriticalError::UnknownMedia},
    {ENXIO, ErrnoContext::Open, kChar, kCritical, kNone, CriticalError::UnknownUnit},
    {ENODEV, ErrnoContext::Open, kDisk, kCritical, kNone, CriticalError::UnknownUnit},
};

TEST(ClassifyErrnoTest, MapsEachErrnoByContext) {
  for (const ErrnoCase& c : kCases) {
    SCOPED_TRACE(std::string(strerror(c.error_number)) + " in context " +
                 std::to_string(static_cast<int>(c.context.call)));
    const ErrnoVerdict verdict = ClassifyErrno(c.error_number, c.context, c.device);
    ASSERT_EQ(verdict.action, c.action);
    if (c.action == ErrnoAction::Refuse) {
      EXPECT_EQ(verdict.error, c.error);
    }
    if (c.action == ErrnoAction::Critical) {
      EXPECT_EQ(verdict.fault.error, c.critical);
      EXPECT_EQ(verdict.fault.device, c.device);
    }
  }
}

}  // namespace
}  // namespace velto
