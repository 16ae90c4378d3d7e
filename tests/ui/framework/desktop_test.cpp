// Tool tips, slider scroll codes, bitmaps and image lists, the file, colour and web-page hooks
// and the single-instance claim.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QSlider>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QThread>
#include <QToolTip>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "res/dialogs/example_dialogs.h"
#include "tests/ui/framework/gui_test_support.h"
#include "tests/ui/framework/scoped_environment.h"
#include "ui/framework/bitmaps.h"
#include "ui/framework/claim_folder.h"
#include "ui/framework/dialog.h"
#include "ui/framework/image_list.h"
#include "ui/framework/shell.h"
#include "ui/framework/single_instance.h"
#include "ui/framework/tool_tip.h"

namespace {

TEST(ToolTipTest, TextsPerControlShownAsPreformattedLines) {
    QWidget owner;
    QLabel tool(QStringLiteral("?"), &owner);
    ToolTip tips(&owner, true);
    tips.addTool(&tool, L"Gain\t+6 dB\nTrim\t-3 dB");
    tips.setAutoPopDelay(8000);
    EXPECT_TRUE(tips.isBalloon());
    EXPECT_EQ(tips.tipText(&tool), L"Gain\t+6 dB\nTrim\t-3 dB");
    // Lines without tabs stay pre-formatted; lines with tabs are the rows of a table, a run of
    // tabs parting two cells.
    const QString rich = tips.richText(L"a < b\n\nx\t\ty\nlong x\tz\n");
    EXPECT_TRUE(rich.contains(QStringLiteral("white-space:pre")));
    QTextDocument shown;
    shown.setHtml(rich);
    EXPECT_TRUE(shown.toPlainText().startsWith(QStringLiteral("a < b\n")));
    const QList<QTextFrame*> frames = shown.rootFrame()->childFrames();
    ASSERT_EQ(frames.size(), 1);
    const auto* table = qobject_cast<QTextTable*>(frames[0]);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 2);
    ASSERT_EQ(table->columns(), 2);
    const auto cell = [&](int row, int column) {
        return table->cellAt(row, column).firstCursorPosition().block().text();
    };
    EXPECT_EQ(cell(0, 1), QStringLiteral("y"));
    EXPECT_EQ(cell(1, 0), QStringLiteral("long x"));
    tips.updateTipText(&tool, L"New");
    EXPECT_EQ(tips.tipText(&tool), L"New");
    owner.show();
    EXPECT_TRUE(tips.showTip(&tool));
    tips.activate(false);
    EXPECT_FALSE(tips.showTip(&tool));
    QToolTip::hideText();
}

TEST(SliderScrollTest, UserActionsBecomeScrollCodes) {
    registerExampleDialogs();
    Dialog window(kExampleDialog);
    ASSERT_TRUE(window.create());
    std::vector<std::pair<int, int>> scrolls;
    window.setScrollHandler(kExampleGainSlider,
                            [&](int code, int position) { scrolls.emplace_back(code, position); });
    auto* slider = qobject_cast<QSlider*>(window.item(kExampleGainSlider));
    ASSERT_NE(slider, nullptr);
    slider->setRange(0, 100);
    slider->setPageStep(10);
    slider->setValue(50);
    slider->triggerAction(QAbstractSlider::SliderSingleStepSub);
    slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
    processPendingEvents();
    slider->setSliderDown(true);
    slider->setSliderPosition(70);  // a drag
    slider->setSliderDown(false);   // the release
    EXPECT_EQ(scrolls, (std::vector<std::pair<int, int>>{{ScrollCode::LineUp, 49},
                                                         {ScrollCode::PageDown, 59},
                                                         {ScrollCode::ThumbTrack, 70},
                                                         {ScrollCode::ThumbPosition, 70}}));
    EXPECT_TRUE(slider->invertedAppearance()) << "a vertical slider has its minimum at the top";
}

// The gain strips put a value v at position minimum + maximum - v: the track's fill shows the
// value, from the bottom up to the thumb.
TEST(SliderScrollTest, AVerticalSliderIsFilledBelowItsThumb) {
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_NE(fusion, nullptr);
    registerExampleDialogs();
    Dialog window(kExampleDialog);
    ASSERT_TRUE(window.create());
    auto* slider = qobject_cast<QSlider*>(window.item(kExampleGainSlider));
    ASSERT_NE(slider, nullptr);
    slider->setStyle(fusion.get());
    slider->setRange(0, 100);
    slider->setValue(20);  // the value 80: the thumb near the top
    const QImage image = slider->grab().toImage();
    const QColor highlight = slider->palette().color(QPalette::Highlight);
    const auto filled = [&](double fraction) {
        const QColor pixel =
            image.pixelColor(image.width() / 2, static_cast<int>(image.height() * fraction));
        return std::abs(pixel.hue() - highlight.hue()) < 20 && pixel.saturation() > 60;
    };
    EXPECT_TRUE(filled(0.7));
    EXPECT_FALSE(filled(0.05));
}

TEST(BitmapsTest, ResourceIdsAndImageLists) {
    static constexpr BitmapResource bitmaps[] = {
        {9901, VELMORA_SOURCE_DIR "/res/images/lamp_green.svg"},
        {9902, "/nonexistent.png"},
    };
    registerBitmaps(bitmaps);
    const QPixmap lamp = loadBitmap(9901);
    EXPECT_EQ(lamp.size(), QSize(24, 24));
    EXPECT_TRUE(loadBitmap(9902).isNull());
    EXPECT_TRUE(loadBitmap(9903).isNull());

    ImageList images(QSize(16, 16));
    EXPECT_EQ(images.add(9901), 0);
    EXPECT_EQ(images.add(9902), 1) << "a missing bitmap still takes its index";
    images.setDisabledImage(0, 9901);
    EXPECT_EQ(images.image(0).size(), QSize(16, 16));
    EXPECT_FALSE(images.icon(0).pixmap(16, QIcon::Disabled).isNull());
    EXPECT_TRUE(images.icon(5).isNull());
}

TEST(ShellTest, ColourValuesHaveRedInTheLowByte) {
    EXPECT_EQ(colorToRgbValue(QColor(0x12, 0x34, 0x56)), 0x563412u);
    EXPECT_EQ(colorFromRgbValue(0x563412u), QColor(0x12, 0x34, 0x56));
}

TEST(ShellTest, OnlyWebAddressesAreOpened) {
    std::vector<std::wstring> opened;
    const OpenUrlHook previous = setOpenUrlHook([&](const std::wstring& url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_TRUE(openUrl(L"http://192.168.1.20/index.html"));
    EXPECT_TRUE(openUrl(L"https://example.com/help"));
    EXPECT_FALSE(openUrl(L"file:///etc/passwd"));
    EXPECT_FALSE(openUrl(L"javascript:alert(1)"));
    EXPECT_FALSE(openUrl(L""));
    setOpenUrlHook(previous);
    EXPECT_EQ(opened.size(), 2u);
}

TEST(ShellTest, FileDialogRequestsGoThroughTheHook) {
    FileDialogRequest seen;
    const FileDialogHook previous = setFileDialogHook([&](const FileDialogRequest& request) {
        seen = request;
        return std::optional<std::wstring>(L"/tmp/Stage-Desk.xml");
    });
    FileDialogRequest request;
    request.save = true;
    request.defaultExtension = L"xml";
    request.filter = L"Extensible Markup Language (*.xml)";
    request.folder = L"/home/op/Harbrook";
    request.fileName = L"Stage-Desk";
    EXPECT_EQ(chooseFile(request), std::optional<std::wstring>(L"/tmp/Stage-Desk.xml"));
    setFileDialogHook(previous);
    EXPECT_TRUE(seen.save);
    EXPECT_EQ(seen.defaultExtension, L"xml");
}

// The lock files that claims of the name left beside its socket, by name.
std::string lockFilesLeft(const QString& name) {
    return QFileInfo(SingleInstance(name).serverName())
        .dir()
        .entryList({name + QStringLiteral("*.lock")}, QDir::Files)
        .join(QLatin1Char(' '))
        .toStdString();
}

TEST(SingleInstanceTest, TheSecondInstanceActivatesTheFirst) {
    const QString name = QStringLiteral("Velmora.Test.%1").arg(QCoreApplication::applicationPid());
    SingleInstance first(name);
    int activations = 0;
    first.setActivationHandler([&] { ++activations; });
    ASSERT_TRUE(first.claim());
    EXPECT_TRUE(first.isFirst());

    SingleInstance second(name);
    EXPECT_FALSE(second.claim());
    EXPECT_FALSE(second.isFirst());
    EXPECT_TRUE(processEventsUntil([&] { return activations == 1; }));
    EXPECT_EQ(lockFilesLeft(name), "");
}

// One instance per user and display: a start on the display of a running instance finds it,
// one on another display (another session of the user) runs beside it.
TEST(SingleInstanceTest, OneInstancePerDisplay) {
    const QString name =
        QStringLiteral("Velmora.Display.%1").arg(QCoreApplication::applicationPid());
    struct Display {
        std::optional<std::string> wayland;
        std::optional<std::string> x;
    };
    struct Case {
        Display running;
        Display starting;
        bool sameDisplay;
    };
    const Case cases[] = {
        {{{}, ":91"}, {{}, ":91"}, true},
        {{{}, ":91"}, {{}, ":91.0"}, true},
        {{{}, "localhost:10.0"}, {{}, "localhost:10"}, true},
        {{{}, ":91"}, {{}, ":92"}, false},
        {{{}, ":91"}, {{}, ":910"}, false},
        {{"wayland-3", ":0"}, {"wayland-3", ":1"}, true},
        {{"wayland-3", ":0"}, {"wayland-4", ":0"}, false},
        {{"/run/user/1000/wayland-0", {}}, {"/run/user/1000/wayland-1", {}}, false},
        {{"/run/user/1000/" + std::string(60, 'w'), {}},
         {"/run/user/1000/" + std::string(61, 'w'), {}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.running.wayland.value_or("-") << " " << c.running.x.value_or("-") << " / "
                     << c.starting.wayland.value_or("-") << " " << c.starting.x.value_or("-"));
        std::optional<SingleInstance> running;
        {
            const ScopedEnvironment wayland("WAYLAND_DISPLAY", c.running.wayland);
            const ScopedEnvironment x("DISPLAY", c.running.x);
            running.emplace(name);
        }
        ASSERT_TRUE(running->claim());
        const ScopedEnvironment wayland("WAYLAND_DISPLAY", c.starting.wayland);
        const ScopedEnvironment x("DISPLAY", c.starting.x);
        SingleInstance starting(name);
        EXPECT_EQ(starting.claim(), !c.sameDisplay);
    }
}

// Two starts wait for the same closing instance: once it has ended, exactly one of them takes
// the name over, and the other finds that one running. Each start runs in a thread of its own,
// as it would in a process of its own.
TEST(SingleInstanceTest, OfTwoStartsWaitingForAClosingInstanceOneClaims) {
    const QString name = QStringLiteral("Velmora.Race.%1").arg(QCoreApplication::applicationPid());
    SingleInstance closing(name);
    ASSERT_TRUE(closing.claim());
    closing.setClosingCheck([] { return true; });
    std::atomic<int> waiting{0};
    std::atomic<int> claimed{0};
    std::atomic<int> finished{0};
    std::atomic<int> ended{0};
    const auto start = [&] {
        {
            SingleInstance starting(name);
            if (starting.claim(std::chrono::seconds(20), [&] { ++waiting; })) ++claimed;
            ++finished;
            // The one that claimed answers the other's look until both are done.
            processEventsUntil([&] { return finished == 2; });
        }
        // The thread's last touch of the test's locals: the test reads it after the waits, so
        // that the end of each thread's use of them is seen (QThread::wait is not, under
        // ThreadSanitizer, whose view of the uninstrumented Qt library is partial).
        ++ended;
    };
    std::unique_ptr<QThread> starts[] = {std::unique_ptr<QThread>(QThread::create(start)),
                                         std::unique_ptr<QThread>(QThread::create(start))};
    for (auto& thread : starts)
        thread->start();
    EXPECT_TRUE(processEventsUntil([&] { return waiting == 2; }));
    closing.release();
    for (auto& thread : starts)
        EXPECT_TRUE(thread->wait(QDeadlineTimer(60000)));
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(claimed, 1);
    EXPECT_EQ(lockFilesLeft(name), "");
}

// Where the socket is follows from the user and the display alone: starts whose environments
// differ in their runtime folder (none, /run/user/UID, another private folder of the user's) or
// their temporary folder find each other, in every pair and order.
TEST(SingleInstanceTest, StartsWithDifferentEnvironmentsFindEachOther) {
    const QString name =
        QStringLiteral("Velmora.Environment.%1").arg(QCoreApplication::applicationPid());
    QTemporaryDir runtime;
    QTemporaryDir temporary;
    ASSERT_TRUE(runtime.isValid() && temporary.isValid());
    struct Environment {
        const char* what;
        std::optional<std::string> runtime;
        std::optional<std::string> tmpdir;
    };
    const Environment environments[] = {
        {"no runtime folder", std::nullopt, std::nullopt},
        {"the login's runtime folder", "/run/user/" + std::to_string(::getuid()), std::nullopt},
        {"a private runtime folder", runtime.path().toStdString(), temporary.path().toStdString()},
    };
    for (const Environment& first : environments) {
        for (const Environment& second : environments) {
            SCOPED_TRACE(std::string(first.what) + ", then " + second.what);
            std::optional<SingleInstance> running;
            {
                const ScopedEnvironment runtimeValue("XDG_RUNTIME_DIR", first.runtime);
                const ScopedEnvironment tmpdir("TMPDIR", first.tmpdir);
                running.emplace(name);
            }
            ASSERT_TRUE(running->claim()) << running->failure().toStdString();
            const ScopedEnvironment runtimeValue("XDG_RUNTIME_DIR", second.runtime);
            const ScopedEnvironment tmpdir("TMPDIR", second.tmpdir);
            SingleInstance starting(name);
            EXPECT_FALSE(starting.claim());
            EXPECT_EQ(starting.failure().toStdString(), "");
        }
    }
}

// What scripts/running-instance.sh finds wrong with a folder for the user's sockets; empty
// when it finds nothing.
std::string scriptsFolderProblem(const QString& folder) {
    QProcess check;
    check.start(
        QStringLiteral("bash"),
        {QStringLiteral("-c"), QStringLiteral(". \"$0\" && socket_folder_problem \"$1\" \"$2\""),
         QStringLiteral(VELMORA_SOURCE_DIR "/scripts/running-instance.sh"), folder,
         QString::number(::getuid())});
    if (!check.waitForFinished(30000)) return "the check did not end";
    const std::string problem = check.readAllStandardOutput().trimmed().toStdString();
    return (check.exitCode() == 0) == problem.empty() ? problem : "exit status disagrees";
}

// A folder holds the user's sockets only when it is the user's own and closed to others, and
// never when another could have made it or can enter it: a symbolic link, another user's folder,
// one open to others. The run script judges a folder the same way before it asks a socket there.
TEST(SingleInstanceTest, TheSocketsFolderIsTheUsersOwn) {
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString privateFolder = base.filePath(QStringLiteral("private"));
    ASSERT_EQ(::mkdir(QFile::encodeName(privateFolder).constData(), 0700), 0);
    ASSERT_TRUE(QFile::link(privateFolder, base.filePath(QStringLiteral("link"))));
    ASSERT_TRUE(QDir(base.path()).mkdir(QStringLiteral("open")));
    ASSERT_TRUE(QFile::setPermissions(base.filePath(QStringLiteral("open")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadOther | QFile::ExeOther));
    QFile file(base.filePath(QStringLiteral("file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    struct Case {
        const char* name;
        const char* problem;
    };
    std::vector<Case> cases = {{"private", ""},
                               {"link", "it is a symbolic link"},
                               {"open", "others may enter it (mode 0705)"},
                               {"file", "it is not a folder"}};
    if (::geteuid() == 0) {
        ASSERT_TRUE(QDir(base.path()).mkdir(QStringLiteral("others")));
        ASSERT_EQ(::chown(QFile::encodeName(base.filePath(QStringLiteral("others"))).constData(),
                          65534, 65534),
                  0);
        cases.push_back({"others", "it belongs to user id 65534"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scriptsFolderProblem(base.filePath(QLatin1String(c.name))), c.problem);
        EXPECT_EQ(privateFolderProblem(base.filePath(QLatin1String(c.name))).toStdString(),
                  c.problem);
    }
}

TEST(SingleInstanceTest, AStaleSocketIsTakenOver) {
    const QString name = QStringLiteral("Velmora.Stale.%1").arg(QCoreApplication::applicationPid());
    {
        SingleInstance crashed(name);
        ASSERT_TRUE(crashed.claim());
    }  // a server gone without a listener: its name is free again
    SingleInstance next(name);
    EXPECT_TRUE(next.claim());
}

}  // namespace
