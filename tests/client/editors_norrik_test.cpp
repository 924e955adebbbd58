#include "client/widgets/event_wizard.h"
#include "editors_fixture.h"
#include "support/input_events.h"
#include "support/norrik_server.h"

#include <QLineEdit>
#include <thread>
#include <unistd.h>

namespace telvorin {
namespace {

using velmar::TForm2;

using namespace std::chrono_literals;
using test::click;
using test::control;
using test::waitUntil;
using test::whenShown;

// velmar's window against a real norrik that reads its events from a FIFO.
class WizardWithNorrik : public test::EditorsFixture {
protected:
    // The FIFO's name, and how norrik reads it.
    virtual const char* fifoName() const { return "events"; }
    virtual std::string source() const { return "script:" + m_fifo; }

    void SetUp() override {
        m_fifo = m_dir.file(fifoName());
        m_norrik = std::make_unique<test::FedNorrik>(
            m_fifo, std::vector<std::string>{"-password", "K4m"}, source());
        ASSERT_TRUE(m_norrik->ready()) << "norrik never opened its FIFO";
    }
    void TearDown() override {
        m_form.reset();
        m_norrik.reset();
    }

    void write(const std::string& bytes) { ASSERT_TRUE(m_norrik->write(bytes)); }
    void press(const std::string& device, const std::string& button) {
        write("recvrf\t" + device + "\t" + button + "\n");
    }

    // velmar connected to norrik, with its settings saved.
    void connectVelmar() {
        TConfig config = test::VelmarHome::serverAt("127.0.0.1", m_norrik->port(), "K4m");
        config.AutoConnect = false;
        ASSERT_TRUE(m_home.writeSettings(config));
        create();
        ASSERT_TRUE(m_norrik->connect("K4m")) << "norrik listens";
        connectNow();
    }

    test::TempDir m_dir;
    std::string m_fifo;
    std::unique_ptr<test::FedNorrik> m_norrik;
};

TEST_F(WizardWithNorrik, APressOnTheRemoteFillsTheWizardAndMakesTheRow) {
    connectVelmar();

    whenShown<TForm2>([&](TForm2& wizard) {
        auto* device = control<QLineEdit>(&wizard, "Edit1");
        auto* button = control<QLineEdit>(&wizard, "Edit2");
        // The connection takes events only once norrik has checked its password, so
        // the remote is pressed until one arrives.
        bool arrived = false;
        for (int attempt = 0; attempt < 50 && !arrived; ++attempt) {
            press("M5", "Dim");
            arrived = waitUntil([&] { return device->text() == "M5"; }, 200ms);
        }
        ASSERT_TRUE(arrived);
        EXPECT_EQ(button->text(), "Dim");
        EXPECT_TRUE(control<QPushButton>(&wizard, "Button1")->isEnabled());

        click(control<QPushButton>(&wizard, "Button1"));
        press("P9", "Off"); // another button while the action is chosen
        ASSERT_TRUE(waitUntil([&] { return device->text() == "P9"; }));
        EXPECT_EQ(button->text(), "Off");
        click(control<QPushButton>(&wizard, "Button1"));
        click(control<QPushButton>(&wizard, "Button1"));
    });
    click(toolButton(1));
    ASSERT_EQ(m_engine.table().size(), 1);
    EXPECT_EQ(m_engine.table().row(0).id(), "P9");
    EXPECT_EQ(m_engine.table().row(0).button(), "Off");
}

// A remote the kernel knows as an input device; the FIFO plays the device, named as
// udev names one, and norrik calls the device by that name when the kernel gives none.
class WizardWithInputDevice : public WizardWithNorrik {
protected:
    const char* fifoName() const override { return "usb-Vorsk_Pilot-event-kbd"; }
    std::string source() const override { return "evdev:" + m_fifo; }
};

TEST_F(WizardWithInputDevice, APressOnTheRemoteFillsTheWizardAndMakesTheRow) {
    connectVelmar();
    whenShown<TForm2>([&](TForm2& wizard) {
        auto* device = control<QLineEdit>(&wizard, "Edit1");
        auto* button = control<QLineEdit>(&wizard, "Edit2");
        bool arrived = false;
        for (int second = 1; second <= 50 && !arrived; ++second) {
            write(test::InputEvents()
                      .at(second * 1000)
                      .press(KEY_VOLUMEUP, 0xc00e9)
                      .release(KEY_VOLUMEUP)
                      .bytes());
            arrived = waitUntil([&] { return device->text() == fifoName(); }, 200ms);
        }
        ASSERT_TRUE(arrived);
        EXPECT_EQ(button->text(), "VOLUMEUP");
        for (int page = 0; page < 3; ++page)
            click(control<QPushButton>(&wizard, "Button1"));
    });
    click(toolButton(1));
    ASSERT_EQ(m_engine.table().size(), 1);
    EXPECT_EQ(m_engine.table().row(0).id(), "usb-Vorsk_Pilot-event-kbd");
    EXPECT_EQ(m_engine.table().row(0).button(), "VOLUMEUP");
}

} // namespace
} // namespace telvorin
