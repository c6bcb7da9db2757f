#pragma once

#include "companion/Companion.h"

#include <deque>
#include <functional>
#include <optional>

/// A companion library whose dialogs answer from a script. Each call is
/// recorded; a call with nothing scripted behaves as if cancelled.
class ScriptedCompanion final : public CompanionLibrary {
public:
    struct DigitAnswer {
        int32_t result = 1;
        int16_t zeroMode = 0;
        int16_t shift = 0;
        int16_t fillZero = 0;
    };
    struct DigitCall {
        QWidget* owner;
        int16_t keta, zeroMode, shift, fillZero;
    };
    struct FileCall {
        QStringList filter;
        QString title;
    };

    std::deque<DigitAnswer> digitAnswers;
    std::deque<std::optional<CompanionLibrary::DateRecord>> dateAnswers;
    std::deque<QString> fileAnswers;
    std::deque<QString> folderAnswers;
    std::deque<std::optional<uint32_t>> colourAnswers;

    std::vector<DigitCall> digitCalls;
    std::vector<QString> textShown;
    std::vector<FileCall> fileCalls;
    std::vector<QString> folderPrompts;
    std::vector<uint32_t> colourStarts;

    int32_t Call_dlg100(QWidget* owner, int16_t keta, int16_t& zeroMode, int16_t& shift,
                        int16_t& fillZero) override {
        digitCalls.push_back({owner, keta, zeroMode, shift, fillZero});
        if (digitAnswers.empty()) {
            return 0;
        }
        const DigitAnswer a = digitAnswers.front();
        digitAnswers.pop_front();
        zeroMode = a.zeroMode;
        shift = a.shift;
        fillZero = a.fillZero;
        return a.result;
    }
    int32_t Call_dlg110(QWidget*, int32_t, const QString& text) override {
        textShown.push_back(text);
        return 1;
    }
    int32_t Call_dlg111(QWidget*, DateRecord& date) override {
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
    QString Kd3FileDlg(QWidget*, int32_t, const QStringList& filter, const QString&,
                       const QString& title) override {
        fileCalls.push_back({filter, title});
        return pop(fileAnswers);
    }
    QString Kd3FolderDlg(QWidget*, const QString& prompt) override {
        folderPrompts.push_back(prompt);
        return pop(folderAnswers);
    }
    int32_t Kd3ChooseColor(QWidget*, uint32_t& colour, CustomColours&) override {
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

private:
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
    ~ScopedCompanion() { setCompanion(nullptr); }
    ScopedCompanion(const ScopedCompanion&) = delete;
    ScopedCompanion& operator=(const ScopedCompanion&) = delete;
};
