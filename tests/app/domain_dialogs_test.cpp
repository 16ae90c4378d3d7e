// The Domain Manager dialogs over the worker's Domain Manager link, with a Domain Manager
// client that the test plays: a manual login that ends the dialog, refused credentials told
// once, Log In disabled while no server is known, logging out (answered at once, late or never),
// the server dialog's Cancel, and the main window's domain selector once connected.

#include "app/domain_dialogs.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "app/browse_access.h"
#include "app/main_dialog.h"
#include "app_test_support.h"
#include "files/ini_file.h"
#include "peers/conmon/conmon_stand_in.h"
#include "res/dialogs/ddm_dialogs_template.h"
#include "res/dialogs/main_dialog_template.h"
#include "ui/framework/message_box.h"
#include "worker/dante_browse.h"

namespace {

dante_domain domain(std::uint16_t id, const char* name, std::uint8_t fill) {
    dante_domain made{};
    std::memset(made.uuid, fill, sizeof made.uuid);
    made.id16 = id;
    std::strncpy(made.name, name, sizeof made.name - 1);
    return made;
}

// A Domain Manager client played by the test: logins succeed or are refused as told; the
// change records reach the link as the worker would pass them on.
class PlayedClient : public DomainManagerClient {
public:
    dante_domain_handler_state state() const override {
        if (onState) std::exchange(onState, nullptr)();
        return state_;
    }
    void setChangesCallback(ChangesCallback callback) override {
        std::lock_guard lock(mutex_);
        changes_ = std::move(callback);
    }
    bool serverAddress(std::string& host, std::uint16_t& port) const override {
        host = "ddm.test";
        port = 8443;
        return true;
    }
    aud_error startDiscovery(std::uint32_t) override {
        if (workerBusy != nullptr && *workerBusy) ++callsBesideWorker;
        ++discoveries;
        return AUD_ERR_NOTSUPPORTED;  // nothing found: the state stays as the test set it
    }
    aud_error connectToHost(const std::string& host, std::uint16_t port) override {
        std::lock_guard lock(mutex_);
        hostAsked = host;
        portAsked = port;
        return AUD_SUCCESS;
    }
    aud_error login(const std::string& user, const std::string& password) override {
        {
            std::lock_guard lock(mutex_);
            userAsked = user;
            passwordAsked = password;
        }
        ++logins;
        if (refuse) {
            report({true, AUD_ERR_POLICY, false});
        } else {
            state_ = DANTE_DOMAIN_HANDLER_STATE_CONNECTED;
            report({false, AUD_SUCCESS, true});
        }
        return AUD_SUCCESS;
    }
    aud_error logout() override {
        if (workerBusy != nullptr && *workerBusy) ++callsBesideWorker;
        ++logouts;
        if (answersLogout) answerLogout();
        return AUD_SUCCESS;
    }
    // The manager's answer to the logout, passed on as the worker would.
    void answerLogout() {
        state_ = DANTE_DOMAIN_HANDLER_STATE_DISCONNECTED;
        report({false, AUD_SUCCESS, true});
    }
    std::vector<dante_domain> domains() const override {
        return {domain(0xFFFF, "", 0xFF), domain(3, "Stage", 0x33), domain(4, "Studio", 0x44)};
    }
    dante_domain currentDomain() const override { return domains()[current]; }
    aud_error selectDomain(const std::uint8_t*) override {
        if (workerBusy != nullptr && *workerBusy) ++callsBesideWorker;
        ++selections;
        return AUD_SUCCESS;
    }

    void report(const DomainManagerChange& change) {
        ChangesCallback callback;
        {
            std::lock_guard lock(mutex_);
            callback = changes_;
        }
        if (callback) callback(change);
    }

    std::atomic<dante_domain_handler_state> state_{DANTE_DOMAIN_HANDLER_STATE_DISABLED};
    std::atomic<bool> refuse{false};
    std::atomic<bool> answersLogout{true};  // false: the manager never answers a logout
    std::atomic<int> logins{0};
    std::atomic<int> logouts{0};
    std::atomic<int> discoveries{0};
    std::atomic<int> selections{0};
    std::atomic<std::size_t> current{0};  // the position of the current domain in the list
    // Set while the worker is inside a turn of its own; calls made then count as beside it.
    const std::atomic<bool>* workerBusy = nullptr;
    std::atomic<int> callsBesideWorker{0};
    // Runs once inside the next read of the state (on the reading thread).
    mutable std::function<void()> onState;
    std::mutex mutex_;
    ChangesCallback changes_;
    std::string hostAsked;
    std::uint16_t portAsked = 0;
    std::string userAsked;
    std::string passwordAsked;
};

class DomainDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        service.start();
        services = std::make_unique<DanteServices>(testServices(service.port()));
        services->worker().setDomainManagerClient(&client);
        // While `hold` is set the worker stays inside a step of its turn (a long turn).
        services->worker().setHttpDiscoveryHooks({{},
                                                  [this] {
                                                      if (!hold) return;
                                                      held = true;
                                                      waitHeld([this] { return !hold; });
                                                      held = false;
                                                  },
                                                  {}});
        client.workerBusy = &held;
        ASSERT_TRUE(services->start());
        previousHook = setMessageBoxHook([this](const MessageBoxRequest& request) {
            boxes.push_back(request.text);
            hold = false;  // a box ends a long turn the test made
            return IDOK;
        });
    }
    void TearDown() override {
        setMessageBoxHook(previousHook);
        hold = false;
        services.reset();
        // A test that ran a tick itself, outside the event loop, leaves the window thread's turn
        // open, with its pauses' time spent: the next test's pauses would be refused.
        QApplication::processEvents();
    }

    // Waits without running the event loop, bounded, until the condition holds.
    static bool waitHeld(const std::function<bool()>& done,
                         std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    DomainDialogLinks links() {
        DomainDialogLinks made;
        made.worker = &services->worker();
        made.ini = &ini;
        made.closeAllWindows = [] { return false; };
        made.isIdle = [] { return true; };
        return made;
    }
    DomainManagerLink& link() { return services->worker().domainManager(); }

    DataFolder folder;
    IniFile ini{L"Velmora.ini"};
    ConMonStandIn service;
    PlayedClient client;
    std::unique_ptr<DanteServices> services;
    std::vector<std::wstring> boxes;
    MessageBoxHook previousHook;
    std::atomic<bool> hold{false};
    std::atomic<bool> held{false};
};

void type(Dialog& dialog, int id, const char* text) {
    QTest::keyClicks(dialog.item(id), QString::fromUtf8(text));
}

TEST_F(DomainDialogsTest, AManualLoginEndsTheDialog) {
    link().setConnectionMode(DomainManagerLink::Manual);
    link().setDomainManagerServer(L"ddm.test");
    auto* login = new DanteDomainDlg(links());
    ASSERT_TRUE(login->create());
    login->show();
    EXPECT_EQ(login->itemText(kDdmLoginServer), L"ddm.test:8443");
    EXPECT_EQ(login->itemText(kDdmLoginStatus), L"DISABLED");
    EXPECT_FALSE(login->item(kDdmLoginButton)->isEnabled());  // no credentials yet
    type(*login, kDdmLoginUser, "operator");
    type(*login, kDdmLoginPassword, "s3cret");
    EXPECT_TRUE(login->item(kDdmLoginButton)->isEnabled());
    saveScreenshot(*login, "ddm_login_dialog");

    QTest::mouseClick(login->item(kDdmLoginButton), Qt::LeftButton);
    EXPECT_EQ(client.logins.load(), 1);
    EXPECT_EQ(client.hostAsked, "ddm.test");
    EXPECT_EQ(client.portAsked, 8443);
    EXPECT_EQ(client.userAsked, "operator");
    EXPECT_EQ(client.passwordAsked, "s3cret");
    EXPECT_TRUE(waitUntil([&] { return !login->isVisible(); }, std::chrono::seconds(20)));
    EXPECT_TRUE(boxes.empty());
    login->destroyWindow();
}

TEST_F(DomainDialogsTest, RefusedCredentialsAreToldOnce) {
    client.refuse = true;
    link().setConnectionMode(DomainManagerLink::Manual);
    link().setDomainManagerServer(L"ddm.test");
    auto* login = new DanteDomainDlg(links());
    ASSERT_TRUE(login->create());
    type(*login, kDdmLoginUser, "operator");
    type(*login, kDdmLoginPassword, "wrong");
    QTest::mouseClick(login->item(kDdmLoginButton), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !boxes.empty(); }, std::chrono::seconds(20)));
    QTest::qWait(1500);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], L"Check username and password.");
    login->destroyWindow();
}

TEST_F(DomainDialogsTest, LogInStaysDisabledWhileDiscovering) {
    client.state_ = DANTE_DOMAIN_HANDLER_STATE_DISCOVERING;
    auto* login = new DanteDomainDlg(links());
    ASSERT_TRUE(login->create());
    type(*login, kDdmLoginUser, "operator");
    type(*login, kDdmLoginPassword, "s3cret");
    EXPECT_EQ(login->itemText(kDdmLoginStatus), L"DISCOVERING");
    EXPECT_EQ(login->itemText(kDdmLoginServer), L"Unknown");
    EXPECT_FALSE(login->item(kDdmLoginButton)->isEnabled());
    login->destroyWindow();
}

TEST_F(DomainDialogsTest, LoggingOutFromAConnectedDomainManager) {
    client.state_ = DANTE_DOMAIN_HANDLER_STATE_CONNECTED;
    auto* login = new DanteDomainDlg(links());
    ASSERT_TRUE(login->create());
    EXPECT_TRUE(services->worker().isPaused());  // held while open on a connected manager
    EXPECT_EQ(login->itemText(kDdmLoginButton), L"Log Out");
    EXPECT_FALSE(login->item(kDdmLoginUser)->isEnabled());
    QTest::mouseClick(login->item(kDdmLoginButton), Qt::LeftButton);
    EXPECT_EQ(client.logouts.load(), 1);
    EXPECT_EQ(login->itemText(kDdmLoginStatus), L"DISCONNECTED");
    EXPECT_EQ(login->itemText(kDdmLoginButton), L"Log In");
    EXPECT_TRUE(login->item(kDdmLoginUser)->isEnabled());
    EXPECT_TRUE(login->item(kDdmLoginPassword)->isEnabled());
    EXPECT_FALSE(services->worker().isPaused());
    EXPECT_TRUE(boxes.empty());
    login->destroyWindow();
}

// Log Out on a Domain Manager that does not answer: the button only starts the logout and the
// window goes back to its events at once (it used to drive the library itself until the
// answer, up to 10 s), showing DISCONNECTING with the worker let go. The answer, however late,
// ends it as a prompt one does; no answer at all is told once the logout's time has run out.
class UnansweredLogoutTest : public DomainDialogsTest {
protected:
    DanteDomainDlg* pressLogOut() {
        client.state_ = DANTE_DOMAIN_HANDLER_STATE_CONNECTED;
        client.answersLogout = false;
        auto* login = new DanteDomainDlg(links());
        EXPECT_TRUE(login->create());
        login->show();
        const auto start = std::chrono::steady_clock::now();
        QTest::mouseClick(login->item(kDdmLoginButton), Qt::LeftButton);
        const auto took = std::chrono::steady_clock::now() - start;
        std::printf("Log Out returned in %.1f ms\n",
                    std::chrono::duration<double, std::milli>(took).count());
        EXPECT_LT(took, std::chrono::seconds(1));
        EXPECT_EQ(client.logouts.load(), 1);
        EXPECT_EQ(login->itemText(kDdmLoginStatus), L"DISCONNECTING");
        EXPECT_EQ(login->itemText(kDdmLoginButton), L"Log Out");
        EXPECT_FALSE(login->item(kDdmLoginButton)->isEnabled());
        EXPECT_FALSE(services->worker().isPaused());
        return login;
    }
};

TEST_F(UnansweredLogoutTest, ALateAnswerEndsInDisconnected) {
    DanteDomainDlg* login = pressLogOut();
    saveScreenshot(*login, "ddm_login_dialog_disconnecting");
    // A change while still connected (the list, say) does not end the logout nor hold the
    // worker again, which carries it on.
    client.report({false, AUD_SUCCESS, false});
    ASSERT_TRUE(waitUntil([&] { return !link().ddmChanged; }, std::chrono::seconds(20)));
    EXPECT_EQ(login->itemText(kDdmLoginStatus), L"DISCONNECTING");
    EXPECT_FALSE(services->worker().isPaused());
    client.answerLogout();
    EXPECT_TRUE(waitUntil([&] { return login->itemText(kDdmLoginStatus) == L"DISCONNECTED"; },
                          std::chrono::seconds(20)));
    EXPECT_EQ(login->itemText(kDdmLoginButton), L"Log In");
    EXPECT_TRUE(login->item(kDdmLoginUser)->isEnabled());
    EXPECT_TRUE(login->item(kDdmLoginPassword)->isEnabled());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(client.callsBesideWorker.load(), 0);
    login->destroyWindow();
}

TEST_F(UnansweredLogoutTest, NoAnswerIsToldOnceTheLogoutsTimeHasRunOut) {
    DanteDomainDlg* login = pressLogOut();
    ASSERT_TRUE(waitUntil([&] { return !boxes.empty(); },
                          DanteDomainDlg::kLogoutTimeout + std::chrono::seconds(30)));
    EXPECT_EQ(boxes[0], L"Could not log out now. Please try again.");
    EXPECT_EQ(login->itemText(kDdmLoginStatus), L"CONNECTED");
    EXPECT_TRUE(login->item(kDdmLoginButton)->isEnabled());  // to try again
    QTest::qWait(1500);
    EXPECT_EQ(boxes.size(), 1u);
    login->destroyWindow();
}

TEST_F(DomainDialogsTest, ALogoutDuringALongWorkerTurnIsNotDoneBesideTheWorker) {
    client.state_ = DANTE_DOMAIN_HANDLER_STATE_CONNECTED;
    client.current = 1;  // a managed domain: the windows close first, the timer logs out
    DomainDialogLinks made = links();
    made.closeAllWindows = [] { return true; };
    auto* login = new DanteDomainDlg(made);
    ASSERT_TRUE(login->create());
    QTest::mouseClick(login->item(kDdmLoginButton), Qt::LeftButton);
    EXPECT_FALSE(services->worker().isPaused());  // let go while the windows close
    // The worker goes into a long turn before the timer's logout asks for it.
    hold = true;
    ASSERT_TRUE(waitHeld([this] { return held.load(); }));
    // The pause runs out of time: the user is told (the box lets the worker go again), and the
    // client is not called beside the worker.
    ASSERT_TRUE(
        waitUntil([&] { return !boxes.empty() || client.logouts > 0; }, std::chrono::seconds(30)));
    EXPECT_EQ(client.callsBesideWorker.load(), 0);
    EXPECT_EQ(client.logouts.load(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], L"Could not log out now. Please try again.");
    login->destroyWindow();
}

// The login dialog opened while the worker is inside a long turn: the window is not held for
// it (each pause is refused in time), nothing is called beside the worker, and the discovery
// starts once the worker is free again.
TEST_F(DomainDialogsTest, ADialogOpenedDuringALongWorkerTurnStartsTheDiscoveryOnceItIsFree) {
    hold = true;
    ASSERT_TRUE(waitHeld([this] { return held.load(); }));
    auto* login = new DanteDomainDlg(links());
    const auto opening = std::chrono::steady_clock::now();
    ASSERT_TRUE(login->create());
    const auto took = std::chrono::steady_clock::now() - opening;
    std::printf("login dialog opened in %.1f ms\n",
                std::chrono::duration<double, std::milli>(took).count());
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_EQ(client.discoveries.load(), 0);
    hold = false;
    EXPECT_TRUE(waitUntil([&] { return client.discoveries > 0; }, std::chrono::seconds(20)));
    EXPECT_EQ(client.callsBesideWorker.load(), 0);
    EXPECT_FALSE(services->worker().isPaused());
    login->destroyWindow();
}

// The program's stop, from another thread, while the login dialog holds the worker on a connected
// Domain Manager and reads the client's state: the stop waits for the read, and a read after it
// finds the client gone.
TEST_F(DomainDialogsTest, AStopFromAnotherThreadWaitsForTheHeldDialogsRead) {
    client.state_ = DANTE_DOMAIN_HANDLER_STATE_CONNECTED;
    auto* login = new DanteDomainDlg(links());
    ASSERT_TRUE(login->create());
    ASSERT_TRUE(services->worker().isPaused());  // held while open on a connected manager
    std::thread stopper;
    std::atomic<bool> stoppedDuringTheRead{true};
    client.onState = [&] {
        stopper = std::thread([&] { services->stop(); });
        // Time for the stop to run its course beside the read, were it not held back.
        waitHeld([&] { return services->worker().hasExited(); }, std::chrono::milliseconds(300));
        stoppedDuringTheRead = services->worker().hasExited();
    };
    EXPECT_EQ(login->state(), DANTE_DOMAIN_HANDLER_STATE_CONNECTED);
    stopper.join();
    EXPECT_FALSE(stoppedDuringTheRead);
    EXPECT_TRUE(services->worker().hasExited());
    EXPECT_EQ(login->state(), DANTE_DOMAIN_HANDLER_STATE_DISABLED);
    login->destroyWindow();
}

TEST_F(DomainDialogsTest, CancelInTheServerDialogRestoresTheMode) {
    link().setDomainManagerServer(L"old.server");
    DanteDDMServerDlg* server = new DanteDDMServerDlg(links(), DANTE_DOMAIN_HANDLER_STATE_DISABLED);
    ASSERT_TRUE(server->create());
    EXPECT_TRUE(server->item(kDdmDiscoveryStatus)->isVisibleTo(server));
    EXPECT_FALSE(server->item(kDdmServerEdit)->isEnabled());
    QTest::mouseClick(server->item(kDdmManualRadio), Qt::LeftButton);
    EXPECT_EQ(link().connectionMode(), DomainManagerLink::Manual);
    EXPECT_TRUE(server->item(kDdmServerEdit)->isEnabled());
    server->OnCancel();
    EXPECT_EQ(link().connectionMode(), DomainManagerLink::Automatic);
    EXPECT_TRUE(server->modeChanged);
    EXPECT_EQ(link().manualServerName(), L"old.server");
    server->destroyWindow();
}

TEST_F(DomainDialogsTest, UseThisServerKeepsTheChoiceInTheIniFile) {
    DanteDDMServerDlg* server = new DanteDDMServerDlg(links(), DANTE_DOMAIN_HANDLER_STATE_DISABLED);
    ASSERT_TRUE(server->create());
    QTest::mouseClick(server->item(kDdmManualRadio), Qt::LeftButton);
    server->setItemText(kDdmServerEdit, L"ddm.example");
    server->show();
    saveScreenshot(*server, "ddm_server_dialog");
    QTest::mouseClick(server->item(kDdmUseThisServer), Qt::LeftButton);
    EXPECT_EQ(ini.getValue(L"ddm", L"connection"), L"manual");
    EXPECT_EQ(ini.getValue(L"ddm", L"servername"), L"ddm.example");
    EXPECT_EQ(link().manualServerName(), L"ddm.example");
    server->destroyWindow();
}

// The toolbar keeps the filter label and box whole at every width from the start size up, as
// the window grows and shrinks; the space before them takes what is left, so the last control
// ends at the toolbar's right end.
void expectFilterVisibleAtEveryWidth(CHarbrookControllerDlg& dialog, const char* name) {
    QWidget* edit = dialog.filterEdit();
    ASSERT_NE(edit, nullptr);
    QWidget* bar = edit->parentWidget();
    const QList<QLabel*> labels = bar->findChildren<QLabel*>();
    const auto found = std::find_if(labels.begin(), labels.end(), [](QLabel* label) {
        return label->text() == QStringLiteral("Filter: ");
    });
    ASSERT_NE(found, labels.end());
    QWidget* label = *found;
    const auto right = [bar](const QWidget* control) {
        return control->mapTo(bar, QPoint(0, 0)).x() + control->width();
    };
    // The filter shown whole, and nothing but the toolbar's margin after the last control.
    const auto laidOut = [&] {
        int last = 0;
        for (const QLabel* shown : labels) {
            if (shown->isVisible()) last = std::max(last, right(shown));
        }
        return label->isVisible() && edit->isVisible() && label->x() >= 0 &&
               right(edit) <= bar->width() && std::max(last, right(edit)) >= bar->width() - 24;
    };
    const int start = dialog.width();
    const int height = dialog.height();
    for (const int width : {start, start + 150, 1200, 1700, 2200, 1700, 1200, start + 150, start}) {
        SCOPED_TRACE(testing::Message() << name << " at width " << width);
        dialog.resize(width, height);
        ASSERT_EQ(dialog.width(), width);
        // The toolbar lays itself out on posted requests.
        EXPECT_TRUE(waitUntil(laidOut, std::chrono::seconds(10)))
            << "filter " << label->isVisible() << edit->isVisible() << " ends at " << right(edit)
            << " of " << bar->width();
    }
    saveScreenshot(dialog, name);
}

// Whether the toolbar shows the slot of a control (the toolbar may still hide the control
// itself for want of room).
bool slotShown(QWidget* control) {
    auto* bar = qobject_cast<QToolBar*>(control->parentWidget());
    for (QAction* action : bar->actions()) {
        if (bar->widgetForAction(action) == control) return action->isVisible();
    }
    return false;
}

// The main window, shown, and its domain selector; logged in to the Domain Manager.
std::pair<CHarbrookControllerDlg*, QComboBox*> openLoggedIn(AppServices services, IniFile& ini,
                                                            DomainManagerLink& link) {
    auto* dialog = new CHarbrookControllerDlg(std::move(services), ini);
    EXPECT_TRUE(dialog->create());
    dialog->show();
    EXPECT_EQ(link.connectDomainManager(L"stage.operator", L"s3cret"), AUD_SUCCESS);
    return {dialog, dialog->findChild<QComboBox*>()};
}

TEST_F(DomainDialogsTest, TheMainWindowShowsTheDomainsOnceConnected) {
    const auto opened = openLoggedIn(appServices(services.get()), ini, link());
    CHarbrookControllerDlg* dialog = opened.first;
    QComboBox* combo = opened.second;
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(waitUntil([&] { return slotShown(combo) && combo->isVisible(); },
                          std::chrono::seconds(20)));
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("<unmanaged>"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("Stage"));
    saveScreenshot(*dialog, "main_dialog_domains");
    expectFilterVisibleAtEveryWidth(*dialog, "main_dialog_domains_after_resizing");
    client.logout();
    EXPECT_TRUE(waitUntil([&] { return !slotShown(combo); }, std::chrono::seconds(20)));
    expectFilterVisibleAtEveryWidth(*dialog, "main_dialog_after_resizing");
    dialog->destroyWindow();
}

// A domain chosen while the worker is in a long turn is not lost: it is selected, never beside
// the worker, once the worker is free again.
TEST_F(DomainDialogsTest, ADomainChosenDuringALongWorkerTurnIsSelectedOnceItIsFree) {
    const auto opened = openLoggedIn(appServices(services.get()), ini, link());
    CHarbrookControllerDlg* dialog = opened.first;
    QComboBox* combo = opened.second;
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(waitUntil([&] { return combo->count() == 3; }, std::chrono::seconds(20)));
    hold = true;
    ASSERT_TRUE(waitHeld([this] { return held.load(); }));
    combo->setCurrentIndex(2);
    Q_EMIT combo->activated(2);
    EXPECT_EQ(client.selections.load(), 0);
    hold = false;
    EXPECT_TRUE(waitUntil([&] { return client.selections > 0; }, std::chrono::seconds(20)));
    EXPECT_EQ(client.callsBesideWorker.load(), 0);
    dialog->destroyWindow();
}

// The main window sees the Domain Manager's state change while the worker is in a long turn:
// the tick that cannot read the state keeps the change, and the domains are shown once the
// worker is free, without another change.
TEST_F(DomainDialogsTest, AStateChangeDuringALongWorkerTurnIsShownOnceItIsFree) {
    auto* dialog = new CHarbrookControllerDlg(appServices(services.get()), ini);
    ASSERT_TRUE(dialog->create());
    dialog->show();
    auto* combo = dialog->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    hold = true;
    ASSERT_TRUE(waitHeld([this] { return held.load(); }));
    const EventLoopGaps gaps;
    EXPECT_EQ(link().connectDomainManager(L"stage.operator", L"s3cret"), AUD_SUCCESS);
    // A tick tried to read the state: its pause waited its whole bound in vain.
    ASSERT_TRUE(waitUntil([&] { return gaps.longest() >= std::chrono::milliseconds(400); }));
    EXPECT_EQ(combo->count(), 1);
    hold = false;
    EXPECT_TRUE(waitUntil([&] { return combo->count() == 3; }, std::chrono::seconds(10)));
    dialog->destroyWindow();
}

// Refresh Device List while the worker is in a long turn: the reconfirmation the worker did
// not pause for is made once it is free.
TEST_F(DomainDialogsTest, AReconfirmationDuringALongWorkerTurnIsMadeOnceItIsFree) {
    DanteBrowse browse(services->worker());
    BrowseAccess access(services->worker(), browse);
    std::vector<bool> made;
    AppServices app = appServices(services.get());
    app.reconfirmDevices = [&](const std::vector<std::wstring>& names, bool query) {
        made.push_back(access.reconfirm(names, query));
        return made.back();
    };
    auto* dialog = new CHarbrookControllerDlg(app, ini);
    ASSERT_TRUE(dialog->create());
    hold = true;
    ASSERT_TRUE(waitHeld([this] { return held.load(); }));
    ASSERT_TRUE(dialog->bars().trigger(kCmdRefreshDeviceList));
    EXPECT_EQ(made, std::vector<bool>{false});
    hold = false;
    EXPECT_TRUE(waitUntil([&] { return !made.empty() && made.back(); }, std::chrono::seconds(10)));
    dialog->destroyWindow();
}

// One tick of the main window that has to read the browse, read the Domain Manager's state and
// choose a domain while the worker is in a long turn waits for the worker once, not three
// times over.
TEST_F(DomainDialogsTest, OneTickWaitsForTheWorkerAtMostOneBoundInAll) {
    DanteBrowse browse(services->worker());
    BrowseAccess access(services->worker(), browse);
    auto* dialog = new CHarbrookControllerDlg(
        appServices(services.get(), nullptr, [&access] { return access.devices(); }), ini);
    ASSERT_TRUE(dialog->create());
    dialog->killTimer(CHarbrookControllerDlg::kHousekeepingTimer);  // the test runs the tick
    auto* combo = dialog->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    hold = true;
    ASSERT_TRUE(waitHeld([this] { return held.load(); }));
    Q_EMIT combo->activated(0);  // not chosen now: the tick chooses it
    services->worker().browseChanged = true;
    client.report({false, AUD_SUCCESS, true});
    QApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    dialog->OnTimer(CHarbrookControllerDlg::kHousekeepingTimer);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    std::printf("the tick took %lld ms\n", static_cast<long long>(took.count()));
    // Three pauses of their own bound (500 ms each) would take 1.5 s.
    EXPECT_LT(took, DanteWorker::kPauseTimeout * 2);
    hold = false;
    EXPECT_EQ(client.callsBesideWorker.load(), 0);
    dialog->destroyWindow();
}

// The login dialog reads the state of the worker's own Domain Manager client (the root handle's
// domain handler) while it waits for a pause and another thread stops the worker meanwhile: the
// read finds the client gone, never one the stop freed under it.
TEST(DomainDialogsStopTest, AStateReadThatOutlastsAStopFindsTheClientGone) {
    ConMonStandIn service;
    service.start();
    DanteServices services(testServices(service.port()));
    DanteWorker& worker = services.worker();
    std::atomic<bool> hold{false};
    std::atomic<bool> held{false};
    // While `hold` is set the worker stays inside a step of its turn, until it is stopped.
    worker.setHttpDiscoveryHooks(
        {{},
         [&] {
             if (!hold) return;
             held = true;
             const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             while (worker.isRunning() && std::chrono::steady_clock::now() < end) {
                 std::this_thread::sleep_for(std::chrono::milliseconds(2));
             }
         },
         {}});
    ASSERT_TRUE(services.start());
    DomainDialogLinks links;
    links.worker = &worker;
    DanteDomainDlg dialog(links);
    hold = true;
    ASSERT_TRUE(waitUntil([&] { return held.load(); }));
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        services.stop();
    });
    EXPECT_EQ(dialog.state(), DANTE_DOMAIN_HANDLER_STATE_DISABLED);
    stopper.join();
}

}  // namespace
