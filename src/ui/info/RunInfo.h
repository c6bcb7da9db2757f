#pragma once

#include <QDialog>
#include <QString>
#include <vector>

class ControlPanel;
class Options;
class QLabel;

/// What is loaded and live in the run, for the window "運行情報".
namespace RunInfo {

struct Field {
    QString name;
    QString value;
    bool operator==(const Field&) const = default;
};
using Fields = std::vector<Field>;

/// The names of the fields, in the window's order.
QStringList names();

/// The run as panel and options have it now: the fare folder, the route and
/// section, the stop (n of N) and its name, the next announcement and its
/// step flag, 深夜料金, the sound device, the voice, the SoundFont and the
/// last sound that could not be played.
Fields of(const ControlPanel& panel, const Options& options);

} // namespace RunInfo

/// The window "運行情報", no dialog to answer: the run goes on beside it.
/// It follows the run: each route set, step, announcement and the late-night
/// check renew it, and so does every show.
class RunInfoWindow final : public QDialog {
    Q_OBJECT
public:
    RunInfoWindow(ControlPanel& panel, const Options& options, QWidget* parent);

    /// The value labels, in the order of RunInfo::names() ("InfoValue1"...).
    std::vector<QLabel*> values;
    /// Shows the run as it is now.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    ControlPanel& m_panel;
    const Options& m_options;
};
