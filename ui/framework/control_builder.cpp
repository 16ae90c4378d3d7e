/*
 * Turns dialog templates into Qt widgets placed on a client widget and wires their user actions to
 * the window. makeControl picks the widget for a template entry and connects its signals to
 * OnCommand or OnScroll under the entry's id. Both public functions build on it:
 * buildTemplateControls converts positions from dialog units and groups radio buttons, while
 * buildControl places one control at a ready pixel rectangle. Controls with an id of their own are
 * then registered with addItem so the window can find them. The connections hold a reference to
 * the window, which must therefore outlive the controls.
 */
#include "ui/framework/control_builder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTreeWidget>
#include <vector>

#include "ui/framework/dialog_core.h"
#include "ui/framework/dialog_units.h"
#include "ui/framework/list_view.h"
#include "ui/framework/qt_text.h"
#include "ui/framework/slider_scroll.h"

namespace {

// A vertical slider with its minimum at the top, as the window code expects: the gain strips
// put a value v at position minimum + maximum - v, so the highest value is on top. A style
// fills the groove from the minimum position to the thumb, which here is above the thumb and
// would shrink as the value grows; the bar is painted mirrored instead (the mirrored position
// in the mirrored direction puts the thumb in the same place), so the fill runs from the
// bottom up to the thumb. Input and positions stay those of the plain slider.
class VerticalTrackBar : public QSlider {
public:
    explicit VerticalTrackBar(QWidget* parent) : QSlider(Qt::Vertical, parent) {
        // A vertical QSlider has its minimum at the bottom by default; inverting puts it at the
        // top.
        setInvertedAppearance(true);
    }

protected:
    // Replaces QSlider's painting completely, so the tick marks and the pressed look have to be
    // set up here too.
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        QStyleOptionSlider option;
        initStyleOption(&option);
        option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
        if (tickPosition() != NoTicks) option.subControls |= QStyle::SC_SliderTickmarks;
        if (isSliderDown()) {
            option.activeSubControls = QStyle::SC_SliderHandle;
            option.state |= QStyle::State_Sunken;
        }
        // Both changes belong together: flipping only the direction or only the position would
        // draw the thumb away from where the mouse finds it. With a range of 10 to 50 and position
        // 20, the option gets 10 + 50 - 20 = 40 measured from the other end, which is the same
        // spot. Only the local option changes, not the slider's value.
        option.upsideDown = !option.upsideDown;
        option.sliderPosition = option.minimum + option.maximum - option.sliderPosition;
        option.sliderValue = option.minimum + option.maximum - option.sliderValue;
        style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
    }
};

// Reports double clicks on a notify-style label as a command.
class DoubleClickFilter : public QObject {
public:
    DoubleClickFilter(QObject* parent, DialogCore& window, int id)
        : QObject(parent), window_(window), id_(id) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonDblClick) {
            window_.OnCommand(id_, ControlNotify::DoubleClicked);
            // Consumes the double click, so the label does not handle it as well; other events
            // pass through.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    DialogCore& window_;
    int id_;
};

bool has(std::uint32_t style, std::uint32_t bit) {
    return (style & bit) != 0;
}

// When both bits are set, right alignment wins over centred. With no bits set the text goes to the
// top left.
Qt::Alignment textAlignment(std::uint32_t style) {
    Qt::Alignment alignment = has(style, ControlStyle::AlignRight)    ? Qt::AlignRight
                              : has(style, ControlStyle::AlignCenter) ? Qt::AlignHCenter
                                                                      : Qt::AlignLeft;
    return alignment | (has(style, ControlStyle::VCenter) ? Qt::AlignVCenter : Qt::AlignTop);
}

// clicked comes from a user's click and not from setChecked, so the window can set check states
// without getting a command back. The connection has no context object and ends with the button.
void reportClicks(QAbstractButton* button, DialogCore& window, int id) {
    QObject::connect(button, &QAbstractButton::clicked,
                     [&window, id] { window.OnCommand(id, ControlNotify::Clicked); });
}

// The new widget is a child of the client, which owns it. Position, enabled state, visibility and
// registration are left to the caller. The result is never null.
QWidget* makeControl(const ControlTemplate& c, QWidget& client, DialogCore& window) {
    const QString caption = toQString(c.caption != nullptr ? c.caption : L"");
    switch (c.kind) {
        case ControlKind::Label:
        case ControlKind::Picture: {
            auto* label = new QLabel(c.kind == ControlKind::Label ? caption : QString(), &client);
            // A picture starts without text, even if its template has a caption, and ignores the
            // alignment bits.
            label->setAlignment(c.kind == ControlKind::Picture ? Qt::AlignLeft | Qt::AlignTop
                                                               : textAlignment(c.style));
            if (has(c.style, ControlStyle::Notify)) {
                label->installEventFilter(new DoubleClickFilter(label, window, c.id));
            }
            return label;
        }
        case ControlKind::EtchedLine: {
            auto* line = new QFrame(&client);
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            return line;
        }
        case ControlKind::GroupBox:
            return new QGroupBox(caption, &client);
        case ControlKind::PushButton:
        case ControlKind::DefPushButton: {
            auto* button = new QPushButton(caption, &client);
            // Inside a dialog, Qt makes push buttons auto-default, and Enter could then press
            // whichever has the focus. Switching that off leaves the default role to the
            // DefPushButton alone.
            button->setAutoDefault(false);
            button->setDefault(c.kind == ControlKind::DefPushButton);
            reportClicks(button, window, c.id);
            return button;
        }
        case ControlKind::CheckBox: {
            QAbstractButton* button = nullptr;
            // A push-like check box is a button that stays down. Both variants end up as a
            // QAbstractButton, so the click report is the same.
            if (has(c.style, ControlStyle::PushLike)) {
                auto* push = new QPushButton(caption, &client);
                push->setAutoDefault(false);
                push->setCheckable(true);
                button = push;
            } else {
                button = new QCheckBox(caption, &client);
            }
            reportClicks(button, window, c.id);
            return button;
        }
        case ControlKind::RadioButton: {
            auto* button = new QRadioButton(caption, &client);
            // Exclusive by the template's groups (a QButtonGroup each), not by parent.
            button->setAutoExclusive(false);
            reportClicks(button, window, c.id);
            return button;
        }
        case ControlKind::ComboBox: {
            auto* combo = new QComboBox(&client);
            // activated is emitted only for a choice by the user, also when the same entry is
            // picked again. Filling the list or setting the index from code sends nothing.
            QObject::connect(combo, &QComboBox::activated, [&window, id = c.id](int) {
                window.OnCommand(id, ControlNotify::SelectionChanged);
            });
            return combo;
        }
        case ControlKind::Edit: {
            if (has(c.style, ControlStyle::Multiline)) {
                auto* pane = new QPlainTextEdit(caption, &client);
                // Multi-line edits are output panes: read-only whatever the ReadOnly bit says, and
                // with no TextChanged report.
                pane->setReadOnly(true);
                return pane;
            }
            auto* edit = new QLineEdit(caption, &client);
            edit->setReadOnly(has(c.style, ControlStyle::ReadOnly));
            if (has(c.style, ControlStyle::Password)) edit->setEchoMode(QLineEdit::Password);
            // Only the horizontal part is used. textAlignment returns AlignTop when VCenter is
            // absent, which would move the line away from the middle of the field.
            edit->setAlignment(textAlignment(c.style) & Qt::AlignHorizontal_Mask);
            // textEdited is limited to typing and other user edits; setText from the window's code
            // does not report, so a handler can rewrite the text without calling itself.
            QObject::connect(edit, &QLineEdit::textEdited, [&window, id = c.id](const QString&) {
                window.OnCommand(id, ControlNotify::TextChanged);
            });
            return edit;
        }
        case ControlKind::Slider: {
            QSlider* slider = has(c.style, ControlStyle::Vertical)
                                  ? new VerticalTrackBar(&client)
                                  : new QSlider(Qt::Horizontal, &client);
            reportSliderScrolls(slider, [&window, id = c.id](int code, int position) {
                window.OnScroll(id, code, position);
            });
            return slider;
        }
        case ControlKind::Progress: {
            auto* progress = new QProgressBar(&client);
            progress->setRange(0, 100);
            progress->setValue(0);
            progress->setTextVisible(false);
            return progress;
        }
        case ControlKind::ListView: {
            auto* list = new QTreeWidget(&client);
            prepareListView(
                list, [&window, id = c.id](ControlNotify code) { window.OnCommand(id, code); });
            return list;
        }
        case ControlKind::Custom:
            return new QWidget(&client);
    }
    // Reached only by a kind value outside the cases above; a plain widget keeps the callers free
    // of null checks.
    return new QWidget(&client);
}

}  // namespace

// Returns the template's own size in pixels and does not resize the client. The client's font must
// be set before the call, because the dialog units are derived from it.
QSize buildTemplateControls(const DialogTemplate& dialogTemplate, QWidget& client,
                            DialogCore& window) {
    const DialogBaseUnits units = dialogBaseUnits(client.font());
    std::vector<QWidget*> frames;
    QButtonGroup* radioGroup = nullptr;
    for (const ControlTemplate& c : dialogTemplate.controls) {
        // The Group bit on a control of any kind ends the current radio group. For radio A with
        // Group, radio B, a check box with Group and radio C, A and B exclude each other and C
        // starts a group of its own.
        if (has(c.style, ControlStyle::Group)) radioGroup = nullptr;
        QWidget* control = makeControl(c, client, window);
        QRect rect = mapDialogRect(units, c.x, c.y, c.width, c.height);
        // For a combo box the template's height is not used; the closed box takes the height its
        // style asks for.
        if (c.kind == ControlKind::ComboBox) rect.setHeight(control->sizeHint().height());
        control->setGeometry(rect);
        control->setEnabled(!has(c.style, ControlStyle::Disabled));
        // Only hiding is explicit. The other controls become visible together with the client.
        if (has(c.style, ControlStyle::Hidden)) control->setVisible(false);
        if (c.kind == ControlKind::RadioButton) {
            // The group is created at the first radio button that needs it, so a Group bit with no
            // radio button after it leaves no empty group. The client owns it.
            if (radioGroup == nullptr) radioGroup = new QButtonGroup(&client);
            radioGroup->addButton(static_cast<QRadioButton*>(control));
        }
        if (c.kind == ControlKind::GroupBox) frames.push_back(control);
        // Of two controls with one id the first is the one reached by it.
        if (c.id != IDC_STATIC && window.item(c.id) == nullptr) window.addItem(c.id, control);
    }
    // Frames lie under the controls they frame, whatever their place in the template.
    for (QWidget* frame : frames) {
        frame->lower();
    }
    const QRect area = mapDialogRect(units, 0, 0, dialogTemplate.width, dialogTemplate.height);
    return area.size();
}

// The rectangle is in client pixels, so no dialog units are applied, and a combo box keeps the
// given height. A radio button joins no button group here.
QWidget* buildControl(const ControlTemplate& c, const QRect& rect, QWidget& client,
                      DialogCore& window) {
    QWidget* control = makeControl(c, client, window);
    control->setGeometry(rect);
    control->setEnabled(!has(c.style, ControlStyle::Disabled));
    // Visibility is set in both directions because the client may already be on screen, and a
    // child added to a visible parent stays hidden until it is shown.
    control->setVisible(!has(c.style, ControlStyle::Hidden));
    // A new child is stacked on top of its siblings; without this the frame would cover the
    // controls it surrounds and take their mouse clicks.
    if (c.kind == ControlKind::GroupBox) control->lower();
    if (c.id != IDC_STATIC) window.addItem(c.id, control);
    return control;
}
