#pragma once

// The folder that holds the user's single-instance sockets: a folder of the user's own right
// under /tmp, named "velmora-UID-" and six letters or digits chosen at random (mkdtemp(3)), that
// nobody else may enter (mode 0700).
//
// No name in /tmp is the user's alone: any local user may take a fixed name first (with a folder
// of its own, a symbolic link or a folder open to all). So the folder is found by looking, not
// by name: of the folders so named, only one that the user owns, that is no symbolic link and
// that nobody else may enter counts, and nobody but the user (and root) can make a folder that
// the user owns. Anything else so named is passed over, never a reason to refuse. Of several that
// count, the one whose name sorts first (byte order) is the one, so every start agrees. A start
// that finds none makes one, and looks again holding a lock on /tmp itself (flock(2)), so two
// first starts at once end up in one folder; the lock is waited for a short while only (another
// user may hold it), and without it the look after the make still settles on the first name.
//
// It is in /tmp whatever the environment says (TMPDIR, XDG_RUNTIME_DIR, which two starts of one
// user may see differently: sudo drops both, libpam-tmpdir sets TMPDIR, su and sessions without
// logind set XDG_RUNTIME_DIR otherwise or not at all), and neither the user's home folder nor a
// login's runtime folder is needed, so a user without either finds it as well. A path-named
// socket is no network namespace's, so starts in other namespaces (ip netns exec) find it too;
// a host's /tmp is its own, so two hosts sharing a home folder never meet there. The folder
// stays until /tmp is cleared: the sockets of the user's other displays may be in it.
// scripts/running-instance.sh finds it the same way.

#include <QString>

struct ClaimFolder {
    QString path;     // empty when there is none
    QString problem;  // why none could be made, when there is none
};

// The user's folder, made when there is none yet.
ClaimFolder claimFolder();

// The length of the path of any of the user's folders (their names differ in letters only).
qsizetype claimFolderPathLength();

// Why `path` is no folder for the user's sockets: empty when it is a folder (not a symbolic link)
// of the user's that nobody else may enter.
QString privateFolderProblem(const QString& path);
