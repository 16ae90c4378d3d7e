#pragma once

// The progress bar of a task whose length nobody knows: it runs (a busy indicator) instead of
// filling up.

class QWidget;

// Turns the progress bar (a Progress control) into a running one; nothing for another widget.
void startRunningProgress(QWidget* progressBar);
