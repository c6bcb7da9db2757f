// The route set on generated files, as the operator does it: the fare file
// and the announcement list of the route, the strip, the cells and the ticket
// preview, then stepping through the route.
#include "FuzzCase.h"
#include "app/Windows.h"
#include "ui/panel/ControlPanel.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>

namespace {

/// The windows of the whole run, made at the first input and kept to the
/// end of the process: they must not outlive the application object in a
/// destructor at exit.
Windows& windows() {
    static Windows* made = [] {
        QFile::remove(fuzz::WindowSeams::settingsPath());
        auto* w = new Windows;
        w->start();
        w->options.folderBoxes[0]->setText(fuzz::scratchDir());
        w->options.folderBoxes[1]->setText(fuzz::scratchDir());
        w->options.pluginBox->setText(fuzz::scratchDir() + QStringLiteral("/t.4SP"));
        w->options.usePreview->setChecked(true);
        return w;
    }();
    return *made;
}

} // namespace

/// Input: the section (one byte), the steps (one byte, a bit each: forward
/// or back), then the fare file, the announcement list and the plug-in of
/// the ticket preview, split by fuzz::split.
FUZZ_CASE(route_set) {
    if (size < 2) {
        return;
    }
    const int section = data[0];
    const int steps = data[1];
    const std::vector<QByteArray> files = fuzz::split(data + 2, size - 2, 3);
    if (fuzz::writeScratch(QStringLiteral("5.hy3"), files[0]).isEmpty() ||
        fuzz::writeScratch(QStringLiteral("5tp.csv"), files[1]).isEmpty() ||
        fuzz::writeScratch(QStringLiteral("t.4SP"), files[2]).isEmpty()) {
        return;
    }
    const fuzz::WindowSeams seams;
    ControlPanel& panel = windows().panel;
    panel.setRouteFromKeypad(QStringLiteral("5"), QString::number(section));
    const RouteData::RunState& run = panel.run;
    const auto inRange = [&] {
        return run.RecordCount == 0 ||
               (run.CurrentIndex >= 0 && run.CurrentIndex < run.RecordCount);
    };
    FUZZ_CHECK(inRange());
    for (int i = 0; i < 8; ++i) {
        ((steps >> i) & 1) != 0 ? panel.stepForward() : panel.stepBack();
        FUZZ_CHECK(inRange());
    }
}
