#pragma once

// Template 174: "Device View" of the mic/line interfaces 8553 and 8613A (DeviceDlg85xx): the
// eight strips of template 131 (their ids in device_view_dialog.h) with a "Mute" box and a
// level meter each; and the meters' ids.

#include "res/dialogs/device_view_dialog.h"

inline constexpr int kDevice85xxTemplate = 174;

// Strip k's level meter and its scale labels " 0", "-20", "-60" and "dBFS".
inline constexpr int k85xxMeter[k8StripCount] = {1558, 1560, 1562, 1564, 1566, 1567, 1568, 1569};
inline constexpr int k85xxScaleTop[k8StripCount] = {1595, 1601, 1602, 1603, 1604, 1605, 1606, 1607};
inline constexpr int k85xxScaleMiddle[k8StripCount] = {1597, 1608, 1609, 1610,
                                                       1611, 1612, 1613, 1614};
inline constexpr int k85xxScaleBottom[k8StripCount] = {1599, 1615, 1616, 1617,
                                                       1618, 1619, 1620, 1621};
inline constexpr int k85xxScaleUnit[k8StripCount] = {1600, 1622, 1623, 1624,
                                                     1625, 1626, 1627, 1628};

// Registers template 174; later calls change nothing. Returns the template id.
int registerDevice85xxDialog();
