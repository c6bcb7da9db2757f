// The plug-in reader, and drawing what it accepted on a picture of its size.
#include "FuzzCase.h"
#include "core/plugin/TicketPlugin.h"

#include <QImage>
#include <numeric>

// Parses the input as a plug-in, then expands each item's text for a made-up ticket, turns it into
// bars and draws the whole plug-in. The texts and bars are checked one by one first, since the
// drawing itself is checked only for leaving the picture's size alone.
FUZZ_CASE(ticket_plugin) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    platform::Findings findings;
    const std::optional<TicketPlugin::Plugin> plugin = TicketPlugin::parse(bytes, &findings);
    // A refusal gives exactly one finding, an acceptance none, so findings[0] below exists
    // whenever there is no plug-in.
    FUZZ_CHECK(findings.size() == (plugin ? 0u : 1u));
    if (!plugin) {
        FUZZ_CHECK(findings[0].severity == platform::Severity::Error);
        FUZZ_CHECK(!findings[0].message.isEmpty() && findings[0].line >= 0);
        return;
    }
    const int width = plugin->info.at(TicketPlugin::Info::kWidth);
    const int height = plugin->info.at(TicketPlugin::Info::kHeight);
    FUZZ_CHECK(width >= 1 && width <= TicketPlugin::kMaxSide);
    FUZZ_CHECK(height >= 1 && height <= TicketPlugin::kMaxSide);
    FUZZ_CHECK(plugin->items.size() <= static_cast<size_t>(TicketPlugin::kMaxDrawItems));
    FUZZ_CHECK(plugin->companies.size() <= TicketPlugin::kMaxCompanies);
    FUZZ_CHECK(plugin->info.bytes().size() == TicketPlugin::Info::kFields * 4);

    TicketPlugin::Ticket ticket;
    ticket.stopName = QStringLiteral("市役所前");
    ticket.date = QStringLiteral("04-01-2026");
    ticket.time = QStringLiteral("09:00");
    ticket.route = 12;
    ticket.ticketNo = 3;
    ticket.row = 3;
    // Index 0 is valid only when the plug-in lists a company; with an empty list the ticket
    // carries -1.
    ticket.company = plugin->companies.isEmpty() ? -1 : 0;
    for (const TicketPlugin::Item& item : plugin->items) {
        const QString text = TicketPlugin::expand(item.text, *plugin, ticket);
        FUZZ_CHECK(text.size() <= TicketPlugin::kMaxExpandedChars);
        const std::vector<int> bars = TicketPlugin::barPattern(text, width);
        // The bar widths may add up to less than the picture's width, never more.
        FUZZ_CHECK(std::accumulate(bars.begin(), bars.end(), 0) <= width);
    }
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    TicketPlugin::draw(*plugin, image, ticket);
    FUZZ_CHECK(image.size() == QSize(width, height));
}
