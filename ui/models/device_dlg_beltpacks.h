#pragma once

// The windows of the beltpacks that are only combo-box groups (the headphone, button and
// system lists), with a microphone strip or with the minimum-level radio group:
// DeviceDlg757A (listen-only 757A) and DeviceDlg75XA (753A) without a strip, DeviceDlg77XA
// (777A, 771A), DeviceDlg774A (774A), DeviceDlg8519 (8519) and DeviceDlg8515 (8515, the last
// two with an "Aux Power" check box). 774A firmware from 1.4 on also reports its capabilities.

#include "ui/models/combo_group_window.h"

class DeviceDlg757A : public ComboGroupWindow {
public:
    explicit DeviceDlg757A(QWidget* parent = nullptr);
};

class DeviceDlg75XA : public ComboGroupWindow {
public:
    explicit DeviceDlg75XA(QWidget* parent = nullptr);
};

class DeviceDlg77XA : public ComboGroupWindow {
public:
    explicit DeviceDlg77XA(QWidget* parent = nullptr);
};

class DeviceDlg774A : public ComboGroupWindow {
public:
    explicit DeviceDlg774A(QWidget* parent = nullptr);
    // From firmware 1.4 on: reads device-information item 5 (the capabilities) and answers
    // true, so the settings are read after that reply.
    bool onVersionInfo() override;
};

class DeviceDlg8519 : public ComboGroupWindow {
public:
    explicit DeviceDlg8519(QWidget* parent = nullptr);
};

class DeviceDlg8515 : public ComboGroupWindow {
public:
    explicit DeviceDlg8515(QWidget* parent = nullptr);
};
