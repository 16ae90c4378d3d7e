// A bare Qt dialog program (a dialog holding a three-column list), ended once the dialog is
// shown and its first frame painted: the floor of the start-up benchmark.

#include <QApplication>
#include <QDialog>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstdlib>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QTreeWidget(&dialog);
    list->setHeaderLabels(
        {QStringLiteral("ID"), QStringLiteral("Device Name"), QStringLiteral("Product Type")});
    layout->addWidget(list);
    QMetaObject::invokeMethod(
        &dialog,
        [&dialog] {
            QApplication::processEvents();
            std::_Exit(dialog.isVisible() ? 0 : 1);
        },
        Qt::QueuedConnection);
    return dialog.exec();
}
