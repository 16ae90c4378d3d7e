#pragma once

// SingleInstance: one running program per user and display, as one per login session. The
// first instance claims a local socket named after the instance name, the user and the display
// (displayName); a later instance on the same display finds it, sends the activation message
// and learns that it is not the first, so it can exit; one on another display (another
// session of the user) runs beside it. The first instance runs its activation handler for
// every such message (the main window restores and raises itself).
//
// A socket left by an instance that crashed is detected (nobody answers on it) and taken over.

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

inline constexpr const char* kSingleInstanceName = "Harbrook.Velmora.SingleInstance";
inline constexpr const char* kActivateMessage = "WM_VELMORA_ACTIVATE_3F2A";

class SingleInstance : public QObject {
public:
    explicit SingleInstance(const QString& name = QString::fromLatin1(kSingleInstanceName),
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this is the first instance (it now serves activation requests); false when
    // another instance runs: that one was sent the activation message.
    bool claim();
    bool isFirst() const { return server_ != nullptr; }
    // Runs on the user-interface thread for each activation message the first instance gets.
    void setActivationHandler(std::function<void()> handler) { onActivate_ = std::move(handler); }
    // The local socket name (per user and display).
    QString serverName() const { return serverName_; }

private:
    bool notifyRunning() const;

    QString serverName_;
    QLocalServer* server_ = nullptr;
    std::function<void()> onActivate_;
};

// The display the program shows its windows on, as the environment names it: the Wayland
// display (WAYLAND_DISPLAY), else the X display (DISPLAY, without its screen number), else the
// platform plugin's name ("offscreen" ...).
QString displayName();

// What the first instance does with an activation: shows the window normally (also from
// minimised), raises it and activates it.
void activateWindow(QWidget* window);
