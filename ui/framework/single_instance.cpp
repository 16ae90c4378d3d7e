#include "ui/framework/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <cerrno>

#include "ui/framework/claim_folder.h"

namespace {

constexpr int kConnectTimeoutMs = 1000;
constexpr qsizetype kMaxDisplayPartLength = 32;
// The longest socket path QLocalServer listens on: a socket address's path less its NUL and
// one byte more (Qt 6.4 refuses a path of 107 bytes).
constexpr qsizetype kMaxSocketPathBytes = sizeof(sockaddr_un::sun_path) - 2;

// The display as part of a socket name: no path separators (a Wayland display may be a path)
// and short enough for a socket's path.
QString socketNamePart(const QString& display) {
    QString part = display;
    part.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    if (part.size() <= kMaxDisplayPartLength) return part;
    return QString::fromLatin1(
        QCryptographicHash::hash(display.toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(kMaxDisplayPartLength));
}

// Where the socket is: its path, or why it can be nowhere (`problem`).
struct SocketPlace {
    QString path;
    QString problem;
};

// In the user's claim folder (made when there is none yet).
SocketPlace socketPlace(const QString& socketName) {
    if (claimFolderPathLength() + 1 + QFile::encodeName(socketName).size() > kMaxSocketPathBytes) {
        return {{},
                QStringLiteral("the single-instance socket's path is longer than a local socket "
                               "takes (%1 bytes)")
                    .arg(kMaxSocketPathBytes)};
    }
    const ClaimFolder folder = claimFolder();
    if (folder.path.isEmpty()) return {{}, folder.problem};
    return {folder.path + QLatin1Char('/') + socketName, {}};
}

}  // namespace

QString displayName() {
    QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (!wayland.isEmpty()) return wayland;
    QString x = qEnvironmentVariable("DISPLAY");
    if (!x.isEmpty()) {
        // ":0.0" and ":0" are the same display (its screen 0).
        x.replace(QRegularExpression(QStringLiteral("^(.*:\\d+)\\.\\d+$")), QStringLiteral("\\1"));
        return x;
    }
    return QGuiApplication::platformName();
}

SingleInstance::SingleInstance(const QString& name, QObject* parent) : QObject(parent) {
    const SocketPlace place =
        socketPlace(name + QStringLiteral(".%1.").arg(::getuid()) + socketNamePart(displayName()));
    serverName_ = place.path;
    placeProblem_ = place.problem;
}

SingleInstance::~SingleInstance() = default;

namespace {

// Runs an event loop until `done` holds (checked whenever the socket reads or changes state)
// or `limit` has passed; true when it holds.
bool waitOn(QLocalSocket& socket, const std::function<bool()>& done,
            std::chrono::milliseconds limit) {
    if (done()) return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    const auto check = [&] {
        if (done()) loop.quit();
    };
    QObject::connect(&socket, &QLocalSocket::readyRead, &loop, check);
    QObject::connect(&socket, &QLocalSocket::stateChanged, &loop, check);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(limit);
    loop.exec();
    return done();
}

// An exclusive flock(2) on a file beside the socket, held while a claim looks at the name once
// more and listens on it: of the starts that found the name free together (all waited for the
// same closing instance), the first to hold it listens, and each later one finds that one
// running. The kernel drops the lock with its holder's last descriptor, so a start that crashed
// holding it blocks no later one. The holder removes the file before it lets the lock go, so a
// claim leaves nothing behind; a start that waited on the removed file finds it gone once it
// holds the lock and locks the file now there instead.
class ClaimLock {
public:
    // Waits for the lock at most `limit`.
    ClaimLock(const QString& path, std::chrono::milliseconds limit)
        : path_(QFile::encodeName(path)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (true) {
            fd_ = ::open(path_.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd_ < 0 || !lockBy(deadline) || isStillThePath()) return;
            ::close(fd_);
            fd_ = -1;
            if (std::chrono::steady_clock::now() >= deadline) {
                timedOut_ = true;
                return;
            }
        }
    }
    ~ClaimLock() {
        if (fd_ < 0) return;
        ::unlink(path_.constData());
        ::close(fd_);  // unlocks
    }
    ClaimLock(const ClaimLock&) = delete;
    ClaimLock& operator=(const ClaimLock&) = delete;

    // Another start held the lock for longer than its own bounded waits take.
    bool timedOut() const { return timedOut_; }

private:
    // Locks the open file; false (the file closed) when the lock fails or is not had by the
    // deadline.
    bool lockBy(std::chrono::steady_clock::time_point deadline) {
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error == EINTR) continue;
            if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
                timedOut_ = error == EWOULDBLOCK;
                ::close(fd_);
                fd_ = -1;
                return false;
            }
            QThread::msleep(kLockPollMs);
        }
        return true;
    }
    // The locked file is still the one at the path, not one its last holder removed.
    bool isStillThePath() const {
        struct stat held {};
        struct stat named {};
        return ::fstat(fd_, &held) == 0 && ::stat(path_.constData(), &named) == 0 &&
               held.st_dev == named.st_dev && held.st_ino == named.st_ino;
    }

    static constexpr unsigned long kLockPollMs = 5;
    QByteArray path_;
    int fd_ = -1;
    bool timedOut_ = false;
};

}  // namespace

bool SingleInstance::notifyRunning(std::chrono::milliseconds closingWait,
                                   const std::function<void()>& waiting) {
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
    socket.write(kActivateMessage);
    socket.flush();
    const auto gone = [&socket] { return socket.state() == QLocalSocket::UnconnectedState; };
    // An instance of an earlier version answers nothing: it counts as activated.
    waitOn(
        socket, [&] { return socket.bytesAvailable() > 0 || gone(); },
        std::chrono::milliseconds(kConnectTimeoutMs));
    if (!socket.readAll().contains(kClosingAnswer)) return !gone();
    runningIsClosing_ = true;
    if (closingWait <= std::chrono::milliseconds(0)) return true;
    if (waiting) waiting();
    // It drops its connections as it ends.
    if (!waitOn(socket, gone, closingWait)) return true;
    runningIsClosing_ = false;
    return false;
}

bool SingleInstance::claim(std::chrono::milliseconds closingWait,
                           const std::function<void()>& waiting) {
    if (server_ != nullptr) return true;
    runningIsClosing_ = false;
    failure_.clear();
    if (serverName_.isEmpty()) {
        failure_ = placeProblem_;
        return false;
    }
    if (notifyRunning(closingWait, waiting)) return false;
    // Another start may have found the name free too: one at a time looks again and listens.
    // The holder's look takes at most a connection, an answer and the wait for a closing one.
    const ClaimLock lock(serverName_ + QStringLiteral(".lock"),
                         closingWait + std::chrono::milliseconds(3 * kConnectTimeoutMs));
    if (lock.timedOut()) {
        // That start is stuck taking the name over: as with an instance that does not end.
        runningIsClosing_ = true;
        return false;
    }
    // Without a lock file (a folder not ours to write) the claim goes on as the only one.
    if (notifyRunning(closingWait, waiting)) return false;
    // Nobody answers: any socket file left is stale.
    QLocalServer::removeServer(serverName_);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(serverName_)) {
        // Not another instance: nobody answered there.
        failure_ = QStringLiteral("cannot serve the single-instance socket %1: %2")
                       .arg(serverName_, server->errorString());
        delete server;
        return false;
    }
    server_ = server;
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(socket); });
        }
    });
    return true;
}

void SingleInstance::release() {
    // Its connections go with it.
    delete server_;
    server_ = nullptr;
}

void SingleInstance::answer(QLocalSocket* socket) {
    const QByteArray message = socket->readAll();
    const bool activate = message.contains(kActivateMessage);
    if (!activate && !message.contains(kStateQuestion)) return;
    const bool closing = closing_ && closing_();
    if (activate && !closing && onActivate_) onActivate_();
    socket->write(closing ? kClosingAnswer : activate ? kActivatedAnswer : kRunningAnswer);
    socket->flush();
}

void activateWindow(QWidget* window) {
    if (window == nullptr) return;
    if (window->isMinimized()) {
        window->showNormal();
    } else {
        window->show();
    }
    window->raise();
    window->activateWindow();
}
