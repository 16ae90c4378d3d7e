#include "ui/framework/claim_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr char kParent[] = "/tmp";
// mkdtemp(3) replaces exactly six characters.
constexpr std::string_view kRandomPart = "XXXXXX";
// How long a first start waits for the lock on /tmp: its holder only looks and makes a folder,
// so a longer hold is another user's, which must not keep the start.
constexpr auto kLockWait = std::chrono::milliseconds(500);
constexpr unsigned long kLockPollMs = 5;

std::string namePrefix() {
    return "velmora-" + std::to_string(::getuid()) + "-";
}

// A name that mkdtemp(3) may have made from the prefix (letters and digits of ASCII, whatever
// the locale).
bool isFolderName(std::string_view name, const std::string& prefix) {
    if (name.size() != prefix.size() + kRandomPart.size() || !name.starts_with(prefix))
        return false;
    return std::all_of(
        name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        });
}

QString pathOf(std::string_view name) {
    return QLatin1String(kParent) + QLatin1Char('/') +
           QFile::decodeName(QByteArray(name.data(), static_cast<qsizetype>(name.size())));
}

// The user's folder in /tmp whose name sorts first; empty when there is none.
QString firstFolder() {
    const std::string prefix = namePrefix();
    DIR* parent = ::opendir(kParent);
    if (parent == nullptr) return {};
    std::string first;
    while (const dirent* entry = ::readdir(parent)) {
        const std::string_view name = entry->d_name;
        if (!isFolderName(name, prefix) || (!first.empty() && name >= first)) continue;
        if (privateFolderProblem(pathOf(name)).isEmpty()) first = name;
    }
    ::closedir(parent);
    return first.empty() ? QString() : pathOf(first);
}

// An exclusive flock(2) on /tmp while it can be had within kLockWait; none after that. The
// kernel drops it with its holder, so a start that crashed holding it keeps no other.
class ParentLock {
public:
    ParentLock() : fd_(::open(kParent, O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ < 0) return;
        const auto deadline = std::chrono::steady_clock::now() + kLockWait;
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR) continue;
            if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
                ::close(fd_);
                fd_ = -1;
                return;
            }
            QThread::msleep(kLockPollMs);
        }
    }
    ~ParentLock() {
        if (fd_ >= 0) ::close(fd_);  // unlocks
    }
    ParentLock(const ParentLock&) = delete;
    ParentLock& operator=(const ParentLock&) = delete;

private:
    int fd_;
};

}  // namespace

QString privateFolderProblem(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (S_ISLNK(info.st_mode)) return QStringLiteral("it is a symbolic link");
    if (!S_ISDIR(info.st_mode)) return QStringLiteral("it is not a folder");
    if (info.st_uid != ::getuid())
        return QStringLiteral("it belongs to user id %1").arg(info.st_uid);
    if ((info.st_mode & 077) != 0) {
        return QStringLiteral("others may enter it (mode %1)")
            .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
    }
    return {};
}

qsizetype claimFolderPathLength() {
    return static_cast<qsizetype>(std::strlen(kParent) + 1 + namePrefix().size() +
                                  kRandomPart.size());
}

ClaimFolder claimFolder() {
    if (QString found = firstFolder(); !found.isEmpty()) return {found, {}};
    const ParentLock lock;
    if (QString found = firstFolder(); !found.isEmpty()) return {found, {}};
    QByteArray made = QByteArray(kParent) + '/' + QByteArray::fromStdString(namePrefix()) +
                      QByteArray(kRandomPart.data(), kRandomPart.size());
    if (::mkdtemp(made.data()) == nullptr) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        return {{},
                QStringLiteral("no folder for the single-instance socket can be made in %1: %2")
                    .arg(QLatin1String(kParent), why)};
    }
    // Without the lock another start may have made one too: the first name is everyone's.
    const QString first = firstFolder();
    const QString ours = QFile::decodeName(made);
    if (!first.isEmpty() && first != ours) {
        ::rmdir(made.constData());
        return {first, {}};
    }
    return {ours, {}};
}
