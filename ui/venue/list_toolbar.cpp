#include "ui/venue/list_toolbar.h"

#include <QLayout>
#include <QLineEdit>
#include <QToolBar>
#include <algorithm>

#include "res/dialogs/list_dialog_templates.h"
#include "res/images/toolbar_bitmaps.h"
#include "ui/framework/control_builder.h"
#include "ui/framework/dialog.h"
#include "ui/framework/qt_text.h"

namespace {

constexpr wchar_t kFilterText[] = L"Filter: ";
constexpr int kFilterWidth = 150;
// The filter box runs from y 7 to 26 of the bar.
constexpr int kFilterTop = 7;
constexpr int kFilterHeight = 19;
// Toolbar entries.
constexpr int kSpacerSlot = 1;
constexpr int kLabelSlot = 2;
constexpr int kEditSlot = 3;

}  // namespace

ListToolbar::ListToolbar(Dialog& dialog) : dialog_(dialog), images_(QSize(24, 24)), bars_(dialog) {
    registerListDialogTemplates();
    registerToolBarBitmaps();
    images_.add(kBitmapRefresh);
    bars_.loadToolBar(kListToolBar, &images_);
    bars_.setToolTip(kListToolReload, L"Reload");
    QToolBar* bar = bars_.toolBar();
    if (bar == nullptr) return;
    labelWidth_ = QFontMetrics(dialog.font()).horizontalAdvance(toQString(kFilterText));
    using K = ControlKind;
    namespace S = ControlStyle;
    QWidget* label = buildControl(
        {K::Label, kListToolFilterLabel, kFilterText, 0, 0, 0, 0, S::AlignRight | S::VCenter},
        QRect(0, 0, labelWidth_, kFilterHeight), *bar, dialog);
    QWidget* edit = buildControl({K::Edit, kListToolFilterEdit, L"", 0, 0, 0, 0, S::None},
                                 QRect(0, kFilterTop, kFilterWidth, kFilterHeight), *bar, dialog);
    label->setFont(dialog.font());
    edit->setFont(dialog.font());
    edit_ = qobject_cast<QLineEdit*>(edit);
    bars_.setSlot(kSpacerSlot, nullptr, 0);
    bars_.setSlot(kLabelSlot, label, labelWidth_);
    bars_.setSlot(kEditSlot, edit, kFilterWidth);
    relayout();
}

void ListToolbar::relayout() {
    QToolBar* bar = bars_.toolBar();
    if (bar == nullptr) return;
    QWidget* client = dialog_.clientWidget();
    dialog_.resize(client->width(), client->height() + bar->sizeHint().height());
    bar->layout()->activate();
    // What the bar needs besides the spacer: its margins, the button, the label, the box and
    // the gaps between the four entries, with a little slack so the box never falls into the
    // bar's overflow menu.
    const QRect button = bars_.buttonRect(0);
    const int spacing = bar->layout()->spacing();
    const int fixed =
        2 * button.left() + button.width() + labelWidth_ + kFilterWidth + 4 * spacing + 8;
    bars_.setSlotWidth(kSpacerSlot, std::max(0, client->width() - fixed));
}
