#pragma once

#include "support/Fixtures.h"
#include "support/ScriptedCompanion.h"
#include "ui/options/OptionsDialog.h"
#include "ui/settings/SettingsStore.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QRadioButton>
#include <QUrl>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

/// A fresh options dialog on a fixed date (2026/04/01), with scripted
/// companion dialogs and an empty settings buffer.
class OptionsTest : public ::testing::Test {
protected:
    OptionsTest() {
        Settings::buffer() = Settings::SettingsBuffer{};
        dlg = std::make_unique<OptionsDialog>();
    }
    ~OptionsTest() override {
        dlg.reset();
        Settings::buffer() = Settings::SettingsBuffer{};
    }

    template <typename T = QWidget> T* get(const QString& name) const {
        T* w = qobject_cast<T*>(dlg->control(name));
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }

    ScopedManualClock clock;
    ScopedCompanion companionGuard;
    ScriptedCompanion& scripted = companionGuard.lib;
    std::unique_ptr<OptionsDialog> dlg;
};

/// The value an option control holds, as other windows read it: check boxes
/// 0/1/2, option and toggle buttons selected or not, lists their index, colour
/// buttons their colour, text boxes and Label10 their text.
inline QVariant optionValueOf(QWidget* w) {
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
        return optctl::checkValue(box);
    }
    if (auto* colour = qobject_cast<optctl::ColorButton*>(w)) {
        return static_cast<uint>(colour->BackColor());
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->isCheckable()) {
        return optctl::optionValue(button);
    }
    if (auto* list = qobject_cast<QComboBox*>(w)) {
        return optctl::listIndex(list);
    }
    if (auto* text = qobject_cast<QLineEdit*>(w)) {
        return text->text();
    }
    if (auto* label = qobject_cast<QLabel*>(w); label && label->objectName() == "Label10") {
        return label->text();
    }
    return {};
}

/// Every saved option of dlg by objectName (the page buttons are not saved).
inline QMap<QString, QVariant> savedOptions(const OptionsDialog& dlg) {
    QMap<QString, QVariant> values;
    for (QWidget* w : dlg.findChildren<QWidget*>()) {
        const QString name = w->objectName();
        if (name.isEmpty() || name.startsWith("qt_") || name.startsWith("Option1(") ||
            name.startsWith("Option5(")) {
            continue;
        }
        const QVariant v = optionValueOf(w);
        if (v.isValid()) {
            values.insert(name, v);
        }
    }
    return values;
}

/// Receives the URLs the dialog hands to the desktop (QDesktopServices).
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.push_back(url); }
};
