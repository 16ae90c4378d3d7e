#pragma once

// SingleInstance: one running program per user and display, as one per login session. The
// first instance claims a local socket named after the instance name, the user and the display
// (displayName); a later instance on the same display finds it, sends the activation message
// and learns that it is not the first, so it can exit; one on another display (another
// session of the user) runs beside it. The first instance runs its activation handler for
// every such message (the main window restores and raises itself).
//
// The socket is in the user's claim folder (claim_folder.h: a private folder of the user's under
// /tmp, found whatever the environment and whatever another user has put there). QLocalServer is
// given the full path, since it would put a bare name in the temporary folder. A claim that can
// serve it nowhere says why (failure()): a failed listen is not another instance.
// scripts/running-instance.sh finds the same folder and names the same path.
//
// A socket left by an instance that crashed is detected (nobody answers on it) and taken over.
//
// The first instance answers each activation message: kClosingAnswer while it closes (it is
// not activated then), else kActivatedAnswer. A later instance that hears it is closing may
// wait for it to end (it drops its connections as it ends) and then run itself, so a start made
// just after Exit is not lost. Its waits run an event loop of their own, so the first instance
// may live in the same thread (as in tests). Of several starts that waited for the same one,
// exactly one takes the name over: each looks at the name once more and listens under a lock
// file beside the socket ("<socket>.lock", flock(2)), so the later ones find the first running.
//
// kStateQuestion asks the first instance whether it closes without activating it: it answers
// kClosingAnswer or kRunningAnswer (scripts/run.sh asks it so).

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>

class QLocalServer;
class QLocalSocket;

inline constexpr const char* kSingleInstanceName = "Harbrook.Velmora.SingleInstance";
inline constexpr const char* kActivateMessage = "WM_VELMORA_ACTIVATE_3F2A";
inline constexpr const char* kActivatedAnswer = "ACTIVATED";
inline constexpr const char* kClosingAnswer = "CLOSING";
inline constexpr const char* kStateQuestion = "VELMORA_STATE_3F2A";
inline constexpr const char* kRunningAnswer = "RUNNING";

class SingleInstance : public QObject {
public:
    explicit SingleInstance(const QString& name = QString::fromLatin1(kSingleInstanceName),
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this is the first instance (it now serves activation requests); false when
    // another instance runs: that one was sent the activation message. When the running one
    // answers that it is closing, `waiting` runs and the claim waits for it to end, at most
    // `closingWait`, and is made then; false when it is still closing after that
    // (runningIsClosing()). False too when no instance runs but the socket cannot be served
    // (failure()).
    bool claim(std::chrono::milliseconds closingWait = std::chrono::milliseconds(0),
               const std::function<void()>& waiting = {});
    bool isFirst() const { return server_ != nullptr; }
    // Gives the claim up (the program has ended its windows): a start waiting for this instance
    // runs from here on.
    void release();
    // The last refused claim found the running instance closing.
    bool runningIsClosing() const { return runningIsClosing_; }
    // Why the last refused claim could not serve the socket although no instance runs; empty
    // when another instance runs.
    QString failure() const { return failure_; }
    // Runs on the user-interface thread for each activation message the first instance gets,
    // unless it is closing.
    void setActivationHandler(std::function<void()> handler) { onActivate_ = std::move(handler); }
    // Asked for each activation message and state question: true while the program closes.
    void setClosingCheck(std::function<bool()> closing) { closing_ = std::move(closing); }
    // The local socket's path (per user and display); empty when it can be nowhere (failure()
    // of a claim says why).
    QString serverName() const { return serverName_; }

private:
    // Sends the activation message to the running instance and waits for its answer; false
    // when no instance runs (or it ended meanwhile).
    bool notifyRunning(std::chrono::milliseconds closingWait, const std::function<void()>& waiting);
    void answer(QLocalSocket* socket);

    QString serverName_;
    QString placeProblem_;  // why the socket can be nowhere, when serverName_ is empty
    QLocalServer* server_ = nullptr;
    std::function<void()> onActivate_;
    std::function<bool()> closing_;
    bool runningIsClosing_ = false;
    QString failure_;
};

// The display the program shows its windows on, as the environment names it: the Wayland
// display (WAYLAND_DISPLAY), else the X display (DISPLAY, without its screen number), else the
// platform plugin's name ("offscreen" ...).
QString displayName();

// What the first instance does with an activation: shows the window normally (also from
// minimised), raises it and activates it.
void activateWindow(QWidget* window);
