#pragma once

// Folders of a test's own over the machine's shared ones (/tmp, /run), for the scripts a test runs
// in a mount namespace of their own, with the checkout and its build tree left in sight where they
// lie: a clone may lie under /tmp, and the program and the scripts that such a test runs come from
// it. Every test that covers a shared folder does it through cover_with_tmpfs, so that none hides
// them.

#include <QDir>
#include <QFileInfo>
#include <QStringList>

// Shell text that defines `cover_with_tmpfs FOLDER [KEEP...]`: puts a fresh tmpfs over FOLDER in
// the caller's mount namespace, and binds each KEEP folder that lies below FOLDER back at its own
// path. Each KEEP is opened before the cover goes on, and bound from what that descriptor holds
// (mount is told not to resolve /proc/self/fd/N to a name, which the cover would hide).
inline constexpr char kCoverWithTmpfs[] = R"sh(
cover_with_tmpfs() {
    local folder=$1 keep fd i
    local kept=() opened=()
    shift
    for keep in "$@"; do
        case $keep in "$folder"/*) ;; *) continue ;; esac
        exec {fd}<"$keep"
        kept+=("$keep")
        opened+=("$fd")
    done
    mount -n -t tmpfs none "$folder"
    for i in "${!kept[@]}"; do
        fd=${opened[$i]}
        mkdir -p "${kept[$i]}"
        mount -n --no-canonicalize --rbind "/proc/self/fd/$fd" "${kept[$i]}"
        exec {fd}<&-
    done
}
)sh";

// The checkout and the build tree, by the paths their links lead to (what a cover may hide).
inline QStringList checkoutFolders() {
    return {QFileInfo(QStringLiteral(VELMORA_SOURCE_DIR)).canonicalFilePath(),
            QFileInfo(QStringLiteral(VELMORA_BINARY_DIR)).canonicalFilePath()};
}

// Whether `entry` (a folder's entry, such as /tmp/name) holds one of checkoutFolders().
inline bool holdsTheCheckout(const QString& entry) {
    for (const QString& folder : checkoutFolders()) {
        if (folder == entry || folder.startsWith(entry + QLatin1Char('/'))) return true;
    }
    return false;
}
