/*
 * Holds the program-wide choice of companion library and implements the one made of Qt dialogs.
 * Callers go through companion(), which gives the installed library or else a QtCompanion built on
 * first use. Each dialog method first checks whether anybody is there to answer; if not, it
 * returns at once, otherwise it runs a modal dialog and turns the outcome into the return value
 * and the caller's arguments. The plug-in methods load the file at the given path on each call and
 * keep nothing between calls.
 */
#include "core/platform/OleColor.h"
#include "ui/common/MsgBox.h"
#include "ui/companion/Companion.h"

#include <QCalendarWidget>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// This fallback is built without a preview maker, so its digit-settings dialog shows no preview. A
// QtCompanion with a maker has to be installed through setCompanion.
QtCompanion& qtCompanion() {
    static QtCompanion instance;
    return instance;
}

// Not owned: whoever installs a library must keep it alive until another one or nullptr replaces
// it. References taken from companion() earlier still point to the former library.
CompanionLibrary* g_companion = nullptr;

/// Qt's filter entries from the library's label and pattern pairs. The label
/// is shown as given (it usually names its patterns already); the patterns
/// follow in parentheses for Qt to match, each also in upper case, since files
/// from the original platform often carry upper-case extensions.
QStringList qtFilters(const QStringList& pairs) {
    QStringList entries;
    // Steps by pairs; a last label without a pattern is dropped. The pair "Wave (*.wav)" and
    // "*.wav" becomes "Wave (*.wav) (*.wav *.WAV)".
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : pairs[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString trimmed = pattern.trimmed();
            patterns << trimmed;
            // A pattern that upper case does not change, such as "*.*", is not listed twice.
            if (trimmed.toUpper() != trimmed) {
                patterns << trimmed.toUpper();
            }
        }
        // Both texts go in with one arg call, so a "%2" inside a label is not taken for a place
        // marker.
        entries << QStringLiteral("%1 (%2)").arg(pairs[i], patterns.join(QLatin1Char(' ')));
    }
    return entries;
}

/// In a run that nobody waits on, a dialog is not opened: what it would have
/// asked goes to standard error and the caller takes it as cancelled.
bool skippedForNobody(const QString& title, const QString& asked) {
    if (!platform::nobodyWaits()) {
        return false;
    }
    platform::tellNobodyWaits(title, asked);
    return true;
}

const QString kNotOpened = QStringLiteral("応答する人がいないため、開かずに取り消しました。");

} // namespace

CompanionLibrary& companion() {
    return g_companion != nullptr ? *g_companion : qtCompanion();
}

void setCompanion(CompanionLibrary* lib) {
    g_companion = lib;
}

QtCompanion::QtCompanion(DigitPreviewMaker makePreview) : m_makePreview(std::move(makePreview)) {}

int32_t QtCompanion::digitSettingsDialog(QWidget* owner, int16_t keta, int16_t& zeroMode,
                                         int16_t& shift, int16_t& fillZero) {
    if (skippedForNobody(QStringLiteral("桁の設定"), kNotOpened)) {
        return 0;
    }
    return runDigitSettingsDialog(owner, keta, zeroMode, shift, fillZero, m_makePreview);
}

int32_t QtCompanion::textWindow(QWidget* owner, int32_t /*kind*/, const QString& text) {
    // The text itself is reported here, since the window only informs and asks nothing. The result
    // is the same 1 as after the operator closes it.
    if (skippedForNobody(QStringLiteral("バージョン情報"), text)) {
        return 1;
    }
    QDialog dialog(owner);
    dialog.setWindowTitle(QStringLiteral("バージョン情報"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* view = new QPlainTextEdit(text, &dialog);
    view->setObjectName(QStringLiteral("dlg110Text"));
    view->setReadOnly(true);
    view->setMinimumSize(420, 260);
    layout->addWidget(view);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    dialog.exec();
    return 1;
}

int32_t QtCompanion::datePicker(QWidget* owner, DateRecord& date) {
    if (skippedForNobody(QStringLiteral("日付の設定"), kNotOpened)) {
        return 0;
    }
    QDialog dialog(owner);
    dialog.setWindowTitle(QStringLiteral("日付の設定"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* calendar = new QCalendarWidget(&dialog);
    calendar->setObjectName(QStringLiteral("dlg111Calendar"));
    // A record without a full date leaves the calendar on its own default, the current day.
    if (date.year > 0 && date.month > 0 && date.day > 0) {
        calendar->setSelectedDate(QDate(date.year, date.month, date.day));
    }
    layout->addWidget(calendar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // A double-click or Enter on a day confirms just as OK does.
    QObject::connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted) {
        return 0;
    }
    const QDate d = calendar->selectedDate();
    // Only the date fields are written; hour to milliseconds keep the caller's values.
    date.year = static_cast<int16_t>(d.year());
    date.month = static_cast<int16_t>(d.month());
    date.day = static_cast<int16_t>(d.day());
    // Qt numbers the days from Monday as 1 to Sunday as 7; the remainder turns 7 into 0 and leaves
    // 1 to 6 alone.
    date.dayOfWeek = static_cast<int16_t>(d.dayOfWeek() % 7); // Sunday is 0
    return 1;
}

QString QtCompanion::fileDialog(QWidget* owner, int32_t /*flags*/, const QStringList& filter,
                                const QString& initialPath, const QString& title) {
    if (skippedForNobody(title, kNotOpened)) {
        return QString();
    }
    QFileDialog dialog(owner, title, initialPath);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Hides the pattern list that qtFilters appends, so the operator does not read the patterns
    // twice.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    const QStringList filters = qtFilters(filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    return dialog.selectedFiles().constFirst();
}

QString QtCompanion::folderDialog(QWidget* owner, const QString& prompt) {
    if (skippedForNobody(prompt, kNotOpened)) {
        return QString();
    }
    return QFileDialog::getExistingDirectory(owner, prompt);
}

int32_t QtCompanion::colourDialog(QWidget* owner, uint32_t& colour, CustomColours& custom) {
    if (skippedForNobody(QStringLiteral("色の設定"), kNotOpened)) {
        return 0;
    }
    // The smaller of the two counts, so that neither Qt's slots nor the caller's block is indexed
    // past its end.
    const int shared = std::min<int>(QColorDialog::customCount(), static_cast<int>(custom.size()));
    for (int i = 0; i < shared; ++i) {
        // Qt keeps custom colours in one static set shared by all colour dialogs, so the caller's
        // block is copied in before the dialog is built and read back once it closes.
        QColorDialog::setCustomColor(i, platform::toQColor(custom[static_cast<size_t>(i)]));
    }
    QColorDialog dialog(platform::toQColor(colour), owner);
    const bool confirmed = dialog.exec() == QDialog::Accepted;
    // Runs before the check for confirmation, because custom colours edited in a cancelled dialog
    // are kept too.
    for (int i = 0; i < shared; ++i) {
        // Only a colour the operator changed is written back, so a value kept
        // in the settings file comes back exactly as it was, high byte and all.
        uint32_t& kept = custom[static_cast<size_t>(i)];
        const uint32_t shown = platform::fromQColor(QColorDialog::customColor(i));
        // The comparison leaves out the high byte: a kept 0x01FF8040 whose slot still shows
        // 0x00FF8040 counts as unchanged and keeps its 01. A changed slot replaces the whole
        // value, high byte included.
        if (shown != (kept & 0xFFFFFFu)) {
            kept = shown;
        }
    }
    if (!confirmed) {
        return 0;
    }
    colour = platform::fromQColor(dialog.selectedColor());
    return 1;
}

int32_t CompanionLibrary::pluginInfo(const QString&, PlgInfo&) {
    return 0;
}

int32_t CompanionLibrary::pluginNotes(const QString&, QPlainTextEdit*) {
    return 0;
}

int32_t CompanionLibrary::pluginCompanies(const QString&, QComboBox*) {
    return 0;
}

int32_t CompanionLibrary::drawTicket(const QString&, QImage&, const QString&, const QString&,
                                     const QString&, int32_t, int16_t, int16_t, int16_t) {
    return 0;
}

// Ticket plug-ins: each call reads the plug-in file afresh, so an edited
// plug-in shows at the next row without choosing it again.

int32_t QtCompanion::pluginInfo(const QString& path, PlgInfo& info) {
    const std::optional<TicketPlugin::Plugin> plugin = TicketPlugin::load(path);
    if (!plugin) {
        return 0;
    }
    info = plugin->info;
    return 1;
}

int32_t QtCompanion::pluginNotes(const QString& path, QPlainTextEdit* box) {
    const std::optional<TicketPlugin::Plugin> plugin = TicketPlugin::load(path);
    // A null box gives the same 0 as a file that does not load.
    if (!plugin || box == nullptr) {
        return 0;
    }
    box->setPlainText(plugin->notes);
    return 1;
}

int32_t QtCompanion::pluginCompanies(const QString& path, QComboBox* list) {
    const std::optional<TicketPlugin::Plugin> plugin = TicketPlugin::load(path);
    if (!plugin || list == nullptr) {
        return 0;
    }
    // Appends to what the list already holds, so calling this twice on one list enters the
    // companies twice.
    list->addItems(plugin->companies);
    return 1;
}

int32_t QtCompanion::drawTicket(const QString& path, QImage& dc, const QString& stopName,
                                const QString& dateText, const QString& timeText, int32_t route,
                                int16_t ticketNo, int16_t row, int16_t company) {
    const std::optional<TicketPlugin::Plugin> plugin = TicketPlugin::load(path);
    if (!plugin) {
        return 0;
    }
    // The braced values are matched by position, so their order must follow what
    // TicketPlugin::draw expects. The 1 returned below says that the plug-in loaded; it carries no
    // result of the drawing.
    TicketPlugin::draw(*plugin, dc, {stopName, dateText, timeText, route, ticketNo, row, company});
    return 1;
}
