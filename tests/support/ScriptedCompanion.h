/*
 * Stands in for the companion library, so that a test decides what dialog and plug-in calls answer
 * and can look afterwards at what many of them were asked. Dialog answers wait in queues and a
 * call uses up the front one, so a test has to push them in the order the calls will come. Plug-in
 * reads look their path up in a map instead and use nothing up: the same path gives the same
 * answer again. ScopedCompanion registers its own instance and withdraws it at the end of the
 * scope.
 */
#pragma once

#include "ui/companion/Companion.h"

#include <QComboBox>
#include <QImage>
#include <QPlainTextEdit>
#include <deque>
#include <functional>
#include <map>
#include <optional>

/// A companion library whose dialogs answer from a script. Each call is
/// recorded; a call with nothing scripted behaves as if cancelled.
class ScriptedCompanion final : public CompanionLibrary {
public:
    struct DigitAnswer {
        // A default answer counts as accepted with all three settings 0. That differs from an
        // empty queue, which returns 0 and leaves the caller's values alone.
        int32_t result = 1;
        int16_t zeroMode = 0;
        int16_t shift = 0;
        int16_t fillZero = 0;
    };
    // Holds the settings as the caller passed them in, not as the answer left them.
    struct DigitCall {
        QWidget* owner;
        int16_t keta, zeroMode, shift, fillZero;
    };
    struct FileCall {
        QStringList filter;
        QString title;
    };

    /// What the library reads from a plug-in file; a path not listed here is
    /// no plug-in.
    struct PluginAnswer {
        PlgInfo info;
        QString notes;
        QStringList companies;
    };
    /// One call of drawTicket, argument for argument (dc by its size).
    struct DrawCall {
        QString path;
        QSize size;
        QString stopName, dateText, timeText;
        int32_t route;
        int16_t ticketNo, row, company;
    };

    std::deque<DigitAnswer> digitAnswers;
    // An entry of nullopt is a scripted cancel. It uses up its place, so {nullopt, date} cancels
    // the first call and answers the second.
    std::deque<std::optional<CompanionLibrary::DateRecord>> dateAnswers;
    std::deque<QString> fileAnswers;
    std::deque<QString> folderAnswers;
    // Works like dateAnswers: nullopt cancels one call and is used up by it.
    std::deque<std::optional<uint32_t>> colourAnswers;

    std::vector<DigitCall> digitCalls;
    std::vector<QString> textShown;
    std::vector<FileCall> fileCalls;
    std::vector<QString> folderPrompts;
    std::vector<uint32_t> colourStarts;

    // Keys are compared as exact strings, case included: an entry for "/a.4SP" does not answer for
    // "/A.4sp".
    std::map<QString, PluginAnswer> plugins;
    /// Every plug-in call by name and path, in order ("GetPlgInfo /a.4SP").
    std::vector<QString> pluginCalls;
    std::vector<DrawCall> drawCalls;
    /// Runs at each pluginInfo, for tests that look at the caller then.
    std::function<void(const QString&)> onGetPlgInfo;

    int32_t digitSettingsDialog(QWidget* owner, int16_t keta, int16_t& zeroMode, int16_t& shift,
                                int16_t& fillZero) override {
        // Must come before the assignments below, which overwrite the caller's variables through
        // the references. Being first, it also records calls that find no answer.
        digitCalls.push_back({owner, keta, zeroMode, shift, fillZero});
        if (digitAnswers.empty()) {
            return 0;
        }
        const DigitAnswer a = digitAnswers.front();
        digitAnswers.pop_front();
        // The settings are written back whatever the result is: an answer with result 0 and shift
        // 2 still changes the caller's shift to 2.
        zeroMode = a.zeroMode;
        shift = a.shift;
        fillZero = a.fillZero;
        return a.result;
    }
    int32_t textWindow(QWidget*, int32_t, const QString& text) override {
        textShown.push_back(text);
        return 1;
    }
    int32_t datePicker(QWidget*, DateRecord& date) override {
        // Both ways of cancelling end here. The emptiness test has to come first, because front()
        // on an empty deque is undefined.
        if (dateAnswers.empty() || !dateAnswers.front()) {
            if (!dateAnswers.empty()) {
                dateAnswers.pop_front();
            }
            return 0;
        }
        const DateRecord d = *dateAnswers.front();
        dateAnswers.pop_front();
        date.year = d.year;
        date.month = d.month;
        date.day = d.day;
        return 1;
    }
    QString fileDialog(QWidget*, int32_t, const QStringList& filter, const QString&,
                       const QString& title) override {
        fileCalls.push_back({filter, title});
        return pop(fileAnswers);
    }
    QString folderDialog(QWidget*, const QString& prompt) override {
        folderPrompts.push_back(prompt);
        return pop(folderAnswers);
    }
    int32_t colourDialog(QWidget*, uint32_t& colour, CustomColours&) override {
        // Taken before the answer replaces colour, so this is the colour the dialog was opened
        // with.
        colourStarts.push_back(colour);
        if (colourAnswers.empty()) {
            return 0;
        }
        const std::optional<uint32_t> a = colourAnswers.front();
        colourAnswers.pop_front();
        if (!a) {
            return 0;
        }
        colour = *a;
        return 1;
    }

    int32_t pluginInfo(const QString& path, PlgInfo& info) override {
        // Logged before the lookup, so calls for paths that are no plug-in show up too.
        pluginCalls.push_back(QStringLiteral("GetPlgInfo ") + path);
        // Runs after the logging but before the lookup, so a hook that changes plugins still
        // affects the answer to this very call.
        if (onGetPlgInfo) {
            onGetPlgInfo(path);
        }
        const auto found = plugins.find(path);
        if (found == plugins.end()) {
            return 0;
        }
        info = found->second.info;
        return 1;
    }
    int32_t pluginNotes(const QString& path, QPlainTextEdit* box) override {
        pluginCalls.push_back(QStringLiteral("SetPlgComment ") + path);
        const auto found = plugins.find(path);
        // A missing box fails the call even for a known plug-in, though the call is already in the
        // log.
        if (found == plugins.end() || box == nullptr) {
            return 0;
        }
        box->setPlainText(found->second.notes);
        return 1;
    }
    int32_t pluginCompanies(const QString& path, QComboBox* list) override {
        pluginCalls.push_back(QStringLiteral("SetCorpAddList ") + path);
        const auto found = plugins.find(path);
        if (found == plugins.end() || list == nullptr) {
            return 0;
        }
        // Appends to the list; items the caller already had in it stay.
        list->addItems(found->second.companies);
        return 1;
    }
    int32_t drawTicket(const QString& path, QImage& dc, const QString& stopName,
                       const QString& dateText, const QString& timeText, int32_t route,
                       int16_t ticketNo, int16_t row, int16_t company) override {
        // Does not consult plugins: every path succeeds, listed or not. Nothing is painted into dc
        // either, so tests check the arguments, not the picture.
        pluginCalls.push_back(QStringLiteral("DrawSeiriken ") + path);
        drawCalls.push_back(
            {path, dc.size(), stopName, dateText, timeText, route, ticketNo, row, company});
        return 1;
    }

private:
    // Takes the front answer, or returns a null string when none is left, which is how a cancelled
    // file or folder dialog looks to the caller.
    static QString pop(std::deque<QString>& q) {
        if (q.empty()) {
            return QString();
        }
        QString s = q.front();
        q.pop_front();
        return s;
    }
};

/// Installs a ScriptedCompanion for the lifetime of the guard.
struct ScopedCompanion {
    ScriptedCompanion lib;
    ScopedCompanion() { setCompanion(&lib); }
    // Runs while lib still exists, as members are destroyed after this body. It sets null, not the
    // library installed before, so guards should not be nested.
    ~ScopedCompanion() { setCompanion(nullptr); }
    ScopedCompanion(const ScopedCompanion&) = delete;
    ScopedCompanion& operator=(const ScopedCompanion&) = delete;
};
