// The Dante interfaces dialog over the worker's adapter table: the lists, a choice handed to
// the worker (the same adapter twice is primary only), and no adapter at all.

#include "app/interfaces_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include "app_test_support.h"
#include "peers/conmon/conmon_stand_in.h"
#include "res/dialogs/interfaces_template.h"
#include "tests/worker/worker_test_support.h"

namespace {

QStringList entries(const QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

TEST(InterfacesDialog, ListsTheAdaptersAndHandsAChoiceToTheWorker) {
    ConMonStandIn service;
    service.start();
    workertest::ManagerPeer manager;
    DanteServices::Settings settings = testServices(service.port());
    settings.worker.configurationManager.serverPort = manager.port();
    settings.worker.configurationManager.connectTimeout = std::chrono::milliseconds(2000);
    settings.worker.configurationManager.stateTimeout = std::chrono::milliseconds(3000);
    settings.worker.systemAdapters = workertest::testAdapters;
    DanteServices services(settings);
    ASSERT_TRUE(services.start());

    auto* dialog = new DanteInterfaceDlg(services.worker());
    ASSERT_TRUE(dialog->create());
    auto* primary = qobject_cast<QComboBox*>(dialog->item(kPrimaryCombo));
    auto* secondary = qobject_cast<QComboBox*>(dialog->item(kSecondaryCombo));
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(entries(primary), (QStringList{"eth-a", "eth-b", "None"}));
    EXPECT_EQ(primary->currentText(), QStringLiteral("eth-a"));
    EXPECT_EQ(secondary->currentText(), QStringLiteral("None"));
    EXPECT_EQ(dialog->itemText(kPrimaryAddress), L"IP: 10.0.0.1");
    EXPECT_EQ(dialog->itemText(kPrimaryMac), L"MAC: 00:1D:C1:00:00:01");
    EXPECT_EQ(dialog->itemText(kSecondaryAddress), L"IP: No Address");

    // The same adapter as secondary: primary only.
    secondary->setCurrentIndex(0);
    Q_EMIT secondary->activated(0);
    EXPECT_EQ(services.worker().primaryInterface(), L"eth-a");
    EXPECT_EQ(services.worker().secondaryInterface(), L"");
    dialog->show();
    saveScreenshot(*dialog, "interfaces_dialog");
    dialog->destroyWindow();
}

TEST(InterfacesDialog, WithoutAnAdapterBothListsHoldOnlyNone) {
    DanteServices services(testServices(unusedPort()));  // no configuration manager
    auto* dialog = new DanteInterfaceDlg(services.worker());
    ASSERT_TRUE(dialog->create());
    EXPECT_EQ(entries(qobject_cast<QComboBox*>(dialog->item(kPrimaryCombo))), QStringList{"None"});
    EXPECT_EQ(entries(qobject_cast<QComboBox*>(dialog->item(kSecondaryCombo))),
              QStringList{"None"});
    EXPECT_EQ(dialog->itemText(kPrimaryAddress), L"IP: No Address");
    dialog->destroyWindow();
}

}  // namespace
