#pragma once
// What a file written over keeps, and which files may not be written over at all. The writer
// (saveBytesAtomic) replaces a file by renaming a new one over it, so everything the old file
// carried besides its bytes (owner, group, mode, ACL, extended attributes) is lost unless the
// new file is given it. Keeping them is a courtesy, not a condition: where the file system
// cannot keep them (FAT, exFAT, NTFS without permissions) or the user may not set them, the
// write goes on. It never gives anyone more access than the old file did.
#include <QByteArray>
#include <QString>

#include <sys/stat.h>

// Why the existing file target (old: its stat) must not be replaced, or empty when it may be:
// - it is read-only ("Fbk_FileReadOnly"): no write bit for anyone, which protects it from the
//   superuser too, or, for anyone else, no write access (mode, ACL) to it. A rename needs only
//   the folder's write right, so without this a read-only mark would protect nothing;
// - it belongs to another user and its folder is sticky (mode 1777, as /tmp), where the system
//   refuses to let anyone but the file's or the folder's owner replace it
//   ("Fbk_NotOwnerInSharedFolder"). Writing in place instead would lose the file on a crash.
QString refusalToReplace(const QString &target, const struct stat &old);

// Gives the new file open at fd (created by this process with mode 0600, nothing written yet)
// what the file at oldPath (old: its stat) has, as far as the file system and the user's rights
// allow, in this order:
// 1. owner and group (fchown; a user who is not the superuser keeps at most the group, when he
//    is one of its members);
// 2. the mode. When the owner or the group could not be kept, or an ACL will not be, every
//    class of the new file gets no bit that any class its members may have come from lacked on
//    the old file: the new owner (this user) what he could do with the old file; the group and
//    the others the old group's, the others' and (owner not kept) the old owner's bits in
//    common; with an ACL that is not kept, also no bit a named user or group lacked. Set-user
//    and set-group bits stay only with both owner and group kept;
// 3. the extended attributes (user.*, trusted.*, security.*; system.* only with owner and group
//    kept, as their ACLs name the owner and group by their class);
// 4. the access ACL (system.posix_acl_access), last, as it sets the group bits to its mask.
// A refusal (EPERM, ENOSYS, ENOTSUP, EINVAL) of any step is passed over. Returns 0, or the
// errno of another failure of the file system (EIO), which fails the write.
int keepAttributesOf(int fd, const struct stat &old, const QByteArray &oldPath);
