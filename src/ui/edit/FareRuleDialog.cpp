/*
 * Lets the user describe a fare rule, shows the grid it would give and hands that result to the
 * document. A change in a control leads to updatePreview, which builds a FareRule from the
 * controls with rule(), has the document work out a RulePreview and passes it to the table's
 * model. applyRule gives the document this stored preview and does not work it out again, so what
 * is applied is what was last shown. The radio button ids, the Kind enum and m_kindPages share one
 * order and must be changed together.
 */
#include "ui/edit/FareRuleDialog.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

using namespace RouteEdit;

/// The rule's grid, each changed cell highlighted with the old fare in its
/// tool tip.
class RulePreviewModel final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The copy is made inside the reset because the row count depends on it: a preview that failed
    // has no rows.
    void show(const RulePreview& preview) {
        beginResetModel();
        m_preview = preview;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent) const override {
        // With no rows for a failed preview, a view has no cell to ask about, and data() does not
        // have to test ok itself.
        return parent.isValid() || !m_preview.ok ? 0 : m_preview.after.rows();
    }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : kFareColumns;
    }
    // Expects the index of an existing cell. The grids are read with rows and tickets from 1, so
    // the index (0, 0) reads row 1, ticket 1.
    QVariant data(const QModelIndex& index, int role) const override {
        const int row = index.row() + 1;
        const int ticket = index.column() + 1;
        const int after = m_preview.after.at(row, ticket);
        const int before = m_preview.before.at(row, ticket);
        switch (role) {
        case Qt::DisplayRole:
            return after;
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        case Qt::BackgroundRole:
            // A change is found by comparing the two grids cell by cell, so a fare that the rule
            // sets to its present value is not coloured.
            return after != before ? QVariant(QBrush(FareRuleDialog::kChangedBack)) : QVariant();
        case Qt::ToolTipRole:
            return after != before ? QVariant(QStringLiteral("今の運賃: %1").arg(before))
                                   : QVariant();
        default:
            return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation, int role) const override {
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    }

private:
    RulePreview m_preview;
};

namespace {

// The largest int16_t, the type in which the fare grid reads a fare.
constexpr int kMaxFare = 32767;
constexpr int kUnitsPerKm = 10;
constexpr int kPreviewWidthPx = 560;
constexpr int kPreviewHeightPx = 300;

QSpinBox* yenBox(QWidget* parent, const char* name, int value) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    // The range has to come before the value: a new QSpinBox ends at 99 and would cut a starting
    // fare of 200 down to that.
    box->setRange(0, kMaxFare);
    box->setSingleStep(10);
    box->setSuffix(QStringLiteral(" 円"));
    box->setValue(value);
    return box;
}

/// Rows from text such as "4, 9 12": the rows that open a section.
std::vector<int> rowsOf(const QString& text) {
    std::vector<int> rows;
    // A run of separators counts as one, so a comma followed by a space leaves no empty part
    // between two numbers.
    static const QRegularExpression kSeparators(QStringLiteral("[\\s,、，]+"));
    for (const QString& part : text.split(kSeparators, Qt::SkipEmptyParts)) {
        bool ok = false;
        const int row = part.toInt(&ok);
        // Parts that are not whole numbers are passed over: "4, x, 9" gives 4 and 9. Order and
        // duplicates stay as typed, and the range is not checked here.
        if (ok) {
            rows.push_back(row);
        }
    }
    return rows;
}

} // namespace

FareRuleDialog::FareRuleDialog(RouteDocument& doc, const QRect& selection, QWidget* parent)
    : QDialog(parent), m_doc(doc), m_selection(selection) {
    // The order matters. Connecting after all the widgets exist keeps their starting values from
    // calling updatePreview while later widgets are still null. As no signal has run by then, the
    // page and the first preview are set up by the two calls at the end.
    CreateWidgets();
    ConnectWidgets();
    showKind();
    updatePreview();
}

FareRuleDialog::~FareRuleDialog() = default;

void FareRuleDialog::CreateWidgets() {
    setObjectName(QStringLiteral("FareRuleDialog"));
    setWindowTitle(QStringLiteral("運賃の規則"));
    auto* layout = new QVBoxLayout(this);

    auto* kindBox = new QGroupBox(QStringLiteral("規則"), this);
    auto* kindRow = new QHBoxLayout(kindBox);
    kinds = new QButtonGroup(this);
    static const char* const kKindTexts[] = {"均一(&F)", "停留所ごとに加算(&S)",
                                             "区間ごとに加算(&E)", "距離で(&D)"};
    static const char* const kKindNames[] = {"optFlat", "optPerStop", "optPerSection",
                                             "optByDistance"};
    for (int k = 0; k < 4; ++k) {
        auto* b = new QRadioButton(QString::fromUtf8(kKindTexts[k]), kindBox);
        b->setObjectName(QLatin1String(kKindNames[k]));
        // The id is the Kind value, which rule() switches on and showKind uses as an index, so the
        // texts and names above must follow the order of the enum.
        kinds->addButton(b, k);
        kindRow->addWidget(b);
    }
    kinds->button(PerStop)->setChecked(true);
    layout->addWidget(kindBox);

    // Flat.
    auto* flatPage = new QWidget(this);
    auto* flatForm = new QFormLayout(flatPage);
    flatFare = yenBox(flatPage, "txtFlatFare", 200);
    flatForm->addRow(QStringLiteral("運賃(&Y):"), flatFare);
    // Base plus a step, per stop or per section.
    auto* stepPage = new QWidget(this);
    auto* stepForm = new QFormLayout(stepPage);
    baseFare = yenBox(stepPage, "txtBaseFare", 170);
    stepFare = yenBox(stepPage, "txtStepFare", 10);
    covered = new QSpinBox(stepPage);
    covered->setObjectName(QStringLiteral("txtCovered"));
    covered->setRange(1, RouteData::kFareRows);
    covered->setValue(1);
    stepForm->addRow(QStringLiteral("初乗り(&B):"), baseFare);
    stepForm->addRow(QStringLiteral("加算額(&A):"), stepFare);
    stepForm->addRow(QStringLiteral("初乗りの範囲(&C):"), covered);
    sectionStarts = new QLineEdit(stepPage);
    sectionStarts->setObjectName(QStringLiteral("txtSectionStarts"));
    sectionStarts->setToolTip(
        QStringLiteral("区間が始まる停留所の番号を、空白か読点で区切って入れます。"
                       "1番は常に区間の始まりです。"));
    QStringList starts;
    // The field starts with the sections that mainStopSections finds in the route, written in a
    // form that rowsOf can read back.
    for (const int row : mainStopSections(m_doc.route())) {
        starts << QString::number(row);
    }
    sectionStarts->setText(starts.join(QStringLiteral(", ")));
    stepForm->addRow(QStringLiteral("区間の始まり(&T):"), sectionStarts);
    // By distance.
    auto* distancePage = new QWidget(this);
    auto* distanceForm = new QFormLayout(distancePage);
    distanceBase = yenBox(distancePage, "txtDistanceBase", 170);
    distanceBaseKm = new QSpinBox(distancePage);
    distanceBaseKm->setObjectName(QStringLiteral("txtDistanceBaseKm"));
    distanceBaseKm->setRange(0, 999);
    distanceBaseKm->setSuffix(QStringLiteral(" km"));
    distanceBaseKm->setValue(2);
    distanceStep = yenBox(distancePage, "txtDistanceStep", 40);
    distanceStepKm = new QSpinBox(distancePage);
    distanceStepKm->setObjectName(QStringLiteral("txtDistanceStepKm"));
    // The base distance may be 0, but an increment needs a length, so this one starts at 1.
    distanceStepKm->setRange(1, 99);
    distanceStepKm->setSuffix(QStringLiteral(" km"));
    distanceStepKm->setValue(1);
    rounding = new QComboBox(distancePage);
    rounding->setObjectName(QStringLiteral("cboRounding"));
    // rule() goes by position: index 1 means rounding up, anything else rounding to the nearest.
    // New entries must not move these two.
    rounding->addItems({QStringLiteral("四捨五入"), QStringLiteral("切り上げ")});
    distanceForm->addRow(QStringLiteral("初乗り(&B):"), distanceBase);
    distanceForm->addRow(QStringLiteral("初乗りの距離(&K):"), distanceBaseKm);
    distanceForm->addRow(QStringLiteral("加算額(&A):"), distanceStep);
    distanceForm->addRow(QStringLiteral("加算の距離(&P):"), distanceStepKm);
    distanceForm->addRow(QStringLiteral("10円単位に(&R):"), rounding);
    // One entry for each Kind. Per stop and per section use the same fields, so stepPage stands
    // here twice but is added to the layout once.
    m_kindPages = {flatPage, stepPage, stepPage, distancePage};
    layout->addWidget(flatPage);
    layout->addWidget(stepPage);
    layout->addWidget(distancePage);

    selectionOnly = new QCheckBox(QStringLiteral("選択した範囲だけ(&O)"), this);
    selectionOnly->setObjectName(QStringLiteral("chkSelectionOnly"));
    // Without a selection the box cannot be ticked by the user, and updatePreview then passes a
    // null rectangle as the scope.
    selectionOnly->setEnabled(!m_selection.isEmpty());
    layout->addWidget(selectionOnly);

    layout->addWidget(new QLabel(QStringLiteral("適用後の運賃（変わるセルは緑）:"), this));
    previewTable = new QTableView(this);
    previewTable->setObjectName(QStringLiteral("RulePreview"));
    // The table is made the parent because setModel does not take ownership; the model is deleted
    // along with the table.
    m_model = new RulePreviewModel(previewTable);
    previewTable->setModel(m_model);
    previewTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    previewTable->horizontalHeader()->setDefaultSectionSize(40);
    previewTable->setMinimumSize(kPreviewWidthPx, kPreviewHeightPx);
    layout->addWidget(previewTable, 1);
    summary = new QLabel(this);
    summary->setObjectName(QStringLiteral("lblRuleSummary"));
    summary->setWordWrap(true);
    layout->addWidget(summary);

    auto* buttons = new QDialogButtonBox(this);
    applyButton = buttons->addButton(QStringLiteral("適用(&P)"), QDialogButtonBox::AcceptRole);
    applyButton->setObjectName(QStringLiteral("cmdApplyRule"));
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    // Goes to applyRule and not straight to accept, so that a refusal by the document leaves the
    // dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { applyRule(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void FareRuleDialog::ConnectWidgets() {
    // idClicked comes from a click and not from setChecked. Code that checks a button itself has
    // to bring the page and the preview up to date too.
    connect(kinds, &QButtonGroup::idClicked, this, [this] {
        showKind();
        updatePreview();
    });
    for (QSpinBox* box : {flatFare, baseFare, stepFare, covered, distanceBase, distanceBaseKm,
                          distanceStep, distanceStepKm}) {
        connect(box, &QSpinBox::valueChanged, this, [this] { updatePreview(); });
    }
    connect(sectionStarts, &QLineEdit::textChanged, this, [this] { updatePreview(); });
    connect(rounding, &QComboBox::currentIndexChanged, this, [this] { updatePreview(); });
    connect(selectionOnly, &QCheckBox::toggled, this, [this] { updatePreview(); });
}

void FareRuleDialog::showKind() {
    const int kind = kinds->checkedId();
    for (QWidget* page : m_kindPages) {
        // Compares pages and not positions because of the shared one. With PerStop chosen, the
        // loop meets stepPage at 1 and 2 and shows it both times; comparing positions would hide
        // it again at 2.
        page->setVisible(page == m_kindPages[kind]);
    }
    // The text stays in the disabled field, so switching to another kind and back does not lose
    // the sections typed.
    sectionStarts->setEnabled(kind == PerSection);
}

FareRule FareRuleDialog::rule() const {
    switch (kinds->checkedId()) {
    case Flat:
        return FlatFare{flatFare->value()};
    case ByDistance:
        // The boxes hold whole kilometres and the rule takes tenths: the starting values of 2 km
        // and 1 km become 20 and 10.
        return DistanceFare{distanceBase->value(), distanceBaseKm->value() * kUnitsPerKm,
                            distanceStep->value(), distanceStepKm->value() * kUnitsPerKm,
                            rounding->currentIndex() == 1 ? Rounding::Up : Rounding::Nearest};
    // Serves both PerStop and PerSection, which differ in the unit and in whether the section
    // starts are read. For PerStop the list stays empty, whatever the disabled field holds.
    default: {
        StepFare r;
        r.base = baseFare->value();
        r.step = stepFare->value();
        r.covered = covered->value();
        r.per = kinds->checkedId() == PerSection ? StepUnit::Section : StepUnit::Stop;
        if (r.per == StepUnit::Section) {
            r.sectionStarts = rowsOf(sectionStarts->text());
        }
        return r;
    }
    }
}

void FareRuleDialog::updatePreview() {
    const QRect scope = selectionOnly->isChecked() ? m_selection : QRect();
    // Kept in m_preview because applyRule needs it later, and shown even when it failed, which
    // empties the table.
    m_preview = m_doc.preview(rule(), scope);
    m_model->show(m_preview);
    if (!m_preview.ok) {
        // The summary is rewritten in both branches, which also clears a refusal left there by
        // applyRule.
        summary->setText(m_preview.error);
    } else {
        QStringList lines{QStringLiteral("変わるセル: %1").arg(m_preview.changed)};
        lines << m_preview.notes;
        summary->setText(lines.join(QLatin1Char('\n')));
    }
    applyButton->setEnabled(m_preview.ok);
}

bool FareRuleDialog::applyRule() {
    // The button is disabled in this state, but the method is public and can be called without it.
    if (!m_preview.ok) {
        return false;
    }
    const EditResult r = m_doc.apply(m_preview);
    if (!r) {
        // The preview and the controls stay as they are, so the user can read the reason, change
        // the rule and try again.
        summary->setText(r.error);
        return false;
    }
    accept();
    return true;
}
