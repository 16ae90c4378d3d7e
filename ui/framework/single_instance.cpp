#include "ui/framework/single_instance.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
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

bool SingleInstance::notifyRunning() const {
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
    socket.write(kActivateMessage);
    socket.flush();
    socket.waitForBytesWritten(kConnectTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::claim() {
    if (server_ != nullptr) return true;
    if (notifyRunning()) return false;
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
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                const QByteArray message = socket->readAll();
                if (message.contains(kActivateMessage) && onActivate_) onActivate_();
            });
        }
    });
    return true;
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
