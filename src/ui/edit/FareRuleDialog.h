#pragma once

#include "core/edit/FareRules.h"
#include "core/edit/RouteDocument.h"

#include <QDialog>
#include <QRect>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableView;
class RulePreviewModel;

/// "運賃の規則": fills the fare grid by a rule (flat, base plus a step per
/// stop or per section, by distance), showing the new grid with the cells
/// that change highlighted before anything is applied. "適用" applies it to
/// the document as one undoable step.
class FareRuleDialog final : public QDialog {
    Q_OBJECT
public:
    /// The kinds of rule, in the order of their buttons.
    enum Kind { Flat, PerStop, PerSection, ByDistance };
    /// The cell colour of a fare the rule changes.
    static inline const QColor kChangedBack{0xb8, 0xe8, 0xb8};

    /// selection: the block of the grid selected (null for none), offered as
    /// the scope.
    FareRuleDialog(RouteEdit::RouteDocument& doc, const QRect& selection,
                   QWidget* parent = nullptr);
    ~FareRuleDialog() override;

    /// The rule the controls say.
    RouteEdit::FareRule rule() const;
    /// The preview shown now.
    const RouteEdit::RulePreview& preview() const { return m_preview; }
    /// Shows the preview of the rule as the controls say it.
    void updatePreview();
    /// Applies the preview; true when the document took it (the dialog then
    /// closes accepted). A refusal is shown in the dialog.
    bool applyRule();

    QButtonGroup* kinds = nullptr;
    QSpinBox* flatFare = nullptr;
    QSpinBox* baseFare = nullptr;
    QSpinBox* stepFare = nullptr;
    QSpinBox* covered = nullptr;
    QLineEdit* sectionStarts = nullptr;
    QSpinBox* distanceBase = nullptr;
    QSpinBox* distanceBaseKm = nullptr;
    QSpinBox* distanceStep = nullptr;
    QSpinBox* distanceStepKm = nullptr;
    QComboBox* rounding = nullptr;
    QCheckBox* selectionOnly = nullptr;
    QTableView* previewTable = nullptr;
    QLabel* summary = nullptr;
    QPushButton* applyButton = nullptr;

private:
    void CreateWidgets();
    void ConnectWidgets();
    void showKind();

    RouteEdit::RouteDocument& m_doc;
    QRect m_selection;
    RouteEdit::RulePreview m_preview;
    RulePreviewModel* m_model = nullptr;
    QList<QWidget*> m_kindPages;
};
