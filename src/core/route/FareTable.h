#pragma once

#include "core/platform/RunError.h"

#include <QString>
#include <array>
#include <cstdint>

/// The rows of a fare table as plain values: what a fare file holds and what
/// the run shows. Reading or writing a file needs only these, no run state.
namespace RouteData {

/// Rows of the fare table: stops of one route.
inline constexpr int kFareRows = 301;
/// Data columns of a row; columns 1 to 30 are the fares of the thirty fare cells.
inline constexpr int kDataColumns = 150;
/// An array indexed First..Last like the unit's own tables; an index outside
/// raises the subscript error instead of touching memory.
template <typename T, int First, int Last> class IndexedArray {
public:
    T& operator[](int i) { return items_[slot(i)]; }
    const T& operator[](int i) const { return items_[slot(i)]; }
    static constexpr int first() { return First; }
    static constexpr int last() { return Last; }
    bool operator==(const IndexedArray&) const = default;

private:
    static std::size_t slot(int i) {
        if (i < First || i > Last) {
            throw platform::RunError(platform::err::kSubscript);
        }
        return static_cast<std::size_t>(i - First);
    }
    std::array<T, Last - First + 1> items_{};
};

/// One stop of the route.
struct FareRow {
    QString StopName;
    int16_t TicketNo = 0;
    /// Data columns 1 to 150; element i of 1 to 30 is the fare of fare cell i.
    IndexedArray<int16_t, 1, kDataColumns> Values;

    bool isBlank() const { return *this == FareRow{}; }
    bool operator==(const FareRow&) const = default;
};

using FareRows = IndexedArray<FareRow, 1, kFareRows>;

} // namespace RouteData
