// The configuration picker: which devices it offers, what "Load" says without a selection, the
// identify click, and closing itself after a load; and the errors of opening the file.

#include "ui/helperdialogs/load_config_dlg.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <QTreeWidget>
#include <vector>

#include "comm/dante_api.h"
#include "comm/vendor_message_ids.h"
#include "tests/files/files_test_support.h"
#include "tests/ui/framework/file_dialog_probe.h"
#include "tests/ui/framework/gui_test_support.h"
#include "tests/ui/framework/scoped_environment.h"
#include "tests/ui/helperdialogs/dialog_test_support.h"
#include "tests/ui/helperdialogs/worker_stack.h"
#include "ui/framework/message_texts.h"
#include "ui/framework/shell.h"

namespace {

DeviceIdentity row(const wchar_t* name, const wchar_t* model, bool isVirtual = false) {
    return {L"Harbrook", name, name, model, L"Announcer's Console", isVirtual, true};
}

// A link for windows that never reach the network.
class NoLink : public ConfigLoadLink {
public:
    std::optional<bool> checkSubscribed(const DeviceIdentity&) override { return false; }
    bool subscribeDevice(const DeviceIdentity&) override { return false; }
    void unsubscribeDevice(const DeviceIdentity&) override {}
    bool isIdle() override { return true; }
    void refreshDeviceWindow(const std::wstring&) override {}
};

class LoadConfigDlgTest : public testing::Test {
protected:
    void SetUp() override { g_danteApi = &api; }
    void TearDown() override { g_danteApi = nullptr; }

    // A file of the model, opened.
    void openFile(const char* model) {
        filestest::writeFile(folder / "file.xml", std::string("<device name=\"x\" model=\"") +
                                                      model + "\" version=\"1.0\"/>");
        ASSERT_EQ(file.open(folder / "file.xml"), ConfigSuccess);
    }

    // Runs the picker; `whileOpen` runs once it shows, then the picker is cancelled unless it
    // closed itself.
    void runPicker(const std::vector<DeviceIdentity>& rows,
                   const std::function<void(LoadConfigDlg&)>& whileOpen) {
        LoadConfigDlg picker(file, rows, link);
        QTimer::singleShot(0, &picker, [&] {
            whileOpen(picker);
            if (picker.isVisible()) picker.OnCancel();
        });
        picker.doModal();
    }

    filestest::TempFolder folder;
    DeviceConfigFile file;
    DanteAPI api;
    NoLink link;
    RecordedBoxes boxes;
};

TEST_F(LoadConfigDlgTest, OffersTheFilesModelExactlyAndNoVirtualDevice) {
    openFile("619A");
    const std::vector<DeviceIdentity> rows = {row(L"desk", L"619A"), row(L"demo", L"619A", true),
                                              row(L"lower", L"619a"), row(L"other", L"614"),
                                              row(L"booth", L"619A")};
    runPicker(rows, [](LoadConfigDlg& picker) {
        QTreeWidget* list = picker.deviceList();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->topLevelItemCount(), 2);
        EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("desk"));
        EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("booth"));
        EXPECT_EQ(list->topLevelItem(1)->text(2), QStringLiteral("Announcer's Console"));
        EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("ID"));
        saveScreenshot(picker, "load_config_picker");
    });
}

TEST_F(LoadConfigDlgTest, LoadWithoutASelectionExplainsAndStaysOpen) {
    openFile("614");
    runPicker({row(L"desk", L"614")}, [&](LoadConfigDlg& picker) {
        // The only row, current while the list has the focus, is framed but not highlighted.
        picker.activateWindow();
        picker.deviceList()->setFocus(Qt::TabFocusReason);
        processPendingEvents();
        saveScreenshot(picker, "load_config_picker_focused");
        picker.OnOK();
        EXPECT_TRUE(picker.isVisible());
    });
    runPicker({row(L"other", L"611")}, [&](LoadConfigDlg& picker) {
        picker.OnOK();
        EXPECT_TRUE(picker.isVisible());
    });
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].text, kTextSelectDevicesForConfiguration);
    EXPECT_EQ(boxes.boxes[0].title, kTitleNothingSelected);
    EXPECT_EQ(boxes.boxes[1].text, kTextNoDevicesMatchConfiguration);
}

TEST_F(LoadConfigDlgTest, AClickOnTheIdColumnIdentifiesTheDevice) {
    openFile("614");
    runPicker({row(L"desk", L"614"), row(L"booth", L"614")}, [&](LoadConfigDlg& picker) {
        QTreeWidget* list = picker.deviceList();
        Q_EMIT list->itemClicked(list->topLevelItem(1), 1);  // another column: nothing
        EXPECT_TRUE(api.requestQueue.empty());
        Q_EMIT list->itemClicked(list->topLevelItem(1), 0);
        ASSERT_EQ(api.requestQueue.size(), 1u);
        const auto popped = api.requestQueue.pop();
        ASSERT_TRUE(popped.has_value());
        EXPECT_EQ(popped->kind, IdentifyDeviceId);
        EXPECT_EQ(popped->identity.deviceName, L"booth");
    });
}

// The command asks for an XML file; cancelling ends it, a file that does not open shows why.
TEST(LoadConfiguration, TheCommandAsksForAFile) {
    filestest::TempFolder folder;
    filestest::writeFile(folder / "bad.xml", "<device name=\"a\"/>");
    std::vector<FileDialogRequest> asked;
    std::optional<std::wstring> answer;
    const FileDialogHook previous = setFileDialogHook([&](const FileDialogRequest& request) {
        asked.push_back(request);
        return answer;
    });
    RecordedBoxes boxes;
    NoLink link;
    runLoadConfiguration(nullptr, {}, link);
    answer = (folder / "bad.xml").wstring();
    runLoadConfiguration(nullptr, {}, link);
    setFileDialogHook(previous);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_FALSE(asked[0].save);
    EXPECT_EQ(asked[0].filter, L"Extensible Markup Language (*.xml)");
    EXPECT_EQ(asked[0].defaultExtension, L"xml");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, L"Invalid device model in file");
}

// The file dialog lists the folder configurations are saved in, with an empty name box; before
// anything was saved, the home folder.
TEST(LoadConfiguration, TheFileDialogOpensInTheConfigurationFolder) {
    filestest::TempFolder home;
    const ScopedEnvironment testHome("HOME", home.path().string());
    NoLink link;
    const auto opened = [&](const char* screenshot) {
        return fileDialogOpenedBy([&] { runLoadConfiguration(nullptr, {}, link); }, screenshot);
    };
    const OpenedFileDialog first = opened("load_configuration_nothing_saved");
    EXPECT_EQ(first.folder, home.path());
    EXPECT_EQ(first.fileName, "");
    std::filesystem::create_directory(home / "Harbrook");
    const OpenedFileDialog later = opened("load_configuration_file_dialog");
    EXPECT_EQ(later.folder, home / "Harbrook");
    EXPECT_EQ(later.fileName, "");
}

TEST(LoadConfiguration, AFileThatDoesNotOpenShowsItsError) {
    filestest::TempFolder folder;
    filestest::writeFile(folder / "bad.xml", "<device model=\"614\"/>");
    RecordedBoxes boxes;
    NoLink link;
    openConfigurationForLoading(nullptr, folder / "bad.xml", {}, link);
    openConfigurationForLoading(nullptr, folder / "missing.xml", {}, link);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].text, L"Invalid device name in file");
    EXPECT_EQ(boxes.boxes[0].title, kTitleLoadConfigurationError);
    EXPECT_EQ(boxes.boxes[0].icon, MessageBoxIcon::Stop);
    // A load failure names the file and the reason.
    EXPECT_EQ(boxes.boxes[1].text, L"Load file failure\n\n" + (folder / "missing.xml").wstring() +
                                       L":\ncannot be opened: No such file or directory");
}

// "Load" with a device chosen runs the loading window; after its load the picker closes.
TEST(LoadConfiguration, ThePickerClosesAfterALoad) {
    WorkerStack stack;
    ASSERT_TRUE(stack.started());
    SimulatedDevice& device = stack.addDevice(L"desk-614", L"614");
    ConMonLoadLink link(*stack.link, stack.api);
    filestest::TempFolder folder;
    filestest::writeFile(
        folder / "file.xml",
        "<device name=\"x\" model=\"614\" version=\"2.0\"><system><slow_down>5 seconds"
        "</slow_down></system></device>");
    DeviceConfigFile file;
    ASSERT_EQ(file.open(folder / "file.xml"), ConfigSuccess);
    const std::vector<DeviceIdentity> rows = {device.identity()};
    RecordedBoxes boxes;
    LoadConfigDlg picker(file, rows, link);
    bool closedItself = false;
    QTimer::singleShot(0, &picker, [&] {
        picker.deviceList()->topLevelItem(0)->setSelected(true);
        picker.OnOK();
        closedItself = !picker.isVisible();
        if (!closedItself) picker.OnCancel();
    });
    picker.doModal();
    EXPECT_TRUE(closedItself);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(device.model().systemList->getInt(39), 5);
}

}  // namespace
