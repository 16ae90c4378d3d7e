#include "app/about_dialog.h"

#include <QLabel>

#include "res/dialogs/main_dialog_template.h"
#include "res/images/app_bitmaps.h"
#include "ui/framework/bitmaps.h"
#include "ui/framework/shell.h"

CAboutDlg::CAboutDlg(std::wstring versionText, std::wstring yearRangeText, QWidget* parent)
    : Dialog((registerMainDialogTemplates(), kAboutDialog), parent),
      versionText_(std::move(versionText)),
      yearRangeText_(std::move(yearRangeText)) {}

bool CAboutDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    setItemText(kAboutVersion, versionText_);
    setItemText(kAboutYears, yearRangeText_);
    registerAppBitmaps();
    if (auto* icon = qobject_cast<QLabel*>(item(kAboutIcon))) {
        icon->setPixmap(loadBitmap(kBitmapProgramIcon)
                            .scaled(icon->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    const std::wstring link = itemText(kAboutLink);
    if (auto* label = qobject_cast<QLabel*>(item(kAboutLink))) {
        label->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(QString::fromStdWString(link)));
        label->setTextFormat(Qt::RichText);
        QObject::connect(label, &QLabel::linkActivated, label,
                         [](const QString& url) { openUrl(url.toStdWString()); });
    }
    return true;
}
