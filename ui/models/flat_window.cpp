/*
 * Equips a window with help balloons and tightens its layout after rows have gone. Frames are
 * shrunk before the window is fitted, because the fit measures the frames as they then stand.
 */
#include "ui/models/flat_window.h"

#include <QFont>

#include "ui/framework/window_rect.h"

ToolTip* setUpHelpTips(DialogCore& window, std::span<const HelpTip> tips) {
    auto* tip = new ToolTip(&window.widget(), true);
    tip->activate(true);
    tip->setMaxTipWidth(kHelpTipMaxWidth);
    tip->setAutoPopDelay(kHelpTipAutoPopMs);
    for (const HelpTip& help : tips) {
        QWidget* mark = window.item(help.id);
        // A mark the window does not have is skipped, so the tips may list more marks than it
        // shows.
        if (mark == nullptr) continue;
        tip->addTool(mark, help.text);
        QFont bold = window.widget().font();
        bold.setBold(true);
        mark->setFont(bold);
    }
    return tip;
}

void shrinkGroupBox(DialogControl& first, const QWidget* firstLabel, const QWidget* lastVisible) {
    const QWidget* box = first.unitWindow();
    if (box == nullptr || firstLabel == nullptr || lastVisible == nullptr) return;
    // The -1 leaves the frame's width alone.
    first.setUnitWindowSize(-1, DeviceBaseDlg::heightBetween(box, firstLabel, lastVisible));
}

void fitWindowToBoxes(DeviceBaseDlg& window, const QWidget* upper, const QWidget* lowest,
                      const QWidget* leftmost, const QWidget* rightmost) {
    window.setWindowSize(window.widthToRightOf(leftmost, rightmost),
                         window.heightToBottomOf(upper, lowest));
}
