/*
 * Copies single values between a window's variables and its controls, in the direction save_
 * gives. Each exchange first looks its control up through find; a failed lookup ends in fail,
 * which clears ok_ for good, so one query after the last exchange covers them all. Later exchanges
 * still run after a failure.
 */
#include "ui/framework/data_exchange.h"

#include <QAbstractSlider>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <string>
#include <vector>

#include "platform/trace_sink.h"
#include "ui/framework/dialog_core.h"
#include "ui/framework/widget_text.h"

void DataExchange::fail(int id, const char* kind) {
    ok_ = false;
    writeTrace("DataExchange: no " + std::string(kind) + " " + std::to_string(id) +
               " in template " + std::to_string(window_.templateId()) + "\n");
}

// The cast yields null for a missing control and for one of another class, so one test covers
// both. A base class such as QAbstractButton admits each kind of button.
template <class Widget>
Widget* DataExchange::find(int id, const char* kind) {
    auto* widget = qobject_cast<Widget*>(window_.item(id));
    if (widget == nullptr) fail(id, kind);
    return widget;
}

void DataExchange::comboIndex(int id, int& index) {
    auto* combo = find<QComboBox>(id, "combo box");
    if (combo == nullptr) return;
    if (save_) {
        index = combo->currentIndex();
    } else {
        // An index outside the list selects nothing: with 3 entries, 5 becomes -1 in the control,
        // while the variable keeps 5.
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    }
}

void DataExchange::check(int id, int& state) {
    auto* button = find<QAbstractButton>(id, "check box");
    if (button == nullptr) return;
    auto* box = qobject_cast<QCheckBox*>(button);
    if (save_) {
        if (box != nullptr) {
            state = box->checkState() == Qt::Checked            ? 1
                    : box->checkState() == Qt::PartiallyChecked ? 2
                                                                : 0;
        } else {
            state = button->isChecked() ? 1 : 0;
        }
    } else if (box != nullptr && state == 2) {
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
    } else if (box != nullptr) {
        box->setCheckState(state != 0 ? Qt::Checked : Qt::Unchecked);
    } else {
        // A push-like button has two states, so a loaded 2 shows as checked and a later save gives
        // 1.
        button->setChecked(state != 0);
    }
}

void DataExchange::radio(std::span<const int> ids, int& index) {
    // Collects the buttons before touching one, so a missing id leaves the index and the whole
    // group unchanged.
    std::vector<QAbstractButton*> buttons;
    for (const int id : ids) {
        auto* button = find<QAbstractButton>(id, "radio button");
        if (button == nullptr) return;
        buttons.push_back(button);
    }
    if (save_) {
        index = -1;
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            if (buttons[i]->isChecked()) {
                index = static_cast<int>(i);
                break;
            }
        }
        return;
    }
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        setButtonChecked(buttons[i], static_cast<int>(i) == index);
    }
}

void setButtonChecked(QAbstractButton* button, bool checked) {
    if (button == nullptr || button->isChecked() == checked) return;
    // An exclusive group refuses to clear its checked button; clear it with the group open.
    QButtonGroup* group = button->group();
    const bool exclusive = group != nullptr && group->exclusive();
    // Auto-exclusivity works apart from a button group, so both are suspended and then restored.
    // Meanwhile checking this button does not clear its siblings; radio does that by visiting each
    // button.
    const bool autoExclusive = button->autoExclusive();
    if (exclusive) group->setExclusive(false);
    button->setAutoExclusive(false);
    button->setChecked(checked);
    button->setAutoExclusive(autoExclusive);
    if (exclusive) group->setExclusive(true);
}

void DataExchange::sliderPosition(int id, int& position) {
    auto* slider = find<QAbstractSlider>(id, "slider");
    if (slider == nullptr) return;
    if (save_) {
        position = slider->value();
    } else {
        // Qt clamps the value to the slider's range: 150 on a 0 to 100 slider becomes 100, which a
        // later save stores.
        slider->setValue(position);
    }
}

void DataExchange::text(int id, std::wstring& text) {
    QWidget* widget = find<QWidget>(id, "text control");
    if (widget == nullptr) return;
    if (save_) {
        text = widgetText(widget);
    } else {
        setWidgetText(widget, text);
    }
}

QWidget* DataExchange::control(int id) {
    return find<QWidget>(id, "control");
}
