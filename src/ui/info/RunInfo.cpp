/*
 * Gathers what the run is doing into name and value pairs and shows them as selectable labels.
 * RunInfo::of() reads the panel, its run state and announcer, the audio layer and the options
 * afresh on each call and keeps nothing between calls. The window makes one label for each entry
 * of names(), and refresh() writes the field values into them by position, so names(), of() and
 * the labels must keep one order. refresh() runs at construction, at each show and after the panel
 * signals connected in the constructor.
 */
#include "ui/info/RunInfo.h"

#include "audio/output/Decoders.h"
#include "audio/output/Mixer.h"
#include "audio/output/SoundChannels.h"
#include "audio/speech/SpeechEspeak.h"
#include "audio/speech/SpeechOpenJTalk.h"
#include "core/route/RunState.h"
#include "core/settings/Options.h"
#include "ui/panel/ControlPanel.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace RunInfo {

namespace {

const QString kNone = QStringLiteral("（なし）");

// An empty setting stands for the current directory: it becomes "." and absolutePath() resolves
// that, as it does other relative folders, so the operator sees a full path.
QString folderText(const QString& folder) {
    return QDir::toNativeSeparators(
        QDir(folder.isEmpty() ? QStringLiteral(".") : folder).absolutePath());
}

QString deviceText() {
    const QString driver = sound::Mixer::deviceDriver();
    if (driver.isEmpty()) {
        return QStringLiteral("まだ開いていません");
    }
    if (driver == QLatin1String("dummy")) {
        return QStringLiteral("出力装置なし（音は聞こえません）");
    }
    return driver;
}

// The engine's class decides the text, found by dynamic_cast from the common base. A voice name is
// added only for a PlayingEngine whose settings name one. The null test matters because each cast
// of a null pointer gives null, which would end at the last return and report an engine that is
// not there.
QString voiceText(const Announcements::Announcer& announcer) {
    const speech::SpeechEngine* engine = announcer.speechObject();
    if (announcer.speechAvailable() == 0 || engine == nullptr) {
        return QStringLiteral("使えません（音声合成が見つかりません）");
    }
    const auto* playing = dynamic_cast<const speech::PlayingEngine*>(engine);
    const QString voice = playing != nullptr && !playing->settings().voice.isEmpty()
                              ? QStringLiteral("、声 ") + playing->settings().voice
                              : QString();
    if (dynamic_cast<const speech::OpenJTalkEngine*>(engine) != nullptr) {
        return QStringLiteral("Open JTalk") + voice;
    }
    if (dynamic_cast<const speech::EspeakEngine*>(engine) != nullptr) {
        return QStringLiteral("eSpeak NG（代わりの声）") + voice;
    }
    return QStringLiteral("その他の音声合成") + voice;
}

} // namespace

QStringList names() {
    return {QStringLiteral("運賃データのフォルダ"),
            QStringLiteral("系統"),
            QStringLiteral("停留所"),
            QStringLiteral("次の放送"),
            QStringLiteral("深夜料金"),
            QStringLiteral("音の出力"),
            QStringLiteral("声"),
            QStringLiteral("SoundFont"),
            QStringLiteral("鳴らせなかった音")};
}

// Builds the fields in the order of names(). The route, stop and announcement texts start as kNone
// and are replaced only when the state behind them is usable.
Fields of(const ControlPanel& panel, const Options& options) {
    const RouteData::RunState& run = panel.run;
    // The route set leaves stepping on; before one, the run shows nothing.
    const bool routeSet = panel.stepButtons[1]->isEnabled() ||
                          (panel.displayClearButton->isEnabled() && run.RecordCount > 0);
    // CurrentIndex counts from 0, while the row shown and the FareTable slot count from 1:
    // CurrentIndex 0 shows "1 / N" and reads FareTable[1].
    const int row = run.CurrentIndex + 1;
    QString route = kNone;
    QString stop = kNone;
    if (routeSet) {
        route = QStringLiteral("%1（区間 %2 から）")
                    .arg(RouteData::RouteNumberText(run.RouteText))
                    .arg(run.SectionNo);
        stop = QStringLiteral("%1 / %2　%3")
                   .arg(row)
                   .arg(run.RecordCount)
                   .arg(run.FareTable[static_cast<size_t>(row)].StopName);
    }
    const Announcements::Announcer& announcer = panel.announcer;
    QString next = kNone;
    // The announcer's index is that of the last entry reached, so the next one is a step on. The
    // number counts from 1 and the entries from 0: index 0 gives number 1 and entries()[0]. With 5
    // entries and index 5 the number is 6, which is out of range, so kNone stays.
    const int32_t nextIndex = announcer.index() + 1;
    if (nextIndex >= 1 && nextIndex <= announcer.count()) {
        const Announcements::TapeEntry& entry =
            announcer.entries()[static_cast<size_t>(nextIndex - 1)];
        // The two texts go in through one arg() call, which replaces both places in a single pass.
        // In separate calls a "%4" inside the spoken text would be taken for a place to fill.
        next = QStringLiteral("%1 / %2　%3（%4）")
                   .arg(nextIndex)
                   .arg(announcer.count())
                   .arg(entry.SpeakText, entry.StepFlag == 1 ? QStringLiteral("表示も送ります")
                                                             : QStringLiteral("表示は送りません"));
    }
    const QString soundFont = sound::soundFontPath();
    const QString problem = SoundChannels::lastProblem();
    const QStringList n = names();
    return {
        {n[0], folderText(options.folderInfo().fareFolder)},
        {n[1], route},
        {n[2], stop},
        {n[3], next},
        {n[4], panel.lateNightCheck->isChecked() ? QStringLiteral("入") : QStringLiteral("切")},
        {n[5], deviceText()},
        {n[6], voiceText(announcer)},
        {n[7], soundFont.isEmpty() ? QStringLiteral("見つかりません（MIDI の音は鳴りません）")
                                   : soundFont},
        {n[8], problem.isEmpty() ? kNone : problem},
    };
}

} // namespace RunInfo

RunInfoWindow::RunInfoWindow(ControlPanel& panel, const Options& options, QWidget* parent)
    : QDialog(parent), m_panel(panel), m_options(options) {
    setObjectName(QStringLiteral("RunInfoWindow"));
    setWindowTitle(QStringLiteral("運行情報"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    const QStringList names = RunInfo::names();
    // The label's place in values is the index refresh() uses, while its object name counts from
    // 1.
    for (qsizetype i = 0; i < names.size(); ++i) {
        auto* value = new QLabel(this);
        value->setObjectName(QStringLiteral("InfoValue%1").arg(i + 1));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setWordWrap(true);
        form->addRow(names[i] + QStringLiteral("："), value);
        values.push_back(value);
    }
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("閉じる"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Whatever moves the run goes through these, the keys too (they click).
    connect(&panel, &ControlPanel::routeWasSet, this, [this] { refresh(); });
    // Directly connected slots run in the order of their connection, so refresh() reads the run as
    // left by the handlers that were connected before this window was made.
    for (PanelButton* b :
         {panel.stepButtons[0], panel.stepButtons[1], panel.announceNextButton,
          panel.announceBackButton, panel.announceStopButton, panel.displayClearButton,
          panel.resetButtons[0], panel.resetButtons[1]}) {
        connect(b, &QAbstractButton::clicked, this, [this] { refresh(); });
    }
    connect(panel.lateNightCheck, &QCheckBox::toggled, this, [this] { refresh(); });
    refresh();
}

// Both lengths bound the loop, so a field without a label or a label without a field is passed
// over.
void RunInfoWindow::refresh() {
    const RunInfo::Fields fields = RunInfo::of(m_panel, m_options);
    for (size_t i = 0; i < fields.size() && i < values.size(); ++i) {
        values[i]->setText(fields[i].value);
    }
}

void RunInfoWindow::showEvent(QShowEvent* event) {
    refresh();
    QDialog::showEvent(event);
}
