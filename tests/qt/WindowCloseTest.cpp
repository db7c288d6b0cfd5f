// Closing the Qt window during an update: the close waits for the write to end, then the
// window closes, and the instrument holds the whole image.
#include <QCloseEvent>
#include <QFileDialog>
#include <QLabel>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <thread>

#include "app/OutcomeTable.h"
#include "app/RequestDispatcher.h"
#include "app/ToolServices.h"
#include "app/qt/QtMainWindow.h"
#include "devices/KnownKinds.h"
#include "sim/SimulatedInstrument.h"
#include "sim/VirtualHidBus.h"
#include "tests/firmware/FirmwareFiles.h"
#include "tests/qt/WriteGate.h"
#include "tests/support/CountingPause.h"

namespace orvanta {
namespace {

// Well inside the image's frames, past the bootloader checks.
constexpr int kHeldWrite = 40;

// The test thread runs the Qt event loop while a second thread carries out the update. They meet
// at the gate, which stops the writing thread mid-transfer so that the close request surely
// arrives during the update.
class WindowCloseTest : public QObject {
    Q_OBJECT

  private slots:
    void aCloseDuringAnUpdateWaitsForTheWriteThenTheWindowCloses() {
        KnownKinds kinds;
        sim::VirtualHidBus bus;
        testing::WriteGate gate(bus, kHeldWrite, true);
        // The services get this gate as their backend instead of the bus, so the update's writes
        // pass through it. The 40th write waits inside the gate before it reaches the device.
        testing::CountingPause pause;
        ToolServices services(kinds.catalogue, gate, pause);
        QtMainWindow window(kinds.catalogue, MainWindow::kVersionText);
        RequestDispatcher dispatcher(kinds.catalogue, window, services, pause);
        kinds.catalogue.setProgressSink(&window);
        sim::SimulatedInstrument loom(bus, kinds.loom);
        loom.switchTo(sim::InstrumentMode::Kboot);
        // Zeroed first, so the comparison at the end cannot pass on whatever the flash held before
        // the update.
        std::fill(loom.flash().begin(), loom.flash().end(), uint8_t{0});
        const std::vector<uint8_t> image = testing::patternBytes(8000);
        const testing::TempDir files;
        const QString path =
            QString::fromStdString(files.write("loom.hex", testing::hexText({{0, image}})));

        window.create(dispatcher);
        dispatcher.findDevices();
        dispatcher.selectDevice(kLoom);
        QTimer answer;
        // Runs from the test thread's event loop and polls, because the dialog appears only once
        // the update is under way.
        connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = window.findChild<QFileDialog*>();
            if (dialog != nullptr && dialog->isVisible()) {
                dialog->selectFile(path);
                // QFileDialog makes accept() protected while QDialog has it public, hence the
                // cast; the call is still virtual.
                static_cast<QDialog*>(dialog)->accept();
            }
        });
        answer.start(5);
        // The gate blocks whichever thread writes. Served on the test thread, the update would
        // stop the event loop and release() would never be reached.
        std::thread worker([&] {
            dispatcher.request(SlotUpdate);
            dispatcher.servePass();
        });

        // QTRY_VERIFY keeps processing events while it waits, which lets the timer answer the
        // dialog.
        QTRY_VERIFY(gate.holding());
        // close() returns false when the window ignores the close event.
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        const auto* status = window.findChild<QLabel*>(QtMainWindow::kStatusTextName);
        QCOMPARE(status->text(), QString::fromLatin1(closeHeldStatusText()));
        gate.release();
        // Events must go on being processed until the window has closed, so the join comes after
        // this. Once joined, the worker can no longer touch the flash compared below.
        QTRY_VERIFY(!window.isVisible());
        worker.join();
        QVERIFY(std::equal(image.begin(), image.end(), loom.flash().begin()));
    }
};

}  // namespace
}  // namespace orvanta

QTEST_MAIN(orvanta::WindowCloseTest)
#include "WindowCloseTest.moc"
