/*
 * Sets the range 0 to 0, which QProgressBar shows as busy.
 */
#include "ui/helperdialogs/running_progress.h"

#include <QProgressBar>

void startRunningProgress(QWidget* progressBar) {
    if (auto* bar = qobject_cast<QProgressBar*>(progressBar)) bar->setRange(0, 0);
}
