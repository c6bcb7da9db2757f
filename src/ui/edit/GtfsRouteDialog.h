#pragma once

#include "core/gtfs/GtfsImport.h"

#include <QDialog>
#include <optional>

class QSpinBox;
class QTreeWidget;

/// "GTFS-JPの取り込み": the routes of a feed with their directions and
/// patterns, one of which the user chooses, and the route number the files
/// get (the route's short name when left at its blank).
class GtfsRouteDialog final : public QDialog {
    Q_OBJECT
public:
    GtfsRouteDialog(const Gtfs::Listing& listing, QWidget* parent = nullptr);

    /// The import the choice asks for; none while no pattern is chosen.
    std::optional<Gtfs::Options> choice() const;

    QTreeWidget* tree = nullptr;
    QSpinBox* routeNumber = nullptr;
};
