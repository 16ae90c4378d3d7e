// Every dialog template of res/dialogs/ and of the tests, built: control ids unique, every
// control inside the client area, no two controls overlapping except a group box and the
// controls it frames, and no caption cut by its control's width.

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QRadioButton>
#include <algorithm>
#include <set>

#include "res/dialogs/venue_view_template.h"
#include "tests/ui/controls/controls_test_support.h"
#include "tests/ui/controls/every_template_registration.h"
#include "ui/framework/dialog.h"
#include "ui/framework/dialog_units.h"
#include "ui/framework/qt_text.h"
#include "ui/framework/template_registry.h"

namespace controlstest {
namespace {

struct Placed {
    const ControlTemplate* control;
    QRect rect;
};

// The built rectangles of a template's controls, in template order (a combo box is as high
// as its closed box).
std::vector<Placed> place(const DialogTemplate& t, Dialog& dialog) {
    const DialogBaseUnits units = dialogBaseUnits(dialog.clientWidget()->font());
    std::vector<Placed> placed;
    for (const ControlTemplate& c : t.controls) {
        QRect rect = mapDialogRect(units, c.x, c.y, c.width, c.height);
        if (c.kind == ControlKind::ComboBox && c.id != IDC_STATIC && dialog.item(c.id) != nullptr) {
            rect = dialog.item(c.id)->geometry();
        }
        placed.push_back({&c, rect});
    }
    return placed;
}

// Breaks of the rules that templates have and keep, because mending them would change what
// users see: items of the venue-view pattern (the venue panels are laid out at its rectangles)
// touch or reach a pixel too far where dialog units round to pixels. `other` is the control that `control` overlaps,
// 0 for a cut caption.
struct KnownBreak {
    int templateId;
    int control;
    int other;
};
constexpr KnownBreak kKnownBreaks[] = {
    {kVenueViewDialog, 1892, 1948},  // the state lamp on the device frame's right edge
    {kVenueViewDialog, 1894, 1897},  // "Tx" and its line
    {kVenueViewDialog, 1896, 1909},  // "Rx" and its line
    {kVenueViewDialog, 1973, 1974},  // "Rx" and its line in the status column
    {kVenueViewDialog, 1935, 0},     // "Main2"
};

bool known(int templateId, int control, int other) {
    return std::ranges::any_of(kKnownBreaks, [&](const KnownBreak& k) {
        return k.templateId == templateId && k.control == control && k.other == other;
    });
}

bool frames(const Placed& frame, const Placed& inner) {
    return frame.control->kind == ControlKind::GroupBox && frame.rect.contains(inner.rect);
}

TEST(TemplateCheckTest, EveryRegisteredTemplateIsWellFormed) {
    registerEveryTemplate();
    registerTestTemplates();
    const std::vector<const DialogTemplate*> templates = registeredDialogTemplates();
    ASSERT_GE(templates.size(), 8u);
    for (const DialogTemplate* t : templates) {
        SCOPED_TRACE(testing::Message() << "template " << t->id);
        std::set<int> ids;
        for (const ControlTemplate& c : t->controls) {
            if (c.id == IDC_STATIC) continue;
            EXPECT_TRUE(ids.insert(c.id).second) << "id " << c.id << " twice";
        }
        Dialog dialog(t->id);
        ASSERT_TRUE(dialog.create());
        const QRect client(QPoint(0, 0), dialog.clientWidget()->size());
        const std::vector<Placed> placed = place(*t, dialog);
        for (std::size_t i = 0; i < placed.size(); ++i) {
            const Placed& a = placed[i];
            EXPECT_TRUE(client.contains(a.rect))
                << "control " << a.control->id << " leaves the client";
            for (std::size_t j = i + 1; j < placed.size(); ++j) {
                const Placed& b = placed[j];
                if (!a.rect.intersects(b.rect) || frames(a, b) || frames(b, a)) continue;
                if (known(t->id, a.control->id, b.control->id)) continue;
                ADD_FAILURE() << "controls " << a.control->id << " and " << b.control->id
                              << " overlap";
            }
        }
        // Captions fit their controls.
        for (const ControlTemplate& c : t->controls) {
            if (c.id == IDC_STATIC || c.caption == nullptr || c.caption[0] == 0) continue;
            if (known(t->id, c.id, 0)) continue;
            QWidget* widget = dialog.item(c.id);
            if (qobject_cast<QLabel*>(widget) != nullptr) {
                EXPECT_LE(QFontMetrics(widget->font()).horizontalAdvance(toQString(c.caption)),
                          widget->width())
                    << "caption of " << c.id << " cut";
            } else if (qobject_cast<QCheckBox*>(widget) != nullptr ||
                       qobject_cast<QRadioButton*>(widget) != nullptr) {
                EXPECT_LE(widget->sizeHint().width(), widget->width())
                    << "caption of " << c.id << " cut";
            }
        }
    }
}

}  // namespace
}  // namespace controlstest
