// Every registered dialog template, built: control ids unique, every control inside the
// client area, no two controls overlapping except a group box and the controls it frames,
// and no caption cut by its control's width.

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QRadioButton>
#include <set>

#include "res/dialogs/device_611_dialog.h"
#include "res/dialogs/device_614_dialogs.h"
#include "res/dialogs/device_616_dialogs.h"
#include "res/dialogs/device_8425_dialogs.h"
#include "res/dialogs/device_65x_dialogs.h"
#include "res/dialogs/device_713_dialogs.h"
#include "res/dialogs/device_738_channel_dialog.h"
#include "res/dialogs/device_738_general_dialog.h"
#include "res/dialogs/device_832_dialogs.h"
#include "res/dialogs/device_8448_dialogs.h"
#include "res/dialogs/device_878d_dialogs.h"
#include "res/dialogs/device_613_dialog.h"
#include "res/dialogs/device_619_dialog.h"
#include "res/dialogs/device_619a_dialog.h"
#include "res/dialogs/device_63x_dialog.h"
#include "res/dialogs/device_63xa_dialog.h"
#include "res/dialogs/device_717_dialog.h"
#include "res/dialogs/device_757a_dialog.h"
#include "res/dialogs/device_75xa_dialog.h"
#include "res/dialogs/device_774a_dialog.h"
#include "res/dialogs/device_77x_dialog.h"
#include "res/dialogs/device_77xa_dialog.h"
#include "res/dialogs/device_812_dialog.h"
#include "res/dialogs/device_81x_dialog.h"
#include "res/dialogs/device_834_dialog.h"
#include "res/dialogs/device_83x_dialogs.h"
#include "res/dialogs/device_8482_dialog.h"
#include "res/dialogs/device_8488_dialog.h"
#include "res/dialogs/device_8515_dialog.h"
#include "res/dialogs/device_8519_dialog.h"
#include "res/dialogs/device_853x_dialog.h"
#include "res/dialogs/device_8574_dialog.h"
#include "res/dialogs/device_8577a01_dialog.h"
#include "res/dialogs/device_8467_dialogs.h"
#include "res/dialogs/device_85xx_dialog.h"
#include "res/dialogs/device_87x_dialogs.h"
#include "res/dialogs/device_917_dialog.h"
#include "res/dialogs/device_boxes.h"
#include "res/dialogs/device_qrt_dialog.h"
#include "res/dialogs/device_863x_dialog.h"
#include "res/dialogs/device_tarnvik_dialog.h"
#include "res/dialogs/device_view_dialog.h"
#include "res/dialogs/device_boxes.h"
#include "res/dialogs/device_sheet_frame_dialog.h"
#include "res/dialogs/device_xbeam_dialog.h"
#include "res/dialogs/example_dialogs.h"
#include "tests/ui/controls/controls_test_support.h"
#include "ui/framework/dialog.h"
#include "ui/framework/dialog_units.h"
#include "ui/framework/qt_text.h"
#include "ui/framework/template_registry.h"

namespace controlstest {
namespace {

void registerEveryTemplate() {
    registerExampleDialogs();
    registerDeviceCapabilitiesDialog();
    registerDeviceCapabilitiesCheckDialog();
    registerDeviceVersionDialog();
    registerDevice611Dialog();
    registerDeviceSheetFrameDialog();
    registerDevice738GeneralDialogs();
    registerDevice738ChannelDialogs();
    registerDevice65xDialogs();
    registerDevice614Dialogs();
    registerDevice616Dialogs();
    registerDevice8425Dialogs();
    registerDevice8448Dialogs();
    registerDevice713Dialogs();
    registerDevice878DDialogs();
    registerDevice832Dialogs();
    registerDevice613Dialog();
    registerDevice619ADialog();
    registerDevice619Dialog();
    registerDevice63xADialog();
    registerDevice63xDialog();
    registerDevice717Dialog();
    registerDevice757ADialog();
    registerDevice75XADialog();
    registerDevice774ADialog();
    registerDevice77XADialog();
    registerDevice77xDialog();
    registerDevice812Dialog();
    registerDevice81xDialog();
    registerDevice834Dialog();
    registerDevice837Dialog();
    registerDevice838Dialog();
    registerDevice8482Dialog();
    registerDevice8488Dialog();
    registerDevice8515Dialog();
    registerDevice8519Dialog();
    registerDevice853xDialog();
    registerDevice8574Dialog();
    registerDevice8577A01Dialog();
    registerDevice8467Dialogs();
    registerDevice8577A02Dialogs();
    registerDevice85xxDialog();
    registerDevice871DDialog();
    registerDevice872DCDialog();
    registerDevice872DRDialog();
    registerDevice917Dialog();
    registerDeviceQrtDialog();
    registerDevice863xDialog();
    registerDeviceTarnvikDialog();
    registerDeviceViewDialog();
    registerDeviceXBeamDialog();
    registerTestTemplates();
}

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

bool frames(const Placed& frame, const Placed& inner) {
    return frame.control->kind == ControlKind::GroupBox && frame.rect.contains(inner.rect);
}

TEST(TemplateCheckTest, EveryRegisteredTemplateIsWellFormed) {
    registerEveryTemplate();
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
                ADD_FAILURE() << "controls " << a.control->id << " and " << b.control->id
                              << " overlap";
            }
        }
        // Captions fit their controls.
        for (const ControlTemplate& c : t->controls) {
            if (c.id == IDC_STATIC || c.caption == nullptr || c.caption[0] == 0) continue;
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
