#include "bench/probe_instance.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <cstdlib>

#include "ui/framework/single_instance.h"

ProbeInstance::ProbeInstance(const char* kind)
    : name_(QStringLiteral("velmora-%1-probe-%2")
                .arg(QLatin1String(kind))
                .arg(QCoreApplication::applicationPid())),
      socket_(QFile::encodeName(SingleInstance(name_).serverName())) {}

void ProbeInstance::exit(int status) const {
    if (!socket_.isEmpty()) ::unlink(socket_.constData());
    std::_Exit(status);
}
