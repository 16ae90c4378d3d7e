#pragma once

// The single-instance name of a program that a benchmark starts (a probe), its own through the
// process id, so that a running program or another probe does not stop it; and the probe's end
// without the program's own, which removes the probe's socket from the user's claim folder
// first (std::_Exit skips the release that would remove it).
//
// Made once the QApplication is: the socket's path names the display.

#include <QByteArray>
#include <QString>

class ProbeInstance {
public:
    // `kind` tells the probes apart in the name: "velmora-<kind>-probe-<pid>".
    explicit ProbeInstance(const char* kind);

    const QString& name() const { return name_; }

    // Ends the process now with `status`.
    [[noreturn]] void exit(int status) const;

private:
    QString name_;
    QByteArray socket_;
};
