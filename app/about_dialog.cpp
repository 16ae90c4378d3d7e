/*
 * Fills the About box as it opens and formats the program's version number. The constructor only
 * stores the two texts its caller supplies; OnInitDialog writes them into the template's controls,
 * then places, scales and links what the template alone cannot. versionNumberText() stands apart
 * from the dialog, which shows whatever version text it was given.
 */
#include "app/about_dialog.h"

#include <QFontMetrics>
#include <QLabel>

#include "res/dialogs/main_dialog_template.h"
#include "res/images/app_bitmaps.h"
#include "ui/framework/bitmaps.h"
#include "ui/framework/qt_text.h"
#include "ui/framework/shell.h"

namespace {

constexpr wchar_t kTitleWebSite[] = L"About Velmora";

}  // namespace

// The comma expression registers the templates before the base class receives the dialog id; a
// statement in the constructor's body would run only after the base was built.
CAboutDlg::CAboutDlg(std::wstring versionText, std::wstring yearRangeText, QWidget* parent)
    : Dialog((registerMainDialogTemplates(), kAboutDialog), parent),
      versionText_(std::move(versionText)),
      yearRangeText_(std::move(yearRangeText)) {}

std::wstring versionNumberText() {
    // Pads to at least two digits: 1 gives "01", 10 stays "10", and 100 would keep all three.
    auto twoDigits = [](int value) { return (value < 10 ? L"0" : L"") + std::to_wstring(value); };
    return std::to_wstring(VELMORA_VERSION_MAJOR) + L"." + twoDigits(VELMORA_VERSION_MINOR) + L"." +
           twoDigits(VELMORA_VERSION_PATCH);
}

bool CAboutDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    setItemText(kAboutVersion, versionText_);
    setItemText(kAboutYears, yearRangeText_);
    // The years follow the label's text one space apart, whatever the font's widths.
    QWidget* label = item(kAboutYearsLabel);
    QWidget* years = item(kAboutYears);
    if (label != nullptr && years != nullptr) {
        const QFontMetrics metrics(label->font());
        years->move(label->x() + metrics.horizontalAdvance(toQString(itemText(kAboutYearsLabel)) +
                                                           QLatin1Char(' ')),
                    years->y());
    }
    registerAppBitmaps();
    if (auto* icon = qobject_cast<QLabel*>(item(kAboutIcon))) {
        icon->setPixmap(loadBitmap(kBitmapProgramIcon)
                            .scaled(icon->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    // Read before the label is rewritten, since its text becomes markup below; the template's
    // plain text serves as both address and caption.
    const std::wstring link = itemText(kAboutLink);
    if (auto* label = qobject_cast<QLabel*>(item(kAboutLink))) {
        label->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(QString::fromStdWString(link)));
        label->setTextFormat(Qt::RichText);
        QObject::connect(label, &QLabel::linkActivated, label, [this](const QString& url) {
            openUrlOrShowAddress(this, url.toStdWString(), kTitleWebSite);
        });
    }
    return true;
}
