#include "ui/framework/single_instance.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int kConnectTimeoutMs = 1000;
constexpr qsizetype kMaxDisplayPartLength = 32;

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

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent),
      serverName_(name + QStringLiteral(".%1.").arg(::getuid()) + socketNamePart(displayName())) {}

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
    if (notifyRunning(closingWait, waiting)) return false;
    // Nobody answers: any socket file left is stale.
    QLocalServer::removeServer(serverName_);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(serverName_)) {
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
    if (!socket->readAll().contains(kActivateMessage)) return;
    const bool closing = closing_ && closing_();
    if (!closing && onActivate_) onActivate_();
    socket->write(closing ? kClosingAnswer : kActivatedAnswer);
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
